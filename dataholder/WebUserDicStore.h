#pragma once
// CWebUserDicStore: the user dictionaries of one loaded dictionary on the
// intranet, one per account. Both engines of the dictionary hold this store;
// for every request that names a user, the engine asks GetUserStore for that
// account's own CUserDicStore and works on that. This object keeps no entries
// and no file of its own.
//
// Account files: <root>/Users/<account>/<SRC>_<TGT>/<dictionary>/userdic.txt
// (store file format in engine/UserDicFormat.h). The account id names a
// folder, so only a plain file-name component is taken (IsSafeAccountId); the
// folders are made at the account's first request, the file at its first
// change. Account ids compare exactly, and so do the folder names: "Anna" and
// "anna" are two accounts with two folders.
//
// Threads: the per-user table has its own mutex (GetUserStore waits at most
// kLockTimeoutMs for it); each per-user store locks itself (and its file,
// between processes) when the engine uses it.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/UserDicStore.h"

class CWebUserDicStore : public CUserDicStore {
 public:
  static constexpr std::uint32_t kLockTimeoutMs = 5000;
  // The longest account id (bytes of its file name).
  static constexpr std::size_t kMaxAccountIdBytes = 255;

  CWebUserDicStore();
  // Frees every per-user store (nothing is saved: each change was saved).
  ~CWebUserDicStore() override;

  // Reads the set-up document
  //   <xml><userdic><sourcelanguage>GER</sourcelanguage>
  //     <targetlanguage>ENG</targetlanguage><dictionary>Std</dictionary>
  //     <rootpath>/opt/Kelmorad2012/Intranet/</rootpath></userdic></xml>
  // (children read with GetChildValue; defaults GER, ENG and empty). False
  // when the document has no xml/userdic.
  bool Init(const std::string& setupDocument) override;

  // The store of the account named in `userDocument`
  // ("<xml><user><accountid>A</accountid><userid>U</userid></user></xml>";
  // the user id is not used), made and loaded at the account's first request.
  // Null when the document names no user, the account id is not safe, the
  // table stays locked for kLockTimeoutMs, or the account's file cannot be
  // read. The store lives as long as this object.
  CUserDicBase* GetUserStore(const std::string& userDocument) override;

  // The account id of a user document, read as GetUserStore reads it; false
  // when the document has no xml/user.
  static bool ReadAccountId(const std::string& userDocument, std::string& account);
  // Whether `account` (Windows-1252) can name one folder: not empty, at most
  // kMaxAccountIdBytes as a file name, no "/", "\" or ":", no control
  // character, and not starting with "." (so neither "." nor "..").
  static bool IsSafeAccountId(std::string_view account);

  // Removes the temporary files that saves cut short (a data holder killed
  // while saving) left beside the user files of every account, pair and
  // dictionary below `usersFolder` (the installation's "Users"): each
  // folder Users/<account>/<pair>/<dictionary>/ as CUserDicStore::Load
  // would, without following links. The data holder does this at its start,
  // so files of accounts that never come back do not stay for good.
  static void RemoveCutSavesBelow(const std::filesystem::path& usersFolder);

  // The file of `account` (which must be safe).
  std::filesystem::path UserFilePath(const std::string& account) const;
  // Accounts with a store in memory.
  std::size_t UserStoreCount();

  const std::string& RootPath() const { return m_rootPath; }
  const std::string& Source() const { return m_source; }
  const std::string& Target() const { return m_target; }
  const std::string& Dictionary() const { return m_dictionary; }

 private:
  std::map<std::string, std::unique_ptr<CUserDicStore>> m_userStores;  // account id -> store
  std::recursive_timed_mutex m_userStoresMutex;
  std::string m_rootPath;  // the program folder, with a trailing separator
  std::string m_source;
  std::string m_target;
  std::string m_dictionary;
};
