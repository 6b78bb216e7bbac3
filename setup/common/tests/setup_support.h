#pragma once
// Helpers of the setup tests: a private machine in a folder of the build
// tree (platform root, registry hives, runtime folder, home), small files
// and scripts, and bounded waits.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/ProgramSupport.h"
#include "platform/testing/TempFolder.h"

namespace setup_test {

// A fresh folder below the build tree (test-tmp/setup-<name>-<pid>),
// removed again on destruction.
class TempFolder : public platform::testing::TempFolder {
 public:
  explicit TempFolder(const std::string& name) : platform::testing::TempFolder("setup-" + name) {}
};

// Sets an environment variable for its lifetime (nothing: unset), then
// restores what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// A machine of its own below `folder`: the platform root folder/root, the
// registry hives in folder/registry, the runtime folder folder/runtime (and
// XDG_RUNTIME_DIR, for the automation sockets, a private folder below /tmp,
// removed again), drives below folder/drives, HOME folder/home (the other XDG
// variables unset), the stand-in service manager, and no trace of sudo or
// pkexec (SUDO_UID, SUDO_USER, PKEXEC_UID unset).
class IsolatedMachine {
 public:
  explicit IsolatedMachine(const std::filesystem::path& folder);
  ~IsolatedMachine();
  IsolatedMachine(const IsolatedMachine&) = delete;
  IsolatedMachine& operator=(const IsolatedMachine&) = delete;
  const std::filesystem::path& Root() const { return m_root; }
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
  std::filesystem::path m_root;
  std::filesystem::path m_socketFolder;
  std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

// Writes `text` to `file` (folders made), with `mode`.
void WriteFile(const std::filesystem::path& file, const std::string& text, int mode = 0644);
// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// A shell script (run by its #! line, through an argument list) with `body`.
std::filesystem::path WriteScript(const std::filesystem::path& file, const std::string& body);
// Polls `done` every 20 ms for at most `timeout`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));
// True when process `pid` exists and is not a zombie.
bool ProcessAlive(int pid);

// Runs `program` with `args` where no window can be shown: no display at
// all, or with `display` set, DISPLAY naming one that nobody answers at
// (":59999"). It writes to a UTF-8 terminal (LANG C.UTF-8). With `asNobody`
// it runs as the user nobody (setpriv; only root can). Its exit code (none
// when it did not end within 60 s) and everything it wrote to standard
// output and error.
platform::testing::RunResult RunWithoutDisplay(const std::filesystem::path& program,
                                               const std::vector<std::string>& args, bool display = false,
                                               bool asNobody = false);

}  // namespace setup_test
