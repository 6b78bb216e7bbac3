#pragma once
// Starting programs: the one way every program of the system starts another.
//
// Children: always from an argument list (never through a shell), standard
// input on /dev/null, standard output and error on /dev/null or into a pipe
// the caller reads (kept to a bound when the caller asks), every signal at
// its default and none blocked, waited for with a limit after which the
// program is killed or left running; a child nobody waits for any more is
// reaped by a thread of its own, so it never stays a zombie.
//
// Daemons (StartDaemon): programs that run on in a session of their own and
// are no children of this process at all.
//
// Program paths are Linux paths; callers map Windows texts first
// (platform::PathForReading, platform::ProgramFileName). A program named
// without a "/" is refused unless the caller allows a look-up on PATH.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One started program. The destructor kills and reaps a program that still
// runs, unless it was released or detached.
class CChildProcess {
 public:
  enum class Output { Discard, Capture };

  struct Options {
    // Standard output (and error, unless errorsToCaller) on /dev/null
    // (Discard) or into one pipe (Capture, see OutputFd).
    Output output = Output::Discard;
    // Standard error stays this process's own.
    bool errorsToCaller = false;
    // The folder the program starts in; empty: this process's.
    std::filesystem::path workingFolder;
    // A program named without "/" is looked up on PATH (else it is refused).
    bool searchPath = false;
    // The program starts in a session of its own (no controlling terminal,
    // out of this process's group).
    bool newSession = false;
    // Descriptors of this process (3 and up) the program inherits under
    // their own numbers, close-on-exec or not; a lock on one (flock) is then
    // held as long as the program, or a program it started that kept it,
    // runs.
    std::vector<int> inheritedFds;
  };

  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts argv[0] with the arguments argv (argv[0] is also the program's
  // own first argument). False, with the reason in `error` when given, when
  // the list is empty, the program is a bare name without searchPath, or it
  // cannot be started (missing, not executable, bad folder).
  bool Start(const std::vector<std::string>& argv, const Options& options, std::string* error = nullptr);
  // The same with the output choice and working folder alone.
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
  // The same, appending what the program writes meanwhile to `output` (kept
  // to `limit` bytes; the rest is read and dropped), so that a talkative
  // program never blocks on a full pipe.
  bool WaitFor(std::chrono::milliseconds timeout, std::string& output, std::size_t limit = std::string::npos);
  // The exit code once ended: the program's own, or 128 + the signal that
  // ended it.
  std::optional<int> ExitCode() const { return m_exitCode; }

  // Kills the program (SIGKILL) and reaps it; nothing when it has ended.
  void Kill();

  // Appends whatever waits in the output pipe to `out` without blocking,
  // keeping `out` to `limit` bytes (what does not fit is read and dropped).
  // False when the pipe has been closed by the program (end of output).
  bool DrainOutput(std::string& out, std::size_t limit = std::string::npos);

  // Lets the program run on: a thread of its own waits for its end and then
  // calls `onExit` (when given) with the wait status, on that thread. The
  // object is then empty.
  void Release(std::function<void(int status)> onExit = {});
  // Lets the program run on and returns its id; the caller reaps it
  // (waitpid), or it stays a zombie until the caller ends. The object is
  // then empty.
  pid_t Detach();

 private:
  bool Wait(std::chrono::milliseconds timeout, std::string* output, std::size_t limit);
  void Reap(int status);
  void Forget();

  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_outputFd = -1;
  bool m_outputEnded = false;
  std::optional<int> m_exitCode;
  bool m_pipeFailed = false;
};

// How RunChild runs a program.
struct ChildRunOptions {
  CChildProcess::Options start;
  // How long the program may run; none: as long as it takes.
  std::optional<std::chrono::milliseconds> limit;
  // What becomes of a program still running when the limit has passed:
  // killed, or left running (and reaped when it ends).
  bool killAtLimit = true;
  // The most output kept (Capture).
  std::size_t outputLimit = std::string::npos;
  // Called once per cycle while the program runs (a window keeps painting).
  std::function<void()> perCycle;
  std::chrono::milliseconds cycle{500};
};

// The outcome of RunChild.
struct ChildRun {
  bool started = false;     // false: see error (and pipeFailed)
  bool pipeFailed = false;  // the output pipe could not be made
  bool ended = false;       // it ended within the limit
  int exitCode = -1;        // once ended: as CChildProcess::ExitCode
  std::string output;       // what it wrote (Capture), at most outputLimit bytes
  std::string error;        // why it did not start
};

// Starts argv and waits for its end, at most `options.limit`.
ChildRun RunChild(const std::vector<std::string>& argv, const ChildRunOptions& options);

// Starts `program` with `args` in a session of its own, all standard
// streams on /dev/null; a name without "/" is looked up on PATH. Returns the
// process id, or -1. The caller reaps the child (waitpid), or it stays a
// zombie until the caller ends: SpawnReaped does that for callers that do
// not wait.
pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& args);

// SpawnDetached, and a thread of its own waits for the child's end, so it
// never stays a zombie. `onExit` (may be empty) then gets the wait status,
// on that thread. The child inherits `inheritedFds` as
// CChildProcess::Options::inheritedFds says. Returns the process id, or -1
// (and `onExit` is not called).
pid_t SpawnReaped(const std::string& program, const std::vector<std::string>& args,
                  std::function<void(int status)> onExit = {}, const std::vector<int>& inheritedFds = {});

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

}  // namespace platform
