#pragma once
// CRegValue: a setting kept in the registry at root + base path + subkey,
// value name. Every access opens the key, creating it when missing (also for
// a read, except DeleteValue), works in one short transaction and closes it;
// nothing is cached and no buffer is shared between calls or threads.
// Failures show only in the results: reads give their default, writes and
// enumerations false.
//
// The base path: each program names its registry home once at start-up with
// InitDefaultRegistryBase; a CRegValue made without an explicit base takes the
// base in force when it is made. Paths are "\"-separated; empty components
// (leading, trailing or doubled backslashes) do not count, so "\Settings\"
// under "Software\ZQV\" is "Software\ZQV\Settings", and an empty base gives
// an absolute key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SettingValue.h"
#include "platform/registry/Registry.h"

using platform::HKEY_CLASSES_ROOT;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;

// Replaces the program's default registry base (initially "Software\ZQV\").
// Thread-safe; values made before keep their base.
void InitDefaultRegistryBase(std::string_view basePath);
// The default registry base in force.
std::string GetDefaultRegistryBase();

class CRegValue : public CSettingValue {
 public:
  static constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;
  // Largest value a text read takes (1 MiB); a longer one reads as missing.
  static constexpr std::size_t kMaxReadBytes = 1048576;

  // A value under the default base in force now.
  CRegValue(platform::RegRoot root, std::string_view subKey, std::string_view valueName);
  // A value under `basePath` ("\" appended when missing). The access mask is
  // kept for callers that look at it; every access may read and write.
  CRegValue(platform::RegRoot root, std::string_view basePath, std::uint32_t accessMask, std::string_view subKey,
            std::string_view valueName);
  static CRegValue CRegValueWithBase(platform::RegRoot root, std::string_view basePath, std::uint32_t accessMask,
                                     std::string_view subKey, std::string_view valueName) {
    return CRegValue(root, basePath, accessMask, subKey, valueName);
  }

  std::int32_t GetLong() override;
  std::string ReadString(OptionalText defaultText, OptionalText subKey = {}, OptionalText valueName = {}) override;
  bool WriteString(std::string_view text, OptionalText subKey = {}, OptionalText valueName = {}) override;
  std::string StoreWindowText(std::string_view windowText) override;
  std::time_t SetTime(std::time_t time) override;
  std::string SetString(std::string_view text) override;
  double SetDouble(double value) override;
  std::uint32_t& SetFlag(std::uint32_t& flag) override;
  std::uint32_t ReadDWord(std::uint32_t defaultValue, OptionalText subKey = {}, OptionalText valueName = {}) override;
  bool WriteBinaryDWord(std::uint32_t value, OptionalText subKey = {}, OptionalText valueName = {}) override;

  // Appends the names of the key's subkeys (sorted) / values (in the order
  // they were first written), names of at most 1023 characters; true when at
  // least one was appended.
  virtual bool EnumSubKeys(std::vector<std::string>& list, OptionalText subKey = {});
  virtual bool EnumValueNames(std::vector<std::string>& list, OptionalText subKey = {});
  // Stores root, subkey and value name.
  virtual void SetKey(platform::RegRoot root, std::string_view subKey, std::string_view valueName);
  // Writes `value` as a 4-byte number (REG_DWORD); true on success.
  virtual bool WriteDWord(std::uint32_t value, OptionalText subKey = {}, OptionalText valueName = {});
  // Opens root + base + subkey into `key`, creating it when missing. On a
  // hive that cannot be written an existing key still opens (for reading).
  virtual bool OpenKey(platform::RegistryKey& key, OptionalText subKey = {});
  // Deletes the value without creating its key; true when a value was deleted.
  virtual bool DeleteValue(OptionalText subKey = {}, OptionalText valueName = {});

  // The base path ("" or ending in "\"); replacing it moves every later access.
  const std::string& GetBasePath() const { return m_basePath; }
  void SetBasePath(std::string_view basePath);
  platform::RegRoot GetRootKey() const { return m_rootKey; }
  std::uint32_t GetAccessMask() const { return m_accessMask; }
  // The key an access with `subKey` addresses, e.g. "Software\ZQV\Settings".
  std::string GetFullKey(OptionalText subKey = {}) const;

 private:
  bool Write(std::uint32_t type, std::string_view data, OptionalText subKey, OptionalText valueName);

  platform::RegRoot m_rootKey;
  std::uint32_t m_accessMask = KEY_ALL_ACCESS;
  std::string m_basePath;
  std::uint32_t m_creationOptions = 0;
};
