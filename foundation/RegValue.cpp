/*
 * Keeps one setting per object in the registry: a key path is built from base path and subkey, the
 * key is opened, and raw bytes are moved in or out. The setters turn their argument into
 * NUL-terminated text or four little-endian bytes and end in Write, while ReadString and ReadDWord
 * decode the bytes again. Subkey and value name arguments replace the stored ones for that call
 * alone. The process-wide default base is shared behind a mutex and copied at construction, so
 * InitDefaultRegistryBase has to run before the objects that rely on it are built.
 */
#include "foundation/RegValue.h"

#include <charconv>
#include <mutex>

namespace {

struct DefaultBase {
  std::mutex mutex;
  std::string path = "Software\\ZQV\\";
};

// Built on first use, so even a CRegValue constructed during static initialisation finds the
// default base ready.
DefaultBase& TheDefaultBase() {
  static DefaultBase base;
  return base;
}

// An empty path stays empty rather than becoming "\", which keeps "no base" distinguishable in
// GetBasePath.
std::string WithTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '\\') result.push_back('\\');
  return result;
}

}  // namespace

void InitDefaultRegistryBase(std::string_view basePath) {
  DefaultBase& base = TheDefaultBase();
  std::lock_guard lock(base.mutex);
  // Stored exactly as given, without a trailing backslash being added; GetFullKey puts its own
  // separator after the base.
  base.path = basePath;
}

std::string GetDefaultRegistryBase() {
  DefaultBase& base = TheDefaultBase();
  std::lock_guard lock(base.mutex);
  // The copy is made while the lock is still held; a reference would let callers read the string
  // during a replacement.
  return base.path;
}

CRegValue::CRegValue(platform::RegRoot root, std::string_view subKey, std::string_view valueName)
    : CSettingValue(subKey, valueName), m_rootKey(root), m_basePath(GetDefaultRegistryBase()) {}

CRegValue::CRegValue(platform::RegRoot root, std::string_view basePath, std::uint32_t accessMask,
                     std::string_view subKey, std::string_view valueName)
    : CSettingValue(subKey, valueName),
      m_rootKey(root),
      m_accessMask(accessMask),
      m_basePath(WithTrailingBackslash(basePath)) {}

void CRegValue::SetBasePath(std::string_view basePath) { m_basePath = WithTrailingBackslash(basePath); }

// Joins base and subkey with an extra backslash, then rebuilds the path from its components.
// "Software\ZQV\" and "Settings" first give a doubled backslash, whose empty component drops out,
// leaving "Software\ZQV\Settings".
std::string CRegValue::GetFullKey(OptionalText subKey) const {
  std::string full;
  for (const std::string& component : platform::SplitRegistryPath(m_basePath + "\\" +
                                                                   std::string(subKey.Or(m_subKey)))) {
    if (!full.empty()) full.push_back('\\');
    full += component;
  }
  return full;
}

bool CRegValue::OpenKey(platform::RegistryKey& key, OptionalText subKey) {
  return platform::RegistryKey::Create(m_rootKey, GetFullKey(subKey), key) == platform::RegResult::Ok;
}

// Reinterprets the stored number instead of parsing text as the base class does: 0xFFFFFFFF comes
// back as -1, and a missing value as 0.
std::int32_t CRegValue::GetLong() { return static_cast<std::int32_t>(GetDWord()); }

std::string CRegValue::ReadString(OptionalText defaultText, OptionalText subKey, OptionalText valueName) {
  const std::string fallback(defaultText.Or(""));
  platform::RegistryKey key;
  if (!OpenKey(key, subKey)) return fallback;
  platform::RegValueData value;
  if (key.QueryValue(valueName.Or(m_valueName), value) != platform::RegResult::Ok) return fallback;
  if (value.data.size() > kMaxReadBytes) return fallback;
  // The text ends at its first NUL, or with the value's bytes when it has none.
  const std::size_t nul = value.data.find('\0');
  if (nul != std::string::npos) value.data.resize(nul);
  // The move is needed because a member of a local is not moved implicitly on return; without it
  // the text would be copied.
  return std::move(value.data);
}

