#include "setup/server/tests/installer_support.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/registry/Registry.h"
#include "platform/ui/WindowMessage.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/ServiceControl.h"
#include "setup/server/InstallationData.h"

namespace fs = std::filesystem;

namespace setup_test {

fs::path TestMedium() { return KELMORAD_SETUP_TEST_MEDIUM; }

// For tests that remove or change files of the medium: the shared one stays as it is for the
// others.
fs::path CopyTestMedium(const fs::path& folder) {
  fs::copy(TestMedium(), folder, fs::copy_options::recursive);
  return folder;
}

void EnsureApp() {
  // Widget tests bring their own application.
  if (QCoreApplication::instance() != nullptr) return;
  // QCoreApplication keeps references to argc and argv, so they must live as long as it does; all
  // of them are static and are made on the first call only.
  static int argc = 1;
  static char name[] = "serversetup_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  (void)app;
}

bool EndMessageReceiver::event(QEvent* event) {
  if (event->type() != platform::CWindowMessageEvent::Type()) return QObject::event(event);
  const auto* message = static_cast<platform::CWindowMessageEvent*>(event);
  // Other window messages are taken as well, but leave no trace; only the end message sets the
  // flag that WaitForEnd looks at.
  if (message->Message() == CServerInstaller::kInstallEndedMessage) {
    m_received = true;
    m_wParam = message->WParam();
    m_lParam = message->LParam();
  }
  return true;
}

// Returns at once if the message has already come, so m_received must be cleared before a new run.
// After the given seconds it returns false instead of hanging.
bool EndMessageReceiver::WaitForEnd(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!m_received && std::chrono::steady_clock::now() < end) {
    // The end message is delivered inside this call. The 20 milliseconds limit the time spent on
    // waiting events, so that the deadline is looked at again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return m_received;
}

// Ends nothing: it adds the names to those of earlier calls and gives the answer the test has put
// into m_found.
int RecordingProgramControl::EndPrograms(const std::vector<std::string>& programNames) {
  m_ended.insert(m_ended.end(), programNames.begin(), programNames.end());
  return m_found;
}

int RecordingProgramControl::RequestQuit(std::string_view) { return 0; }

// Answers with the group the tests run under, because a process may give its own files to that
// group without being root.
std::optional<gid_t> OwnGroupAccounts::EnsureGroup(std::string_view name, std::string&) {
  m_groups.emplace_back(name);
  return ::getgid();
}

// Always without a user, so a test's installation has to go on without an account for the service.
std::optional<uid_t> OwnGroupAccounts::EnsureSystemUser(std::string_view, std::string& note) {
  note = "no users in tests";
  return std::nullopt;
}

// Gives a user for tests that check access rights from outside. Without one, why holds the reason,
// which a test can give for skipping.
std::optional<OtherUser> FindOtherUser(std::string& why) {
  if (::geteuid() != 0) {
    why = "only root can act as another user";
    return std::nullopt;
  }
  const passwd* entry = ::getpwnam("nobody");
  // A nobody with user id 0 would be root again, and a check of missing rights would prove
  // nothing.
  if (entry == nullptr || entry->pw_uid == 0) {
    why = "this machine has no user nobody";
    return std::nullopt;
  }
  return OtherUser{entry->pw_uid, entry->pw_gid};
}

// Starts from the default settings and changes only the waiting times, so that whatever else a
// test sees is the default.
CSetupSettings FastSettings() {
  CSetupSettings settings;
  using std::chrono::milliseconds;
  settings.m_pauseAfterEndPrograms = milliseconds(0);
  settings.m_pauseAfterExtract = milliseconds(0);
  settings.m_pauseAfterServiceStart = milliseconds(300);
  settings.m_pauseAfterDataHolder = milliseconds(20000);  // it ends at once; the wait ends with it
  settings.m_pauseAfterWebStop = milliseconds(0);
  settings.m_pauseAfterWebStart = milliseconds(0);
  settings.m_toolSeconds = 60;
  return settings;
}

void InstallerFixture::SetUp() {
  EnsureApp();
  // The receiver lives as long as the fixture, and some tests call TearDown and SetUp in a loop. A
  // flag left from the last run would make WaitForEnd return before the new run has ended.
  m_receiver.m_received = false;
  m_temp = std::make_unique<TempFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Must come before the installer and before InstallFolder is asked below, so that the folder
  // lies under the test's own root.
  m_machine = std::make_unique<IsolatedMachine>(m_temp->Path());
  m_installer = std::make_unique<CServerInstaller>();
  m_installer->SetUserInterface(&m_ui);
  m_installer->SetNotifyWindow(&m_receiver);
  m_installer->SetProgramControl(&m_programs);
  m_installer->SetSystemAccounts(&m_accounts);
  m_installer->SetSettings(FastSettings());
  m_installer->SetInstallFolder(platform::InstallFolder().string() + "/");
  m_installer->SetContactName("Anna Admin");
  m_installer->SetContactEMail("anna@example.org");
  m_installer->SetContactPhone("+49 30 1234");
}

void InstallerFixture::TearDown() {
  // The installer goes first, while the machine it works on still exists.
  m_installer.reset();
  // Nothing a test started keeps running (asked while the machine is still
  // the test's own).
  if (m_machine) {
    CStandInServiceManager services;
    // A new manager object can remove services that another one registered. Both names are tried
    // whether or not the test installed them.
    for (const char* name : {"KelmoradService2012", "w3svc"}) services.Remove(name);
  }
  // The machine's variables go back before its folder goes.
  m_machine.reset();
  m_temp.reset();
}

// A failed ASSERT only leaves this function and not its caller; RunToEnd therefore asks
// HasFatalFailure before it starts the thread.
void ExpectPrivateMachine(const IsolatedMachine& machine) {
  // A test that ran on the real machine would install into its /opt and its
  // registry: stop before anything is written.
  ASSERT_EQ(platform::PlatformRoot(), machine.Root());
  ASSERT_EQ(platform::RegistryHiveFile(platform::HKEY_LOCAL_MACHINE).parent_path(), machine.Folder() / "registry");
}

void InstallerFixture::Prepare(std::uint16_t edition, const fs::path& medium) {
  ExpectPrivateMachine(*m_machine);
  CInstallationData data;
  std::string error;
  ASSERT_TRUE(data.Load(medium.string(), error)) << error;
  // Replaces the edition that the medium names, so that one test medium serves every edition. It
  // has to happen before ApplyTo hands the data to the installer.
  data.m_edition = edition;
  data.ApplyTo(*m_installer);
  m_installer->SetMediaFolder(medium.string() + "/");
}

// Appending an empty name gives the path a separator at its end, and a further name can still be
// added without doubling it.
fs::path InstallerFixture::Install() const { return platform::InstallFolder() / ""; }

int InstallerFixture::RunToEnd() {
  ExpectPrivateMachine(*m_machine);
  // Also true after a failed ASSERT in Prepare. The -1 is neither the 0 of a failed run nor the 1
  // of a success.
  if (::testing::Test::HasFatalFailure()) return -1;
  EXPECT_TRUE(m_installer->StartRunThread());
  EXPECT_TRUE(m_receiver.WaitForEnd(120));
  // The message may come while the worker is still finishing; only after the join are log and
  // records read without it.
  m_installer->WaitRunThread();
  // The result is 0 for a failed and for a cancelled run; m_lParam tells them apart.
  return static_cast<int>(m_receiver.m_wParam);
}

std::vector<std::string> InstallerFixture::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(Install() / "install.log"));
  std::string line;
  while (std::getline(in, line)) {
    // The log's lines end in CR LF and getline removes only the LF, so "x\r" becomes "x".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> InstallerFixture::MessageTexts() const {
  std::vector<std::string> texts;
  for (const auto& message : m_ui.Messages()) texts.push_back(message.text);
  return texts;
}

