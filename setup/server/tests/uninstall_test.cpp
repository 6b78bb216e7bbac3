// A whole installation followed by the installed uninstaller, the real
// program the setup wrote ("Server/Uninstall -SILENT 1"): nothing the
// records name remains, the service and the web directory are gone, the
// uninstaller took its own file; what nobody recorded (a user's file, a link
// planted in a recorded folder, the server's lock files) stays with its
// folders, and a link is never followed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/fs/Locations.h"
#include "server/tests/server_support.h"
#include "setup/common/ChildProcess.h"
#include "setup/common/PortReservation.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/server/tests/installer_support.h"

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
  void ExpectNothingRecordedRemains(const std::vector<Record>& records, const std::set<std::string>& except) {
    for (const Record& record : records) {
      if (except.count(record.path) != 0) continue;
      std::error_code ec;
      EXPECT_FALSE(fs::exists(fs::symlink_status(record.path, ec))) << record.key << " " << record.name;
    }
    for (const char* key : {"Software\\Dravelmonsen\\Kelmorad\\2012\\Server", "Software\\Dravelmonsen\\Kelmorad\\2012\\Client"}) {
      platform::RegistryKey open;
      EXPECT_NE(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, key, open), platform::RegResult::Ok) << key;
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

  // The refused record makes it an uninstall with errors.
  EXPECT_EQ(RunUninstall(), 1) << UninstallLog();

  ExpectNothingRecordedRemains(records, {planted});
  EXPECT_EQ(ReadFile(outside / "data.txt"), "precious");
  EXPECT_THAT(UninstallLog(), HasSubstr("Abgelehnt: " + planted));
  EXPECT_FALSE(services.IsInstalled("KelmoradService2012"));
  EXPECT_FALSE(services.RunningPid("KelmoradService2012").has_value());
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
  const std::vector<Record> records = Records();

  EXPECT_EQ(RunUninstall(), 0) << UninstallLog();

  ExpectNothingRecordedRemains(records, {});
  EXPECT_FALSE(CWebServerStandIn().GetVirtualDirectory(1, "Kelmorad2012").has_value());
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

}  // namespace
}  // namespace setup_test
