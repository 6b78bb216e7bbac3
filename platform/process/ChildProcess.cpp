/*
 * Starts programs in two ways. Children go through posix_spawn and stay children of this process,
 * so each must be reaped once: by a wait, by a kill, by the thread that Release starts, or by the
 * caller after Detach. A positive m_pid marks a child this object still has to reap, and the other
 * methods go by it. Daemons go through two forks instead, and a close-on-exec pipe brings back
 * their process id or the reason they failed.
 */
#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace platform {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The pointers lead into the strings of `argv`, which must stay alive and unchanged until the
// program is started. The closing null is what exec needs to find the end. The daemon code uses
// this for environment lists too.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

bool CheckProgram(const std::vector<std::string>& argv, bool searchPath, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program given";
    return false;
  }
  if (!searchPath && argv[0].find('/') == std::string::npos) {
    if (error) *error = "the program " + argv[0] + " is not named by its path";
    return false;
  }
  return true;
}

// A pidfd becomes readable when the process ends, so Wait can poll it together with the output
// pipe. With -1, Wait asks at short intervals instead.
int PidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// A program ended by SIGKILL (9) gives 137, the same as one that exits with 137 itself.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Clamped at zero because poll takes a negative timeout as "wait without end".
milliseconds Left(Clock::time_point deadline) {
  return std::max(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()), milliseconds(0));
}

}  // namespace

CChildProcess::~CChildProcess() {
  // After Release or Detach m_pid is -1, so this does nothing and the program runs on.
  Kill();
  if (m_outputFd >= 0) ::close(m_outputFd);
}

bool CChildProcess::Start(const std::vector<std::string>& argv, Output output,
                          const std::filesystem::path& workingFolder, std::string* error) {
  Options options;
  options.output = output;
  options.workingFolder = workingFolder;
  return Start(argv, options, error);
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const Options& options, std::string* error) {
  m_pipeFailed = false;
  // One object runs one program at a time: a second Start is refused until the first child is
  // reaped, released or detached.
  if (m_pid > 0 || !CheckProgram(argv, options.searchPath, error)) return false;
  const bool capture = options.output == Output::Capture;
  int pipeFds[2] = {-1, -1};
  // O_CLOEXEC keeps both ends out of other programs started meanwhile; a stray copy of the write
  // end would hold back the end of output.
  if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    m_pipeFailed = true;
    if (error) *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // The actions run in the order they were added, so descriptor 1 must be in place before 2
  // becomes its copy.
  if (!options.errorsToCaller) posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // A descriptor put onto itself loses its close-on-exec flag in the child.
  for (const int fd : options.inheritedFds) {
    if (fd > 2) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  }
  // The folder changes before the program is executed, so a relative argv[0] such as "bin/tool" is
  // looked for below the new folder.
  if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with every signal at its default and none blocked,
  // whatever this process ignores or blocks.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.newSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  std::vector<char*> pointers = ArgvPointers(argv);
  pid_t pid = -1;
  const int rc = options.searchPath
                     ? ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ)
                     : ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // While this process kept its write end open, reading would never meet the end of output.
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  // posix_spawn returns the error number instead of setting errno. The exit code and output pipe
  // of an earlier run are still untouched here; they are replaced only after a successful start.
  if (rc != 0) {
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    if (error) *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return false;
  }
  m_pid = pid;
  m_exitCode.reset();
  m_pidFd = PidFdOpen(pid);
  if (m_outputFd >= 0) ::close(m_outputFd);
  m_outputFd = -1;
  m_outputEnded = false;
  // O_NONBLOCK is set on the read end alone: DrainOutput can stop at an empty pipe, while the
  // program's own writes still block as usual.
  if (pipeFds[0] >= 0) {
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    m_outputFd = pipeFds[0];
  }
  return true;
}

// Gives up the child without reaping it. The output pipe and the exit code stay, so what is left
// in the pipe can still be drained.
void CChildProcess::Forget() {
  m_pid = -1;
  if (m_pidFd >= 0) {
    ::close(m_pidFd);
    m_pidFd = -1;
  }
}

