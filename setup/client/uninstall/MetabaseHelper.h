#pragma once
// CMetabaseHelper: the few operations on the web server's configuration
// store (the metabase) the uninstaller needs: whether a virtual directory of
// a web site exists, its deletion, and (used by no step of the uninstaller)
// its creation, writing one property, listing the sites and reading a text
// property. There is no such web server on Linux: the store is the web
// server stand-in in the machine registry (setup/common/WebServerStandIn.h),
// where the server setup's site tool wrote it; a deletion here is recorded
// there.
//
// Metabase paths: a site's root is "/LM/W3SVC/<site>/ROOT", a virtual
// directory that path + "/" + its name; an operation whose virtual-directory
// path would be longer than 259 characters fails. Property ids: 1002 the key
// type, 1015 a site's description, 3001 the folder, 6016 the access flags,
// 9101 a directory's application pool; others are kept under their number.
// Application pools are "/LM/W3SVC/AppPools/<name>". Every failure is only a false result.
#include <cstdint>
#include <string>
#include <vector>

class CMetabaseHelper {
 public:
  static constexpr std::uint32_t MD_KEY_TYPE = 1002;
  static constexpr std::uint32_t MD_SERVER_COMMENT = 1015;
  static constexpr std::uint32_t MD_VR_PATH = 3001;
  static constexpr std::uint32_t MD_ACCESS_PERM = 6016;
  static constexpr std::uint32_t MD_APP_APPPOOL_ID = 9101;
  static constexpr std::uint32_t DWORD_METADATA = 1;
  static constexpr std::uint32_t STRING_METADATA = 2;
  static constexpr std::size_t kMaxPath = 259;

  CMetabaseHelper() = default;
  virtual ~CMetabaseHelper() = default;

  // The access flags of a directory CreateVirtualDir makes (513: read and script).
  virtual void SetAccess(std::uint16_t flags) { m_access = flags; }
  // The web site the directory operations work on.
  virtual void SetSite(std::int16_t site) { m_site = site; }
  std::int16_t GetSite() const { return m_site; }

  // Creates the virtual directory `name` on the folder `physicalPath` in the
  // site (key type "IIsWebVirtualDir", the folder, the access flags). False
  // when either is null or empty, or the site does not exist.
  virtual bool CreateVirtualDir(const char* physicalPath, const char* name);
  // True when the site's root and the directory `name` below it exist.
  virtual bool VirtualDirExists(const std::string& name);
  // Deletes the directory `name` of the site; false when `name` is null or
  // empty, the site's root is missing or the deletion fails.
  virtual bool DeleteVirtualDir(const char* name);
  // Deletes the application pool `pool`; false when the name is empty or
  // holds a separator, the pool does not exist or the deletion fails.
  virtual bool DeleteAppPool(const std::string& pool);
  // True when a virtual directory of any site runs in the pool `pool`.
  virtual bool AppPoolInUse(const std::string& pool);
  // Sets property `id` of path + relativePath to `data`: a 32-bit number
  // (dataType 1, its first four bytes, little-endian) or a text (2); other
  // types fail. `attributes` and `userType` are accepted and not kept.
  virtual bool SetData(const std::string& path, const std::string& relativePath, std::uint32_t id,
                       std::uint32_t attributes, std::uint32_t userType, std::uint32_t dataType,
                       const std::string& data);
  // The sites: every numeric key below "/W3SVC" other than 0 and 2, with its
  // description. False when the store cannot be read.
  virtual bool EnumSites(std::vector<std::string>& descriptions, std::vector<int>& numbers);
  // Appends the names of the keys below "/LM" + `path`.
  virtual bool EnumKeys(const std::string& path, std::vector<std::string>& names);
  // The text of property `id` of `path` (a number as its decimal text);
  // empty and false when it is missing.
  virtual bool GetStringData(const std::string& path, std::uint32_t id, std::string& text);

  // The stand-in registry key of a metabase path.
  static std::string StoreKey(const std::string& path);
  // The site's root path, "/LM/W3SVC/<site>/ROOT".
  std::string SiteRoot() const;

 private:
  std::uint16_t m_access = 0;
  std::int16_t m_site = 1;
};
