/*
 * Keeps one user dictionary per account for a single dictionary of one language pair, loading it
 * on first request and handing out the same object afterwards. Init has to run first, because the
 * languages, dictionary name and root path it reads make up the path of a user's file.
 * GetUserStore takes the account from the request, checks it as a folder name, then finds or loads
 * its store under m_userStoresMutex.
 */
#include "dataholder/WebUserDicStore.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

namespace fs = std::filesystem;

CWebUserDicStore::CWebUserDicStore() = default;
CWebUserDicStore::~CWebUserDicStore() = default;

bool CWebUserDicStore::Init(const std::string& setupDocument) {
  CXmlDoc doc;
  doc.SetDoc(setupDocument);
  if (!doc.FindElem("xml") || !doc.FindChildElem("userdic") || !doc.IntoElem()) return false;
  m_source = GetChildValue(doc, "sourcelanguage", "GER", false);
  m_target = GetChildValue(doc, "targetlanguage", "ENG", false);
  m_dictionary = GetChildValue(doc, "dictionary", "", false);
  m_rootPath = GetChildValue(doc, "rootpath", "", false);
  // Ends the root with one separator: "D:\Dict" becomes "D:\Dict/", while "D:\Dict\" stays as it
  // is.
  if (m_rootPath.empty() || (m_rootPath.back() != '/' && m_rootPath.back() != '\\')) m_rootPath += '/';
  return true;
}

// A user element without accountid still gives true with an empty account; IsSafeAccountId then
// turns that down.
bool CWebUserDicStore::ReadAccountId(const std::string& userDocument, std::string& account) {
  CXmlDoc doc;
  doc.SetDoc(userDocument);
  if (!doc.FindElem("xml") || !doc.FindChildElem("user") || !doc.IntoElem()) return false;
  account = GetChildValue(doc, "accountid", "", false);
  return true;
}

bool CWebUserDicStore::IsSafeAccountId(std::string_view account) {
  if (account.empty() || account.front() == '.') return false;
  for (const unsigned char c : account) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  // The limit counts UTF-8 bytes, so an umlaut, one byte in Windows-1252, counts as two.
  return platform::Cp1252ToUtf8(account).size() <= kMaxAccountIdBytes;
}

fs::path CWebUserDicStore::UserFilePath(const std::string& account) const {
  // Each name is one component, converted on its own: nothing in a name can
  // add a level.
  return platform::MapWindowsPath(m_rootPath) / "Users" / platform::MapWindowsPath(account) /
         platform::MapWindowsPath(m_source + "_" + m_target) / platform::MapWindowsPath(m_dictionary) /
         "userdic.txt";
}

void CWebUserDicStore::RemoveCutSavesBelow(const fs::path& usersFolder) {
  // The folders of one level below `folder` (links are not followed).
  const auto subfolders = [](const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // A folder that cannot be read ends the loop without an exception, and what was found so far
    // is returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code statusError;
      if (it->symlink_status(statusError).type() == fs::file_type::directory) found.push_back(it->path());
    }
    return found;
  };
  for (const fs::path& account : subfolders(usersFolder)) {
    for (const fs::path& pair : subfolders(account)) {
      for (const fs::path& dictionary : subfolders(pair)) CUserDicStore::RemoveCutSavesOf(dictionary / "userdic.txt");
    }
  }
}

std::size_t CWebUserDicStore::UserStoreCount() {
  std::lock_guard<std::recursive_timed_mutex> guard(m_userStoresMutex);
  return m_userStores.size();
}

CUserDicBase* CWebUserDicStore::GetUserStore(const std::string& userDocument) {
  std::string account;
  if (!ReadAccountId(userDocument, account) || !IsSafeAccountId(account)) return nullptr;
  // Held until return, so two callers cannot both load the same account; a caller that waits past
  // kLockTimeoutMs gets null.
  std::unique_lock<std::recursive_timed_mutex> guard(m_userStoresMutex, std::defer_lock);
  if (!guard.try_lock_for(std::chrono::milliseconds(kLockTimeoutMs))) return nullptr;
  const auto found = m_userStores.find(account);
  if (found != m_userStores.end()) return found->second.get();

  const fs::path file = UserFilePath(account);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);  // a failure shows when the file is saved
  auto store = std::make_unique<CUserDicStore>();
  // The exact path: a case-insensitive match would give "Anna" the folder of "anna".
  store->SetFile(file, m_source, m_target);
  // A store that fails to load never enters the map, so the next request for the account tries
  // again.
  if (!store->Load()) return nullptr;
  // Taken before the move empties `store`; the map owns the object, and later insertions do not
  // move it.
  CUserDicStore* result = store.get();
  m_userStores.emplace(account, std::move(store));
  return result;
}
