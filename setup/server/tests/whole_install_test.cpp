// Whole installations of each edition into a private platform root, driven
// headless through the installer object: the file tree and the registry
// afterwards against golden files, every install record naming something
// that exists, the installed server answering over TCP, the client setup
// having run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "engine/SortKeyBuilder.h"
#include "platform/automation/OleDispatchDriver.h"
#include "platform/fs/Locations.h"
#include "setup/common/RunPrograms.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/server/tests/installer_support.h"
#include "testing/ServerSupport.h"

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace setup_test {
namespace {

// A member of an automation object called by name with one text; its text
// result ("" on failure).
std::string CallText(COleDispatchDriver& object, std::string_view member, const std::string& argument) {
  platform::CVariant result;
  const platform::CVariant args[] = {platform::CVariant(argument)};
  if (object.InvokeByName(member, platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &result, args) != 0) return {};
  return result.Text();
}

// The processes whose program is `program`.
std::vector<pid_t> ProcessesOf(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    if (fs::read_symlink(entry.path() / "exe", linkError) == program) found.push_back(std::stoi(name));
  }
  return found;
}

// Ends what is left of `program`'s processes when it goes.
struct ProcessesEnder {
  fs::path program;
  ~ProcessesEnder() {
    for (const pid_t pid : ProcessesOf(program)) ::kill(pid, SIGKILL);
  }
};

class WholeInstallTest : public InstallerFixture {
 protected:
  void ExpectClientSetupRan(const std::string& version, const std::string& appname) {
    const std::string log = ReadFile(Install() / "clientdeploy.log");
    EXPECT_THAT(log, HasSubstr("version=" + version + "\r\n"));
    EXPECT_THAT(log, HasSubstr("appname=" + appname + "\r\n"));
    EXPECT_THAT(log, HasSubstr("installpath=\r\n"));
    EXPECT_THAT(log, HasSubstr("ok\r\n"));
    // Run from the server's own folder it leaves the server's key to the setup.
    EXPECT_THAT(log, HasSubstr("Kelmorad.key bleibt"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("Kein Kelmorad.key")));
    EXPECT_TRUE(fs::exists(Install() / "Client/Kelmorad"));
    EXPECT_TRUE(fs::exists(Install() / "Server/ClientDeploy"));
    EXPECT_TRUE(fs::exists(Install() / "Server/ClientDeploy.wtm"));
  }
  // Runs the installed client as `user` with his own places: home, data
  // and runtime folders, and the machine's registry as he reads it (a copy
  // he may open, with his own user hive). It must print the row of "Haus"
  // with its headword and translation, and end.
  void ExpectTheClientFindsHausAs(const OtherUser& user) {
    const fs::path places = m_temp->Path() / "user";
    for (const char* sub : {"home", "drives"}) fs::create_directories(places / sub);
    fs::copy(m_machine->Folder() / "registry", places / "registry", fs::copy_options::recursive);
    char runtime[] = "/tmp/kelmorad-user-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    struct RuntimeRemover {
      fs::path folder;
      ~RuntimeRemover() {
        std::error_code ec;
        fs::remove_all(folder, ec);
      }
    } remover{runtime};
    for (const fs::path& folder : {places, fs::path(runtime)}) {
      ASSERT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0);
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user.uid, user.gid), 0);
      }
    }

    const fs::path program = Install() / "Client/Kelmorad";
    const ProcessesEnder accessors{Install() / "Server/KelmoradAccessor"};
    setup::CChildProcess client;
    const std::vector<std::string> argv = {"/usr/bin/setpriv",
                                           "--reuid=" + std::to_string(user.uid),
                                           "--regid=" + std::to_string(user.gid),
                                           "--clear-groups",
                                           "/usr/bin/env",
                                           "-i",
                                           "PATH=/usr/bin:/bin",
                                           "HOME=" + (places / "home").string(),
                                           "XDG_RUNTIME_DIR=" + std::string(runtime),
                                           "KELMORAD_RUNTIME_DIR=" + std::string(runtime),
                                           "KELMORAD_PLATFORM_ROOT=" + m_machine->Root().string(),
                                           "KELMORAD_REGISTRY_DIR=" + (places / "registry").string(),
                                           "KELMORAD_DRIVE_ROOT=" + (places / "drives").string(),
                                           "QT_QPA_PLATFORM=offscreen",
                                           "LANG=de_DE.UTF-8",
                                           program.string(),
                                           "--search",
                                           "Haus",
                                           "--print",
                                           "--rows",
                                           "1",
                                           "--exit"};
    std::string error;
    ASSERT_TRUE(client.Start(argv, setup::CChildProcess::Output::Capture, program.parent_path(), &error)) << error;
    std::string output;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!client.WaitFor(std::chrono::milliseconds(100)) && std::chrono::steady_clock::now() < end) {
      client.DrainOutput(output);
    }
    client.DrainOutput(output);
    ASSERT_TRUE(client.ExitCode().has_value()) << "the client did not end: " << output;
    EXPECT_EQ(*client.ExitCode(), 0) << output;
    EXPECT_THAT(output, HasSubstr("Haus  (Substantiv - noun)  house")) << output;
    EXPECT_THAT(output, ::testing::Not(HasSubstr("failed"))) << output;
    // The accessor it started ends with its last object.
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(accessors.program).empty(); }, std::chrono::seconds(60)));
  }
};