void InstallerFixture::InstallWebServiceStandIn() {
  // Lies in usr/sbin, which UnrecordedFiles passes over; elsewhere under the root the program
  // would be reported as a file without a record.
  const fs::path program = m_machine->Root() / "usr/sbin/w3svc";
  fs::create_directories(program.parent_path());
  fs::copy_file(KELMORAD_TEST_SERVICE, program, fs::copy_options::overwrite_existing);
  CServiceDefinition definition;
  definition.m_name = "w3svc";
  definition.m_program = program;
  definition.m_workingFolder = m_machine->Folder();
  // The service runs on after this object is gone; the tests and TearDown reach it through
  // managers of their own.
  CStandInServiceManager services;
  ASSERT_TRUE(services.Install(definition));
  ASSERT_TRUE(services.Start("w3svc"));
}

std::vector<InstallerFixture::Record> InstallerFixture::Records() const {
  std::vector<Record> records;
  for (const char* key : {"Server\\InstalledFiles", "Server\\HelpInstalledFiles", "Server\\Shortcuts",
                          "Client\\InstalledFiles", "Client\\HelpInstalledFiles", "Client\\Shortcuts"}) {
    const std::string path = std::string("Software\\Dravelmonsen\\Kelmorad\\2012\\") + key;
    platform::RegistryKey open;
    std::vector<platform::RegValueData> values;
    // A missing key is normal, since an edition or a broken-off run need not write every one of
    // them.
    if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, path, open) != platform::RegResult::Ok) continue;
    open.EnumValues(values);
    for (const auto& value : values) records.push_back({key, value.name, RegistryValueText(value)});
  }
  return records;
}

