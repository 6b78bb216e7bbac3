#include "setup/common/ServiceFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace setup {
namespace {

// Opens `path` itself, never what a link there points to; -1 for a link
// or anything that cannot be opened.
int OpenNoFollow(const fs::path& path, bool folder) {
  return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
}

void Report(std::string& note, const fs::path& path, const std::string& what) {
  if (!note.empty()) note += "; ";
  note += path.string() + ": " + what;
}

void Fail(std::string& note, const fs::path& path, const char* what) {
  Report(note, path, std::string(what) + ": " + std::strerror(errno));
}

// True when the file `path` (not a link) has more than one name.
bool HasOtherNames(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

// Gives the file or folder `path` (not a link) to uid:gid with `mode`
// (a mode below 0 keeps the mode, with group and others' write bits and
// set-id bits taken away).
bool Give(const fs::path& path, bool folder, uid_t uid, gid_t gid, int mode, std::string& note) {
  const int fd = OpenNoFollow(path, folder);
  if (fd < 0) {
    Fail(note, path, "cannot be opened");
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
  if (ok && ::fchown(fd, uid, gid) != 0) ok = false;
  const mode_t newMode =
      mode >= 0 ? static_cast<mode_t>(mode) : (st.st_mode & 07777 & ~static_cast<mode_t>(S_IWGRP | S_IWOTH | 06000));
  if (ok && ::fchmod(fd, newMode) != 0) ok = false;
  if (!ok) Fail(note, path, "rights cannot be set");
  ::close(fd);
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
  if (!Give(serverFolder, true, 0, 0, 0755, note)) return false;
  bool ok = true;

  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(serverFolder, ec)) {
    std::error_code statusError;
    if (!entry.is_regular_file(statusError) || entry.is_symlink(statusError)) continue;
    const bool key = entry.path().filename() == "Kelmorad.key";
    ok = Give(entry.path(), false, 0, key ? gid : 0, key ? 0640 : -1, note) && ok;
  }
  if (ec) {
    Fail(note, serverFolder, "cannot be listed");
    ok = false;
  }

  for (const char* name : {kServiceDataFolder, kServiceRunFolder, kServiceLogFolder}) {
    const fs::path folder = serverFolder / name;
    if (!MakeRealFolder(folder, note) || !Give(folder, true, uid, gid, 0750, note)) {
      ok = false;
      continue;
    }
    std::error_code walkError;
    for (fs::recursive_directory_iterator it(folder, walkError), end; !walkError && it != end;
         it.increment(walkError)) {
      std::error_code statusError;
      const fs::file_status status = it->symlink_status(statusError);
      if (statusError || fs::is_symlink(status)) continue;
      if (fs::is_regular_file(status) && HasOtherNames(it->path())) {
        // Another name of the same file may lie anywhere on the file
        // system: giving it away would give that file away too.
        Report(note, it->path(), "skipped: the file has more than one link");
        continue;
      }
      if (fs::is_directory(status) || fs::is_regular_file(status)) {
        ok = Give(it->path(), fs::is_directory(status), uid, gid, -1, note) && ok;
      }
    }
  }

  // The user dictionary of an installation whose server wrote it beside
  // its programs.
  const fs::path oldDictionary = serverFolder / "userdeen.txt";
  const fs::path dictionary = serverFolder / kServiceDataFolder / "userdeen.txt";
  struct stat st {};
  if (::lstat(oldDictionary.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::lstat(dictionary.c_str(), &st) != 0) {
    if (HasOtherNames(oldDictionary)) {
      Report(note, oldDictionary, "not moved: the file has more than one link");
    } else if (::rename(oldDictionary.c_str(), dictionary.c_str()) != 0 ||
        !Give(dictionary, false, uid, gid, 0600, note)) {
      Fail(note, oldDictionary, "cannot be moved");
      ok = false;
    }
  }
  return ok;
}

}  // namespace setup
