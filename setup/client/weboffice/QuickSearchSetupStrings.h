#pragma once
// The quick-search installer's texts by id: German at the id, English at
// id + 10000 (German where the English text is missing).
// RegisterQuickSearchSetupStrings adds them to the program's string table.
#include <cstdint>

inline constexpr std::uint32_t IDS_TIP_SWITCH_LANGUAGE = 10000;
inline constexpr std::uint32_t IDS_TIP_HELP = 10001;
inline constexpr std::uint32_t IDS_TIP_LOGO = 10002;  // the maker's web address
inline constexpr std::uint32_t IDS_INSTALLED = 10505;
inline constexpr std::uint32_t IDS_FINISHED = 10506;
inline constexpr std::uint32_t IDS_INSTALL_FAILED = 10511;  // %s the tool's path
inline constexpr std::uint32_t IDS_REMOVED = 10517;
inline constexpr std::uint32_t IDS_ERROR = 10518;
inline constexpr std::uint32_t IDS_REMOVE_FAILED = 10519;  // %s the tool's path; German only
inline constexpr std::uint32_t IDS_NEEDS_DISPLAY = 10520;  // where no window can be shown
inline constexpr std::uint32_t IDS_TITLE = 11000;
inline constexpr std::uint32_t IDS_CURRENT_USER = 11020;
inline constexpr std::uint32_t IDS_ALL_USERS = 11021;
inline constexpr std::uint32_t IDS_INSTALL_INTO = 11022;
inline constexpr std::uint32_t IDS_INSTALL_TYPE = 11023;

void RegisterQuickSearchSetupStrings();
