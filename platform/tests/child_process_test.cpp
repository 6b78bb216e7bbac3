// Starting programs: output with a bound, limits, what a child inherits,
// and children left running that are reaped all the same.
#include "platform/process/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own per test, removed afterwards.
class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "child-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Waits (bounded) until `done` holds.
  template <typename Done>
  static bool WaitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  // The process id a script wrote to `file`, once it is there.
  static pid_t PidFrom(const fs::path& file) {
    pid_t pid = 0;
    WaitUntil([&] { return (pid = std::atoi(Read(file).c_str())) > 0; });
    return pid;
  }
  // True while /proc shows the process (a zombie too: it is gone only once reaped).
  static bool Listed(pid_t pid) { return pid > 0 && fs::exists("/proc/" + std::to_string(pid)); }

  fs::path m_dir;
};

ChildRunOptions Captured() {
  ChildRunOptions options;
  options.start.output = CChildProcess::Output::Capture;
  options.limit = 30s;
  return options;
}

TEST_F(ChildProcessTest, ExitCodesOutputAndWhatCannotStart) {
  struct Case {
    std::vector<std::string> argv;
    bool searchPath;
    bool started;
    int exitCode;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, false, true, 3, "out\nerr\n"},
      {{"/bin/sh", "-c", "kill -TERM $$"}, false, true, 128 + SIGTERM, ""},
      {{"sh", "-c", "echo found"}, true, true, 0, "found\n"},
      {{"sh", "-c", "echo found"}, false, false, -1, ""},  // a bare name only with a look-up on PATH
      {{(m_dir / "missing").string()}, false, false, -1, ""},
      {{"kelmorad-no-such-program"}, true, false, -1, ""},
      {{}, true, false, -1, ""},
  };
  for (const Case& c : cases) {
    ChildRunOptions options = Captured();
    options.start.searchPath = c.searchPath;
    const ChildRun run = RunChild(c.argv, options);
    const std::string name = c.argv.empty() ? "(nothing)" : c.argv.back();
    EXPECT_EQ(run.started, c.started) << name;
    EXPECT_EQ(run.ended, c.started) << name;
    EXPECT_EQ(run.exitCode, c.exitCode) << name;
    EXPECT_EQ(run.output, c.output) << name;
    EXPECT_EQ(run.error.empty(), c.started) << name << ": " << run.error;
  }
}

TEST_F(ChildProcessTest, OutputIsKeptToItsBoundWhileTheProgramWritesOn) {
  // Far more than a pipe holds: the program must never block on it.
  ChildRunOptions options = Captured();
  options.outputLimit = 1000;
  const ChildRun run =
      RunChild({"/bin/sh", "-c", "i=0; while [ $i -lt 4000 ]; do echo 'line ....................................'; "
                                 "i=$((i+1)); done; exit 7"},
               options);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(run.output.size(), 1000u);
  EXPECT_EQ(run.output.substr(0, 10), "line .....");
}

TEST_F(ChildProcessTest, ErrorsToTheCallerStayOutOfTheOutputAndTheFolderIsTheOneGiven) {
  ChildRunOptions options = Captured();
  options.start.errorsToCaller = true;
  options.start.workingFolder = m_dir;
  const ChildRun run = RunChild({"/bin/sh", "-c", "pwd; echo err >&2"}, options);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.output, m_dir.string() + "\n");
}

TEST_F(ChildProcessTest, AProgramOverItsLimitIsKilledAndReaped) {
  const fs::path pidFile = m_dir / "pid";
  ChildRunOptions options;
  options.limit = 200ms;
  int cycles = 0;
  options.cycle = 20ms;
  options.perCycle = [&] { ++cycles; };
  const ChildRun run = RunChild({"/bin/sh", "-c", "echo $$ > " + pidFile.string() + "; exec sleep 60"}, options);
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.ended);
  EXPECT_GE(cycles, 1);
  const pid_t pid = PidFrom(pidFile);
  EXPECT_FALSE(Listed(pid));  // killed and reaped: no zombie either
}

