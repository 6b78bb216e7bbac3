// The console's model against the real DictHost on loopback, in a private
// folder that plays the installation's Server/ folder, with a real accessor
// logged in as a client: the switches reach the server, its registry and the
// accessor; a restart (also with new connection data) is followed by a
// reconnect; the quick-search installer is written with the address in its
// slot; an import lands in the server's user dictionary.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "console/AdminDialogModels.h"
#include "engine/import/ImportReaders.h"
#include "console/ConnectionFile.h"
#include "console/tests/console_support.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "platform/automation/OleDispatchDriver.h"
#include "server/DictServer.h"
#include "testing/ProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using accessor_test::CallInt;
using accessor_test::CallText;
using console_test::RecordingView;
using console_test::WaitFor;
using server_test::TestClient;
using std::chrono::milliseconds;

constexpr const char* kProgId = "KelmoradAccessor2012.COMConnection2012";

// The console's timings for a real server on a busy machine: the waits for
// answers are bounds only.
CAdminDeskTimings RealServerTimings() {
  CAdminDeskTimings t;
  t.loginWait = milliseconds(60000);
  t.confirmationWait = milliseconds(60000);
  // Long enough for a restarted server to listen again on a loaded machine
  // (the console tries once after this wait).
  t.reconnectWait = milliseconds(20000);
  return t;
}

