// Every test program starts on a private machine of its own, before main and
// before any test runs: a fresh folder (removed when the program ends) holds
// its HOME, the XDG folders, the runtime folder and the platform root, and
// nothing of the caller's session reaches it. Without this a test run by a
// developer as root would write below /opt, /etc or /var/lib, and one run in a
// desktop session would show windows there or store other window settings.
//
// What it sets: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_STATE_HOME, XDG_RUNTIME_DIR (0700) and KELMORAD_PLATFORM_ROOT below the
// folder; DBUS_SESSION_BUS_ADDRESS to "disabled:"; LANG to "C.UTF-8" (what
// the programs write to a terminal follows the locale). What it removes: every
// other KELMORAD_* (but KELMORAD_UPDATE_GOLDEN), XDG_* and LC_* variable,
// LANGUAGE, DISPLAY, WAYLAND_DISPLAY, XAUTHORITY and QT_QPA_PLATFORM. Tests that need a display start their own Xvfb and
// hand its DISPLAY to the programs they start; widget test programs choose
// the offscreen platform in their main.
//
// A test program started by a test program (its KELMORAD_TEST_OWNER names a
// folder that exists) keeps the environment it was given.
//
// Signals to a pid of 0 or below (a process group, every process) are
// refused in test programs (see kill below).
//
// When the program ends, every process it leaves behind (one that still
// carries its KELMORAD_TEST_OWNER mark, or runs a program from its folder,
// detached ones included) is named on standard error and killed, so that
// a failing test cannot leave servers, consoles or Xvfbs running.
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

class HermeticEnvironment {
 public:
  HermeticEnvironment() : m_owner(::getpid()) {
    // A test program that a test started again (to run one test under an
    // Xvfb, say) keeps the environment it was given: its starter made it
    // private and ends what it leaves.
    if (const char* owner = std::getenv("KELMORAD_TEST_OWNER"); owner != nullptr && *owner != '\0') {
      std::error_code ec;
      if (std::filesystem::is_directory(owner, ec)) return;
    }
    // Short: sockets live below it, and their paths hold at most 107 bytes.
    char pattern[] = "/tmp/kt-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    m_folder = pattern;
    ClearSession();
    const std::string home = m_folder + "/home";
    Make(home, 0700);
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", home + "/.config");
    Set("XDG_DATA_HOME", home + "/.local/share");
    Set("XDG_CACHE_HOME", home + "/.cache");
    Set("XDG_STATE_HOME", home + "/.local/state");
    Make(m_folder + "/run", 0700);
    Set("XDG_RUNTIME_DIR", m_folder + "/run");
    Make(m_folder + "/root", 0755);
    Set("KELMORAD_PLATFORM_ROOT", m_folder + "/root");
    Set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    Set("LANG", "C.UTF-8");
    Set("KELMORAD_TEST_OWNER", m_folder);
  }
  ~HermeticEnvironment() {
    // A forked child that ends through exit() must not take its parent's
    // folder or processes.
    if (m_folder.empty() || ::getpid() != m_owner) return;
    EndLeftovers();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  HermeticEnvironment(const HermeticEnvironment&) = delete;
  HermeticEnvironment& operator=(const HermeticEnvironment&) = delete;

 private:
  static void ClearSession() {
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const std::string_view name = text.substr(0, text.find('='));
      // KELMORAD_UPDATE_GOLDEN is the developer's switch that rewrites
      // expected files, not a folder of the machine: it stays.
      if (name == "KELMORAD_UPDATE_GOLDEN") continue;
      if (name.starts_with("KELMORAD_") || name.starts_with("XDG_") || name.starts_with("LC_")) {
        names.emplace_back(name);
      }
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "LANGUAGE"}) {
      names.emplace_back(name);
    }
    for (const std::string& name : names) ::unsetenv(name.c_str());
  }
  // The processes other than this one marked as ours or running a program
  // below our folder.
  std::vector<pid_t> Leftovers() const {
    std::vector<pid_t> found;
    const std::string mark = "KELMORAD_TEST_OWNER=" + m_folder;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end != '\0' || pid == m_owner) continue;
      const std::string base = std::string("/proc/") + entry->d_name;
      std::ifstream environment(base + "/environ", std::ios::binary);
      const std::string variables((std::istreambuf_iterator<char>(environment)), std::istreambuf_iterator<char>());
      bool ours = false;
      for (std::size_t at = 0; at < variables.size() && !ours;) {
        const std::size_t next = variables.find('\0', at);
        ours = variables.compare(at, next == std::string::npos ? std::string::npos : next - at, mark) == 0;
        at = next == std::string::npos ? variables.size() : next + 1;
      }
      std::error_code ec;
      const std::string exe = std::filesystem::read_symlink(base + "/exe", ec).string();
      if (!ours && !exe.starts_with(m_folder + "/")) continue;
      std::ifstream stat(base + "/stat");
      const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const std::size_t close = line.rfind(')');
      if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z') continue;
      found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
  }

  void EndLeftovers() const {
    std::vector<pid_t> reported;
    for (int round = 0; round < 100; ++round) {
      const std::vector<pid_t> left = Leftovers();
      if (left.empty()) return;
      for (pid_t pid : left) {
        if (std::find(reported.begin(), reported.end(), pid) == reported.end()) {
          std::error_code ec;
          const std::string exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
          std::fprintf(stderr, "test program left process %d (%s) running: killed\n", static_cast<int>(pid),
                       exe.c_str());
          reported.push_back(pid);
        }
        ::kill(pid, SIGKILL);
      }
      // Our own children are reaped here; the others' parents reap them.
      while (::waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      ::usleep(20 * 1000);
    }
  }

  static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
  static void Make(const std::string& folder, mode_t mode) {
    ::mkdir(folder.c_str(), mode);
    ::chmod(folder.c_str(), mode);
  }

  const pid_t m_owner;
  std::string m_folder;
};

// Constructed before main, destroyed after it.
HermeticEnvironment g_environment;

}  // namespace

// No test means to signal its process group or every process of its user,
// and a pid of -1 or 0 left over from a program that never started would do
// just that (ctest and every test beside it gone). In test programs such a
// call fails and says so.
extern "C" int kill(pid_t pid, int signal) {
  if (pid <= 0 && signal != 0) {
    std::fprintf(stderr, "test program: refused kill(%d, %d)\n", static_cast<int>(pid), signal);
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_kill, pid, signal));
}
