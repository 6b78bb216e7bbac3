// A whole installation followed by the installed uninstaller, the real
// program the setup wrote ("Server/Uninstall -SILENT 1"): nothing the
// records name remains, the service and the web directory are gone, the
// uninstaller took its own file; what nobody recorded (a user's file, a link
// planted in a recorded folder, the server's lock files) stays with its
// folders, and a link is never followed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "platform/testing/ProgramSupport.h"
#include "platform/automation/Activation.h"
#include "platform/fs/Locations.h"
#include "setup/common/PortReservation.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/RunPrograms.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/server/tests/installer_support.h"
#include "testing/ServerSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

namespace setup_test {
namespace {

class UninstallAfterInstallTest : public InstallerFixture {
 protected:
  // Runs the installed uninstaller silently, with an off-screen display.
  int RunUninstall() {
    ScopedEnv display("QT_QPA_PLATFORM", std::string("offscreen"));
    return setup::RunAndWaitArgv({(Install() / "Server/Uninstall").string(), "-SILENT", "1"}, 120);
  }
  std::string UninstallLog() const {
    return ReadFile(m_machine->Root() / "var/log/Kelmorad2012/Uninstall.log");
  }
  // Every file and link left below the install folder, relative to it.
  std::vector<std::string> LeftInInstallFolder() const {
    std::vector<std::string> left;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(Install(), ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
      left.push_back(it->path().lexically_relative(Install()).string());
    }
    return left;
  }
  // The automation classes' registrations (HKCR) that name a program of the
  // installation, one line each.
  std::vector<std::string> RegistrationsNamingTheInstallation() const {
    std::vector<std::string> lines;
    std::istringstream dump(DumpRegistry(m_machine->Root()));
    for (std::string line; std::getline(dump, line);) {
      if (line.rfind("HKLM\\Software\\Classes", 0) == 0 && line.find("<R>/opt/Kelmorad2012") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  void ExpectNothingRecordedRemains(const std::vector<Record>& records, const std::set<std::string>& except) {
    for (const Record& record : records) {
      if (except.count(record.path) != 0) continue;
      std::error_code ec;
      EXPECT_FALSE(fs::exists(fs::symlink_status(record.path, ec))) << record.key << " " << record.name;
    }
    // The installations' keys are gone, but for the records of what stays.
    for (const char* key : {"Software\\Dravelmonsen\\Kelmorad\\2012\\Server", "Software\\Dravelmonsen\\Kelmorad\\2012\\Client"}) {
      platform::RegistryKey open;
      if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, key, open) != platform::RegResult::Ok) continue;
      EXPECT_FALSE(except.empty()) << key;
      std::vector<std::string> left;
      for (const Record& record : Records()) left.push_back(record.path);
      EXPECT_THAT(left, UnorderedElementsAreArray(std::vector<std::string>(except.begin(), except.end()))) << key;
    }
  }
};

TEST_F(UninstallAfterInstallTest, NetworkEdition) {
  const int port = server_test::FreePort();
  m_installer->SetServer("127.0.0.1");
  m_installer->SetPort(std::to_string(port));
  Prepare(CServerInstaller::kNetwork);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  CStandInServiceManager services;
  ASSERT_TRUE(services.IsRunning("KelmoradService2012"));
  // The configured port is reserved below the test's platform root.
  const fs::path reservation = m_machine->Root() / "etc/sysctl.d/60-kelmorad2012-dicthost.conf";
  EXPECT_EQ(reservation, setup::PortReservationFile());
  EXPECT_THAT(ReadFile(reservation), HasSubstr("\nnet.ipv4.ip_local_reserved_ports = " + std::to_string(port) + "\n"));

  // What nobody recorded: the user's notes, a link planted in a recorded
  // folder that leads out of the installation, and a record through it.
  WriteFile(Install() / "Notizen.txt", "mine");
  const fs::path outside = m_machine->Root() / "home/secret";
  WriteFile(outside / "data.txt", "precious");
  fs::create_directory_symlink(outside, Install() / "Server/link");
  const std::string planted = (Install() / "Server/link/data.txt").string();
  platform::RegistryKey files;
  ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE,
                                        "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\InstalledFiles", files),
            platform::RegResult::Ok);
  files.SetString("Planted", planted);
  const std::vector<Record> records = Records();
  ASSERT_FALSE(RegistrationsNamingTheInstallation().empty());  // the accessor's
  const fs::path serviceLog = m_machine->Root() / "run/kelmorad/services/KelmoradService2012.log";
  ASSERT_TRUE(fs::exists(serviceLog));

