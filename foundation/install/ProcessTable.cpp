/*
 * Collects facts about processes from a proc-style folder that the caller names. ListProcessIds
 * yields the ids and ReadProcessEntry turns one id into an entry; a process can end between the
 * two calls, so a false from the second is an ordinary outcome. No state is kept between calls.
 */
#include "foundation/install/ProcessTable.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Reads at most `limit` bytes of a small /proc file.
bool ReadSmallFile(const std::filesystem::path& path, std::string& out, std::size_t limit = 16384) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The buffer is filled up to the limit and then cut to the bytes that arrived, because /proc
  // files report no useful size beforehand. Longer content is cut without an error.
  out.assign(limit, '\0');
  in.read(out.data(), static_cast<std::streamsize>(limit));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

bool ParsePid(const char* name, pid_t& pid) {
  if (*name == '\0') return false;
  long long value = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    // Testing after each digit keeps the sum far below the range of long long, however long the
    // name is.
    if (value > INT_MAX) return false;
  }
  pid = static_cast<pid_t>(value);
  return true;
}

}  // namespace

bool ListProcessIds(const std::filesystem::path& procRoot, std::vector<pid_t>& ids) {
  ids.clear();
  DIR* dir = ::opendir(procRoot.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    pid_t pid;
    if (ParsePid(entry->d_name, pid)) ids.push_back(pid);
  }
  ::closedir(dir);
  std::sort(ids.begin(), ids.end());
  return true;
}

bool ReadProcessEntry(const std::filesystem::path& procRoot, pid_t pid, ProcessEntry& entry) {
  const std::filesystem::path folder = procRoot / std::to_string(pid);
  entry = ProcessEntry{};
  entry.pid = pid;
  // "<pid> (<comm>) <state> ...": the name may hold blanks and brackets, so
  // the state follows the last ')'.
  std::string stat;
  if (!ReadSmallFile(folder / "stat", stat)) return false;
  const std::size_t close = stat.rfind(')');
  // The state stands two places after the last bracket: in "7 (a) b) S 1" that bracket is at 7 and
  // the S at 9.
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  if (state == 'Z' || state == 'X' || state == 'x') return false;

  char target[PATH_MAX];
  // readlink writes no terminating zero, so the returned length sets the size of the path. On
  // failure the path stays empty and the entry still counts as read.
  const ssize_t length = ::readlink((folder / "exe").c_str(), target, sizeof target - 1);
  if (length > 0) {
    entry.exePath.assign(target, static_cast<std::size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (entry.exePath.size() > kDeleted.size() &&
        entry.exePath.compare(entry.exePath.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
      entry.exePath.resize(entry.exePath.size() - kDeleted.size());
    }
  }
  std::string cmdline;
  if (ReadSmallFile(folder / "cmdline", cmdline, 4096)) entry.argv0 = cmdline.substr(0, cmdline.find('\0'));

  std::string status;
  if (ReadSmallFile(folder / "status", status)) {
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("Uid:", 0) == 0) {
        char* end = nullptr;
        // The first number on the line is the real user; strtoul skips the tab before it.
        const unsigned long uid = std::strtoul(line.c_str() + 4, &end, 10);
        if (end != line.c_str() + 4) entry.uid = static_cast<uid_t>(uid);
        break;
      }
    }
  }
  return true;
}

std::string ProgramFileOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
