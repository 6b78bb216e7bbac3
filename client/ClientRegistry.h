#pragma once
// Where the desktop client keeps its settings: below its registry home
// (HKCU "Software\Dravelmonsen\Kelmorad\2012\Client\": the keys "Window\",
// "Search\", "NotAgain\" and "Settings\" with "CurrentView" and
// "dictsourcelanguage") and, for what all programs share, below the product
// key ("Settings\language", "Settings\ReplaceCompTexts").
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/RegValue.h"

namespace client {

inline constexpr const char* kClientHome = "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\";
inline constexpr const char* kSharedHome = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

// A value below the client's home (HKCU unless `root` says otherwise).
inline CRegValue ClientValue(std::string_view subKey, std::string_view name,
                             platform::RegRoot root = HKEY_CURRENT_USER) {
  return CRegValue(root, kClientHome, CRegValue::KEY_ALL_ACCESS, subKey, name);
}

// A value below the product key that all programs share.
inline CRegValue SharedValue(std::string_view subKey, std::string_view name,
                             platform::RegRoot root = HKEY_CURRENT_USER) {
  return CRegValue(root, kSharedHome, CRegValue::KEY_ALL_ACCESS, subKey, name);
}

}  // namespace client
