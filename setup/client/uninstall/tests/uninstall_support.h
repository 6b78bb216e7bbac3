#pragma once
// Helpers of the uninstaller tests: a private machine per test (platform
// root, registry, home, runtime folder), install records written as the
// install helper writes them, and recording stand-ins for the window, the
// program control and the service manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "setup/client/uninstall/UninstallFrame.h"
#include "setup/client/uninstall/UninstallUi.h"
#include "setup/common/ProgramControl.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/tests/setup_support.h"

namespace uninstall_test {

// Records what the steps show; answers messages from a queue (then IDOK).
class RecordingUi : public IUninstallUi {
 public:
  struct Message {
    std::string text, caption;
    unsigned type = 0;
  };
  void SetStatusText(const std::string& text) override { m_status.push_back(text); }
  void SetProgress(int position) override { m_progress.push_back(position); }
  int ShowMessage(const std::string& text, const std::string& caption, unsigned type) override;

  std::vector<std::string> m_status;
  std::vector<int> m_progress;
  std::vector<Message> m_messages;
  std::vector<int> m_answers;
};

// Ends nothing; records what it was asked.
class RecordingPrograms : public IProgramControl {
 public:
  int EndPrograms(const std::vector<std::string>& programNames) override { return EndProgramsExcept(programNames, {}); }
  int EndProgramsExcept(const std::vector<std::string>& programNames, const std::vector<pid_t>& spare) override;
  int RequestQuit(std::string_view title) override;
  std::vector<std::string> m_ended;
  std::vector<pid_t> m_spared;
  std::vector<std::string> m_quitTitles;
};

// Services that are all installed and running; records stops and starts.
class RecordingServices : public IServiceManager {
 public:
  bool Install(const CServiceDefinition&) override { return true; }
  bool Remove(std::string_view) override { return true; }
  bool Start(std::string_view name) override;
  bool Stop(std::string_view name) override;
  bool IsInstalled(std::string_view) override { return true; }
  bool IsRunning(std::string_view) override { return true; }
  std::vector<std::string> m_calls;  // "stop <name>", "start <name>"
};

// A private machine for one test.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The platform root and the install folder (Linux paths, the latter
  // ending in "/").
  std::filesystem::path Root() const;
  std::filesystem::path Install() const;
  // Writes a file (folders made) and returns its path as text.
  std::string Put(const std::filesystem::path& file, const std::string& text = "x");
  // Writes the value `name` = `path` under HKLM `key` (as a record is written).
  void Record(const std::string& key, const std::string& name, const std::string& path);
  void WriteText(platform::RegRoot root, const std::string& key, const std::string& name, const std::string& text);
  bool KeyExists(platform::RegRoot root, const std::string& key) const;
  // The test's settings: no pauses, few short checks for the server.
  static CUninstallSettings FastSettings();
  // True when some log line contains `text`.
  static bool Logged(const CUninstallFrame& frame, const std::string& text);

  std::unique_ptr<setup_test::TempFolder> m_temp;
  std::unique_ptr<setup_test::IsolatedMachine> m_machine;
};

}  // namespace uninstall_test
