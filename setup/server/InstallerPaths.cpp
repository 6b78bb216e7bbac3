/*
 * Brings path texts written the Windows or the Linux way into a usable form and judges whether a
 * folder may take the installation. WithSeparator and Join work on the spelling alone; the other
 * functions map the text to a native path and make it absolute first. InstallFolderProblem relies
 * on IsPrivateFolder, and both climb from the folder towards the root, so the folder need not
 * exist yet.
 */
#include "setup/server/InstallerPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"

namespace fs = std::filesystem;

namespace installer_paths {

std::string WithSeparator(std::string_view folder) {
  std::string text(folder);
  if (text.empty() || text.back() == '\\' || text.back() == '/') return text;
  // Only a text with "/" and without "\" counts as Linux: "/opt/app" becomes "/opt/app/", but a
  // bare "app" becomes "app\".
  const bool linux = text.find('/') != std::string::npos && text.find('\\') == std::string::npos;
  text += linux ? '/' : '\\';
  return text;
}

// Puts no separator between the parts, so `folder` must bring its own.
std::string Join(std::string_view folder, std::string_view relative) {
  std::string text(folder);
  const bool linux = text.find('/') != std::string::npos && text.find('\\') == std::string::npos;
  for (char c : relative) text += linux && c == '\\' ? '/' : c;
  return text;
}

std::string RecordText(std::string_view pathText) {
  std::error_code ec;
  const fs::path mapped = platform::PathForWriting(pathText);
  const fs::path absolute = fs::absolute(mapped, ec);
  return platform::NativeTo1252((ec ? mapped : absolute).lexically_normal());
}

fs::path ProgramPath(std::string_view programText) {
  std::string text(programText);
  const std::size_t slash = text.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  // The separator stays with the folder part: "Server\DictHost.exe" splits into "Server\" and
  // "DictHost.exe", and only the latter is converted.
  text = text.substr(0, text.size() - name.size()) + platform::ProgramFileName(name);
  std::error_code ec;
  const fs::path found = platform::PathForReading(text);
  const fs::path absolute = fs::absolute(found, ec);
  return (ec ? found : absolute).lexically_normal();
}

bool IsPrivateFolder(std::string_view folderText, std::string& offending) {
  std::error_code ec;
  fs::path folder = fs::absolute(platform::MapWindowsPath(folderText), ec).lexically_normal();
  if (ec) return false;
  if (!folder.has_filename()) folder = folder.parent_path();
  const uid_t self = ::geteuid();
  // True until the deepest existing folder has passed; the sticky bit excuses only folders above
  // that one. With /tmp at mode 1777, /tmp/app is refused while it does not exist, but passes once
  // it is there with mode 0755 and belongs to this user.
  bool target = true;
  for (fs::path at = folder;; at = at.parent_path()) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      const bool worldWritable = (st.st_mode & S_IWOTH) != 0 && (target || (st.st_mode & S_ISVTX) == 0);
      const bool foreign = st.st_uid != 0 && st.st_uid != self;
      if (worldWritable || foreign) {
        offending = platform::NativeTo1252(at);
        return false;
      }
      target = false;
    }
    if (at == at.parent_path()) break;
  }
  return true;
}

FolderProblem InstallFolderProblem(std::string_view folderText, std::string& offending, int& error) {
  std::error_code ec;
  fs::path folder = fs::absolute(platform::MapWindowsPath(folderText), ec).lexically_normal();
  if (ec) {
    offending = std::string(folderText);
    error = ec.value();
    return FolderProblem::kNotWritable;
  }
  if (!folder.has_filename()) folder = folder.parent_path();
  // The deepest part of the path that exists must be a folder.
  fs::path existing = folder;
  struct stat st {};
  while (::stat(existing.c_str(), &st) != 0) {
    // ENOTDIR is climbed over as well: for /srv/a.txt/app the loop stops at the file /srv/a.txt,
    // reported below as kBelowFile. Other errors, such as EACCES, end the search.
    if ((errno != ENOENT && errno != ENOTDIR) || existing == existing.parent_path()) {
      offending = platform::NativeTo1252(existing);
      error = errno;
      return FolderProblem::kNotWritable;
    }
    existing = existing.parent_path();
  }
  if (!S_ISDIR(st.st_mode)) {
    offending = platform::NativeTo1252(existing);
    return FolderProblem::kBelowFile;
  }
  if (!IsPrivateFolder(folderText, offending)) return FolderProblem::kOthersMayWrite;
  // Creating below it (or writing into it) needs write and search rights.
  if (::faccessat(AT_FDCWD, existing.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    offending = platform::NativeTo1252(existing);
    error = errno;
    return FolderProblem::kNotWritable;
  }
  return FolderProblem::kNone;
}

}  // namespace installer_paths