// The value of a switch the server keeps (HKLM Settings\ of its home).
std::uint32_t StoredSwitch(const char* name) {
  return CRegValue(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", name)
      .ReadDWord(99);
}

bool PollAccessor(COleDispatchDriver& object, const char* property, int value) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (CallInt(object, property) == value) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// A console (application object and model) whose program folder is the
// DictHost's folder, as in an installation.
struct Console {
  explicit Console(const fs::path& folder) {
    InitDefaultRegistryBase(kConsoleRegistryBase);
    app.SetProgramFolder(folder.string());
    app.SetLanguage("EN");
    model = std::make_unique<CAdminDeskModel>(app, view, RealServerTimings());
  }
  CAdminDeskApp app;
  RecordingView view;
  std::unique_ptr<CAdminDeskModel> model;
};

TEST(ConsoleAgainstDictHost, SwitchesReachTheServerItsRegistryAndAConnectedAccessor) {
  accessor_test::NetworkSetup setup("console-switches");
  ASSERT_TRUE(setup.Start()) << setup.host.ErrorOutput();
  ASSERT_EQ(accessor_test::RunProgram((setup.Program() / "KelmoradAccessor").string(), {"-RegServer"}), 0);
  server_test::EnsureApp();

  COleDispatchDriver object;
  accessor_test::ServerReaper reaper(object);
  ASSERT_TRUE(object.CreateDispatch(kProgId));
  reaper.Watch(object.ServerProcessId());
  EXPECT_EQ(CallText(object, "Login", {"BOOK"}), "");
  ASSERT_TRUE(accessor_test::WaitFlag(object, "LoginFinished"));
  EXPECT_EQ(CallInt(object, "UserDicEnabled"), 1);
  EXPECT_EQ(CallInt(object, "MacrosEnabled"), 1);

  Console console(setup.env.Path() / "host");
  console.model->Start();
  ASSERT_TRUE(console.model->IsReady()) << setup.host.ErrorOutput();
  EXPECT_EQ(console.model->GetFullAppName(), "KELMORAD Test Server V. 2012");
  EXPECT_EQ(console.model->GetAppName(), "Test Server");
  EXPECT_TRUE(console.model->IsControlVisible(IDC_USERDICTYES));

  struct Step {
    int button;
    const char* value;
    const char* property;
    int expected;
  };
  const Step steps[] = {
      {IDC_USERDICTYES, "enableuserdic", "UserDicEnabled", 0},
      {IDC_MACROSYES, "enablemacros", "MacrosEnabled", 0},
      {IDC_MACROSNO, "enablemacros", "MacrosEnabled", 1},
      {IDC_USERDICTNO, "enableuserdic", "UserDicEnabled", 1},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(console.model->OnSwitchButton(step.button));
    // The console's buttons follow the server's push.
    const bool userDic = step.property == std::string("UserDicEnabled");
    ASSERT_TRUE(WaitFor([&] {
      return (userDic ? console.model->IsUserDicEnabled() : console.model->IsMacrosEnabled()) == (step.expected == 1);
    })) << step.button;
    EXPECT_EQ(StoredSwitch(step.value), static_cast<std::uint32_t>(step.expected)) << step.value;
    EXPECT_TRUE(PollAccessor(object, step.property, step.expected)) << step.property;
  }
  EXPECT_EQ(console.view.ended, 0);
  EXPECT_TRUE(console.view.errors.empty());
}

class ConsoleWithDictHost : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::make_unique<server_test::TempFolder>(
        std::string("console-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    server_test::IsolateEnvironment(m_folder->Path());
    server_test::EnsureApp();
    fs::create_directories(Program());
    m_host = std::make_unique<server_test::DictHostProcess>(Program(), server_test::FreePort());
    ASSERT_TRUE(m_host->Start());
    ASSERT_TRUE(m_host->WaitListening()) << m_host->ErrorOutput();
    m_console = std::make_unique<Console>(Program());
    m_console->model->Start();
    ASSERT_TRUE(m_console->model->IsReady()) << m_host->ErrorOutput();
  }
  void TearDown() override {
    m_console.reset();
    if (m_host) m_host->Stop();
  }
  fs::path Program() const { return m_folder->Path() / "program"; }
  std::string ReadProgramFile(const std::string& name) const {
    std::ifstream in(Program() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A client that logged in on `port`; its syslogin reply in `reply` when given.
  std::unique_ptr<TestClient> Admin(int port, std::string* reply = nullptr) {
    auto client = std::make_unique<TestClient>();
    EXPECT_TRUE(client->Connect(port));
    EXPECT_TRUE(client->Send(m_host->SysLogin()));
    const auto answer = client->ReceiveContaining("type=\"syslogin\"");
    EXPECT_TRUE(answer.has_value());
    if (answer && reply) *reply = *answer;
    return client;
  }

  std::unique_ptr<server_test::TempFolder> m_folder;
  std::unique_ptr<server_test::DictHostProcess> m_host;
  std::unique_ptr<Console> m_console;
};

TEST_F(ConsoleWithDictHost, ARestartIsFollowedByAReconnectAndNewContactData) {
  CAdminDeskModel& model = *m_console->model;
  CAdminContactModel contact;
  contact.name = "Anna Admin";
  contact.email = "anna@example.org";
  contact.phone = "+49 30 1234";
  ASSERT_TRUE(contact.Save());

  ASSERT_TRUE(model.RestartServer());
  ASSERT_TRUE(WaitFor([&] { return model.IsReconnecting(); })) << "no shutdown notice";
  ASSERT_TRUE(WaitFor([&] { return !model.IsReconnecting() && model.IsLoggedIn(); }, milliseconds(60000)));
  EXPECT_EQ(m_console->view.ended, 0);
  EXPECT_TRUE(m_console->view.errors.empty());

  // The restarted server hands out the contact the console stored.
  std::string reply;
  auto admin = Admin(m_host->Port(), &reply);
  EXPECT_NE(reply.find(HexEncode("Anna Admin")), std::string::npos) << reply;
  EXPECT_NE(reply.find(HexEncode("anna@example.org")), std::string::npos) << reply;

  // The console keeps working on the new connection.
  ASSERT_TRUE(model.OnSwitchButton(IDC_MACROSYES));
  ASSERT_TRUE(WaitFor([&] { return !model.IsMacrosEnabled(); }));
}

TEST_F(ConsoleWithDictHost, NewConnectionDataAreWrittenAndTheServerComesBackOnTheNewPort) {
  CAdminDeskModel& model = *m_console->model;
  const std::string before = ReadProgramFile("DictHost.xml");
  const std::string accessorBefore =
      "<xml>\r\n  <connection>\r\n    <type port=\"" + std::to_string(m_host->Port()) +
      "\" server=\"127.0.0.1\" maxretry=\"1\">socket</type>\r\n  </connection>\r\n</xml>\r\n";
  std::ofstream(Program() / "KelmoradAccessor.xml", std::ios::binary) << accessorBefore;

  // What the connection dialog checks before it hands the values on.
  const int newPort = server_test::FreePort();
  CAdminConnectionModel dialog;
  dialog.ReadConnection(m_console->app.ReadDictHostConfig());
  EXPECT_EQ(dialog.GetPort(), std::to_string(m_host->Port()));
  ASSERT_TRUE(CAdminConnectionModel::Validate("127.0.0.1", std::to_string(newPort)));
  CSocketTest check;
  dialog.PrepareCheck(check, "127.0.0.1", std::to_string(newPort));
  EXPECT_EQ(check.GetSkipListen(), 0);
  ASSERT_EQ(check.Run(), 1);

  ASSERT_TRUE(model.ApplyConnectionSettings("127.0.0.1", std::to_string(newPort)));
  std::string expected;
  ASSERT_TRUE(RewriteConnectionTag(before, std::to_string(newPort), "127.0.0.1", expected));
  EXPECT_EQ(ReadProgramFile("DictHost.xml"), expected);
  ASSERT_TRUE(RewriteConnectionTag(accessorBefore, std::to_string(newPort), "localhost", expected));
  EXPECT_EQ(ReadProgramFile("KelmoradAccessor.xml"), expected);

  ASSERT_TRUE(WaitFor([&] { return model.IsReconnecting(); }));
  ASSERT_TRUE(WaitFor([&] { return !model.IsReconnecting() && model.IsLoggedIn(); }, milliseconds(60000)))
      << m_host->ErrorOutput();
  EXPECT_EQ(m_console->view.ended, 0);
  auto admin = Admin(newPort);
  EXPECT_TRUE(admin->IsOpen());
}

TEST_F(ConsoleWithDictHost, TheQuickSearchInstallerIsWrittenWithTheAddressInItsSlot) {
  CAdminDeskModel& model = *m_console->model;
  const fs::path root = m_folder->Path() / "root";
  CRegValue(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "RootDir")
      .WriteString(root.string() + "/", "", "RootDir");

  ASSERT_TRUE(model.BuildWebOfficeSetup("https://intranet.example.org/Kelmorad2012"));
  ASSERT_EQ(m_console->view.messages.size(), 1u);
  EXPECT_EQ(m_console->view.messages[0].text, "Quick Search has successfully been created!");
  const fs::path installer = root / "Web" / "downloads" / "ClientDeploy";
  ASSERT_TRUE(fs::exists(installer));
  EXPECT_EQ(server_test::WebOfficeSetupSlotText(installer), "https://intranet.example.org/Kelmorad2012");

  // An address that does not fit the slot: the console says why and sends nothing.
  EXPECT_FALSE(model.BuildWebOfficeSetup("https://intranet.example.org/" + std::string(80, 'k')));
  ASSERT_EQ(m_console->view.errors.size(), 1u);
  EXPECT_NE(m_console->view.errors[0].message.find("longer than 102 characters"), std::string::npos);
  EXPECT_EQ(server_test::WebOfficeSetupSlotText(installer), "https://intranet.example.org/Kelmorad2012");
  // Without a scheme, which the quick-search tool adds itself, as entered.
  ASSERT_TRUE(model.BuildWebOfficeSetup("intranet.example.org:8080/Kelmorad2012"));
  ASSERT_EQ(m_console->view.errors.size(), 1u);
  EXPECT_EQ(server_test::WebOfficeSetupSlotText(installer), "intranet.example.org:8080/Kelmorad2012");

  // The server cannot write the installer (its folder is a file): the
  // failure comes with a reason, the server's or that it named none.
  fs::remove_all(root / "Web");
  std::ofstream(root / "Web") << "in the way";
  EXPECT_FALSE(model.BuildWebOfficeSetup("https://intranet.example.org/Kelmorad2012"));
  ASSERT_EQ(m_console->view.errors.size(), 2u);
  const std::string& told = m_console->view.errors[1].message;
  EXPECT_EQ(told.rfind("Creation of Quick Search failed!\n\n", 0), 0u) << told;
  EXPECT_GT(told.size(), std::string("Creation of Quick Search failed!\n\n").size() + 10) << told;
}

TEST_F(ConsoleWithDictHost, AnImportLandsInTheServersUserDictionary) {
  CAdminDeskModel& model = *m_console->model;
  CImportEntryList csv;
  ASSERT_TRUE(ParseCsvImport("Zauberstab;m;magic wand;n\r\nKobold;m;goblin;n\r\n", csv).Ok());
  ASSERT_TRUE(model.ImportUserWords(BuildInsertItems(csv)));
  EXPECT_EQ(m_console->view.messages.back().text, "Words have been successfully imported");

  TestClient client;
  ASSERT_TRUE(client.Connect(m_host->Port()));
  ASSERT_TRUE(client.Send(server_test::LoginRequest("S1")));
  ASSERT_TRUE(client.ReceiveContaining("type=\"login\""));
  ASSERT_TRUE(client.Send(server_test::GetUserWordsRequest()));
  const auto words = client.ReceiveContaining("userwords");
  ASSERT_TRUE(words);
  EXPECT_NE(words->find(HexEncode("Zauberstab")), std::string::npos) << *words;
  EXPECT_NE(words->find(HexEncode("goblin")), std::string::npos) << *words;
}

}  // namespace