TEST_F(WholeInstallTest, Workstation) {
  Prepare(CServerInstaller::kWorkstation);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(m_receiver.m_lParam, 0);
  EXPECT_EQ(m_installer->GetStartTarget(), (Install() / "Client/Kelmorad").string());
  EXPECT_TRUE(m_ui.Messages().empty());
  ExpectClientSetupRan("1", "KELMORAD 2012 Einzelplatz");
  EXPECT_FALSE(fs::exists(Install() / "Server/DictHost.xml"));
  EXPECT_FALSE(fs::exists(m_machine->Root() / "etc/xdg/autostart"));
  ExpectRecordsMatchTheDisk();
  ExpectGolden("workstation-tree.txt", DumpTree(m_machine->Root()));
  ExpectGolden("workstation-registry.txt", DumpRegistry(m_machine->Root()));
}


TEST_F(WholeInstallTest, WorkstationServesAUserWhoIsNotRoot) {
  std::string why;
  const std::optional<OtherUser> user = FindOtherUser(why);
  if (!user) GTEST_SKIP() << why;
  Prepare(CServerInstaller::kWorkstation);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  // The installed client, started as that user, searches through the
  // accessor it starts (the engine runs there, with the installed key and
  // dictionaries) and decodes the rows itself.
  ExpectTheClientFindsHausAs(*user);
}

