#pragma once
// Reading registry values the way the setups look for things: without
// creating any key on the way (a look for an old installation or a service
// must leave nothing behind), and with a value's text or number taken from
// its bytes whatever its type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

// The text of a value: its bytes without the terminating NULs.
std::string RegistryValueText(const platform::RegValueData& value);
// The number of a value: its first four bytes, little-endian; nothing for
// a value of fewer bytes.
std::optional<std::uint32_t> RegistryValueNumber(const platform::RegValueData& value);

// The text of the value `name` of an open key; "" when it is missing.
std::string RegistryKeyText(const platform::RegistryKey& key, std::string_view name);

// The value `name` of the existing key root\key; nothing when the key or
// the value is missing.
std::optional<platform::RegValueData> ReadRegistryValue(platform::RegRoot root, std::string_view key,
                                                        std::string_view name);
std::optional<std::string> ReadRegistryText(platform::RegRoot root, std::string_view key, std::string_view name);
std::optional<std::uint32_t> ReadRegistryNumber(platform::RegRoot root, std::string_view key, std::string_view name);

// The texts of a REG_MULTI_SZ value (each up to its NUL, up to the empty
// text that ends the list).
std::vector<std::string> SplitMultiString(std::string_view data);