// Called once the child has been collected. The kernel may then give the id to another process, so
// m_pid must not be used again.
void CChildProcess::Reap(int status) {
  m_exitCode = DecodeStatus(status);
  Forget();
}

bool CChildProcess::WaitFor(milliseconds timeout) { return Wait(timeout, nullptr, 0); }

bool CChildProcess::WaitFor(milliseconds timeout, std::string& output, std::size_t limit) {
  return Wait(timeout, &output, limit);
}

// Each round drains the pipe, asks waitpid, then sleeps in poll until something happens or time
// runs out. The deadline is tested after waitpid, so a timeout of 0 still drains and looks once.
bool CChildProcess::Wait(milliseconds timeout, std::string* output, std::size_t limit) {
  // True after a program that was reaped; false when none was started or it was released or
  // detached.
  if (m_pid <= 0) return m_exitCode.has_value();
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // A pipe at its end is always ready for poll, so keeping it in the set would make this loop
    // spin.
    const bool reading = output != nullptr && m_outputFd >= 0 && !m_outputEnded;
    // What the program writes between this read and its end stays in the pipe; RunChild fetches it
    // with a last DrainOutput.
    if (reading) m_outputEnded = !DrainOutput(*output, limit);
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
      Reap(status);
      return true;
    }
    if (done < 0 && errno != EINTR) {  // reaped elsewhere: nothing more to learn
      // The real status is gone, so ExitCode() gives 0 here.
      Reap(0);
      return true;
    }
    const milliseconds left = Left(deadline);
    if (left.count() <= 0) return false;
    pollfd fds[2];
    nfds_t count = 0;
    if (m_pidFd >= 0) fds[count++] = pollfd{m_pidFd, POLLIN, 0};
    if (reading && !m_outputEnded) fds[count++] = pollfd{m_outputFd, POLLIN, 0};
    // Without a pidfd the end is seen only by asking again.
    const milliseconds wait = m_pidFd >= 0 ? left : std::min(left, milliseconds(10));
    // The result of poll is not needed: the next round reads the pipe and asks waitpid in any
    // case.
    if (count > 0) {
      ::poll(fds, count, static_cast<int>(wait.count()));
    } else {
      std::this_thread::sleep_for(wait);
    }
  }
}

void CChildProcess::Kill() {
  if (m_pid <= 0) return;
  // A program that has already ended keeps its real exit code. Otherwise the child is not reaped
  // yet, so its id cannot have passed to another process and the signal reaches the right one.
  if (WaitFor(milliseconds(0))) return;
  ::kill(m_pid, SIGKILL);
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  Reap(status);
}

bool CChildProcess::DrainOutput(std::string& out, std::size_t limit) {
  if (m_outputFd < 0) return false;
  char buffer[32768];
  for (;;) {
    const ssize_t n = ::read(m_outputFd, buffer, sizeof buffer);
    if (n > 0) {
      // With `limit` 10 and 8 bytes in `out`, a read of 5 appends 2 and drops 3. Reading goes on
      // past the limit so the pipe empties.
      if (out.size() < limit) out.append(buffer, std::min(limit - out.size(), static_cast<std::size_t>(n)));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    // An empty pipe that is still open gives true; any other error counts as the end of output.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void CChildProcess::Release(std::function<void(int status)> onExit) {
  if (m_pid <= 0) return;
  // The thread holds copies of the id and the callback and nothing of this object, which may
  // therefore be destroyed while the program runs.
  const pid_t pid = m_pid;
  Forget();
  std::thread([pid, onExit = std::move(onExit)] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // This is the raw wait status, to be read with WIFEXITED and its kin, unlike ExitCode().
    if (onExit) onExit(status);
  }).detach();
}

pid_t CChildProcess::Detach() {
  const pid_t pid = m_pid;
  Forget();
  return pid;
}

ChildRun RunChild(const std::vector<std::string>& argv, const ChildRunOptions& options) {
  ChildRun run;
  CChildProcess child;
  if (!child.Start(argv, options.start, &run.error)) {
    run.pipeFailed = child.PipeFailed();
    return run;
  }
  run.started = true;
  const std::optional<Clock::time_point> deadline =
      options.limit ? std::optional(Clock::now() + std::max(*options.limit, milliseconds(0))) : std::nullopt;
  const milliseconds cycle = std::max(options.cycle, milliseconds(1));
  for (;;) {
    // With a limit of 1200 ms and a cycle of 500 the waits are about 500, 500 and 200 ms. Time
    // spent in perCycle counts against the limit.
    const milliseconds wait = deadline ? std::min(Left(*deadline), cycle) : cycle;
    if (wait.count() <= 0) break;
    if (child.WaitFor(wait, run.output, options.outputLimit)) break;
    if (options.perCycle) options.perCycle();
  }
  // For a program that ended in the loop this returns the stored result; after the limit it is a
  // last look, and the only one when the limit is 0.
  run.ended = child.WaitFor(milliseconds(0), run.output, options.outputLimit);
  // After a kill `ended` stays false and `exitCode` stays -1, which tells a program stopped at the
  // limit from one that ended by itself.
  if (!run.ended && options.killAtLimit) {
    child.Kill();
  } else if (!run.ended) {
    child.Release();
  }
  // What it wrote before it ended (a process it left behind may hold the
  // pipe open, so only what is there).
  child.DrainOutput(run.output, options.outputLimit);
  if (run.ended) run.exitCode = child.ExitCode().value_or(-1);
  return run;
}

pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  CChildProcess::Options options;
  options.searchPath = true;
  options.newSession = true;
  CChildProcess child;
  if (!child.Start(argv, options)) return -1;
  // Without Detach the destructor of `child` would kill the program just started.
  return child.Detach();
}

