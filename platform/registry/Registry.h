#pragma once
// The registry of the programs: a tree of keys holding named, typed values,
// kept in two hives, each one SQLite database file:
//   - the user hive (HKEY_CURRENT_USER),
//   - the machine hive (HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT lives in it
//     below "Software\Classes").
// Hive files: when KELMORAD_REGISTRY_DIR is set, "user.registry" and
// "machine.registry" in that folder (tests use this). Otherwise the user hive
// is $XDG_CONFIG_HOME/kelmorad/user.registry (~/.config when unset), and the
// machine hive is /var/lib/kelmorad/machine.registry (below the platform root,
// platform/fs/Locations.h) when that file exists or
// the folder can be made and written (an installed system, shared by every
// user), else $XDG_DATA_HOME/kelmorad/machine.registry (~/.local/share) so
// that a single user without rights on /var/lib still has a machine hive.
//
// Key paths are "\"-separated; empty components (leading, trailing or doubled
// backslashes) are dropped. Names of keys and values compare without regard to
// Windows-1252 case and keep the spelling they were created with. Values keep
// the order in which they were first written (overwriting keeps the place);
// subkeys enumerate sorted without regard to case. The empty value name is the
// key's default value.
//
// Every call is one short SQLite transaction (writers wait up to 5 s for each
// other), and nothing is cached: a value written by another process is seen by
// the next read. A hive that cannot be written is still read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegRoot { CurrentUser, LocalMachine, ClassesRoot };

inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;
inline constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;

// Value types, numbered as the stored data expects them.
enum RegType : std::uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7,
};

enum class RegResult {
  Ok,
  NotFound,     // no such key or value
  NotWritable,  // the hive cannot be written (permissions, read-only file)
  HasSubKeys,   // DeleteKey of a key that still has subkeys
  Failed,       // the hive cannot be opened, is damaged or stayed locked
};

// One stored value: its name (first spelling), type and exact bytes. A REG_SZ
// holds the Windows-1252 text and its terminating NUL; a REG_DWORD 4 bytes,
// little-endian.
struct RegValueData {
  std::string name;
  std::uint32_t type = REG_NONE;
  std::string data;
};

// The hive file of a root (see above for the rules).
std::filesystem::path RegistryHiveFile(RegRoot root);
// The user hive of someone else whose home folder is `home`, where his
// programs keep it with the default XDG_CONFIG_HOME:
// home/.config/kelmorad/user.registry (a setup run as root through sudo
// reads the records of the user who started it there).
std::filesystem::path UserHiveFileIn(const std::filesystem::path& home);
// "HKEY_CURRENT_USER" etc. and the short forms "HKCU", "HKLM", "HKCR"
// (any case) to a root; false for anything else.
bool ParseRegRoot(std::string_view text, RegRoot& root);
const char* RegRootName(RegRoot root);

// Called when a hive file cannot be opened or read (a key open gives
// RegResult::Failed), once per hive file: not again until that hive was read
// fine once more. Called on the thread that met the failure, outside every
// lock of the registry. Programs without a window that read settings on every
// request set it to log the failure once (a null handler ends the reports).
using RegistryFailureHandler = std::function<void(const std::filesystem::path& hiveFile)>;
void SetRegistryFailureHandler(RegistryFailureHandler handler);

class RegistryHive;

// An open key. It remembers its root and path only; each operation looks the
// key up again in its own transaction, so a key deleted by another process is
// reported as NotFound rather than written into. Movable, not copyable; use
// from one thread at a time.
class RegistryKey {
 public:
  RegistryKey();
  ~RegistryKey();
  RegistryKey(RegistryKey&&) noexcept;
  RegistryKey& operator=(RegistryKey&&) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens root\path, creating every missing key on the way (as a create-key
  // call does). When the hive cannot be written, an existing key is opened
  // for reading and a missing one gives NotWritable. `out` is closed on
  // failure.
  static RegResult Create(RegRoot root, std::string_view path, RegistryKey& out);
  // Opens root\path only when the key exists.
  static RegResult Open(RegRoot root, std::string_view path, RegistryKey& out);
  // Opens `path` in the user hive file `hiveFile` (another user's, see
  // UserHiveFileIn) only when that file and the key exist: nothing is
  // created, and a link in the file's place is not followed (NotFound).
  static RegResult OpenInUserHiveFile(const std::filesystem::path& hiveFile, std::string_view path,
                                      RegistryKey& out);
  // The same below this key.
  RegResult CreateSubKey(std::string_view path, RegistryKey& out) const;
  RegResult OpenSubKey(std::string_view path, RegistryKey& out) const;

  bool IsOpen() const { return m_hive != nullptr; }
  void Close();
  RegRoot Root() const { return m_root; }
  // "Software\Dravelmonsen\..." as first spelled by the caller; empty for a root.
  std::string Path() const;

  // Reads one value (any type). NotFound when the key or the value is gone.
  RegResult QueryValue(std::string_view name, RegValueData& out) const;
  // Writes (creates or replaces) one value; the name keeps its first spelling
  // and its place among the values.
  RegResult SetValue(std::string_view name, std::uint32_t type, std::string_view data);
  // Conveniences: REG_SZ with its NUL, REG_DWORD little-endian.
  RegResult SetString(std::string_view name, std::string_view text);
  // Writes several values in one transaction (one disk commit instead of one
  // per value): all of them or, on failure, none.
  RegResult SetValues(const std::vector<RegValueData>& values);
  RegResult SetDWord(std::string_view name, std::uint32_t value);
  RegResult DeleteValue(std::string_view name);
  // Deletes the subkey `path` of this key; HasSubKeys when it has subkeys.
  RegResult DeleteKey(std::string_view path);
  // Deletes the subkey `path` with everything below it; an empty path deletes
  // every subkey and value of this key (the key itself stays).
  RegResult DeleteTree(std::string_view path);

  // Names of the direct subkeys (sorted without regard to case) and the
  // values in their order. NotFound when the key is gone; an empty key gives
  // Ok and nothing.
  RegResult EnumKeys(std::vector<std::string>& names) const;
  RegResult EnumValues(std::vector<RegValueData>& values) const;
  // One entry by index, as the enumeration calls do; NotFound past the end.
  RegResult EnumKey(std::size_t index, std::string& name) const;
  RegResult EnumValue(std::size_t index, RegValueData& value) const;

 private:
  RegistryKey(RegRoot root, std::shared_ptr<RegistryHive> hive, std::vector<std::string> components,
              std::size_t hiddenPrefix);
  static RegResult OpenOrCreate(RegRoot root, std::shared_ptr<RegistryHive> hive,
                                std::vector<std::string> components, std::size_t hiddenPrefix, bool create,
                                RegistryKey& out);
  std::vector<std::string> Below(std::string_view path) const;

  RegRoot m_root = RegRoot::CurrentUser;
  std::shared_ptr<RegistryHive> m_hive;
  std::vector<std::string> m_components;  // path inside the hive file
  std::size_t m_hiddenPrefix = 0;         // leading components not shown (HKCR's "Software\Classes")
};

// Splits a "\"-separated key path into its non-empty components.
std::vector<std::string> SplitRegistryPath(std::string_view path);

}  // namespace platform
