#pragma once
// Helpers of the automation tests: child processes with pipes, waits with a
// bound, the HKCR dump and the fixture that gives each test its own registry
// and runtime folder (the counter server of automation_test_server).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include "platform/automation/Activation.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/LocalSocket.h"
#include "platform/automation/OleDispatchDriver.h"
#include "platform/automation/Registrar.h"
#include "platform/automation/Variant.h"
#include "platform/automation/WireFormat.h"
#include "platform/process/ChildProcess.h"
#include "platform/registry/Registry.h"

extern char** environ;

namespace platform {
namespace automation_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCounterProgId = "KelmoradTest.Counter";
constexpr const char* kCounterClsid = "{6C0E2A4D-7B31-4F8E-9D2C-5A1B3C4D5E6F}";
constexpr std::uint8_t kGet = wire::DISPATCH_PROPERTYGET;
constexpr std::uint8_t kPut = wire::DISPATCH_PROPERTYPUT;
constexpr std::uint8_t kMethod = wire::DISPATCH_METHOD;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Alive and not a zombie (a server whose parent died may wait for a reaper).
inline bool IsAlive(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (stat.empty() || close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

inline bool WaitGone(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (IsAlive(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A child process with pipes to its standard input and output.
struct Child {
  pid_t pid = -1;
  UniqueFd in;   // our end of its standard input
  UniqueFd out;  // our end of its standard output

  bool Start(const std::vector<std::string>& args) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in.Reset(toChild[1]);
    out.Reset(fromChild[0]);
    return rc == 0;
  }
  // Reads until `count` lines have come or the time is up.
  std::string ReadLines(int count, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::count(text.begin(), text.end(), '\n') < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
      pollfd p{out.Get(), POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const ssize_t got = ::read(out.Get(), buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
  // Waits for the exit; -1 when it did not end in time (it is killed then).
  int Wait(std::chrono::milliseconds timeout) {
    if (pid <= 0) return -1;  // never started: kill(-1) would end every process of the user
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(2ms);
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

inline bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Runs a program to its end with no input; its output in `output`.
inline int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr,
               const std::string& input = std::string()) {
  Child child;
  if (!child.Start(args)) return -1;
  if (!input.empty()) {
    if (!WriteAll(child.in.Get(), input)) return -1;
  }
  child.in.Reset();
  const std::string text = child.ReadLines(1 << 30, 60s);
  if (output != nullptr) *output = text;
  return child.Wait(60s);
}

// Every key and value below HKCR as sorted lines: "path" for a key,
// "path [name] = text" for a text value.
inline void DumpKey(const RegistryKey& key, const std::string& path, std::vector<std::string>& lines) {
  std::vector<RegValueData> values;
  key.EnumValues(values);
  for (const RegValueData& value : values) {
    std::string data = value.data;
    if (value.type == REG_SZ && !data.empty() && data.back() == '\0') data.pop_back();
    lines.push_back(path + " [" + value.name + "] = " + (value.type == REG_SZ ? data : "(binary)"));
  }
  std::vector<std::string> names;
  key.EnumKeys(names);
  for (const std::string& name : names) {
    RegistryKey sub;
    if (key.OpenSubKey(name, sub) != RegResult::Ok) continue;
    const std::string subPath = path.empty() ? name : path + "\\" + name;
    lines.push_back(subPath);
    DumpKey(sub, subPath, lines);
  }
}

inline std::vector<std::string> DumpClassesRoot() {
  std::vector<std::string> lines;
  RegistryKey root;
  if (RegistryKey::Open(HKEY_CLASSES_ROOT, "", root) == RegResult::Ok) DumpKey(root, "", lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    m_dir = "/tmp/kat" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "reg");
    fs::create_directories(m_dir / "run");
    fs::permissions(m_dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("KELMORAD_REGISTRY_DIR", (m_dir / "reg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    ::unsetenv("KELMORAD_TEST_GRACE_MS");
  }
  void TearDown() override {
    for (pid_t pid : m_servers) {
      if (IsAlive(pid)) {
        ADD_FAILURE() << "server " << pid << " still runs";
        ::kill(pid, SIGKILL);
      }
    }
    fs::remove_all(m_dir);
    ::unsetenv("KELMORAD_REGISTRY_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("KELMORAD_TEST_GRACE_MS");
  }

  void RegisterCounter() { ASSERT_EQ(RunProgram({AUTOMATION_TEST_SERVER, "-RegServer"}), 0); }

  // Creates a counter object and remembers its server for the clean-up.
  void Create(COleDispatchDriver& object) {
    HRESULT hr = E_FAIL;
    // A server start on a busy machine may take longer than a caller waits.
    object.SetStartTimeout(std::chrono::seconds(60));
    ASSERT_TRUE(object.CreateDispatch(kCounterProgId, &hr)) << HResultText(hr);
    ASSERT_GT(object.ServerProcessId(), 0);
    m_servers.push_back(object.ServerProcessId());
  }

  fs::path m_dir;
  std::vector<pid_t> m_servers;
};


}  // namespace automation_test
}  // namespace platform