pid_t SpawnReaped(const std::string& program, const std::vector<std::string>& args,
                  std::function<void(int status)> onExit, const std::vector<int>& inheritedFds) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  CChildProcess::Options options;
  options.searchPath = true;
  options.newSession = true;
  options.inheritedFds = inheritedFds;
  CChildProcess child;
  if (!child.Start(argv, options)) return -1;
  // The id is taken first because Release empties the object.
  const pid_t pid = child.Pid();
  child.Release(std::move(onExit));
  return pid;
}

namespace {

// What the daemon is started with, all made before the fork: between fork
// and exec only async-signal-safe calls are made.
struct DaemonLaunch {
  // The pointers borrow from locals of StartDaemonWith; each fork copies that memory, so they hold
  // in the new processes too.
  char* const* argv;
  char* const* environment;
  const CDaemonIdentity* switchTo;  // the user the daemon becomes; null: this one
  const char* folder;               // empty: this process's folder
  const char* log;                  // the daemon's standard error
};

// The daemon's failure: its negated errno to the report pipe.
[[noreturn]] void FailDaemon(int reportFd) {
  // ENOENT (2) goes out as -2; the sign tells a reason from a process id. errno is taken before
  // write can change it.
  const int failed = -errno;
  if (::write(reportFd, &failed, sizeof failed) < 0) _exit(127);
  _exit(127);
}

// The daemon's side: no signal blocked, its standard files, its user, its
// folder, then the program.
[[noreturn]] void ExecDaemon(const DaemonLaunch& launch, int reportFd) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Opened before the change of user and folder, so with the starter's rights, and a relative path
  // counts from the starter's folder. If it cannot be opened, standard error goes to /dev/null.
  const int err = ::open(launch.log, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err >= 0 ? err : out, 2) < 0) _exit(127);
  const CDaemonIdentity* identity = launch.switchTo;
  // Groups and group id come first: once setuid has given up root, the kernel would refuse to
  // change them.
  if (identity != nullptr && (::setgroups(identity->groups.size(), identity->groups.data()) != 0 ||
                              ::setgid(identity->gid) != 0 || ::setuid(identity->uid) != 0)) {
    FailDaemon(reportFd);
  }
  // Done as the new user, who must be able to enter the folder.
  if (launch.folder[0] != '\0' && ::chdir(launch.folder) != 0) FailDaemon(reportFd);
  ::execve(launch.argv[0], launch.argv, launch.environment);
  FailDaemon(reportFd);
}

