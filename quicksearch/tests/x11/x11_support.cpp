/*
 * Runs a test a second time in a copy of its own program on a private X display, and drives helper
 * programs while this program's Qt event loop keeps turning. The parent prepares display,
 * environment and runtime folder, starts itself filtered to the one test, and passes on the exit
 * code. In the child, waits for helpers go through PumpUntil, because a helper may itself be
 * waiting for this program to serve the clipboard. A plain blocking wait there would stall both
 * sides until the timeout.
 */
#include "quicksearch/tests/x11/x11_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/testing/ProgramSupport.h"

extern char** environ;

namespace qs_x11 {
namespace {

// Only its presence in the environment counts. It stops the recursion: without it the child would
// again start a display and a further copy of itself.
constexpr const char* kChildMark = "QS_XVFB_CHILD";

// Waits for `pid` at most `limit`; its exit code, or -1 (then killed and reaped).
int WaitChild(pid_t pid, std::chrono::milliseconds limit) {
  if (pid <= 0) return -1;  // never started: kill(-1) would end every process of the user
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// Returns -1 when the start fails. The program is args[0], taken as a path with no PATH search.
// The argv pointers borrow the strings in `args`, which need to live only until posix_spawn
// returns.
pid_t Spawn(const std::vector<std::string>& args, char* const* env, const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), env) != 0) return -1;
  return pid;
}

}  // namespace

bool InXvfbChild() { return std::getenv(kChildMark) != nullptr; }

// Call it from a running test body only, since current_test_info() is null elsewhere. The server
// object lives until the function returns, so the display outlasts the child.
int RunCurrentTestUnderXvfb(std::chrono::seconds limit) {
  const platform::testing::XvfbServer xvfb;
  if (xvfb.Display().empty()) return -1;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // These entries are left out, not just appended again, because with a duplicate name a lookup
    // could find the inherited value. WAYLAND_DISPLAY gets no replacement.
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
        entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 ||
        entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  // A runtime folder of its own, as a desktop session has one.
  char runtime[] = "/tmp/qs-runtime-XXXXXX";
  // Writes the real folder name over the X's in `runtime`, so the lines below use the finished
  // path.
  if (::mkdtemp(runtime) == nullptr) return -1;
  env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
  env.push_back("DISPLAY=" + xvfb.Display());
  // The test's X session has no session bus (and the toolkit does not go looking for one).
  env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back(std::string(kChildMark) + "=1");
  std::vector<char*> envp;
  // Points into the strings of `env`, so nothing may be added to `env` from here on.
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  const pid_t child = Spawn({self, filter}, envp.data(), nullptr);
  const int code = child > 0 ? WaitChild(child, limit) : -1;
  std::error_code ec;
  // Runs after the child is reaped. With the error code, a failed removal neither throws nor
  // changes the result.
  std::filesystem::remove_all(runtime, ec);
  return code;
}

// The condition is tested before the clock, so `done` runs at least once even with a timeout of 0.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents returns at once when nothing is pending; the pause keeps the loop from
    // spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

QStringList ToArgs(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& arg : args) list << QString::fromStdString(arg);
  return list;
}

}  // namespace

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args)
    : m_process(std::make_unique<QProcess>()) {
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->start(QString::fromStdString(program), ToArgs(args));
}

ChildProgram::~ChildProgram() { Kill(); }

// Does nothing once the program has ended, so the destructor may follow an explicit call.
void ChildProgram::Kill() {
  if (m_process->state() == QProcess::NotRunning) return;
  m_process->kill();
  m_process->waitForFinished(5000);
}

// False also for a program that had already ended before the call, whatever its exit code.
bool ChildProgram::Terminate(int timeoutMs) {
  if (m_process->state() == QProcess::NotRunning) return false;
  m_process->terminate();
  if (!PumpUntil([&] { return m_process->state() == QProcess::NotRunning; }, timeoutMs)) {
    Kill();
    return false;
  }
  const bool clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
  if (!clean) std::fprintf(stderr, "ended with status %d, code %d\n", int(m_process->exitStatus()), m_process->exitCode());
  return clean;
}

// Skipped lines are gone for later calls, while text after the match stays in m_buffer. With
// "READY 5\nTEXT:a\nTEX" buffered, the prefix "TEXT:" drops the first line, returns "TEXT:a" and
// keeps "TEX" until its newline arrives.
std::optional<std::string> ChildProgram::WaitLine(const std::string& prefix, int timeoutMs) {
  std::optional<std::string> found;
  PumpUntil(
      [&] {
        m_buffer += m_process->readAllStandardOutput().toStdString();
        for (std::size_t end = m_buffer.find('\n'); end != std::string::npos; end = m_buffer.find('\n')) {
          std::string line = m_buffer.substr(0, end);
          m_buffer.erase(0, end + 1);
          if (line.rfind(prefix, 0) == 0) {
            found = std::move(line);
            return true;
          }
        }
        // Ends the wait early when the program is gone and its output drained. PumpUntil then
        // returns true without a match, which is why the result is taken from `found`.
        return m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0;
      },
      timeoutMs);
  return found;
}

std::optional<std::string> RunPumping(const std::string& program, const std::vector<std::string>& args,
                                      int timeoutMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QString::fromStdString(program), ToArgs(args));
  std::string output;
  const bool ended = PumpUntil(
      [&] {
        output += process.readAllStandardOutput().toStdString();
        return process.state() == QProcess::NotRunning;
      },
      timeoutMs);
  if (!ended) {
    process.kill();
    process.waitForFinished(5000);
    return std::nullopt;
  }
  output += process.readAllStandardOutput().toStdString();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return output;
}

std::optional<std::string> ReadClipboard(const std::string& target) {
  return RunPumping("/usr/bin/xclip", {"-selection", "clipboard", "-o", "-t", target});
}

// Keep the returned object: destroying it kills the clipboard's owner.
std::unique_ptr<ChildProgram> FillClipboard() {
  auto owner = std::make_unique<ChildProgram>(QUICKSEARCH_TEST_TARGET, std::vector<std::string>{"--clipboard"});
  if (!owner->WaitLine("READY")) return nullptr;
  return owner;
}

// A failed ASSERT leaves only this function; the calling test carries on.
void ExpectUserClipboard() {
  const std::optional<std::string> targets = ReadClipboard("TARGETS");
  ASSERT_TRUE(targets);
  EXPECT_NE(targets->find("text/html"), std::string::npos) << *targets;
  EXPECT_NE(targets->find("application/x-kelmorad-test"), std::string::npos) << *targets;
  EXPECT_EQ(ReadClipboard("UTF8_STRING"), std::optional<std::string>("user text"));
  EXPECT_EQ(ReadClipboard("text/html"), std::optional<std::string>("<b>user</b> text"));
  // The explicit length of 13 (4 bytes, a space, 8 letters) is needed because the data begins with
  // a zero byte, which would otherwise end the string at once.
  EXPECT_EQ(ReadClipboard("application/x-kelmorad-test"),
            std::optional<std::string>(std::string("\x00\x01\xFE\xFF kelmorad", 13)));
}

}  // namespace qs_x11
