/*
 * Splits, joins and tests paths, finds unused file names, formats times and reads configuration
 * files. The splitting and joining helpers work on the text alone, while the existence tests and
 * CreateDirectoryChain go to the disk. MakeUniquePath builds on both groups: it settles on a
 * folder first and then tries numbered names inside it. It creates the folder where needed but not
 * the file.
 */
#include "foundation/FileHelpers.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/FileRecord.h"
#include "platform/fs/WinPath.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithSeparator(std::string_view text, char separator) {
  std::string out(text);
  for (char& c : out) {
    if (IsSeparator(c)) c = separator;
  }
  return out;
}

// The name with "-<number>" put before its last "." (after its end when it has none).
std::string NumberedName(const std::string& name, int number) {
  // Only the last dot counts: "a.tar.gz" with 2 becomes "a.tar-2.gz".
  const std::string suffix = "-" + std::to_string(number);
  const std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

bool CreateDirectoryChain(std::string_view path) {
  if (path.empty()) return true;
  const fs::path target = platform::PathForWriting(path);
  std::error_code ec;
  fs::create_directories(target, ec);
  // The result rests on this test and not on the error of the creation, so a folder that existed
  // before counts as success and a file of that name does not.
  return fs::is_directory(target, ec);
}

std::string ExtractFolder(std::string_view path, bool forwardSlashes, bool trailingSeparator) {
  // With one kind of separator a single rfind is enough: "C:\Logs\a.log" is cut to "C:/Logs" and
  // turned back into "C:\Logs" at the end.
  const std::string slashed = WithSeparator(path, '/');
  const std::string::size_type last = slashed.rfind('/');
  if (last == std::string::npos) return std::string();
  std::string folder = slashed.substr(0, last);
  if (trailingSeparator) folder += '/';
  return forwardSlashes ? folder : WithSeparator(folder, '\\');
}

std::string ExtractFileName(std::string_view path) {
  for (std::string_view::size_type i = path.size(); i > 0; --i) {
    // A path that ends in a separator gives an empty name, since i then equals the path's size.
    if (IsSeparator(path[i - 1])) return std::string(path.substr(i));
  }
  return std::string(path);
}

std::string JoinPath(std::string_view folder, std::string_view name, bool forwardSlashes) {
  const char separator = forwardSlashes ? '/' : '\\';
  std::string left = WithSeparator(folder, separator);
  std::string right = WithSeparator(name, separator);
  if (left.empty()) return right;
  // The folder's own separator is kept and all leading ones of the name are dropped, so "C:\Logs\"
  // and "\a.log" give "C:\Logs\a.log".
  if (left.back() == separator) {
    const std::string::size_type first = right.find_first_not_of(separator);
    right.erase(0, first == std::string::npos ? right.size() : first);
  } else if (right.empty() || right.front() != separator) {
    left += separator;
  }
  return left + right;
}

bool DirectoryExists(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(platform::PathForReading(path), ec);
}

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  // The status is that of a link itself, so a link whose target is gone still counts as a name in
  // use.
  const fs::file_status status = fs::symlink_status(platform::PathForReading(path), ec);
  return !ec && status.type() != fs::file_type::not_found;
}

std::string MakeUniquePath(std::string_view folder, std::string_view name, int maxEntries) {
  // Trailing separators have to go, or the number would land behind them: "C:\Logs\" must lead to
  // "C:\Logs-2", not "C:\Logs\-2".
  std::string base = WithSeparator(folder, '\\');
  while (!base.empty() && base.back() == '\\') base.pop_back();

  std::string candidate = base;
  // k is the number of the next candidate, one step ahead of the one being tested: at 2 the plain
  // folder is tested, at 99 "folder-98".
  for (int k = 2;; ++k) {
    if (k > 98 || !DirectoryExists(candidate)) {  // folder-98 is taken unexamined
      CreateDirectoryChain(candidate);
      break;
    }
    CFileRecordList files;
    // A folder that already holds the maximum cannot take one more.
    if (files.ScanFolder(candidate, "*.*", false, 0, false, nullptr, nullptr) < maxEntries) break;
    candidate = base + "-" + std::to_string(k);
  }

  const std::string fileName(name);
  std::string file = JoinPath(candidate, fileName);
  // Here too the number runs ahead: j = 2 tests the plain name and j = 998 tests "-997", after
  // which "-998" is left in file.
  for (int j = 2; j <= 998; ++j) {
    if (!FileExists(file)) return file;
    file = JoinPath(candidate, NumberedName(fileName, j));
  }
  return file;  // name-998, unexamined
}

std::string MakeUniqueFileName(std::string_view path) {
  return MakeUniquePath(ExtractFolder(path), ExtractFileName(path), 1000);
}

std::string FormatLocalTime(std::time_t when, const char* format) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return std::string();
  char buffer[256];
  // strftime returns 0 when the text does not fit and leaves the buffer unspecified; building the
  // result from the length then gives an empty string.
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, length);
}

std::string ReadConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  constexpr const char* kBlanks = "\r\n\t ";
  std::string joined;
  std::string line;
  while (std::getline(in, line)) {
    const std::string::size_type first = line.find_first_not_of(kBlanks);
    // A blank line adds nothing, and append would throw if it were given npos as its start.
    if (first == std::string::npos) continue;
    joined.append(line, first, line.find_last_not_of(kBlanks) - first + 1);
  }
  return joined;
}