std::vector<std::string> InstallerFixture::UnrecordedFiles() const {
  std::set<std::string> recorded;
  for (const Record& record : Records()) recorded.insert(record.path);
  std::vector<std::string> unrecorded;
  const fs::path root = m_machine->Root();
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root);
    // The port reservation is no install record: the uninstaller removes it by its fixed name.
    if (*relative.begin() == "run" || relative == "usr/sbin" || relative == "etc/sysctl.d") {
      // Keeps the walk out of this folder; the loop then goes on with the entry after it.
      it.disable_recursion_pending();
      continue;
    }
    // Plain folders need no record. A link to a folder does: is_directory follows the link, so the
    // second check is what keeps it in the list.
    if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
    if (it->path().extension() == ".lock") continue;  // the server's lock files
    // Paths are compared as text, so a record has to be written exactly as the walk spells it,
    // with the full root in front.
    if (!recorded.count(it->path().string())) unrecorded.push_back(relative.string());
  }
  return unrecorded;
}

void InstallerFixture::ExpectRecordsMatchTheDisk() const {
  for (const Record& record : Records()) {
    std::error_code ec;
    // Looks at the entry itself and does not follow it, so a recorded link counts as present even
    // when its target is gone.
    EXPECT_TRUE(fs::exists(fs::symlink_status(record.path, ec)))
        << record.key << " " << record.name << " " << record.path;
  }
  // The opposite direction: a file that no record names would stay behind after an uninstall.
  EXPECT_EQ(UnrecordedFiles(), std::vector<std::string>{});
}

// ------------------------------------------------------------------ dumps

std::string DumpTree(const fs::path& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(root);
    if (*relative.begin() == "run") {
      it.disable_recursion_pending();
      continue;
    }
    // lstat describes a link itself instead of its target, so the link's own mode and the arrow to
    // its target are shown.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    char mode[16];
    // Keeps the permission bits with setuid, setgid and sticky and drops the file type: 0100644 is
    // printed as 0644.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    std::string line = relative.string();
    if (S_ISDIR(st.st_mode)) line += "/";
    if (S_ISLNK(st.st_mode)) line += " -> " + fs::read_symlink(it->path(), ec).string();
    lines.push_back(line + " " + mode);
  }
  // The walk gives entries in no fixed order; sorted lines make two dumps comparable.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

