/*
 * Gives the setup tests a private environment, small files and bounded ways to run and watch
 * programs. IsolatedMachine makes its folders first and then points the process's environment at
 * them through a list of ScopedEnv objects, each of which puts the former value back when
 * destroyed. The environment belongs to the whole process, so programs started meanwhile can
 * inherit it, and two such machines should not overlap unless the later one ends first.
 * WriteScript builds on WriteFile, and RunWithoutDisplay wraps a program in a shell that joins its
 * two output streams.
 */
#include "setup/common/tests/setup_support.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/process/ChildProcess.h"

namespace fs = std::filesystem;

namespace setup_test {

// The old value is copied before the change, because the pointer from getenv may not survive
// setenv. A variable that was set but empty is kept as an empty string, so it comes back empty and
// not unset.
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
  if (const char* old = std::getenv(name)) m_old = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (m_old) {
    ::setenv(m_name.c_str(), m_old->c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

IsolatedMachine::IsolatedMachine(const fs::path& folder) : m_folder(folder), m_root(folder / "root") {
  for (const char* sub : {"root", "registry", "runtime", "drives", "home"}) fs::create_directories(folder / sub);
  ::chmod((folder / "runtime").c_str(), 0700);
  // Socket paths are short (108 bytes): a private folder right below /tmp.
  char runtime[] = "/tmp/kelmorad-test-XXXXXX";
  // mkdtemp replaces the X's in place and creates the folder for this user only. If it fails,
  // m_socketFolder stays empty and the destructor has nothing to remove.
  if (::mkdtemp(runtime) != nullptr) m_socketFolder = runtime;
  // ScopedEnv can be neither copied nor moved, so the vector holds pointers. Each name is set
  // once, so the order of restoring does not matter.
  auto set = [&](const char* name, std::optional<std::string> value) {
    m_env.push_back(std::make_unique<ScopedEnv>(name, std::move(value)));
  };
  set("KELMORAD_PLATFORM_ROOT", m_root.string());
  set("KELMORAD_REGISTRY_DIR", (folder / "registry").string());
  set("KELMORAD_RUNTIME_DIR", (folder / "runtime").string());
  set("KELMORAD_DRIVE_ROOT", (folder / "drives").string());
  set("KELMORAD_SERVICE_MANAGER", std::string("standin"));
  set("HOME", (folder / "home").string());
  // The automation servers' sockets go below XDG_RUNTIME_DIR.
  set("XDG_RUNTIME_DIR", m_socketFolder.string());
  for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) set(xdg, std::nullopt);
  // Nobody elevated the test's programs: what they do for the user who did
  // stays out of the real homes.
  for (const char* elevation : {"SUDO_UID", "SUDO_USER", "PKEXEC_UID"}) set(elevation, std::nullopt);
}

// The environment is restored before the socket folder goes. The error_code form keeps a failed
// removal from throwing out of the destructor; `folder` itself is left to the caller.
IsolatedMachine::~IsolatedMachine() {
  m_env.clear();
  std::error_code ec;
  if (!m_socketFolder.empty()) fs::remove_all(m_socketFolder, ec);
}

void WriteFile(const fs::path& file, const std::string& text, int mode) {
  fs::create_directories(file.parent_path());
  {
    // The inner block closes the file before the mode is set, so a read-only mode cannot hinder
    // the writing, and a script is no longer open for writing when it is started.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  ::chmod(file.c_str(), static_cast<mode_t>(mode));
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path WriteScript(const fs::path& file, const std::string& body) {
  WriteFile(file, "#!/bin/sh\n" + body, 0755);
  return file;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // One last look at the deadline: the condition may have come true during the final sleep.
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool ProcessAlive(int pid) { return platform::IsProcessRunning(pid); }

platform::testing::RunResult RunWithoutDisplay(const fs::path& program, const std::vector<std::string>& args,
                                               bool display, bool asNobody) {
  // With -c the first word after the command text becomes $0 and the rest "$@", so arguments with
  // spaces stay whole. With asNobody, setpriv is $0 and the program is its argument. Through exec
  // the exit code is the program's own.
  std::vector<std::string> command{"-c", "exec \"$0\" \"$@\" 2>&1"};
  if (asNobody) command.insert(command.end(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  command.push_back(program.string());
  command.insert(command.end(), args.begin(), args.end());
  return platform::testing::RunAndCapture(
      "/bin/sh", command,
      {{"DISPLAY", display ? ":59999" : ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"LC_ALL", ""},
       {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}},
      std::chrono::milliseconds(60000));
}

}  // namespace setup_test