TEST_F(WholeInstallTest, NetworkClientOnTheServerServesAUserOutsideTheServiceGroup) {
  std::string why;
  const std::optional<OtherUser> user = FindOtherUser(why);
  if (!user) GTEST_SKIP() << why;
  const int port = server_test::FreePort();
  m_installer->SetServer("127.0.0.1");
  m_installer->SetPort(std::to_string(port));
  Prepare(CServerInstaller::kNetwork);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts()) << ReadFile(Install() / "install.log");
  CStandInServiceManager services;
  struct ServiceRemover {
    CStandInServiceManager& services;
    ~ServiceRemover() { services.Remove("KelmoradService2012"); }
  } remover{services};
  ASSERT_TRUE(services.IsRunning("KelmoradService2012"));
  // The server's key stays the server's; the client has its own copy.
  EXPECT_EQ(fs::status(Install() / "Server/Kelmorad.key").permissions() & fs::perms::others_read, fs::perms::none);
  EXPECT_EQ(fs::status(Install() / "Client/Kelmorad.key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The client the wizard offers to start, run by a user of this machine who
  // is not in the service's group: the server answers, and the client
  // decodes the rows with its own key.
  ExpectTheClientFindsHausAs(*user);
}

TEST_F(WholeInstallTest, NetworkServiceAnswersALookup) {
  const int port = server_test::FreePort();
  m_installer->SetServer("127.0.0.1");
  m_installer->SetPort(std::to_string(port));
  Prepare(CServerInstaller::kNetwork);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts()) << ReadFile(Install() / "install.log");
  EXPECT_EQ(m_installer->GetStartTarget(), (Install() / "Client/Kelmorad").string());
  ExpectClientSetupRan("2", "KELMORAD 2012 Netzwerk");
  EXPECT_THAT(ReadFile(Install() / "Client/Kelmorad.xml"), HasSubstr("port=\"" + std::to_string(port) + "\""));
  EXPECT_THAT(m_programs.m_ended, Contains("DictHost.exe"));

  // DictHost.xml: the golden text with this run's port.
  std::string golden = ReadFile(fs::path(KELMORAD_SOURCE_DIR) / "setup/server/tests/golden/network-DictHost.xml");
  const std::size_t at = golden.find("@PORT@");
  ASSERT_NE(at, std::string::npos);
  golden.replace(at, 6, std::to_string(port));
  EXPECT_EQ(ReadFile(Install() / "Server/DictHost.xml"), golden);

  // The service runs the installed server; the installed restarter gives it
  // a new process, which answers over TCP.
  CStandInServiceManager services;
  const std::optional<pid_t> first = services.RunningPid("KelmoradService2012");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(setup::RunAndWaitArgv({(Install() / "Server/SvcRestart").string()}, 60), 0);
  const std::optional<pid_t> second = services.RunningPid("KelmoradService2012");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*first, *second);
  server_test::TestClient client;
  ASSERT_TRUE(client.Connect(port, std::chrono::milliseconds(60000)))
      << ReadFile(m_machine->Root() / "run/kelmorad/services/KelmoradService2012.log");
  ASSERT_TRUE(client.Send(server_test::LoginRequest("0123456789ABCDEF0123456789ABCDEF")));
  const auto login = client.ReceiveContaining("type=\"login\"");
  ASSERT_TRUE(login.has_value());
  EXPECT_THAT(*login, HasSubstr("<appname>KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02</appname>"));
  EXPECT_THAT(*login, HasSubstr("<dicname>Kelmorad 2012 DE|Kelmorad 2012 EN</dicname>"));
  ASSERT_TRUE(client.Send(server_test::SearchRequest("DE", "Baum")));
  const auto found = client.Receive();
  ASSERT_TRUE(found.has_value());
  EXPECT_THAT(*found, HasSubstr("<result>"));
  // A user word lands in the server's data folder, where DictHost.xml names it.
  const fs::path userWords = Install() / "Server/data/userdeen.txt";
  ASSERT_TRUE(client.Send(
      server_test::ChangeUserWordsRequest(server_test::InsertItem("Zauberstab", "m", "magic wand", ""))));
  const auto changed = client.Receive();
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ(*changed, "<xml><system type=\"userchanges\"></system></xml>");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(userWords).find("Zauberstab") != std::string::npos; }));
  client.Close();
  ASSERT_TRUE(services.Remove("KelmoradService2012"));  // a still tree and registry to compare
  // The users' words (and their lock file) are no part of the installation:
  // no record names them.
  fs::remove(userWords);
  fs::remove(userWords.string() + ".lock");

  // The menu entries: in the menu's categories; the help's tool tip is its
  // text; the uninstallers start as root through pkexec, whose actions allow
  // exactly them, with the user's display.
  const fs::path menu = m_machine->Root() / "usr/local/share/applications/KELMORAD 2012 Netzwerk";
  const std::string help = ReadFile(menu / "Server/Hilfe zur Serverapplikation.desktop");
  EXPECT_THAT(help, HasSubstr("\nName=Hilfe zur Serverapplikation\nComment=Hilfe zur Serverapplikation\n"));
  EXPECT_THAT(help, HasSubstr("\nCategories=Office;Dictionary;\n"));
  for (const auto& [entry, program, action] :
       {std::tuple{menu / "Deinstallieren.desktop", Install() / "Server/Uninstall", "uninstall"},
        std::tuple{menu / "Client/Deinstallieren.desktop", Install() / "Client/ClientRemoval", "clientremoval"}}) {
    SCOPED_TRACE(entry.string());
    const std::string text = ReadFile(entry);
    EXPECT_THAT(text, HasSubstr("\nTryExec=pkexec\nExec=pkexec " + program.string() + "\n"));
    EXPECT_THAT(text, HasSubstr("\nCategories=Office;Dictionary;\n"));
    const std::string policy =
        ReadFile(m_machine->Root() / "usr/share/polkit-1/actions" /
                 (std::string("com.dravelmonsen.kelmorad2012.") + action + ".policy"));
    EXPECT_THAT(policy, HasSubstr("<action id=\"com.dravelmonsen.kelmorad2012." + std::string(action) + "\">"));
    EXPECT_THAT(policy, HasSubstr("<allow_active>auth_admin</allow_active>"));
    EXPECT_THAT(policy, HasSubstr("<annotate key=\"org.freedesktop.policykit.exec.path\">" + program.string() +
                                  "</annotate>"));
    EXPECT_THAT(policy, HasSubstr("<annotate key=\"org.freedesktop.policykit.exec.allow_gui\">true</annotate>"));
  }
  for (const char* name : {"KELMORAD 2012 Netzwerk.desktop", "KELMORAD 2012 Netzwerk Server Administration.desktop",
                           "Online Update.desktop", "Client/Hilfe.desktop"}) {
    EXPECT_THAT(ReadFile(menu / name), HasSubstr("\nCategories=Office;Dictionary;\n")) << name;
  }

  ExpectRecordsMatchTheDisk();
  ExpectGolden("network-tree.txt", DumpTree(m_machine->Root()));
  ExpectGolden("network-registry.txt", DumpRegistry(m_machine->Root()));
}

