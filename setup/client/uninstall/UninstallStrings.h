#pragma once
// The server uninstaller's texts by id: German at the id, English at
// id + 10000 (German when the English text is missing). The ids both
// uninstallers share are in UninstallFrame.h.
#include <cstdint>

inline constexpr std::uint32_t IDS_REMOVING_CLIENT = 10003;
inline constexpr std::uint32_t IDS_REMOVING_SERVICE = 10009;
inline constexpr std::uint32_t IDS_REMOVING_VIRTUAL_DIRECTORY = 10010;
inline constexpr std::uint32_t IDS_REMOVING_WEB_FILES = 10011;
inline constexpr std::uint32_t IDS_RUNNING_APPLICATION = 10106;
inline constexpr std::uint32_t IDS_VDIR_FAILED_BEFORE = 10107;  // + the directory's name
inline constexpr std::uint32_t IDS_VDIR_FAILED_AFTER = 10108;
inline constexpr std::uint32_t IDS_SERVER_NOT_STOPPED = 10109;

// Adds the server uninstaller's texts to the program's string table.
void RegisterUninstallStrings();