  // The refused record makes it an uninstall with errors.
  EXPECT_EQ(RunUninstall(), 1) << UninstallLog();

  ExpectNothingRecordedRemains(records, {planted});
  EXPECT_EQ(ReadFile(outside / "data.txt"), "precious");
  EXPECT_THAT(UninstallLog(), HasSubstr("Abgelehnt: " + planted));
  EXPECT_FALSE(services.IsInstalled("KelmoradService2012"));
  EXPECT_FALSE(services.RunningPid("KelmoradService2012").has_value());
  EXPECT_FALSE(fs::exists(serviceLog));
  EXPECT_THAT(RegistrationsNamingTheInstallation(), ::testing::IsEmpty());
  std::string clsid;
  EXPECT_NE(platform::CLSIDFromProgID("KelmoradAccessor2012.COMConnection2012", clsid), platform::S_OK);
  EXPECT_FALSE(fs::exists(reservation));
  EXPECT_FALSE(fs::exists(Install() / "Server/Uninstall"));
  EXPECT_FALSE(fs::exists(m_machine->Root() / "usr/local/share/applications/KELMORAD 2012 Netzwerk"));
  EXPECT_FALSE(fs::exists(m_machine->Root() / "etc/xdg/autostart/KELMORAD 2012 Netzwerk Administration.desktop"));
  // What stays: unrecorded entries, and the folders holding them, with log lines.
  EXPECT_THAT(LeftInInstallFolder(), UnorderedElementsAreArray({"Notizen.txt", "Server/link"}));
  EXPECT_EQ(ReadFile(Install() / "Notizen.txt"), "mine");
  EXPECT_THAT(UninstallLog(), HasSubstr("Verzeichnis bleibt"));
  EXPECT_THAT(UninstallLog(), HasSubstr("Notizen.txt"));
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                             "KelmoradUninstall"),
            (Install() / "Server/Uninstall").string());
  // The client uninstaller the client setup installed ran and took its own.
  EXPECT_TRUE(fs::exists(m_machine->Root() / "var/log/Kelmorad2012/ClientRemoval.log"));
}

TEST_F(UninstallAfterInstallTest, IntranetEdition) {
  InstallWebServiceStandIn();
  Prepare(CServerInstaller::kIntranet);
  std::vector<std::string> sites;
  ASSERT_EQ(m_installer->ListWebSites(sites), 1);
  ASSERT_EQ(m_installer->CreateVirtualDirectory(sites[0], "Kelmorad2012"), 1);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  ASSERT_TRUE(CWebServerStandIn().GetVirtualDirectory(1, "Kelmorad2012").has_value());
  ASSERT_TRUE(CWebServerStandIn().AppPoolExists("KelmoradIntranet2012"));
  ASSERT_FALSE(RegistrationsNamingTheInstallation().empty());  // the data holder's
  const std::vector<Record> records = Records();

  EXPECT_EQ(RunUninstall(), 0) << UninstallLog();

  ExpectNothingRecordedRemains(records, {});
  EXPECT_FALSE(CWebServerStandIn().GetVirtualDirectory(1, "Kelmorad2012").has_value());
  EXPECT_FALSE(CWebServerStandIn().AppPoolExists("KelmoradIntranet2012"));
  EXPECT_THAT(RegistrationsNamingTheInstallation(), ::testing::IsEmpty());
  std::string clsid;
  EXPECT_NE(platform::CLSIDFromProgID("KelmoradASP2008Data.DataHolder", clsid), platform::S_OK);
  platform::RegistryKey vdir;
  EXPECT_NE(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, "Software\\ZQV\\Server\\VDir", vdir),
            platform::RegResult::Ok);
  EXPECT_FALSE(fs::exists(Install() / "Intranet/Web"));
  EXPECT_FALSE(fs::exists(Install() / "Server"));
  // The web service was stopped for the removal and runs again.
  EXPECT_TRUE(CStandInServiceManager().IsRunning("w3svc"));
  EXPECT_THAT(UninstallLog(), HasSubstr("Stoppe w3svc: ok"));
  // Nothing else was there: the install folder went with its last file.
  EXPECT_FALSE(fs::exists(Install()));
  EXPECT_THAT(UninstallLog(), ::testing::Not(HasSubstr("Fehler:")));
}

