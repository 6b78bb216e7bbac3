/*
 * Turns the raw bytes of registry values into texts, numbers and lists without looking at the
 * value's type. The ReadRegistry functions build on one another: ReadRegistryValue opens the key
 * and fetches the bytes, and the text and number variants convert what it returns.
 */
#include "setup/common/RegistryValues.h"

std::string RegistryValueText(const platform::RegValueData& value) {
  // Only NULs at the end are dropped; one in the middle stays part of the text.
  std::string text = value.data;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<std::uint32_t> RegistryValueNumber(const platform::RegValueData& value) {
  if (value.data.size() < 4) return std::nullopt;
  std::uint32_t number = 0;
  // Starts at the highest byte: 2C 01 00 00 gives 0, 0, 1 and then 1 * 256 + 44 = 300. The cast to
  // unsigned char keeps bytes from 0x80 up from being sign-extended over the higher bits.
  for (int i = 3; i >= 0; --i) {
    number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
  }
  return number;
}

std::string RegistryKeyText(const platform::RegistryKey& key, std::string_view name) {
  platform::RegValueData value;
  // A missing value and an empty one look alike here; ReadRegistryText tells them apart.
  return key.QueryValue(name, value) == platform::RegResult::Ok ? RegistryValueText(value) : std::string();
}

std::optional<platform::RegValueData> ReadRegistryValue(platform::RegRoot root, std::string_view key,
                                                        std::string_view name) {
  platform::RegistryKey open;
  platform::RegValueData value;
  if (platform::RegistryKey::Open(root, key, open) != platform::RegResult::Ok ||
      open.QueryValue(name, value) != platform::RegResult::Ok) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> ReadRegistryText(platform::RegRoot root, std::string_view key, std::string_view name) {
  const std::optional<platform::RegValueData> value = ReadRegistryValue(root, key, name);
  if (!value) return std::nullopt;
  return RegistryValueText(*value);
}

std::optional<std::uint32_t> ReadRegistryNumber(platform::RegRoot root, std::string_view key, std::string_view name) {
  const std::optional<platform::RegValueData> value = ReadRegistryValue(root, key, name);
  if (!value) return std::nullopt;
  // Empty also when the value exists but has fewer than four bytes.
  return RegistryValueNumber(*value);
}

// For the bytes "a", NUL, "bc", NUL, NUL the scan starts at 0, 2 and 5; it yields "a" and "bc" and
// stops at the empty text at 5. A last text without its NUL is still taken.
std::vector<std::string> SplitMultiString(std::string_view data) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t end = data.find('\0', at);
    const std::string_view text = data.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (text.empty()) break;
    texts.emplace_back(text);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return texts;
}
