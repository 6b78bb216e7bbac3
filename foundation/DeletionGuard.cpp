#include "foundation/DeletionGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/fs/WinPath.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_guardLock;
std::vector<std::string>& Locations() {
  static std::vector<std::string> locations;
  return locations;
}
std::function<void(const std::string&)>& RefusalHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

void ReportRefusal(std::string_view path) {
  const std::string message = DeletionRefusalMessage(path);
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(g_guardLock);
    handler = RefusalHandler();
  }
  if (handler) {
    handler(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

// The absolute, lexically normal form of a mapped path; empty when the text
// has a ".." component (which could climb out of a location).
fs::path NormalAbsolute(std::string_view path1252) {
  const fs::path mapped = platform::MapWindowsPath(path1252);
  for (const fs::path& part : mapped) {
    if (part == "..") return {};
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(mapped, ec);
  if (ec) return {};
  absolute = absolute.lexically_normal();
  // "a/b/" and "a/b" name the same folder.
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path()) {
    absolute = absolute.parent_path();
  }
  return absolute;
}

// `path` with the links in its folders resolved (the last name is kept, so a
// link is the link itself); empty when that fails.
fs::path WithRealFolders(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
  if (ec) return {};
  return folder / path.filename();
}

// True when `path` lies strictly below `folder` (whole components).
bool IsBelow(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

}  // namespace

void AddDeletableLocation(std::string_view folder) {
  std::string text(folder);
  std::replace(text.begin(), text.end(), '/', '\\');
  std::lock_guard<std::mutex> lock(g_guardLock);
  std::vector<std::string>& locations = Locations();
  if (std::find(locations.begin(), locations.end(), text) == locations.end()) locations.push_back(std::move(text));
}

std::vector<std::string> GetDeletableLocations() {
  std::lock_guard<std::mutex> lock(g_guardLock);
  return Locations();
}

void ClearDeletableLocations() {
  std::lock_guard<std::mutex> lock(g_guardLock);
  Locations().clear();
}

void SetDeletionRefusalHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(g_guardLock);
  RefusalHandler() = std::move(handler);
}

std::string DeletionRefusalMessage(std::string_view path) {
  return "Die Datei " + std::string(path) +
         " konnte nicht entfernt werden!\n\nBitte melden Sie dies per E-Mail an den technischen Support: " +
         kSupportEmailAddress;
}

bool IsRegisteredPath(std::string_view path) {
  std::vector<std::string> locations;
  {
    std::lock_guard<std::mutex> lock(g_guardLock);
    locations = Locations();
  }
  if (path.size() > 5) {
    const fs::path target = WithRealFolders(NormalAbsolute(path));
    if (!target.empty()) {
      for (const std::string& location : locations) {
        std::error_code ec;
        const fs::path normal = NormalAbsolute(location);
        const fs::path folder = normal.empty() ? normal : fs::weakly_canonical(normal, ec);
        if (!ec && !folder.empty() && IsBelow(target, folder)) return true;
      }
    }
  }
  ReportRefusal(path);
  return false;
}

int ForceDeleteFile(std::string_view path) {
  if (!IsRegisteredPath(path)) return 0;
  // The place checked is the place deleted: its folders' links resolved.
  const fs::path target = WithRealFolders(NormalAbsolute(path));
  struct stat st {};
  // Only files (or links, removed themselves); a folder is not a file.
  if (::lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return ::unlink(target.c_str()) == 0 ? 1 : 0;
}

int DeleteFileByValue(std::string path) { return ForceDeleteFile(path); }
