#pragma once
// What /proc tells about running processes, for the process finder and for
// ending programs.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct ProcessEntry {
  pid_t pid = 0;
  // The target of <pid>/exe without a " (deleted)" mark; "" when it cannot
  // be read (another user's process, a kernel thread).
  std::string exePath;
  // argv[0] of <pid>/cmdline ("" when empty).
  std::string argv0;
  // The process's real user (from <pid>/status); (uid_t)-1 when unknown.
  uid_t uid = static_cast<uid_t>(-1);
};

// The ids of the processes below `procRoot`, ascending. False when the folder
// cannot be read.
bool ListProcessIds(const std::filesystem::path& procRoot, std::vector<pid_t>& ids);

// Reads process `pid`. False when it is gone or a zombie (ended, waiting for
// its parent).
bool ReadProcessEntry(const std::filesystem::path& procRoot, pid_t pid, ProcessEntry& entry);

// The file name part of a program path ("/opt/x/Dict" -> "Dict").
std::string ProgramFileOf(const std::string& path);
