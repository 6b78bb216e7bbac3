#pragma once
// Ending running copies of the system's programs before they are replaced or
// removed (the setups, the uninstallers, the quick-search installer and the
// client's restart of the quick-search tool).
//
// A process is ended only when the file name of its program file (the target
// of /proc/<pid>/exe) equals a program's name, upper-cased on both sides: a
// program whose name merely contains the name is never ended. This process is
// never ended, nor any of `spare`. A caller that is not root ends only its own
// user's processes. Each process gets SIGTERM, and SIGKILL when it is still
// there after `termWait`; right before each signal its program file is read
// again, so a process that ended and whose id went to another program is left
// alone (with a pidfd, where the kernel has them, the signal cannot reach a
// newcomer at all).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct EndProgramsOptions {
  // How long the processes get to end after SIGTERM, and to vanish after SIGKILL.
  std::chrono::milliseconds termWait{2000};
  std::chrono::milliseconds killWait{2000};
  // Processes never ended (an uninstaller's caller, given on its command line).
  std::vector<pid_t> spare;
  // When not empty, only processes whose program file lies below this folder
  // are ended (a test machine's platform root: the same programs elsewhere on
  // the machine are not its own).
  std::filesystem::path onlyBelow;
};

struct EndProgramsResult {
  std::vector<pid_t> ended;     // gone (or only waiting for their parent) afterwards
  std::vector<pid_t> notEnded;  // still running: refused or stuck

  std::size_t Found() const { return ended.size() + notEnded.size(); }
};

// Ends every running process of the programs named in `programNames` (names
// as the system gives them, "KelmoradQuickSearch.exe" or "DictHost"; mapped
// by platform::ProgramFileName). Waits at most termWait + killWait in all.
EndProgramsResult EndPrograms(const std::vector<std::string>& programNames, const EndProgramsOptions& options = {});

// Ends process `pid` when its program file is `programName` (as above).
// True when it is gone afterwards; false when it is another program, this
// process, spared, another user's, or still running.
bool EndProcess(pid_t pid, std::string_view programName, const EndProgramsOptions& options = {});

// Whether the program file name `fileName` (no folder) is the program
// `programName` ("KelmoradQuickSearch.exe" is "KELMORADQUICKSEARCH", not
// "KelmoradQuickSearchOld").
bool IsProgramFile(std::string_view fileName, std::string_view programName);
