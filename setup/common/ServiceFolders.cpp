#include "setup/common/ServiceFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace setup {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Opens `path` itself, never what a link there points to; -1 for a link
// or anything that cannot be opened.
int OpenNoFollow(const fs::path& path, bool folder) { return ::open(path.c_str(), kOpenFlags | (folder ? O_DIRECTORY : 0)); }

void Report(std::string& note, const fs::path& path, const std::string& what) {
  if (!note.empty()) note += "; ";
  note += path.string() + ": " + what;
}

void Fail(std::string& note, const fs::path& path, const char* what) {
  Report(note, path, std::string(what) + ": " + std::strerror(errno));
}

constexpr const char* kOtherNames = "the file has more than one link";

enum class Given { kDone, kSkipped, kFailed };

// Gives the open file or folder `fd` (`path` names it in `note`) to
// uid:gid with `mode` (a mode below 0 keeps the mode, with group and
// others' write bits and set-id bits taken away). Everything is checked on
// what `fd` holds, so no name swapped in between counts: it must be a
// folder or a regular file as `folder` says, and with `loneFilesOnly` a
// regular file with another name is skipped (that name may lie anywhere
// on the file system: giving the file away would give that one away too).
Given GiveOpen(int fd, const fs::path& path, bool folder, uid_t uid, gid_t gid, int mode, bool loneFilesOnly,
               std::string& note) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) {
    Fail(note, path, "rights cannot be set");
    return Given::kFailed;
  }
  if (!folder && loneFilesOnly && st.st_nlink > 1) {
    Report(note, path, std::string("skipped: ") + kOtherNames);
    return Given::kSkipped;
  }
  const mode_t newMode =
      mode >= 0 ? static_cast<mode_t>(mode) : (st.st_mode & 07777 & ~static_cast<mode_t>(S_IWGRP | S_IWOTH | 06000));
  if (::fchown(fd, uid, gid) != 0 || ::fchmod(fd, newMode) != 0) {
    Fail(note, path, "rights cannot be set");
    return Given::kFailed;
  }
  return Given::kDone;
}

// GiveOpen on `path` opened itself (never through a link); false only when
// it failed.
bool Give(const fs::path& path, bool folder, uid_t uid, gid_t gid, int mode, bool loneFilesOnly, std::string& note) {
  const int fd = OpenNoFollow(path, folder);
  if (fd < 0) {
    Fail(note, path, "cannot be opened");
    return false;
  }
  const bool ok = GiveOpen(fd, path, folder, uid, gid, mode, loneFilesOnly, note) != Given::kFailed;
  ::close(fd);
  return ok;
}

// Gives everything below the open folder `folderFd` (named `folder`) to
// uid:gid: each folder and regular file opened relative to the folder that
// lists it, never through a link (links, devices and the like are passed
// over), and files with another name skipped. Takes `folderFd` over.
bool GiveContents(int folderFd, const fs::path& folder, uid_t uid, gid_t gid, std::string& note) {
  DIR* listing = ::fdopendir(folderFd);
  if (listing == nullptr) {
    Fail(note, folder, "cannot be listed");
    ::close(folderFd);
    return false;
  }
  bool ok = true;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const fs::path path = folder / name;
    struct stat st {};
    if (::fstatat(::dirfd(listing), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(note, path, "cannot be looked at");
      ok = false;
      continue;
    }
    const bool isFolder = S_ISDIR(st.st_mode);
    if (!isFolder && !S_ISREG(st.st_mode)) continue;
    const int fd = ::openat(::dirfd(listing), name.c_str(), kOpenFlags | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0) {
      Fail(note, path, "cannot be opened");
      ok = false;
      continue;
    }
    const Given given = GiveOpen(fd, path, isFolder, uid, gid, -1, true, note);
    if (given == Given::kFailed) ok = false;
    if (given == Given::kDone && isFolder) {
      ok = GiveContents(fd, path, uid, gid, note) && ok;
    } else {
      ::close(fd);
    }
    errno = 0;
  }
  if (errno != 0) {
    Fail(note, folder, "cannot be listed");
    ok = false;
  }
  ::closedir(listing);
  return ok;
}

// A real folder at `path`, whatever stood there before.
bool MakeRealFolder(const fs::path& path, std::string& note) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) {
      Fail(note, path, "cannot be removed");
      return false;
    }
  }
  if (::mkdir(path.c_str(), 0750) != 0 && errno != EEXIST) {
    Fail(note, path, "cannot be made");
    return false;
  }
  return true;
}

}  // namespace

bool PrepareServiceFolders(const fs::path& serverFolder, uid_t uid, gid_t gid, std::string& note) {
  note.clear();
  // First the folder: from here on nobody else can add or swap anything in it.
  if (!Give(serverFolder, true, 0, 0, 0755, false, note)) return false;
  bool ok = true;

  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(serverFolder, ec)) {
    std::error_code statusError;
    if (!entry.is_regular_file(statusError) || entry.is_symlink(statusError)) continue;
    // The key is opened to the account's group: not when it has another
    // name (placed while an earlier installation let the group write here).
    const bool key = entry.path().filename() == "Kelmorad.key";
    ok = Give(entry.path(), false, 0, key ? gid : 0, key ? 0640 : -1, key, note) && ok;
  }
  if (ec) {
    Fail(note, serverFolder, "cannot be listed");
    ok = false;
  }

  // The service's folders: their names stand in the root's folder, so
  // nobody else can swap them; what is in them the account may change at
  // any time, so it is walked through the folders opened.
  for (const char* name : {kServiceDataFolder, kServiceRunFolder, kServiceLogFolder}) {
    const fs::path folder = serverFolder / name;
    if (!MakeRealFolder(folder, note)) {
      ok = false;
      continue;
    }
    const int fd = OpenNoFollow(folder, true);
    if (fd < 0) {
      Fail(note, folder, "cannot be opened");
      ok = false;
      continue;
    }
    if (GiveOpen(fd, folder, true, uid, gid, 0750, false, note) != Given::kDone) {
      ::close(fd);
      ok = false;
      continue;
    }
    ok = GiveContents(fd, folder, uid, gid, note) && ok;
  }

  // The user dictionary of an installation whose server wrote it beside
  // its programs: opened in the root's folder, checked, moved and given
  // away as the file opened, whatever the account does in data/ meanwhile.
  const fs::path oldDictionary = serverFolder / "userdeen.txt";
  const fs::path dictionary = serverFolder / kServiceDataFolder / "userdeen.txt";
  struct stat st {};
  const int oldFd = ::lstat(dictionary.c_str(), &st) != 0 ? OpenNoFollow(oldDictionary, false) : -1;
  if (oldFd >= 0 && ::fstat(oldFd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (st.st_nlink > 1) {
      Report(note, oldDictionary, std::string("not moved: ") + kOtherNames);
    } else if (::rename(oldDictionary.c_str(), dictionary.c_str()) != 0) {
      Fail(note, oldDictionary, "cannot be moved");
      ok = false;
    } else if (GiveOpen(oldFd, dictionary, false, uid, gid, 0600, false, note) != Given::kDone) {
      ok = false;
    }
  }
  if (oldFd >= 0) ::close(oldFd);
  return ok;
}

}  // namespace setup
