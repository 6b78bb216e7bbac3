#pragma once
// Starting the programs the setups and uninstallers run: always from an
// argument list (never through a shell), hidden (standard input and output
// on /dev/null, or output into a pipe the caller reads), and waited for with
// a limit, after which the program is killed.
//
// Program paths are Linux paths; callers map Windows texts first
// (platform::PathForReading, platform::ProgramFileName). A program is never
// looked up on PATH: a bare name is refused, so the system's tools are
// named by their absolute paths.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The exit code reported for a program that was still running when its
// limit passed (and was killed), or that could not be started: the code a
// process that is still active reports (STILL_ACTIVE).
inline constexpr int kStillActive = 259;

// One started program. The destructor kills and reaps a program that still
// runs, unless it was released.
class CChildProcess {
 public:
  enum class Output { Discard, Capture };

  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts argv[0] with the arguments argv (argv[0] is also the program's
  // own first argument), in `workingFolder` when it is not empty, with
  // standard input on /dev/null and standard output and error on /dev/null
  // (Discard) or on one pipe (Capture, see OutputFd). False, with the reason
  // in `error` when given, when the list is empty, the program has no folder
  // part, or it cannot be started (missing, not executable, bad folder).
  bool Start(const std::vector<std::string>& argv, Output output = Output::Discard,
             const std::filesystem::path& workingFolder = {}, std::string* error = nullptr);

  pid_t Pid() const { return m_pid; }
  // True when the last Start failed because the output pipe could not be made.
  bool PipeFailed() const { return m_pipeFailed; }
  // The read end of the output pipe (Capture), non-blocking; -1 otherwise.
  int OutputFd() const { return m_outputFd; }

  // Waits at most `timeout` for the program to end. True when it has ended
  // (now or before); its exit code is then ExitCode().
  bool WaitFor(std::chrono::milliseconds timeout);
  // The exit code once ended: the program's own, or 128 + the signal that
  // ended it.
  std::optional<int> ExitCode() const { return m_exitCode; }

  // Kills the program (SIGKILL) and reaps it; nothing when it has ended.
  void Kill();

  // Appends whatever waits in the output pipe to `out` without blocking, in
  // reads of at most 32768 bytes. False when the pipe has been closed by the
  // program (end of output).
  bool DrainOutput(std::string& out);

 private:
  void Reap(int status);

  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_outputFd = -1;
  std::optional<int> m_exitCode;
  bool m_pipeFailed = false;
};

// Called once per wait cycle (about every 500 ms) while a program runs.
using WaitCycleCallback = std::function<void()>;

// Runs argv hidden and waits for it in cycles of at most 500 ms, for at most
// `seconds` in all; a program still running then is killed. Returns its exit
// code, or kStillActive when it was killed for the time or could not be
// started (seconds of 0 or less: the program is killed at once).
int RunAndWaitArgv(const std::vector<std::string>& argv, int seconds, const std::filesystem::path& workingFolder = {},
                   const WaitCycleCallback& perCycle = {});

// Starts argv as a daemon: in a session of its own, no longer a child of
// this process (so it never becomes a zombie here), with /dev/null as
// standard input and output and standard error appended to `errorLog` (or
// /dev/null when empty). Returns its process id, or nothing (with the reason
// in `error`) when it could not be started.
std::optional<pid_t> StartDaemon(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder,
                                 const std::filesystem::path& errorLog, std::string* error = nullptr);

// Who a daemon started with StartDaemonAs runs as: user, group and
// supplementary groups, and its whole environment ("NAME=value").
struct CDaemonIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  std::vector<std::string> environment;
};

// StartDaemon as `identity`: when this process is root and the identity is
// another user, the daemon takes his groups, group and id before it starts
// the program; a process that is not root can start only as itself (else
// nothing is started). The daemon gets exactly identity.environment.
std::optional<pid_t> StartDaemonAs(const CDaemonIdentity& identity, const std::vector<std::string>& argv,
                                   const std::filesystem::path& workingFolder, const std::filesystem::path& errorLog,
                                   std::string* error = nullptr);

// True while process `pid` exists and has not ended (a zombie has ended).
bool IsProcessRunning(pid_t pid);

// Starts argv hidden without waiting for it, as StartDaemon with no error
// log (the program runs on after this one). True when it started.
bool StartDetached(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder = {});

// `text` as one word of a shell command line, for messages that tell a user
// what to type: unchanged when it holds only letters, digits and "/._-+",
// else in single quotes (a quote in it written as '\'').
std::string ShellWord(std::string_view text);

}  // namespace setup
