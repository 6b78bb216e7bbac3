/*
 * Keeps web sites, application pools and virtual directories as keys and values in the machine
 * registry. The static key functions build the paths, and the other methods open or create those
 * keys on each call, so the registry is the only state and separate objects see the same store. A
 * virtual directory can be created only once its site and its pool exist. Listing the sites can
 * itself write, because a store without sites first receives the default one.
 */
#include "setup/common/WebServerStandIn.h"

#include <algorithm>
#include <cstdint>

#include "foundation/TextHelpers.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"

using platform::RegistryKey;
using platform::RegResult;

namespace {

// A backslash separates key levels, so a name that holds one would reach a key deeper than the one
// meant.
bool IsKeyName(std::string_view name) { return !name.empty() && name.find('\\') == std::string_view::npos; }

// Opening, unlike creating, leaves no key behind when the path is missing.
bool KeyExists(const std::string& path) {
  RegistryKey key;
  return RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, path, key) == RegResult::Ok;
}

std::string Join(std::string_view a, std::string_view b) { return std::string(a) + "\\" + std::string(b); }

// A site's number, its key's digits: one beyond the int range names no site.
constexpr NumberRule kSiteNumber{.beyond = NumberRule::Beyond::kZero};

}  // namespace

std::string CWebServerStandIn::SiteKey(int site) { return Join(kWebServerKey, "LM\\W3SVC\\" + std::to_string(site)); }

std::string CWebServerStandIn::VirtualDirectoryKey(int site, std::string_view name) {
  return Join(SiteKey(site), "ROOT\\" + std::string(name));
}

std::string CWebServerStandIn::AppPoolKey(std::string_view pool) {
  return Join(kWebServerKey, "LM\\W3SVC\\AppPools\\" + std::string(pool));
}

// The parent key is created if need be, so that a fresh store can be given its default site below;
// if that fails the list is empty.
std::vector<CWebSite> CWebServerStandIn::ListSites() {
  const std::string services = Join(kWebServerKey, "LM\\W3SVC");
  RegistryKey key;
  if (RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, services, key) != RegResult::Ok) return {};
  std::vector<std::string> names;
  key.EnumKeys(names);
  std::vector<CWebSite> sites;
  for (const std::string& name : names) {
    // The pools' key AppPools lies beside the sites, so only names made wholly of digits count as
    // sites.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int number = static_cast<int>(LeadingNumber(name, INT32_MAX, kSiteNumber));
    // This drops a key named 0 as well as numbers too large for an int, which the rule above turns
    // into 0.
    if (number <= 0) continue;
    RegistryKey site;
    if (key.OpenSubKey(name, site) != RegResult::Ok) continue;
    sites.push_back({number, RegistryKeyText(site, "ServerComment")});
  }
  // The names are checked too, not just the list: a key such as 0, or a site that could not be
  // opened, also leaves the list empty, but such a store is not fresh and gets no default site.
  if (sites.empty() && std::none_of(names.begin(), names.end(), [](const std::string& n) {
        return !n.empty() && n.front() >= '0' && n.front() <= '9';
      })) {
    RegistryKey site;
    if (key.CreateSubKey("1", site) == RegResult::Ok &&
        site.SetString("ServerComment", kDefaultSiteName) == RegResult::Ok) {
      sites.push_back({1, kDefaultSiteName});
    }
  }
  // Numeric order puts site 2 before site 10, which the order of the key names as text would not.
  std::sort(sites.begin(), sites.end(), [](const CWebSite& a, const CWebSite& b) { return a.m_number < b.m_number; });
  return sites;
}

// When two sites share a name, the lowest number wins, because the list is sorted. In an empty
// store the default site's name is found as 1, since listing creates it.
std::optional<int> CWebServerStandIn::FindSite(std::string_view name) {
  for (const CWebSite& site : ListSites()) {
    if (site.m_name == name) return site.m_number;
  }
  return std::nullopt;
}

bool CWebServerStandIn::CreateAppPool(std::string_view pool) {
  if (!IsKeyName(pool)) return false;
  RegistryKey key;
  if (RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, AppPoolKey(pool), key) != RegResult::Ok) return false;
  platform::RegValueData value;
  // The value is set only when it is missing, so a pool already switched to 32-bit stays so when a
  // setup runs again.
  if (key.QueryValue("Enable32BitAppOnWin64", value) != RegResult::Ok) key.SetDWord("Enable32BitAppOnWin64", 0);
  return true;
}

bool CWebServerStandIn::AppPoolExists(std::string_view pool) { return IsKeyName(pool) && KeyExists(AppPoolKey(pool)); }

bool CWebServerStandIn::SetAppPool32Bit(std::string_view pool, bool enable) {
  // This check also refuses names with a backslash, which opening the key directly would follow.
  if (!AppPoolExists(pool)) return false;
  RegistryKey key;
  return RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, AppPoolKey(pool), key) == RegResult::Ok &&
         key.SetDWord("Enable32BitAppOnWin64", enable ? 1 : 0) == RegResult::Ok;
}

bool CWebServerStandIn::CreateVirtualDirectory(int site, std::string_view name, std::string_view folder,
                                               std::string_view pool, std::string& error) {
  if (!IsKeyName(name)) {
    error = "the name of the virtual directory is empty or holds a \\";
    return false;
  }
  // Creating the key below would also create a missing site's key on the way, so the site has to
  // be checked first.
  if (site <= 0 || !KeyExists(SiteKey(site))) {
    error = "there is no web site " + std::to_string(site);
    return false;
  }
  if (!AppPoolExists(pool)) {
    error = "there is no application pool " + std::string(pool);
    return false;
  }
  RegistryKey key;
  if (RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, VirtualDirectoryKey(site, name), key) != RegResult::Ok ||
      key.SetString("KeyType", "IIsWebVirtualDir") != RegResult::Ok || key.SetString("Path", folder) != RegResult::Ok ||
      key.SetString("AppPoolId", pool) != RegResult::Ok || key.SetDWord("AccessFlags", kAccessFlags) != RegResult::Ok) {
    error = "the web server's configuration cannot be written";
    return false;
  }
  return true;
}

std::optional<CVirtualDirectory> CWebServerStandIn::GetVirtualDirectory(int site, std::string_view name) {
  if (!IsKeyName(name)) return std::nullopt;
  RegistryKey key;
  if (RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, VirtualDirectoryKey(site, name), key) != RegResult::Ok) {
    return std::nullopt;
  }
  return CVirtualDirectory{RegistryKeyText(key, "Path"), RegistryKeyText(key, "AppPoolId")};
}

bool CWebServerStandIn::DeleteVirtualDirectory(int site, std::string_view name) {
  if (!IsKeyName(name)) return false;
  RegistryKey root;
  if (RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, Join(SiteKey(site), "ROOT"), root) == RegResult::Ok) {
    root.DeleteTree(name);
  }
  // The answer comes from looking again, not from the deletion's result, so a directory that was
  // never there also counts as gone.
  return !GetVirtualDirectory(site, name).has_value();
}
