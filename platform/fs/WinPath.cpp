/*
 * Maps Windows-1252 paths with backslashes and drive letters onto the Linux file tree.
 * MapWindowsPath converts the text and places a drive below DriveRoot. ResolveLeading then
 * compares the result with the disk and swaps names for entries that differ only in case.
 * PathForReading and PathForWriting differ in what they do when a name is not found.
 */
#include "platform/fs/WinPath.h"

#include <cstdlib>
#include <system_error>

#include "platform/text/Cp1252.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string FoldName(const std::string& utf8Name) { return MakeLower1252(Utf8To1252(utf8Name)); }

bool EntryExists(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as an entry.
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// The entry of `folder` that matches `name` without regard to case; empty when none.
std::string FindFoldedMatch(const fs::path& folder, const std::string& name) {
  const std::string wanted = FoldName(name);
  std::string best;
  std::error_code ec;
  // An empty folder is the start of a relative path, hence the current folder.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return best;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string found = it->path().filename().string();
    // The lowest name in byte order wins, so the choice does not depend on the directory's listing
    // order: for "readme", "README" beats "Readme".
    if (FoldName(found) == wanted && (best.empty() || found < best)) best = found;
  }
  return best;
}

// Walks `path` name by name; stops at the first name with no match at all.
// Returns the resolved leading part and sets `rest` to the unresolved names.
fs::path ResolveLeading(const fs::path& path, fs::path& rest) {
  fs::path current = path.root_path();
  rest.clear();
  // Once a name is missing, nothing below it can be looked up, so the remaining names go to `rest`
  // unchanged.
  bool stuck = false;
  for (const fs::path& part : path.relative_path()) {
    if (stuck) {
      rest /= part;
      continue;
    }
    const std::string name = part.string();
    // An exact match wins over one that differs in case, and saves reading the folder.
    if (name.empty() || name == "." || name == ".." || EntryExists(current / part)) {
      current /= part;
      continue;
    }
    const std::string match = FindFoldedMatch(current, name);
    if (match.empty()) {
      stuck = true;
      rest /= part;
    } else {
      current /= match;
    }
  }
  return current;
}

}  // namespace

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path DriveRoot() {
  // The configured root is used as it stands; otherwise HOME=/home/u gives
  // /home/u/.local/share/kelmorad.
  const std::string configured = EnvOrEmpty("KELMORAD_DRIVE_ROOT");
  if (!configured.empty()) return fs::path(configured);
  std::string data = EnvOrEmpty("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) home = "/tmp";
    data = home + "/.local/share";
  }
  return fs::path(data) / "kelmorad";
}

fs::path MapWindowsPath(std::string_view path1252) {
  std::string text = Cp1252ToUtf8(path1252);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  std::string drive;
  if (text.size() >= 2 && IsLetter(text[0]) && text[1] == ':') {
    // Lower case makes "C:" and "c:" one folder: "C:\Data\a.txt" becomes drive-c/Data/a.txt below
    // DriveRoot.
    drive = std::string(1, static_cast<char>(ToLower1252(static_cast<unsigned char>(text[0]))));
    text.erase(0, 2);
  }
  if (drive.empty()) return fs::path(text);
  while (!text.empty() && text[0] == '/') text.erase(0, 1);
  fs::path mapped = DriveRoot() / ("drive-" + drive);
  // The leading slashes are gone by now, since appending an absolute path would discard the drive
  // folder. "C:\" alone gives the drive folder itself.
  if (!text.empty()) mapped /= text;
  return mapped;
}

std::string NativeTo1252(const fs::path& path) { return Utf8To1252(path.string()); }

// All or nothing: if one name has no match, the path comes back exactly as given, without the
// corrections made so far.
fs::path ResolveCaseInsensitive(const fs::path& path) {
  fs::path rest;
  fs::path resolved = ResolveLeading(path, rest);
  return rest.empty() ? resolved : path;
}

fs::path PathForReading(std::string_view path1252) {
  return ResolveCaseInsensitive(MapWindowsPath(path1252));
}

// Existing folders take their case from the disk and new names keep the given one: with only Docs
// present, "docs\New.txt" becomes Docs/New.txt.
fs::path PathForWriting(std::string_view path1252) {
  const fs::path mapped = MapWindowsPath(path1252);
  fs::path rest;
  fs::path resolved = ResolveLeading(mapped, rest);
  return rest.empty() ? resolved : resolved / rest;
}

}  // namespace platform
