#pragma once
// Helpers of the quick-search tests of X11 behaviour. Each such test runs its
// body in a copy of the test program under an Xvfb of its own (a free
// display, started and stopped by the test), with Qt on xcb; helper programs
// (the target application, xdotool, xclip) run while the event loop goes on,
// so this program can serve its clipboard meanwhile.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProcess;

// Runs the test's body under its own Xvfb (in a child of the test program).
#define RUN_UNDER_XVFB()                                        \
  if (!qs_x11::InXvfbChild()) {                                 \
    ASSERT_EQ(qs_x11::RunCurrentTestUnderXvfb(), 0);            \
    return;                                                     \
  }                                                             \
  ASSERT_EQ(QGuiApplication::platformName(), QString("xcb"))

namespace qs_x11 {

// True in the copy of the test program that runs under the test's Xvfb.
bool InXvfbChild();

// Starts an Xvfb (platform/testing/ProgramSupport.h), runs the current test again in a child of this program on
// it, stops the Xvfb. The child's exit code; -1 when Xvfb or the child could
// not start or the child did not end within `limit` (it is killed then).
int RunCurrentTestUnderXvfb(std::chrono::seconds limit = std::chrono::seconds(180));

// Runs the event loop until `done` or `timeoutMs`; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// A helper program started with its arguments (no shell); its output lines
// are read while the event loop runs. Killed when destroyed.
class ChildProgram {
 public:
  ChildProgram(const std::string& program, const std::vector<std::string>& args);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // The next output line beginning with `prefix` (earlier lines are
  // skipped), read within `timeoutMs` while the event loop runs.
  std::optional<std::string> WaitLine(const std::string& prefix, int timeoutMs = 30000);
  void Kill();
  // Asks the program to end (SIGTERM) and waits up to `timeoutMs` while the
  // event loop runs; true when it ended by itself with exit code 0.
  bool Terminate(int timeoutMs = 30000);

 private:
  std::unique_ptr<QProcess> m_process;
  std::string m_buffer;
};

// Runs a program to its end while the event loop runs; its standard output,
// or nothing when it failed or took longer than `timeoutMs`.
std::optional<std::string> RunPumping(const std::string& program, const std::vector<std::string>& args,
                                      int timeoutMs = 30000);

// The bytes of one clipboard format as another client (xclip) reads them.
std::optional<std::string> ReadClipboard(const std::string& target);

// Another client (the target program's --clipboard mode) owns the clipboard
// with three formats: text/plain "user text", text/html and a binary one.
std::unique_ptr<ChildProgram> FillClipboard();
// Checks that the clipboard holds what FillClipboard put there.
void ExpectUserClipboard();

}  // namespace qs_x11