// The stored type is not checked, so values from WriteDWord and WriteBinaryDWord both read back.
// An existing but empty value gives 0, not the default.
std::uint32_t CRegValue::ReadDWord(std::uint32_t defaultValue, OptionalText subKey, OptionalText valueName) {
  platform::RegistryKey key;
  if (!OpenKey(key, subKey)) return defaultValue;
  platform::RegValueData value;
  if (key.QueryValue(valueName.Or(m_valueName), value) != platform::RegResult::Ok) return defaultValue;
  if (value.data.size() > 4) return defaultValue;
  // Shorter values are taken as the bytes there are, zero-extended.
  std::uint32_t number = 0;
  // Runs from the last byte down because the lowest byte is stored first: 2C 01 00 00 becomes
  // 0x12C, which is 300.
  for (std::size_t i = value.data.size(); i-- > 0;) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
  return number;
}

bool CRegValue::Write(std::uint32_t type, std::string_view data, OptionalText subKey, OptionalText valueName) {
  platform::RegistryKey key;
  if (!OpenKey(key, subKey)) return false;
  return key.SetValue(valueName.Or(m_valueName), type, data) == platform::RegResult::Ok;
}

// The terminating NUL is stored as part of the value, so "12" takes three bytes. ReadString cuts
// at the first NUL, so text after an embedded one is written but not read back.
bool CRegValue::WriteString(std::string_view text, OptionalText subKey, OptionalText valueName) {
  std::string bytes(text);
  bytes.push_back('\0');
  return Write(platform::REG_SZ, bytes, subKey, valueName);
}

namespace {

// Shifting fixes the byte order whatever the host uses; this must stay the mirror image of the
// loop in ReadDWord.
std::string LittleEndian(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

bool CRegValue::WriteDWord(std::uint32_t value, OptionalText subKey, OptionalText valueName) {
  return Write(platform::REG_DWORD, LittleEndian(value), subKey, valueName);
}

bool CRegValue::WriteBinaryDWord(std::uint32_t value, OptionalText subKey, OptionalText valueName) {
  return Write(platform::REG_BINARY, LittleEndian(value), subKey, valueName);
}

// Returns the text passed in, whether or not the write succeeded; SetTime and SetString do
// likewise with their arguments.
std::string CRegValue::StoreWindowText(std::string_view windowText) {
  WriteString(windowText);
  return std::string(windowText);
}

std::time_t CRegValue::SetTime(std::time_t time) {
  WriteString(FormatSettingTime(time));
  return time;
}

std::string CRegValue::SetString(std::string_view text) {
  WriteString(text);
  return std::string(text);
}

double CRegValue::SetDouble(double value) {
  // "%f", but with "." whatever locale the program runs in.
  char text[400];
  // The buffer fits the longest finite double: a sign, 309 integer digits, the point and six
  // decimals make 317 characters.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  if (ec == std::errc()) WriteString(std::string_view(text, std::min<std::size_t>(end - text, 127)));
  return value;
}

std::uint32_t& CRegValue::SetFlag(std::uint32_t& flag) {
  WriteBinaryDWord(flag);
  return flag;
}

// Existing entries of the list are kept. False covers both a failure and a key with no name short
// enough to report, so callers cannot tell these apart.
bool CRegValue::EnumSubKeys(std::vector<std::string>& list, OptionalText subKey) {
  platform::RegistryKey key;
  std::vector<std::string> names;
  if (!OpenKey(key, subKey) || key.EnumKeys(names) != platform::RegResult::Ok) return false;
  bool found = false;
  for (std::string& name : names) {
    if (name.size() > 1023) continue;
    list.push_back(std::move(name));
    found = true;
  }
  return found;
}

bool CRegValue::EnumValueNames(std::vector<std::string>& list, OptionalText subKey) {
  platform::RegistryKey key;
  std::vector<platform::RegValueData> values;
  if (!OpenKey(key, subKey) || key.EnumValues(values) != platform::RegResult::Ok) return false;
  bool found = false;
  for (platform::RegValueData& value : values) {
    if (value.name.size() > 1023) continue;
    list.push_back(std::move(value.name));
    found = true;
  }
  return found;
}

// The base path is left alone, so later accesses use the new root under the same base.
void CRegValue::SetKey(platform::RegRoot root, std::string_view subKey, std::string_view valueName) {
  m_rootKey = root;
  m_subKey = subKey;
  m_valueName = valueName;
}

bool CRegValue::DeleteValue(OptionalText subKey, OptionalText valueName) {
  platform::RegistryKey key;
  // Uses Open rather than OpenKey, which would create a missing key just to find nothing in it to
  // delete.
  if (platform::RegistryKey::Open(m_rootKey, GetFullKey(subKey), key) != platform::RegResult::Ok) return false;
  return key.DeleteValue(valueName.Or(m_valueName)) == platform::RegResult::Ok;
}
