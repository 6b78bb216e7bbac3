#pragma once
// The stand-in for the intranet edition's web server (IIS): there is none on
// Linux, so its configuration store (the metabase) is kept in the machine
// registry, where the setup's site tool iisautoconf writes it and the
// uninstaller's virtual-directory helper reads and deletes it. It records
// what would be configured; no web server serves from it.
//
// Layout below HKLM kWebServerKey, named like the metabase paths:
//   LM\W3SVC\<n>                  a web site, n = 1, 2, ...: "ServerComment"
//                                 (its name)
//   LM\W3SVC\<n>\ROOT\<name>      a virtual directory: "KeyType"
//                                 ("IIsWebVirtualDir"), "Path" (the folder),
//                                 "AppPoolId", "AccessFlags" (DWORD 513)
//   LM\W3SVC\AppPools\<pool>      an application pool: "Enable32BitAppOnWin64"
//                                 (DWORD 0 or 1)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CWebSite {
  int m_number = 0;
  std::string m_name;
};

struct CVirtualDirectory {
  std::string m_path;
  std::string m_appPool;
};

class CWebServerStandIn {
 public:
  static constexpr const char* kWebServerKey = "Software\\StandIns\\IIS";
  static constexpr const char* kDefaultSiteName = "Default Web Site";
  static constexpr std::uint32_t kAccessFlags = 513;  // read and script

  // The sites in the order of their numbers. A store that has no sites at
  // all gets the default site (number 1) first, as a fresh web server has it.
  std::vector<CWebSite> ListSites();
  // The number of the site named `name` (exact text); nothing when unknown.
  std::optional<int> FindSite(std::string_view name);

  // Creates the application pool (an existing one stays); true when it exists.
  bool CreateAppPool(std::string_view pool);
  bool AppPoolExists(std::string_view pool);
  // Lets the pool run 32-bit programs; false when the pool does not exist.
  bool SetAppPool32Bit(std::string_view pool, bool enable);

  // Creates (or replaces) the virtual directory `name` of site `site` on
  // `folder`, in pool `pool`. False, with the reason in `error`, when the
  // site or the pool does not exist or a name holds a "\".
  bool CreateVirtualDirectory(int site, std::string_view name, std::string_view folder, std::string_view pool,
                              std::string& error);
  std::optional<CVirtualDirectory> GetVirtualDirectory(int site, std::string_view name);
  // True when the directory is gone afterwards.
  bool DeleteVirtualDirectory(int site, std::string_view name);

  // The key of a site and of one of its virtual directories.
  static std::string SiteKey(int site);
  static std::string VirtualDirectoryKey(int site, std::string_view name);
  static std::string AppPoolKey(std::string_view pool);
};
