/*
 * Keeps a web server's metadata tree in the registry and creates, finds and deletes virtual
 * directories and application pools in it. StoreKey turns a metadata path into a key and
 * PropertyName turns a property id into a value name; reading and writing share both, so a change
 * to either cuts off data already stored. The virtual directory methods work below the ROOT of the
 * site in m_site, while AppPoolInUse combines EnumSites, EnumKeys and GetStringData to search
 * several sites. Failures are reported only as false.
 */
#include "setup/client/uninstall/MetabaseHelper.h"

#include <algorithm>
#include <cstdint>

#include "foundation/TextHelpers.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/WebServerStandIn.h"

using platform::RegistryKey;
using platform::RegResult;

namespace {

std::string PropertyName(std::uint32_t id) {
  switch (id) {
    case CMetabaseHelper::MD_KEY_TYPE: return "KeyType";
    case CMetabaseHelper::MD_SERVER_COMMENT: return "ServerComment";
    case CMetabaseHelper::MD_VR_PATH: return "Path";
    case CMetabaseHelper::MD_ACCESS_PERM: return "AccessFlags";
    case CMetabaseHelper::MD_APP_APPPOOL_ID: return "AppPoolId";
    // An id without a name of its own still gets a stable one, for example 9999 becomes "#9999",
    // so a value written under it can be read back.
    default: return "#" + std::to_string(id);
  }
}

// A site's number as atoi reads its key's name; one beyond the int range
// names no site.
constexpr NumberRule kSiteNumber{NumberRule::Blanks::kAll, NumberRule::Sign::kPlusMinus, NumberRule::Beyond::kZero};

// A name must be exactly one path segment. With a slash or backslash in it, a create or a
// DeleteTree would reach a different level of the tree.
bool IsName(const char* name) {
  return name != nullptr && *name != '\0' && std::string(name).find_first_of("/\\") == std::string::npos;
}

// Opens but never creates, so callers also use it to test whether a path exists.
bool OpenPath(const std::string& path, RegistryKey& key) {
  return RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, CMetabaseHelper::StoreKey(path), key) == RegResult::Ok;
}

}  // namespace

std::string CMetabaseHelper::StoreKey(const std::string& path) {
  std::string key = CWebServerStandIn::kWebServerKey;
  // For example, /LM/W3SVC/1/ROOT becomes the base key followed by \LM\W3SVC\1\ROOT.
  for (const char c : path) key += c == '/' ? '\\' : c;
  return key;
}

std::string CMetabaseHelper::SiteRoot() const { return "/LM/W3SVC/" + std::to_string(m_site) + "/ROOT"; }

bool CMetabaseHelper::CreateVirtualDir(const char* physicalPath, const char* name) {
  if (physicalPath == nullptr || *physicalPath == '\0' || !IsName(name)) return false;
  const std::string path = SiteRoot() + "/" + name;
  if (path.size() > kMaxPath) return false;
  RegistryKey site;
  // The site must already exist; a directory is not created for an unknown site number.
  if (!OpenPath("/LM/W3SVC/" + std::to_string(m_site), site)) return false;
  RegistryKey directory;
  if (RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, StoreKey(path), directory) != RegResult::Ok) return false;
  return directory.SetString(PropertyName(MD_KEY_TYPE), "IIsWebVirtualDir") == RegResult::Ok &&
         directory.SetString(PropertyName(MD_VR_PATH), physicalPath) == RegResult::Ok &&
         directory.SetDWord(PropertyName(MD_ACCESS_PERM), m_access) == RegResult::Ok;
}

bool CMetabaseHelper::VirtualDirExists(const std::string& name) {
  if (!IsName(name.c_str())) return false;
  const std::string path = SiteRoot() + "/" + name;
  if (path.size() > kMaxPath) return false;
  RegistryKey root;
  RegistryKey directory;
  return OpenPath(SiteRoot(), root) && OpenPath(path, directory);
}

bool CMetabaseHelper::DeleteVirtualDir(const char* name) {
  if (!IsName(name)) return false;
  if ((SiteRoot() + "/" + name).size() > kMaxPath) return false;
  RegistryKey root;
  if (!OpenPath(SiteRoot(), root)) return false;
  RegistryKey directory;
  // Opening the subkey first makes a missing directory a plain false, whatever DeleteTree would
  // answer for it.
  if (root.OpenSubKey(name, directory) != RegResult::Ok) return false;
  return root.DeleteTree(name) == RegResult::Ok;
}