namespace {

// The root is a temporary folder that changes between runs, so golden files hold a mark for it:
// with the root /tmp/t, /tmp/t/opt becomes <R>/opt. The root must not be empty, because an empty
// text is found at every position and the loop would not end.
std::string ReplaceRoot(std::string text, const std::string& root) {
  for (std::size_t at = 0; (at = text.find(root, at)) != std::string::npos;) {
    text.replace(at, root.size(), "<R>");
    // Three is the length of the mark; the search goes on behind it.
    at += 3;
  }
  return text;
}

std::string ValueText(const platform::RegValueData& value, const std::string& root) {
  switch (value.type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
      return "sz:" + ReplaceRoot(RegistryValueText(value), root);
    case platform::REG_DWORD:
      // Data that gives no number is shown as 0, the same as a real zero.
      return "dword:" + std::to_string(RegistryValueNumber(value).value_or(0));
    case platform::REG_MULTI_SZ: {
      std::string text;
      // Each NUL becomes a bar, so the bytes a, NUL, b, NUL, NUL are shown as a|b||.
      for (char c : value.data) text += c == '\0' ? '|' : c;
      return "multi:" + ReplaceRoot(text, root);
    }
    default: {
      std::string hex;
      char byte[4];
      // As unsigned char, a byte such as 0xE4 is printed as e4; a signed one would be widened to
      // ffffffe4 and cut off by the small buffer.
      for (unsigned char c : value.data) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        hex += byte;
      }
      return "bin:" + hex;
    }
  }
}

void DumpKey(const platform::RegistryKey& key, const std::string& name, const std::string& root,
             std::vector<std::string>& lines) {
  // The key has a line of its own, so that an empty key shows in the dump too.
  lines.push_back(name);
  std::vector<platform::RegValueData> values;
  key.EnumValues(values);
  // Two backslashes stand before a value's name and one before a subkey's, so a value and a subkey
  // of the same name stay distinct.
  for (const auto& value : values) lines.push_back(name + "\\\\" + value.name + " = " + ValueText(value, root));
  std::vector<std::string> subKeys;
  key.EnumKeys(subKeys);
  for (const std::string& subKey : subKeys) {
    platform::RegistryKey sub;
    if (key.OpenSubKey(subKey, sub) == platform::RegResult::Ok) DumpKey(sub, name + "\\" + subKey, root, lines);
  }
}

}  // namespace

std::string DumpRegistry(const fs::path& root) {
  std::vector<std::string> lines;
  for (const auto& [hive, label] :
       {std::pair{platform::HKEY_LOCAL_MACHINE, "HKLM"}, std::pair{platform::HKEY_CURRENT_USER, "HKCU"}}) {
    platform::RegistryKey key;
    if (platform::RegistryKey::Open(hive, "", key) != platform::RegResult::Ok) continue;
    DumpKey(key, label, root.string(), lines);
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void ExpectGolden(const std::string& name, const std::string& text) {
  const fs::path file = fs::path(KELMORAD_SOURCE_DIR) / "setup/server/tests/golden" / name;
  // With the variable set the file is written and nothing is compared, so the test passes whatever
  // the text is; the new file has to be read through by hand.
  if (std::getenv("KELMORAD_UPDATE_GOLDEN") != nullptr) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return;
  }
  const std::string golden = ReadFile(file);
  if (text == golden) return;
  // The first line that differs, rather than two whole dumps.
  std::istringstream got(text), want(golden);
  std::string gotLine, wantLine;
  int line = 1;
  while (true) {
    // Both texts are read in every round, before either result is looked at, so that the two stay
    // on the same line.
    const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
    const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
    // Reached only when the texts differ in nothing but the line break at their end; the failure
    // is reported all the same.
    if (!moreGot && !moreWant) break;
    if (!moreGot) gotLine = "(end)";
    if (!moreWant) wantLine = "(end)";
    if (gotLine != wantLine) break;
    ++line;
  }
  ADD_FAILURE() << file << " line " << line << ":\n  golden: " << wantLine << "\n  now:    " << gotLine
                << "\n(KELMORAD_UPDATE_GOLDEN=1 writes the file anew)";
}

}  // namespace setup_test
