#pragma once
// Helpers of the tests that run the programs themselves: child processes
// with their own environment and bounded waits, an Xvfb of the test's own on
// a free display, and the X tools (xdotool) run against it.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

using std::chrono::milliseconds;

// A child process; the destructor stops it (SIGTERM, then SIGKILL) and reaps it.
class ChildProcess {
 public:
  // Starts `program` with `args`, this process's environment plus `env`
  // (a value replaces the inherited one). Its standard output goes to a pipe
  // (ReadLine) when `captureOutput`, else it is inherited.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}, bool captureOutput = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // The exit code once the process ended within `timeout` (128 + signal for
  // a signal), else nothing.
  std::optional<int> WaitExit(milliseconds timeout);
  bool Running();
  // SIGTERM, a bounded wait, then SIGKILL; the exit code.
  std::optional<int> Stop(milliseconds grace = milliseconds(30000));
  void Kill();
  // The next line of captured output (without its line end), or nothing
  // after `timeout`.
  std::optional<std::string> ReadLine(milliseconds timeout);

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::optional<int> m_exit;
  std::string m_buffer;
};

// Runs `program` to its end (at most `timeout`, then it is killed); its exit
// code and standard output.
struct RunResult {
  std::optional<int> exitCode;
  std::string output;
};
RunResult RunAndCapture(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env = {},
                        milliseconds timeout = milliseconds(60000));

// An Xvfb on a free display, stopped by the destructor.
class XvfbServer {
 public:
  XvfbServer();
  bool Started() const { return !m_display.empty(); }
  // ":N".
  const std::string& Display() const { return m_display; }

 private:
  std::unique_ptr<ChildProcess> m_process;
  std::string m_display;
};

// True when `program` can be found on PATH.
bool HaveProgram(const std::string& program);

// Polls `probe` every 100 ms until it holds or `timeout` passes.
bool PollUntil(const std::function<bool()>& probe, milliseconds timeout);

}  // namespace platform::testing
