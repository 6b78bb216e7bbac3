#pragma once
// Child processes for the process finder tests: program copies under chosen
// names in a private folder, started with argv, their output read line by
// line and their end observed, all with bounded waits.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace process_test {

// A private folder (removed on destruction) holding copies of programs.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // Copies `program` to <folder>/<sub>/<name> (mode 0755) and returns its path.
  std::filesystem::path Copy(const std::filesystem::path& program, const std::string& name,
                             const std::string& sub = "");
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// A running child with its standard output on a pipe. Killed (SIGKILL) and
// reaped on destruction unless it was waited for.
class Child {
 public:
  // Starts `program` with `args` (argv[0] is the program's path); `wrapper`
  // (e.g. setpriv and its options) is put in front when given.
  Child(const std::filesystem::path& program, const std::vector<std::string>& args,
        const std::vector<std::string>& wrapper = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return m_pid; }
  bool Started() const { return m_pid > 0; }
  // The next output line ("" when the child closed its output or stayed
  // silent for `timeout`).
  std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));
  // Reaps the child once it ended; false when it still runs after `timeout`.
  bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));
  // After Wait: the signal that ended it (0 when it exited) and its exit code.
  int TermSignal() const { return m_signal; }
  int ExitCode() const { return m_exitCode; }
  // True while it has not ended (a zombie counts as ended).
  bool Running() const;

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_buffer;
  bool m_reaped = false;
  int m_signal = 0;
  int m_exitCode = -1;
};

}  // namespace process_test
