#pragma once
// Temporary files that only the current user can read: files handed to other
// programs (a mail attachment, a list opened in a spreadsheet) keep a name
// the user recognises, so each lives in a folder of its own.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/LocalSocket.h"

// Creates the empty file `fileName` (Windows-1252; a plain name, no folder
// part, not "." or "..") in a new folder below the temporary folder ($TMPDIR,
// else /tmp). The folder is made with mode 0700 under a fresh random name
// "kelmorad-XXXXXX", the file exclusively (never through an existing file or
// link) with mode 0600. The folder holds its owner record ".owner", a file
// this process keeps locked (flock) until it removes the folder or ends, so
// a folder whose program is gone can be told from one in use. Returns "" and
// sets `path`, or a readable reason (`path` empty).
std::string CreatePrivateTempFile(std::string_view fileName, std::filesystem::path& path);

// CreatePrivateTempFile, then writes `bytes` into the file.
std::string WritePrivateTempFile(std::string_view fileName, std::string_view bytes, std::filesystem::path& path);

// Removes the private folder `folder` (made by CreatePrivateTempFile) with
// all it holds, and lets its owner record go.
void RemovePrivateFolder(const std::filesystem::path& folder);

// A new descriptor (close-on-exec) of the owner record of `folder`, a
// private folder this process made and still holds; an empty one for any
// other folder. A program that inherits it
// (platform::CChildProcess::Options::inheritedFds) holds the folder as this
// process does: while it, or a program it started that kept the descriptor,
// runs, no clean-up takes the folder for a leftover and LeavePrivateFolder
// leaves it.
platform::UniqueFd ShareOwnerRecord(const std::filesystem::path& folder);

// Lets this process's hold on its private folder `folder` go and removes
// the folder, unless a program it was shared with (ShareOwnerRecord) still
// holds it: then it stays for the clean-up of a later start
// (RemoveLeftoverPrivateFolders), which removes it once that program has
// ended. True when it was removed.
bool LeavePrivateFolder(const std::filesystem::path& folder);

// The owner records (ShareOwnerRecord) of the private folders of files
// handed to another program, for that program to inherit: started with
// Descriptors() among its inherited descriptors, it, and what it starts,
// holds those folders while it runs, also past this process's end. The
// object must live until the program has been started.
class CFolderShares {
 public:
  CFolderShares() = default;
  // The folders of those of `files` that lie in a private folder this
  // process holds; other files are passed over.
  explicit CFolderShares(const std::vector<std::filesystem::path>& files);
  // For platform::CChildProcess::Options::inheritedFds.
  std::vector<int> Descriptors() const;

 private:
  std::vector<platform::UniqueFd> m_records;
};

// Removes this user's private folders below the temporary folder whose
// program is gone: a real folder named "kelmorad-*", of this user and open to
// nobody else, whose owner record no process holds any more (it ended, was
// killed or crashed). Folders in use, folders without an owner record or
// whose record is no regular file (a FIFO, a link: passed over unopened, so
// the clean-up never waits) and everything else stay. Returns how many were
// removed.
int RemoveLeftoverPrivateFolders();

// The private folders of files handed to other programs: each is removed
// once the program is done with it (Forget), and every one still kept when
// the object goes (the program that made them ends), unless a program it
// was shared with (ShareOwnerRecord) still runs: that folder is left to the
// clean-up of a later start.
class CHandedOverFolders {
 public:
  CHandedOverFolders();
  ~CHandedOverFolders();
  CHandedOverFolders(const CHandedOverFolders&) = delete;
  CHandedOverFolders& operator=(const CHandedOverFolders&) = delete;

  // Keeps the folder of `file` (a file CreatePrivateTempFile made).
  void Keep(const std::filesystem::path& file);
  // Removes the folder of `file` with all it holds, when it is kept.
  void Forget(const std::filesystem::path& file);
  // Forget, callable from any thread and also after the object is gone
  // (then it does nothing).
  std::function<void()> Forgetter(const std::filesystem::path& file) const;
  // Leaves every kept folder (LeavePrivateFolder): removed unless a program
  // it was shared with still runs.
  void LeaveAll();

 private:
  struct State;
  std::shared_ptr<State> m_state;
};