// The middle process: a session of its own and the daemon forked from it;
// it tells the caller the daemon's id (or -1) and ends, leaving the daemon
// to init.
[[noreturn]] void RunMiddleProcess(const DaemonLaunch& launch, int reportFd) {
  ::setsid();
  // The daemon is not the leader of the new session, so it cannot gain a controlling terminal by
  // opening one.
  const pid_t daemon = ::fork();
  if (daemon == 0) ExecDaemon(launch, reportFd);
  const int value = daemon;
  if (::write(reportFd, &value, sizeof value) < 0) _exit(1);
  _exit(0);
}

// Reads the report pipe to its end: the middle process writes the daemon's
// id; the daemon writes the negated reason when it cannot be started (exec
// closes the pipe otherwise). The two may arrive in either order. `daemon`
// stays -1 without an id, `failure` 0 without a reason.
void ReadDaemonReport(int reportFd, pid_t& daemon, int& failure) {
  int values[2] = {0, 0};
  std::size_t got = 0;
  // Without two full values this goes on until every write end is closed, which happens when the
  // daemon's exec succeeds or it exits. The caller thus learns whether the program was really
  // started.
  while (got < sizeof values) {
    const ssize_t n = ::read(reportFd, reinterpret_cast<char*>(values) + got, sizeof values - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  daemon = -1;
  failure = 0;
  // Both {4711, -2} and {-2, 4711} give daemon 4711 and failure 2.
  for (std::size_t i = 0; i < got / sizeof(int); ++i) {
    if (values[i] > 0) daemon = values[i];
    if (values[i] < 0) failure = -values[i];
  }
}

std::optional<pid_t> StartDaemonWith(const CDaemonIdentity* identity, const std::vector<std::string>& argv,
                                     const std::filesystem::path& workingFolder,
                                     const std::filesystem::path& errorLog, std::string* error) {
  if (!CheckProgram(argv, false, error)) return std::nullopt;
  std::vector<char*> pointers = ArgvPointers(argv);
  std::vector<char*> environment = identity != nullptr ? ArgvPointers(identity->environment) : std::vector<char*>();
  // Root becomes the other user; anybody else can only be himself.
  const bool switchUser = identity != nullptr && ::geteuid() == 0 && identity->uid != 0;
  if (identity != nullptr && !switchUser && identity->uid != ::geteuid()) {
    if (error) *error = "cannot start " + argv[0] + " as user " + std::to_string(identity->uid);
    return std::nullopt;
  }
  const std::string folder = workingFolder.string();
  const std::string log = errorLog.empty() ? std::string("/dev/null") : errorLog.string();
  // The identity's environment is used even when no change of user is needed.
  const DaemonLaunch launch{pointers.data(), identity != nullptr ? environment.data() : environ,
                            switchUser ? identity : nullptr, folder.c_str(), log.c_str()};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    if (error) *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    if (error) *error = std::string("cannot fork: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (middle == 0) RunMiddleProcess(launch, report[1]);
  ::close(report[1]);
  int status = 0;
  // Reaps the middle process, which ends right after its fork, so no zombie is left here.
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  pid_t daemon = -1;
  int failure = 0;
  ReadDaemonReport(report[0], daemon, failure);
  ::close(report[0]);
  // An id alone is not success: the daemon may have been forked and then failed to execute its
  // program.
  if (daemon <= 0 || failure != 0) {
    if (error) *error = "cannot start " + argv[0] + (failure != 0 ? ": " + std::string(std::strerror(failure)) : "");
    return std::nullopt;
  }
  return daemon;
}

}  // namespace

std::optional<pid_t> StartDaemon(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder,
                                 const std::filesystem::path& errorLog, std::string* error) {
  return StartDaemonWith(nullptr, argv, workingFolder, errorLog, error);
}

std::optional<pid_t> StartDaemonAs(const CDaemonIdentity& identity, const std::vector<std::string>& argv,
                                   const std::filesystem::path& workingFolder, const std::filesystem::path& errorLog,
                                   std::string* error) {
  return StartDaemonWith(&identity, argv, workingFolder, errorLog, error);
}

bool IsProcessRunning(pid_t pid) {
  // Signal 0 only tests for the process; EPERM means it exists but belongs to another user.
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name stands in parentheses and may hold ")" or blanks itself, so the last ")" counts: in
  // "42 (a) b) Z 1" the state "Z" is two characters after it.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace platform
