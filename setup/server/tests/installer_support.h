#pragma once
// Helpers of the server setup tests: an installer on a private machine with
// a recording user interface, recording program control and accounts, no
// pauses; the receiver of the end message; dumps of the file tree and the
// registry hives; golden files.
#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/common/ProgramControl.h"
#include "setup/common/SystemAccounts.h"
#include "setup/common/tests/setup_support.h"
#include "setup/server/InstallerUi.h"
#include "setup/server/ServerInstaller.h"

namespace setup_test {

// The medium the build made from the fixture word list.
std::filesystem::path TestMedium();
// A copy of the test medium at `folder` (tests that damage it).
std::filesystem::path CopyTestMedium(const std::filesystem::path& folder);

// The process's application object (posted events need one).
void EnsureApp();

// Records the end message 0x1400 posted to it.
class EndMessageReceiver : public QObject {
 public:
  bool event(QEvent* event) override;
  // Processes events until the message came (at most `seconds`).
  bool WaitForEnd(int seconds = 60);
  bool m_received = false;
  std::uintptr_t m_wParam = 99;
  std::intptr_t m_lParam = 99;
};

// Cancels the run when a given status text is shown, as a user pressing
// Cancel while that step works.
class CancellingUi : public CRecordingInstallerUi {
 public:
  void SetStatusText(const std::string& text) override {
    CRecordingInstallerUi::SetStatusText(text);
    if (m_installer != nullptr && text == m_cancelAt) m_installer->Cancel();
  }
  CServerInstaller* m_installer = nullptr;
  std::string m_cancelAt;
};

// Ends nothing; records what it was asked to end.
class RecordingProgramControl : public IProgramControl {
 public:
  int EndPrograms(const std::vector<std::string>& programNames) override;
  int RequestQuit(std::string_view title) override;
  std::vector<std::string> m_ended;
  int m_found = 0;
};

// Every group is this process's own group (so ownership changes work
// without touching the machine's accounts).
class OwnGroupAccounts : public ISystemAccounts {
 public:
  std::optional<gid_t> EnsureGroup(std::string_view name, std::string& note) override;
  std::optional<uid_t> EnsureSystemUser(std::string_view name, std::string& note) override;
  std::vector<std::string> m_groups;
};

// A user who is not root, to use an installation as the desktop's users
// do: "nobody". Nothing when the test does not run as root (it cannot act as
// another user then) or the machine has no such user; `why` says which.
struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
};
std::optional<OtherUser> FindOtherUser(std::string& why);

// Fails the test (fatally) unless the platform root and the registry are
// those of `machine`.
void ExpectPrivateMachine(const IsolatedMachine& machine);

// Settings of the product for tests: no pauses, short limits.
CSetupSettings FastSettings();

// An installer on an isolated machine: install folder R/opt/Kelmorad2012/,
// the test medium (or `medium`), the edition's installation data from it,
// the recording interface, program control and accounts.
class InstallerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Gives the installer the medium's data for `edition`.
  void Prepare(std::uint16_t edition, const std::filesystem::path& medium = TestMedium());
  // The installation folder (Linux path, ending in "/").
  std::filesystem::path Install() const;
  // Runs the installation on its worker thread and waits for the end
  // message; the result (wParam).
  int RunToEnd();
  // install.log's lines.
  std::vector<std::string> LogLines() const;
  // The message texts shown so far.
  std::vector<std::string> MessageTexts() const;
  // Registers the test service program as the web server "w3svc".
  void InstallWebServiceStandIn();
  // Every install record of the server and the client setup: (key, value
  // name, path).
  struct Record {
    std::string key, name, path;
  };
  std::vector<Record> Records() const;
  // The files and links below the platform root (run/ and the test's own
  // programs left out) that no install record names.
  std::vector<std::string> UnrecordedFiles() const;
  // Expects every record to name something that exists, and every
  // installed file to be recorded (the server's lock files aside).
  void ExpectRecordsMatchTheDisk() const;

  std::unique_ptr<TempFolder> m_temp;
  std::unique_ptr<IsolatedMachine> m_machine;
  std::unique_ptr<CServerInstaller> m_installer;
  CRecordingInstallerUi m_ui;
  RecordingProgramControl m_programs;
  OwnGroupAccounts m_accounts;
  EndMessageReceiver m_receiver;
};

// The sorted file tree below `root` without its run/ folder, one line per
// entry: "<path relative to root> <mode in octal>" ("/" after folders).
std::string DumpTree(const std::filesystem::path& root);
// Both registry hives, sorted, one line per key and per value: "HKLM\key",
// "HKLM\key\\name = type:data"; `root` is written as "<R>" in texts.
std::string DumpRegistry(const std::filesystem::path& root);
// Compares `text` with tests/golden/<name>; with KELMORAD_UPDATE_GOLDEN set
// writes it there instead.
void ExpectGolden(const std::string& name, const std::string& text);

}  // namespace setup_test
