/*
 * Provides the uninstaller tests with a private machine and with recorders that take the place of
 * the window, the program control and the service manager. MachineTest::SetUp redirects the
 * platform root and the registry into a temporary folder; the other helpers then write files and
 * records there and look at what a run left. The recorders act on nothing and keep their calls in
 * order, so a test can check both the content and the sequence afterwards.
 */
#include "setup/client/uninstall/tests/uninstall_support.h"

#include "platform/fs/Locations.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialog.h"

namespace fs = std::filesystem;

namespace uninstall_test {

int RecordingUi::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  m_messages.push_back({text, caption, type});
  // An empty queue answers IDOK, so a test sets up only the answers it cares about; queued ones
  // are used from the front, one per message.
  if (m_answers.empty()) return platform::IDOK;
  const int answer = m_answers.front();
  m_answers.erase(m_answers.begin());
  return answer;
}

int RecordingPrograms::EndProgramsExcept(const std::vector<std::string>& programNames,
                                         const std::vector<pid_t>& spare) {
  m_ended.insert(m_ended.end(), programNames.begin(), programNames.end());
  m_spared.insert(m_spared.end(), spare.begin(), spare.end());
  // Zero programs found means that ClosePrograms skips its pause.
  return 0;
}

int RecordingPrograms::RequestQuit(std::string_view title) {
  m_quitTitles.emplace_back(title);
  return 0;
}

bool RecordingServices::Start(std::string_view name) {
  m_calls.push_back("start " + std::string(name));
  return true;
}

bool RecordingServices::Stop(std::string_view name) {
  m_calls.push_back("stop " + std::string(name));
  return true;
}

// Tests with several cases call TearDown and SetUp again by hand to get a fresh machine for each
// case.
void MachineTest::SetUp() {
  m_temp = std::make_unique<setup_test::TempFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
  m_machine = std::make_unique<setup_test::IsolatedMachine>(m_temp->Path());
  // Nothing may touch the real machine.
  ASSERT_EQ(platform::PlatformRoot(), m_machine->Root());
  ASSERT_EQ(platform::RegistryHiveFile(platform::HKEY_LOCAL_MACHINE).parent_path(), m_machine->Folder() / "registry");
}

void MachineTest::TearDown() {
  // The machine lives inside the temporary folder, so it has to go first.
  m_machine.reset();
  m_temp.reset();
}

fs::path MachineTest::Root() const { return m_machine->Root(); }

// Joining with an empty path adds the trailing separator: /opt/K becomes /opt/K/.
fs::path MachineTest::Install() const { return platform::InstallFolder() / ""; }

std::string MachineTest::Put(const fs::path& file, const std::string& text) {
  setup_test::WriteFile(file, text);
  return file.string();
}

void MachineTest::WriteText(platform::RegRoot root, const std::string& key, const std::string& name,
                            const std::string& text) {
  platform::RegistryKey handle;
  // A failed ASSERT leaves this helper only; the calling test goes on with the failure noted.
  ASSERT_EQ(platform::RegistryKey::Create(root, key, handle), platform::RegResult::Ok);
  ASSERT_EQ(handle.SetString(name, text), platform::RegResult::Ok);
}

void MachineTest::Record(const std::string& key, const std::string& name, const std::string& path) {
  WriteText(platform::HKEY_LOCAL_MACHINE, key, name, path);
}

bool MachineTest::KeyExists(platform::RegRoot root, const std::string& key) const {
  platform::RegistryKey handle;
  // Every result but Ok counts as missing, not just an absent key.
  return platform::RegistryKey::Open(root, key, handle) == platform::RegResult::Ok;
}

CUninstallSettings MachineTest::FastSettings() {
  CUninstallSettings settings;
  using std::chrono::milliseconds;
  // A test with a held server lock waits about 3 times 10 ms instead of the normal time.
  settings.m_serverChecks = 3;
  settings.m_serverCheckInterval = milliseconds(10);
  settings.m_pauseAfterQuit = milliseconds(0);
  settings.m_pauseAfterEnd = milliseconds(0);
  settings.m_pauseBeforeWrapper = milliseconds(0);
  settings.m_programSeconds = 60;
  return settings;
}

bool MachineTest::Logged(const CUninstallFrame& frame, const std::string& text) {
  for (const std::string& line : frame.GetLogLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace uninstall_test
