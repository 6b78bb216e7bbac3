#pragma once
// Finding the system's running programs and their windows: the setups and
// uninstallers end running programs before they replace or remove them, the
// client ends and restarts the quick-search tool.
//
// Processes come from /proc; windows from the message bus directory
// (platform/ui/MessageBus.h), which holds every attached top-level window of
// every program of this user.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/MessageBusFormat.h"

namespace platform {
class CMessageBus;
}

// The step EnumAllProcesses calls for each process: (process id, 16-bit task
// number, executable path, caller data). Returns true to go on, false to stop.
// It may end the process it is given.
using ProcessCallback = bool (*)(pid_t processId, std::uint16_t task, const char* exePath, void* data);

// Calls `callback` for every running process in the order of their ids, with
// task number 0 (there are no 16-bit tasks) and the path of its program file
// (the target of /proc/<pid>/exe without a " (deleted)" mark; where that
// cannot be read, argv[0] of its command line; else ""). Zombies are skipped.
// Returns false when /proc cannot be read, true when the walk ran (to its end
// or stopped by the callback).
bool EnumAllProcesses(ProcessCallback callback, void* data);
// The same over another proc folder (tests give a made-up one).
bool EnumAllProcessesIn(const std::filesystem::path& procRoot, ProcessCallback callback, void* data);

class CProcessFinder {
 public:
  // `procRoot` is where processes are read; `bus` the window directory
  // (nullptr: the process's bus). `*bus` must outlive the finder.
  explicit CProcessFinder(std::filesystem::path procRoot = "/proc", platform::CMessageBus* bus = nullptr);
  virtual ~CProcessFinder();
  CProcessFinder(const CProcessFinder&) = delete;
  CProcessFinder& operator=(const CProcessFinder&) = delete;

  // Appends to `windows` every top-level window whose title (its first 259
  // bytes) contains `title`, byte for byte (an empty text: every window).
  // Entries already in `windows` stay. Returns the size of `windows`.
  virtual int FindWindows(std::vector<platform::WindowHandle>& windows, std::string_view title);

  // Appends to `processes` the id of every process whose program file name,
  // upper-cased, contains the upper-cased program name of `exeName` (through
  // platform::ProgramFileName, so "KelmoradQuickSearch.exe" finds the program
  // KelmoradQuickSearch, and so does "kelmoradquicksearch"). Only the file
  // name of the path is compared: a folder named after the product matches
  // nothing. Id 0 is never listed; entries already in `processes` stay.
  // Returns the size of `processes`.
  virtual int FindProcesses(std::vector<pid_t>& processes, std::string_view exeName);

  // The steps of the two walks: collect a match, return true (go on).
  virtual bool OnWindow(const platform::BusWindow& window);
  virtual bool OnProcess(pid_t processId, std::uint16_t task, std::string_view exePath);

 protected:
  std::vector<platform::WindowHandle> m_windows;
  std::string m_title;
  std::vector<pid_t> m_processes;
  std::string m_exeName;  // upper case

 private:
  std::filesystem::path m_procRoot;
  platform::CMessageBus* m_bus;
};