TEST_F(ChildProcessTest, AProgramLeftRunningAtItsLimitIsReapedWhenItEnds) {
  const fs::path pidFile = m_dir / "pid";
  const fs::path go = m_dir / "go";
  ChildRunOptions options;
  options.limit = 100ms;
  options.killAtLimit = false;
  const ChildRun run = RunChild(
      {"/bin/sh", "-c", "echo $$ > " + pidFile.string() + "; while [ ! -e " + go.string() + " ]; do sleep 0.01; done"},
      options);
  EXPECT_FALSE(run.ended);
  const pid_t pid = PidFrom(pidFile);
  EXPECT_TRUE(Listed(pid));
  std::ofstream(go).put('x');
  EXPECT_TRUE(WaitUntil([&] { return !Listed(pid); }));
}

TEST_F(ChildProcessTest, TheChildStartsWithEverySignalAtItsDefault) {
  // Ignored here, at its default there: the shell's own kill ends it.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &previous), 0);
  const ChildRun run = RunChild({"/bin/sh", "-c", "kill -USR1 $$; exit 0"}, Captured());
  ::sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 128 + SIGUSR1);
}

TEST_F(ChildProcessTest, ASessionOfItsOwnOnlyWhenAsked) {
  for (const bool newSession : {false, true}) {
    ChildRunOptions options = Captured();
    options.start.newSession = newSession;
    // Fields 1 and 6 of its stat line: its id and its session.
    const ChildRun run = RunChild({"/bin/sh", "-c", "set -- $(cat /proc/$$/stat); echo $1 $6"}, options);
    ASSERT_TRUE(run.ended) << newSession;
    const std::size_t blank = run.output.find(' ');
    ASSERT_NE(blank, std::string::npos) << run.output;
    const pid_t pid = std::atoi(run.output.c_str());
    const pid_t session = std::atoi(run.output.c_str() + blank + 1);
    EXPECT_EQ(session, newSession ? pid : ::getsid(0)) << run.output;
  }
}

// Only the descriptors named are inherited, under their numbers; a lock on
// one stays held while the program runs, and goes with it.
TEST_F(ChildProcessTest, NamedDescriptorsAreInheritedWithTheirLocks) {
  const fs::path lockFile = m_dir / "record";
  std::ofstream(lockFile) << "";
  const int handed = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  const int kept = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(handed, 3);
  ASSERT_GE(kept, 3);
  ASSERT_EQ(::flock(handed, LOCK_EX | LOCK_NB), 0);
  const fs::path release = m_dir / "release";
  CChildProcess::Options options;
  options.output = CChildProcess::Output::Capture;
  options.inheritedFds = {handed};
  CChildProcess child;
  // It names the descriptors it has, then waits to be let go.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c",
                           "ls /proc/$$/fd; echo; while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done"},
                          options));
  std::string output;
  ASSERT_TRUE(WaitUntil([&] {
    child.DrainOutput(output);
    return output.find("\n\n") != std::string::npos;
  }));
  EXPECT_NE(("\n" + output).find("\n" + std::to_string(handed) + "\n"), std::string::npos) << output;
  EXPECT_EQ(("\n" + output).find("\n" + std::to_string(kept) + "\n"), std::string::npos) << output;
  // This process lets its descriptor go: the program still holds the lock.
  ::close(handed);
  EXPECT_NE(::flock(kept, LOCK_EX | LOCK_NB), 0);
  std::ofstream(release) << "";
  ASSERT_TRUE(child.WaitFor(30000ms));
  EXPECT_EQ(::flock(kept, LOCK_EX | LOCK_NB), 0);
  ::close(kept);
}

TEST_F(ChildProcessTest, ReleasedAndDetachedChildren) {
  // Released: a thread reaps it and reports its status.
  CChildProcess released;
  ASSERT_TRUE(released.Start({"/bin/sh", "-c", "exit 4"}));
  std::atomic<int> status{-1};
  released.Release([&](int s) { status = s; });
  EXPECT_EQ(released.Pid(), -1);
  ASSERT_TRUE(WaitUntil([&] { return status.load() != -1; }));
  EXPECT_TRUE(WIFEXITED(status.load()) && WEXITSTATUS(status.load()) == 4);

  // Detached: the caller waits for it himself; the object's end leaves it alone.
  pid_t pid = -1;
  {
    CChildProcess detached;
    ASSERT_TRUE(detached.Start({"/bin/sh", "-c", "exit 5"}));
    pid = detached.Detach();
  }
  ASSERT_GT(pid, 0);
  int own = 0;
  ASSERT_EQ(::waitpid(pid, &own, 0), pid);
  EXPECT_TRUE(WIFEXITED(own) && WEXITSTATUS(own) == 5);
}

}  // namespace
}  // namespace platform
