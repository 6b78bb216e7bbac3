#pragma once
// Helpers of the tests and benchmarks that start the accessor and other
// programs (library accessor_testsupport): an accessor program folder, the
// registry dump, calls by name with bounded polling, and child processes
// fed on standard input with bounded waits.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/automation/OleDispatchDriver.h"
#include "testing/AccessorSupport.h"
#include "testing/ServerSupport.h"

namespace accessor_test {

using std::chrono::milliseconds;

// Puts the accessor program (linked or copied) and Sortword.ini into `folder`.
void InstallAccessor(const std::filesystem::path& folder);
// Runs `program` with `args`; its exit code, or nothing when it did not end
// within `timeout` (it is killed then).
std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& args,
                              milliseconds timeout = milliseconds(60000));
// Runs `program` with `input` on its standard input; its standard output
// (what came before `timeout`; the program is killed then).
std::string RunWithInput(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         milliseconds timeout = milliseconds(30000));

// The answers of a kelmorad-autocall script run ("-" mode): one entry per
// call, the result of an "OK" answer, the "ERR ..." line of a failed one.
std::vector<std::string> ParseAnswers(const std::string& output);

// A kelmorad-autocall script ("-" mode) fed line by line, as a macro runs:
// each line's answer is read before the next line is written, so that the
// script can poll until a member says what it waits for.
class ScriptSession {
 public:
  ScriptSession(const std::string& program, const std::vector<std::string>& args);
  ~ScriptSession();
  ScriptSession(const ScriptSession&) = delete;
  ScriptSession& operator=(const ScriptSession&) = delete;
  // Sends `line`; its answer as ParseAnswers gives it, "" with `*failed` set
  // when none came within `timeout`.
  std::string Ask(const std::string& line, milliseconds timeout = milliseconds(30000), bool* failed = nullptr);
  // Asks `line` with "Sleep <pause>" between until the answer is `wanted`;
  // false after `timeout`.
  bool PollUntil(const std::string& line, const std::string& wanted, milliseconds timeout = milliseconds(30000),
                 int pause = 100);

 private:
  bool ReadSome(std::chrono::steady_clock::time_point end);
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

// Every key ("HKCR\\path") and value ("HKCR\\path:name=data") below the root
// of HKEY_CLASSES_ROOT, texts without their NUL.
std::set<std::string> DumpClassesRoot();

// Calls `name` as a script does (method or property get), the result as text.
std::string CallText(COleDispatchDriver& object, const char* name, std::initializer_list<platform::CVariant> args = {});
int CallInt(COleDispatchDriver& object, const char* name, std::initializer_list<platform::CVariant> args = {});
// Polls the property `name` every 50 ms until it is 1; false after `timeout`.
bool WaitFlag(COleDispatchDriver& object, const char* name, milliseconds timeout = milliseconds(60000));
// True once the process `pid` has ended (or is a zombie) within `timeout`.
bool WaitProcessGone(pid_t pid, milliseconds timeout = milliseconds(60000));

// A DictHost on the fixture set and an accessor folder of the network edition.
struct NetworkSetup {
  explicit NetworkSetup(const std::string& name);
  bool Start();
  std::filesystem::path Program() const { return env.Path() / "prog"; }
  Environment env;
  server_test::DictHostProcess host;
};

// Makes sure an accessor started for a test is gone when the test ends:
// releases `object` (when given), waits a bounded time, then kills what is
// left. Declare it after the test's Environment so it runs first.
class ServerReaper {
 public:
  explicit ServerReaper(COleDispatchDriver& object) : m_object(&object) {}
  ~ServerReaper();
  // The server to wait for (taken from the object when it is attached).
  void Watch(pid_t pid) { m_pid = pid; }

 private:
  COleDispatchDriver* m_object;
  pid_t m_pid = -1;
};

// A child process kept running with a pipe on its standard input.
class ChildWithInput {
 public:
  ChildWithInput(const std::string& program, const std::vector<std::string>& args);
  ~ChildWithInput();  // SIGKILL and reaped
  void Write(const std::string& text);
  void Kill();
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
};

}  // namespace accessor_test