TEST_F(UninstallAfterInstallTest, AUserWhoMayNotChangeTheMachineIsToldHowAndNothingGoes) {
  Prepare(CServerInstaller::kWorkstation);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  const std::vector<Record> records = Records();
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  // The desktop user (here: nobody) who starts the uninstaller without root,
  // silently, or to be asked where no window can be shown.
  const struct {
    std::vector<std::string> args;
    bool display;  // DISPLAY names one nobody answers at
  } starts[] = {{{"-SILENT", "1"}, false}, {{}, true}};
  for (const auto& start : starts) {
    const platform::testing::RunResult run =
        RunWithoutDisplay(Install() / "Server/Uninstall", start.args, start.display, true);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Zum Entfernen werden Administratorrechte (root) ben\xC3\xB6tigt."));
    EXPECT_THAT(run.output, HasSubstr("sudo " + (Install() / "Server/Uninstall").string()));
    for (const Record& record : records) EXPECT_TRUE(fs::exists(record.path)) << record.name;
    EXPECT_EQ(Records().size(), records.size());
  }
  // Root removes it.
  EXPECT_EQ(RunUninstall(), 0) << UninstallLog();
  ExpectNothingRecordedRemains(records, {});
}

TEST_F(UninstallAfterInstallTest, AFailedOrCancelledInstallationLeavesTheUninstallerThatRemovesIt) {
  struct Case {
    const char* name;
    std::uint16_t edition;
    const char* cancelAt;     // the status text at which the user cancels; null: none
    const char* missingFile;  // a file taken from the medium; null: none
  };
  const Case cases[] = {
      {"network, cancelled before any program was written", CServerInstaller::kNetwork,
       "Erzeuge die Client-Unterst\xFCtzung...", nullptr},
      {"network, failed for a file missing from the medium", CServerInstaller::kNetwork, nullptr,
       "dict/Kelmorad2012EN.TRN"},
      {"workstation, cancelled while copying the help", CServerInstaller::kWorkstation, "Kopiere die Hilfe...",
       nullptr},
      {"intranet, cancelled while copying its data", CServerInstaller::kIntranet, "Kopiere die Datei globals.xml",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    CancellingUi ui;
    ui.m_installer = m_installer.get();
    ui.m_cancelAt = c.cancelAt != nullptr ? c.cancelAt : "";
    m_installer->SetUserInterface(&ui);
    if (c.edition == CServerInstaller::kIntranet) InstallWebServiceStandIn();
    fs::path medium = TestMedium();
    if (c.missingFile != nullptr) {
      medium = CopyTestMedium(m_temp->Path() / "medium");
      fs::remove(medium / c.missingFile);
    }
    Prepare(c.edition, medium);
    ASSERT_EQ(RunToEnd(), 0);
    EXPECT_EQ(m_receiver.m_lParam, c.cancelAt != nullptr ? 1 : 0);
    m_installer->SetUserInterface(nullptr);

    // The run left its folder, the uninstaller and the uninstaller's menu entry.
    EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad\\2012\\Server",
                               "RootDir"),
              Install().string());
    ASSERT_TRUE(fs::is_regular_file(Install() / "Server/Uninstall"));
    const std::string group = c.edition == CServerInstaller::kNetwork       ? "KELMORAD 2012 Netzwerk"
                              : c.edition == CServerInstaller::kWorkstation ? "KELMORAD 2012 Einzelplatz"
                                                                            : "KELMORAD 2012 Intranet";
    EXPECT_TRUE(fs::exists(m_machine->Root() / "usr/local/share/applications" / group / "Deinstallieren.desktop"));
    ExpectRecordsMatchTheDisk();
    const std::vector<Record> records = Records();

    EXPECT_EQ(RunUninstall(), 0) << UninstallLog();
    ExpectNothingRecordedRemains(records, {});
    EXPECT_FALSE(fs::exists(Install())) << ::testing::PrintToString(LeftInInstallFolder());
    EXPECT_FALSE(fs::exists(m_machine->Root() / "usr/local/share/applications" / group));
  }
}

}  // namespace
}  // namespace setup_test