bool CMetabaseHelper::DeleteAppPool(const std::string& pool) {
  if (!IsName(pool.c_str())) return false;
  RegistryKey pools;
  RegistryKey key;
  if (!OpenPath("/LM/W3SVC/AppPools", pools) || pools.OpenSubKey(pool, key) != RegResult::Ok) return false;
  // The key was opened only to prove that the pool exists, and it is closed before its tree is
  // deleted.
  key.Close();
  return pools.DeleteTree(pool) == RegResult::Ok;
}

bool CMetabaseHelper::AppPoolInUse(const std::string& pool) {
  std::vector<std::string> descriptions;
  std::vector<int> numbers;
  if (!EnumSites(descriptions, numbers)) return false;
  for (const int number : numbers) {
    const std::string root = "/LM/W3SVC/" + std::to_string(number) + "/ROOT";
    std::vector<std::string> directories;
    // EnumKeys puts /LM in front itself, so the first three characters are dropped:
    // /LM/W3SVC/1/ROOT is passed as /W3SVC/1/ROOT.
    if (!EnumKeys(root.substr(3), directories)) continue;
    for (const std::string& directory : directories) {
      std::string used;
      if (GetStringData(root + "/" + directory, MD_APP_APPPOOL_ID, used) && used == pool) return true;
    }
  }
  return false;
}

bool CMetabaseHelper::SetData(const std::string& path, const std::string& relativePath, std::uint32_t id,
                              std::uint32_t /*attributes*/, std::uint32_t /*userType*/, std::uint32_t dataType,
                              const std::string& data) {
  if (dataType != DWORD_METADATA && dataType != STRING_METADATA) return false;
  // A number is read from the first four bytes of data, so anything shorter is refused before it
  // is indexed.
  if (dataType == DWORD_METADATA && data.size() < 4) return false;
  RegistryKey base;
  if (!OpenPath(path, base)) return false;
  RegistryKey key;
  // An empty relative path or "/" means the base key itself. Any other is created below it on
  // demand, but the base has to exist already.
  const bool root = relativePath.empty() || relativePath == "/";
  if (!root && RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, StoreKey(path + relativePath), key) != RegResult::Ok) {
    return false;
  }
  RegistryKey& target = root ? base : key;
  if (dataType == STRING_METADATA) return target.SetString(PropertyName(id), data) == RegResult::Ok;
  // The step through unsigned char keeps a byte such as 0xFF from being sign-extended and filling
  // the higher bytes with ones.
  const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])); };
  // The lowest byte comes first: 01 02 00 00 gives 0x0201, which is 513.
  return target.SetDWord(PropertyName(id), byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24) == RegResult::Ok;
}

bool CMetabaseHelper::EnumKeys(const std::string& path, std::vector<std::string>& names) {
  RegistryKey key;
  if (!OpenPath("/LM" + path, key)) return false;
  std::vector<std::string> found;
  if (key.EnumKeys(found) != RegResult::Ok) return false;
  // Names are appended only after the whole listing has succeeded, so on failure the caller's list
  // stays as it was.
  names.insert(names.end(), found.begin(), found.end());
  return true;
}

bool CMetabaseHelper::EnumSites(std::vector<std::string>& descriptions, std::vector<int>& numbers) {
  std::vector<std::string> names;
  if (!EnumKeys("/W3SVC", names)) return false;
  for (const std::string& name : names) {
    const int number = static_cast<int>(LeadingNumber(name, INT32_MAX, kSiteNumber));
    // Keys that are not sites, such as AppPools, lie beside them and read as 0, so they drop out
    // here.
    if (number == 0 || number == 2) continue;
    std::string description;
    // A site without a comment leaves the description empty but is still listed, which keeps both
    // lists the same length and in step.
    GetStringData("/LM/W3SVC/" + std::to_string(number), MD_SERVER_COMMENT, description);
    descriptions.push_back(description);
    numbers.push_back(number);
  }
  return true;
}

bool CMetabaseHelper::GetStringData(const std::string& path, std::uint32_t id, std::string& text) {
  // Cleared first, so a caller that ignores the result gets an empty text and not an old one.
  text.clear();
  RegistryKey key;
  platform::RegValueData value;
  if (!OpenPath(path, key) || key.QueryValue(PropertyName(id), value) != RegResult::Ok) return false;
  if (value.type == platform::REG_DWORD) {
    // A number is returned as decimal text, for example 513 as "513".
    text = std::to_string(RegistryValueNumber(value).value_or(0));
  } else {
    text = RegistryValueText(value);
  }
  return true;
}
