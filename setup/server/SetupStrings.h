#pragma once
// The texts of the server setup by id: German at the id, English at
// id + 10000 (German when the English text is missing). RegisterSetupStrings
// adds them to the program's string table.
#include <cstdint>
#include <string>

inline constexpr std::uint32_t IDS_APPNAME_BASE = 10280;  // + edition: 10281 workstation ... 10283 intranet
inline constexpr std::uint32_t IDS_COPYING_FILE = 10300;
inline constexpr std::uint32_t IDS_CREATING_SHORTCUTS = 10301;
inline constexpr std::uint32_t IDS_INSTALLING_CLIENT_SUPPORT = 10302;
inline constexpr std::uint32_t IDS_CREATING_AUTOSTART = 10303;
inline constexpr std::uint32_t IDS_STARTING_SERVER_PROCESS = 10304;
inline constexpr std::uint32_t IDS_CREATING_CLIENT_SUPPORT = 10306;
inline constexpr std::uint32_t IDS_INSTALLING_SERVICE = 10307;
inline constexpr std::uint32_t IDS_STOPPING_SERVICE = 10308;
inline constexpr std::uint32_t IDS_STARTING_SERVICE = 10309;
inline constexpr std::uint32_t IDS_COPYING_HELP = 10311;
inline constexpr std::uint32_t IDS_SETTING_PERMISSIONS = 10312;
inline constexpr std::uint32_t IDS_STARTING_WEB_SERVICE = 10313;
inline constexpr std::uint32_t IDS_STOPPING_WEB_SERVICE = 10314;
inline constexpr std::uint32_t IDS_NO_PREVIOUS_VERSION = 10321;
inline constexpr std::uint32_t IDS_PREVIOUS_VERSION_FOUND = 10322;  // %s the version, %s its folder
inline constexpr std::uint32_t IDS_OLD_EDITION_UNKNOWN = 10326;
inline constexpr std::uint32_t IDS_OLD_EDITION_BASE = 10326;  // + edition: 10327 ... 10329
inline constexpr std::uint32_t IDS_REMOVING_PREVIOUS = 10330;
inline constexpr std::uint32_t IDS_LINK_UNINSTALL = 10490;
inline constexpr std::uint32_t IDS_LINK_SERVER_HELP = 10491;
inline constexpr std::uint32_t IDS_ERROR_COPYING = 10504;
inline constexpr std::uint32_t IDS_SHORTCUTS_FAILED = 10505;
inline constexpr std::uint32_t IDS_ERROR_CAPTION = 10506;
inline constexpr std::uint32_t IDS_EXTRACT_FAILED = 10507;  // %s the file name
inline constexpr std::uint32_t IDS_SERVER_RUNNING = 10513;
inline constexpr std::uint32_t IDS_NOT_ADMINISTRATOR = 10517;  // %s the program's command line
inline constexpr std::uint32_t IDS_USERDIC_NOT_CARRIED = 10521;  // %s old file, %s new file
inline constexpr std::uint32_t IDS_NEEDS_DISPLAY = 10522;  // %s the program's command line
inline constexpr std::uint32_t IDS_UNKNOWN_DICTIONARY = 10524;   // %d the number
inline constexpr std::uint32_t IDS_DICTIONARY_MISSING = 10525;   // %s the dictionary's folder
inline constexpr std::uint32_t IDS_DOTNET_MISSING = 10526;
inline constexpr std::uint32_t IDS_NO_WEB_SERVER = 10527;
inline constexpr std::uint32_t IDS_TARGET_NOT_PRIVATE = 10540;  // %s the install folder
inline constexpr std::uint32_t IDS_TARGET_BELOW_FILE = 10550;   // %s the file in the folder's place
inline constexpr std::uint32_t IDS_TARGET_NOT_WRITABLE = 10551;  // %s the folder, %s the reason
inline constexpr std::uint32_t IDS_MEDIUM_FILE_MISSING = 10556;  // %s the file on the medium
inline constexpr std::uint32_t IDS_COPY_FAILED = 10557;          // %s the file, %s the target folder, %s the reason
// The text of the system error `error` (errno) in `language` ("EN"
// English, else German), followed by " (0x<code>)"; codes without a text of
// their own get the system's (English) one (SystemErrorMessage).
std::string SystemErrorText(int error, const std::string& language);

// Adds the setup's texts to the process's string table (once is enough;
// again does no harm).
void RegisterSetupStrings();