TEST_F(WholeInstallTest, IntranetWithItsWebServer) {
  InstallWebServiceStandIn();
  Prepare(CServerInstaller::kIntranet);
  // What the web-directory page does before the installation.
  std::vector<std::string> sites;
  ASSERT_EQ(m_installer->ListWebSites(sites), 1);
  ASSERT_EQ(sites, std::vector<std::string>{"Default Web Site"});
  m_installer->SetWebSite(sites[0]);

  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts()) << ReadFile(Install() / "install.log");
  // The run made the virtual directory, on the web folder it installed.
  {
    CWebServerStandIn web;
    const std::optional<CVirtualDirectory> directory =
        web.GetVirtualDirectory(web.FindSite("Default Web Site").value_or(0), "Kelmorad2012");
    ASSERT_TRUE(directory.has_value());
    EXPECT_TRUE(fs::is_directory(directory->m_path)) << directory->m_path;
    EXPECT_TRUE(fs::equivalent(directory->m_path, Install() / "Intranet/Web"));
  }
  EXPECT_EQ(m_installer->GetStartTarget(), "http://localhost/Kelmorad2012/");
  CStandInServiceManager services;
  EXPECT_TRUE(services.IsRunning("w3svc"));
  EXPECT_THAT(m_accounts.m_groups, Contains("kelmorad"));
  // The users' quick-search installer, with the intranet pages' address.
  const std::string setup = ReadFile(Install() / "Intranet/Web/QuickSearchDownloads/ClientDeploy");
  EXPECT_THAT(setup, HasSubstr("localhost/Kelmorad2012" + std::string(80, ' ')));
  EXPECT_FALSE(fs::exists(Install() / "Client"));
  ASSERT_TRUE(services.Remove("w3svc"));

  // The data holder registered itself: a page's object starts the installed
  // program, which serves the installed dictionary.
  pid_t server = -1;
  {
    COleDispatchDriver holder;
    platform::HRESULT error = 0;
    ASSERT_TRUE(holder.CreateDispatch("KelmoradASP2008Data.DataHolder", &error)) << error;
    EXPECT_EQ(CallText(holder, "Init", ""), "<xml></xml>");
    const std::string request =
        "<xml><command type=\"search\"><sourcelanguage>GER</sourcelanguage><targetlanguage>ENG</targetlanguage>"
        "<dictionary>Allgemein12</dictionary><direction>up</direction><startid></startid><userstartid></userstartid>"
        "<searchword>" + GetSortKey("GER", "Baum") + "</searchword><origsearchword>Baum</origsearchword>"
        "<likepattern></likepattern><origlikepattern></origlikepattern><results>5</results><useddics>3</useddics>"
        "</command></xml>";
    EXPECT_THAT(CallText(holder, "Search", request), HasSubstr("'tree'"));
    server = holder.ServerProcessId();
  }
  // Its last object released, the server ends.
  EXPECT_TRUE(WaitUntil([&] { return !setup::IsProcessRunning(server); }));

  ExpectRecordsMatchTheDisk();
  ExpectGolden("intranet-tree.txt", DumpTree(m_machine->Root()));
  ExpectGolden("intranet-registry.txt", DumpRegistry(m_machine->Root()));
}

}  // namespace
}  // namespace setup_test
