// kelmorad-reg: looks at and changes the registry hives from the command line
// (setups, tests and users). Names and texts on the command line and on the
// screen are UTF-8; inside the hives they are Windows-1252.
//
//   kelmorad-reg list   ROOT\path               keys and values, recursively
//   kelmorad-reg get    ROOT\path NAME          one value ("" = default value)
//   kelmorad-reg set    ROOT\path NAME sz|dword|binary VALUE
//   kelmorad-reg delete ROOT\path NAME          one value
//   kelmorad-reg delete-tree ROOT\path          a key with everything below it
// ROOT is HKCU, HKLM or HKCR (or the long names). dword takes decimal or 0x hex;
// binary takes hex digits ("01ff00").
//
// Exit status, with a message on standard error for every failure:
//   0  done
//   1  the key or value does not exist
//   2  usage error (unknown command, wrong arguments, bad ROOT or VALUE)
//   3  the hive cannot be written (read-only file, no rights)
//   4  the hive cannot be opened or read (missing folder, damaged, locked)
//   5  the key cannot be deleted (it still has subkeys)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/text/Cp1252.h"

using namespace platform;

namespace {

constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotWritable = 3;
constexpr int kExitHiveFailed = 4;
constexpr int kExitHasSubKeys = 5;

int Usage() {
  std::fprintf(stderr,
               "usage: kelmorad-reg list ROOT\\path\n"
               "       kelmorad-reg get ROOT\\path NAME\n"
               "       kelmorad-reg set ROOT\\path NAME sz|dword|binary VALUE\n"
               "       kelmorad-reg delete ROOT\\path NAME\n"
               "       kelmorad-reg delete-tree ROOT\\path\n"
               "ROOT: HKCU, HKLM, HKCR\n");
  return kExitUsage;
}

// The exit status of `r`; a failure is told on standard error, naming what
// was asked for (`what`) and, for hive failures, the hive file of `root`.
int ExitCode(RegResult r, RegRoot root, const std::string& what) {
  const std::string hive = RegistryHiveFile(root).string();
  switch (r) {
    case RegResult::Ok:
      return 0;
    case RegResult::NotFound:
      std::fprintf(stderr, "kelmorad-reg: %s: not found\n", what.c_str());
      return kExitNotFound;
    case RegResult::NotWritable:
      std::fprintf(stderr, "kelmorad-reg: %s: the hive %s cannot be written\n", what.c_str(), hive.c_str());
      return kExitNotWritable;
    case RegResult::HasSubKeys:
      std::fprintf(stderr, "kelmorad-reg: %s: the key has subkeys\n", what.c_str());
      return kExitHasSubKeys;
    case RegResult::Failed:
      break;
  }
  std::fprintf(stderr, "kelmorad-reg: %s: the hive %s cannot be opened or read\n", what.c_str(), hive.c_str());
  return kExitHiveFailed;
}

bool SplitRootPath(std::string_view arg, RegRoot& root, std::string& path) {
  const std::size_t slash = arg.find('\\');
  if (!ParseRegRoot(arg.substr(0, slash), root)) return false;
  path = slash == std::string_view::npos ? std::string() : Utf8To1252(arg.substr(slash + 1));
  return true;
}

const char* TypeName(std::uint32_t type) {
  switch (type) {
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    default:
      return "REG_NONE";
  }
}

std::string Show(const RegValueData& v) {
  if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ)) {
    const std::size_t nul = v.data.find('\0');
    return Cp1252ToUtf8(v.data.substr(0, nul));
  }
  if (v.type == REG_DWORD && v.data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
    char text[32];
    std::snprintf(text, sizeof text, "0x%08x (%u)", n, n);
    return text;
  }
  std::string hex;
  for (unsigned char c : v.data) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

void PrintValue(const RegValueData& v) {
  const std::string name = v.name.empty() ? "(default)" : Cp1252ToUtf8(v.name);
  std::printf("    %s    %s    %s\n", name.c_str(), TypeName(v.type), Show(v).c_str());
}

RegResult List(const RegistryKey& key, const std::string& shown) {
  std::printf("%s\n", Cp1252ToUtf8(shown).c_str());
  std::vector<RegValueData> values;
  if (RegResult r = key.EnumValues(values); r != RegResult::Ok) return r;
  for (const RegValueData& v : values) PrintValue(v);
  std::vector<std::string> names;
  if (RegResult r = key.EnumKeys(names); r != RegResult::Ok) return r;
  for (const std::string& name : names) {
    RegistryKey sub;
    if (key.OpenSubKey(name, sub) != RegResult::Ok) continue;  // deleted meanwhile
    std::printf("\n");
    if (RegResult r = List(sub, shown + "\\" + name); r != RegResult::Ok) return r;
  }
  return RegResult::Ok;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseData(std::string_view type, std::string_view text, std::uint32_t& regType, std::string& data) {
  if (type == "sz") {
    regType = REG_SZ;
    data = Utf8To1252(text);
    data.push_back('\0');
    return true;
  }
  if (type == "dword") {
    const std::string s(text);
    char* end = nullptr;
    const unsigned long long n = std::strtoull(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0' || n > 0xFFFFFFFFull) return false;
    regType = REG_DWORD;
    data.clear();
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    return true;
  }
  if (type == "binary") {
    if (text.size() % 2 != 0) return false;
    regType = REG_BINARY;
    data.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
      const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
      if (hi < 0 || lo < 0) return false;
      data.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string_view command = argv[1];
  RegRoot root{};
  std::string path;
  if (!SplitRootPath(argv[2], root, path)) return Usage();
  const std::string shown = Cp1252ToUtf8(std::string(RegRootName(root)) + (path.empty() ? "" : "\\" + path));
  auto fail = [&](RegResult r, const std::string& what) { return ExitCode(r, root, what); };
  auto valueName = [&](const char* name) { return shown + " " + (*name == '\0' ? "(default)" : name); };

  RegistryKey key;
  if (command == "list" && argc == 3) {
    if (RegResult r = RegistryKey::Open(root, path, key); r != RegResult::Ok) return fail(r, shown);
    return fail(List(key, std::string(RegRootName(root)) + (path.empty() ? "" : "\\" + path)), shown);
  }
  if (command == "get" && argc == 4) {
    if (RegResult r = RegistryKey::Open(root, path, key); r != RegResult::Ok) return fail(r, shown);
    RegValueData v;
    if (RegResult r = key.QueryValue(Utf8To1252(argv[3]), v); r != RegResult::Ok) return fail(r, valueName(argv[3]));
    std::printf("%s\n", Show(v).c_str());
    return 0;
  }
  if (command == "set" && argc == 6) {
    std::uint32_t type = REG_NONE;
    std::string data;
    if (!ParseData(argv[4], argv[5], type, data)) return Usage();
    if (RegResult r = RegistryKey::Create(root, path, key); r != RegResult::Ok) return fail(r, shown);
    return fail(key.SetValue(Utf8To1252(argv[3]), type, data), valueName(argv[3]));
  }
  if (command == "delete" && argc == 4) {
    if (RegResult r = RegistryKey::Open(root, path, key); r != RegResult::Ok) return fail(r, shown);
    return fail(key.DeleteValue(Utf8To1252(argv[3])), valueName(argv[3]));
  }
  if (command == "delete-tree" && argc == 3) {
    if (path.empty()) return Usage();  // never a whole hive by accident
    RegistryKey rootKey;
    if (RegResult r = RegistryKey::Open(root, "", rootKey); r != RegResult::Ok) return fail(r, shown);
    return fail(rootKey.DeleteTree(path), shown);
  }
  return Usage();
}
