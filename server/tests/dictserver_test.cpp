// The server object in process: fake connections and fake engines, the real
// registry stand-in, store and transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <QTcpServer>

#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "foundation/SocketManager.h"
#include "foundation/XmlDoc.h"
#include "server/DictServer.h"
#include "testing/ServerSupport.h"

namespace {

using namespace server_test;

constexpr const char* kBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";
// The administration token the test servers expect.
const std::string kToken(64, 'a');

class DictServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    m_folder = std::make_unique<TempFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    IsolateEnvironment(m_folder->Path());
  }

  // A configuration with the given <language> elements and a store in the test folder.
  std::string Config(const std::string& languages, const std::string& server = "10.1.1.77") const {
    return "<xml><connection><type port=\"0\" server=\"" + server +
           "\" maxretry=\"5\">socket</type></connection><server><fullappname>Full &amp; Name V. 2012</fullappname>"
           "<appname>Short</appname></server>" +
           languages + "<userdic fullpath=\"" + (m_folder->Path() / "user.udc").string() +
           "\">DEEN</userdic></xml>";
  }

  // A server with fake engines (kept in m_engines) configured with `config`.
  std::unique_ptr<CDictServer> MakeServer(const std::string& config, bool* ok = nullptr) {
    auto server = std::make_unique<CDictServer>();
    server->SetAdminToken(kToken);
    server->SetEngineFactory([this](const std::string& id) {
      auto engine = std::make_unique<FakeEngine>(id);
      m_engines.push_back(engine.get());
      return engine;
    });
    const bool result = server->Configure(config);
    if (ok) *ok = result;
    return server;
  }

  std::unique_ptr<CDictServer> StandardServer() {
    return MakeServer(Config("<language id=\"DE\" file=\"de\">DE</language><language id=\"EN\" file=\"en\">EN</language>"));
  }

  FakeEngine* Engine(const std::string& id) {
    for (FakeEngine* e : m_engines)
      if (e->m_id == id) return e;
    return nullptr;
  }

  static void WriteSwitch(const char* name, std::uint32_t value) {
    CRegValue v(HKEY_LOCAL_MACHINE, kBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", name);
    v.WriteBinaryDWord(value, "Settings\\", name);
  }

  std::unique_ptr<TempFolder> m_folder;
  std::vector<FakeEngine*> m_engines;  // owned by the server
};

TEST_F(DictServerTest, LoginReplyCarriesNamesContactAndSwitchesAsZeroOrOne) {
  CRegValue info(HKEY_LOCAL_MACHINE, kBase, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", "saname");
  info.WriteString("J\xF6", "UserInfo\\", "saname");
  info.WriteString("a@b.c", "UserInfo\\", "saemail");
  WriteSwitch("enablebook", 2);
  WriteSwitch("enablemacros", 0);
  auto server = StandardServer();

  FakeConnection c;
  server->OnMessage(&c, LoginRequest("S1"));
  ASSERT_EQ(c.m_sent.size(), 1u);
  EXPECT_EQ(c.m_sent[0],
            "<xml><system type=\"login\"><appname>Full &amp; Name V. 2012</appname><dicname>Name DE|Name EN</dicname>"
            "<sa name=\"4AF6\" email=\"6140622E63\" phone=\"\"></sa></system>"
            "<system type=\"userdict\" enabled=\"1\"></system><system type=\"macros\" enabled=\"0\"></system>"
            "<system type=\"book\" enabled=\"1\"></system></xml>");
  EXPECT_EQ(c.GetName(), "S1");
  EXPECT_EQ(server->IsBookEnabled(), 2u);  // kept as stored
}

TEST_F(DictServerTest, SysLoginReplyFromLoopbackOnly) {
  auto server = StandardServer();
  FakeConnection local;
  server->OnMessage(&local, SysLoginRequest(kToken));
  ASSERT_EQ(local.m_sent.size(), 1u);
  EXPECT_EQ(local.m_sent[0],
            "<xml><system type=\"syslogin\"><fullappname>Full &amp; Name V. 2012</fullappname><appname>Short"
            "</appname><dicname>Name DE|Name EN</dicname><sa name=\"\" email=\"\" phone=\"\"></sa></system>"
            "<system type=\"userdict\" enabled=\"1\"></system><system type=\"macros\" enabled=\"1\"></system>"
            "<system type=\"book\" enabled=\"1\"></system></xml>");
  EXPECT_EQ(server->GetAdminConnections().size(), 1u);
  EXPECT_EQ(local.m_maxMessage, CSocketManager::kAdminMaxMessageSize);

  FakeConnection remote(false);
  server->OnMessage(&remote, SysLoginRequest(kToken));
  server->OnMessage(&remote, SystemRequest("userdic", "enable=\"0\""));
  EXPECT_TRUE(remote.m_sent.empty());
  EXPECT_EQ(server->GetAdminConnections().size(), 1u);
  EXPECT_EQ(server->IsUserDicEnabled(), 1u);
}

TEST_F(DictServerTest, SysLoginWithoutTheRightTokenGetsNoReplyAndNoTasks) {
  auto server = StandardServer();
  std::string longer = kToken + "a";
  std::string lastDiffers = kToken;
  lastDiffers.back() = 'b';
  const std::string requests[] = {
      SysLoginRequest(""),
      SysLoginRequest(std::string(64, 'b')),
      SysLoginRequest(lastDiffers),
      SysLoginRequest(kToken.substr(0, 63)),
      SysLoginRequest(longer),
      SysLoginRequest(std::string(64, 'A')),  // the same digits in upper case are another token
      "<xml><command type=\"syslogin\" token=\"\"></command></xml>",
      "<xml><command type=\"syslogin\"><token>" + kToken + "</token></command></xml>",
  };
  for (const std::string& request : requests) {
    FakeConnection local;
    server->OnMessage(&local, request);
    server->OnMessage(&local, SystemRequest("userdic", "enable=\"0\""));
    server->OnMessage(&local, SystemRequest("buildwebofficesetup", "server=\"" + HexEncode("evil") + "\"", "7"));
    EXPECT_TRUE(local.m_sent.empty()) << request;
    EXPECT_TRUE(server->GetAdminConnections().empty()) << request;
    EXPECT_EQ(local.m_maxMessage, 0u) << request;
  }
  EXPECT_EQ(server->IsUserDicEnabled(), 1u);

  // A server that was given no token answers no syslogin at all.
  auto untokened = std::make_unique<CDictServer>();
  FakeConnection local;
  untokened->OnMessage(&local, SysLoginRequest(""));
  untokened->OnMessage(&local, "<xml><command type=\"syslogin\" token=\"\"></command></xml>");
  EXPECT_TRUE(local.m_sent.empty());
  EXPECT_TRUE(untokened->GetAdminConnections().empty());
}

TEST_F(DictServerTest, DictionaryNamesDependOnConfiguredLanguages) {
  struct Case {
    const char* languages;
    const char* names;
  };
  const Case cases[] = {
      {"<language id=\"DE\" file=\"de\"></language>", "Name DE|"},
      {"<language id=\"EN\" file=\"en\"></language>", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    m_engines.clear();
    auto server = MakeServer(Config(c.languages));
    EXPECT_EQ(server->GetDicNames(), c.names) << c.languages;
  }
}

TEST_F(DictServerTest, EngineCommandsNeedALoginAndGoToTheirLanguage) {
  auto server = StandardServer();
  FakeConnection c;
  const std::string search = "<xml><command type=\"search\"><searchword>HAUS</searchword></command></xml>";
  server->OnMessage(&c, search);
  EXPECT_TRUE(c.m_sent.empty());  // not logged in
  EXPECT_TRUE(Engine("DE")->m_requests.empty());

  server->OnMessage(&c, LoginRequest("S"));
  c.m_sent.clear();
  server->OnMessage(&c, search);  // no language: DE
  server->OnMessage(&c, SearchMWRequest("EN", "big house"));
  server->OnMessage(&c, SearchRequest("FR", "maison"));  // no engine: no answer
  server->OnMessage(&c, "<xml><command type=\"lookup\"></command></xml>");
  server->OnMessage(&c, "not xml at all");
  ASSERT_EQ(c.m_sent.size(), 2u);
  EXPECT_EQ(c.m_sent[0], "<xml><search><language>DE</language></search></xml>");
  EXPECT_EQ(c.m_sent[1], "<xml><search><language>EN</language><mw/></search></xml>");
  ASSERT_EQ(Engine("DE")->m_requests.size(), 1u);
  EXPECT_EQ(Engine("DE")->m_requests[0], search);  // passed on unchanged
  EXPECT_EQ(Engine("DE")->m_lastMerge, 1);
}

TEST_F(DictServerTest, UserDictionarySwitchedOffRefusesReadsAndChanges) {
  WriteSwitch("enableuserdic", 0);
  auto server = StandardServer();
  FakeConnection c;
  server->OnMessage(&c, LoginRequest("S"));
  c.m_sent.clear();
  server->OnMessage(&c, GetUserWordsRequest("FR"));
  server->OnMessage(&c, ChangeUserWordsRequest(InsertItem("a", "b", "c", "d")));
  ASSERT_EQ(c.m_sent.size(), 2u);
  EXPECT_EQ(c.m_sent[0],
            "<xml><system type=\"error\" error=\"Benutzerw\xF6rterbuch nicht aktiviert|user dict disabled\" "
            "errorno=\"-3\"></system></xml>");
  EXPECT_EQ(c.m_sent[1],
            "<xml><system type=\"userchanges\" error=\"Benutzerw\xF6rterbuch nicht aktiviert|user dict disabled\" "
            "errorno=\"-3\"></system></xml>");
  EXPECT_TRUE(Engine("DE")->m_requests.empty());
}

TEST_F(DictServerTest, FailedChangeSendsTheEnginesErrorReply) {
  auto server = StandardServer();
  FakeConnection c;
  server->OnMessage(&c, LoginRequest("S"));
  c.m_sent.clear();
  server->OnMessage(&c, ChangeUserWordsRequest(InsertItem("FAIL", "", "", "")));
  ASSERT_EQ(c.m_sent.size(), 1u);
  EXPECT_NE(c.m_sent[0].find("errorno=\"-4\""), std::string::npos);
}

TEST_F(DictServerTest, SessionsAreCountedAndRepeatedLoginsLeaveNoStaleEntry) {
  auto server = StandardServer();
  auto a = std::make_unique<FakeConnection>();
  auto b = std::make_unique<FakeConnection>();
  server->OnMessage(a.get(), LoginRequest("S"));
  server->OnMessage(b.get(), LoginRequest("S"));
  EXPECT_EQ(server->GetSessionConnections("S"), 2);
  EXPECT_EQ(server->GetSessionCount(), 1);

  // A repeated login moves the connection to its new session, listed once.
  server->OnMessage(a.get(), LoginRequest("T"));
  server->OnMessage(a.get(), LoginRequest("T"));
  EXPECT_EQ(server->GetSessionConnections("S"), 1);
  EXPECT_EQ(server->GetSessionConnections("T"), 1);
  EXPECT_EQ(server->GetClientConnections().size(), 2u);
  server->OnMessage(a.get(), SysLoginRequest(kToken));
  server->OnMessage(a.get(), SysLoginRequest(kToken));
  EXPECT_EQ(server->GetAdminConnections().size(), 1u);

  server->OnClose(a.get());
  a.reset();
  EXPECT_EQ(server->GetSessionConnections("T"), 0);
  EXPECT_EQ(server->GetClientConnections().size(), 1u);
  EXPECT_TRUE(server->GetAdminConnections().empty());
  server->SetMacrosEnabled(0);  // a push must reach only the connection still open
  EXPECT_EQ(b->m_sent.back(), "<xml><system type=\"macros\" enabled=\"0\"></system></xml>");
  server->OnClose(b.get());
  EXPECT_EQ(server->GetSessionCount(), 0);

  FakeConnection empty;
  server->OnMessage(&empty, "<xml><command type=\"login\"></command></xml>");
  EXPECT_EQ(server->GetSessionConnections(""), 1);
}

TEST_F(DictServerTest, SwitchTasksStoreTheNumberAndPushZeroOrOneToEveryone) {
  struct Case {
    const char* task;
    const char* attributes;
    const char* valueName;
    const char* pushType;
    std::uint32_t stored;
  };
  const Case cases[] = {
      {"userdic", "enable=\"0\"", "enableuserdic", "userdict", 0},
      {"book", "enable=\"7\"", "enablebook", "book", 7},
      {"macros", "enable=\"x\"", "enablemacros", "macros", 0},
      {"macros", "", "enablemacros", "macros", 0},
      {"macros", "enable=\"1\"", "enablemacros", "macros", 1},
      // Numbers as atol reads them; beyond 32 bits the largest, never 0.
      {"macros", "enable=\"4294967296\"", "enablemacros", "macros", 0xFFFFFFFFu},
      {"macros", "enable=\"99999999999999999999999\"", "enablemacros", "macros", 0xFFFFFFFFu},
      {"userdic", "enable=\" 12abc\"", "enableuserdic", "userdict", 12},
      {"userdic", "enable=\"+0\"", "enableuserdic", "userdict", 0},
      {"book", "enable=\"4294967295\"", "enablebook", "book", 0xFFFFFFFFu},
  };
  auto server = StandardServer();
  FakeConnection client, admin, stranger;
  server->OnMessage(&client, LoginRequest("S"));
  server->OnMessage(&admin, SysLoginRequest(kToken));
  for (const Case& c : cases) {
    client.m_sent.clear();
    admin.m_sent.clear();
    server->OnMessage(&admin, SystemRequest(c.task, c.attributes));
    const std::string push = std::string("<xml><system type=\"") + c.pushType + "\" enabled=\"" +
                             (c.stored ? "1" : "0") + "\"></system></xml>";
    ASSERT_EQ(client.m_sent.size(), 1u) << c.task;
    EXPECT_EQ(client.m_sent[0], push);
    ASSERT_EQ(admin.m_sent.size(), 1u);
    EXPECT_EQ(admin.m_sent[0], push);

    platform::RegistryKey key;
    ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, std::string(kBase) + "Settings", key),
              platform::RegResult::Ok);
    platform::RegValueData value;
    ASSERT_EQ(key.QueryValue(c.valueName, value), platform::RegResult::Ok);
    EXPECT_EQ(value.type, platform::REG_BINARY);
    ASSERT_EQ(value.data.size(), 4u);
    std::uint32_t stored = 0;
    for (int i = 3; i >= 0; --i) stored = stored << 8 | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    EXPECT_EQ(stored, c.stored) << c.attributes;
  }
  // The next login reports the kept numbers as 0 or 1.
  FakeConnection late;
  server->OnMessage(&late, LoginRequest("L"));
  EXPECT_NE(late.m_sent[0].find("<system type=\"book\" enabled=\"1\">"), std::string::npos);
  EXPECT_EQ(server->IsBookEnabled(), 0xFFFFFFFFu);

  // Tasks on a connection without syslogin do nothing.
  server->OnMessage(&stranger, SystemRequest("userdic", "enable=\"1\""));
  server->OnMessage(&client, SystemRequest("userdic", "enable=\"1\""));
  EXPECT_EQ(server->IsUserDicEnabled(), 0u);
  EXPECT_TRUE(stranger.m_sent.empty());
}

TEST_F(DictServerTest, ASwitchTheRegistryCannotHoldIsRefusedToItsAdministratorAndPushedToNobody) {
  CRegValue language(HKEY_CURRENT_USER, kBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", "language");
  ASSERT_TRUE(language.WriteString("EN", "Settings\\", "language"));
  auto server = StandardServer();
  FakeConnection client, admin, otherAdmin;
  server->OnMessage(&client, LoginRequest("S"));
  server->OnMessage(&admin, SysLoginRequest(kToken));
  server->OnMessage(&otherAdmin, SysLoginRequest(kToken));

  // The machine hive turns into something no registry can write.
  const std::filesystem::path hive = m_folder->Path() / "registry" / "machine.registry";
  const std::filesystem::path kept = m_folder->Path() / "machine.registry.kept";
  std::filesystem::rename(hive, kept);
  { std::ofstream(hive, std::ios::binary) << std::string(4096, 'x'); }
  for (const char* task : {"userdic", "macros", "book"}) {
    client.m_sent.clear();
    admin.m_sent.clear();
    otherAdmin.m_sent.clear();
    server->OnMessage(&admin, SystemRequest(task, "enable=\"0\""));
    EXPECT_TRUE(client.m_sent.empty()) << task;
    EXPECT_TRUE(otherAdmin.m_sent.empty()) << task;
    ASSERT_EQ(admin.m_sent.size(), 1u) << task;
    const std::string prefix = "<xml><system type=\"error\">";
    ASSERT_EQ(admin.m_sent[0].rfind(prefix, 0), 0u) << admin.m_sent[0];
    const std::string hex = admin.m_sent[0].substr(prefix.size(), admin.m_sent[0].find("</system>") - prefix.size());
    EXPECT_NE(HexDecode(hex).find("could not be stored: the registry cannot be written"), std::string::npos)
        << HexDecode(hex);
  }
  EXPECT_EQ(server->IsUserDicEnabled(), 1u);
  EXPECT_EQ(server->IsMacrosEnabled(), 1u);
  EXPECT_EQ(server->IsBookEnabled(), 1u);
  client.m_sent.clear();
  server->OnMessage(&client, GetUserWordsRequest());  // still served, not the -3 reply
  ASSERT_EQ(client.m_sent.size(), 1u);
  EXPECT_EQ(client.m_sent[0].find("errorno=\"-3\""), std::string::npos);

  // Writable again: the switch is made and pushed.
  std::filesystem::remove(hive);
  std::filesystem::rename(kept, hive);
  client.m_sent.clear();
  admin.m_sent.clear();
  server->OnMessage(&admin, SystemRequest("macros", "enable=\"0\""));
  ASSERT_EQ(client.m_sent.size(), 1u);
  EXPECT_EQ(client.m_sent[0], "<xml><system type=\"macros\" enabled=\"0\"></system></xml>");
  EXPECT_EQ(server->IsMacrosEnabled(), 0u);
}

TEST_F(DictServerTest, ErrorsGoToAdministratorsHexCodedAndShutdownToEveryone) {
  auto server = StandardServer();
  FakeConnection client, admin;
  server->OnMessage(&client, LoginRequest("S"));
  server->OnMessage(&admin, SysLoginRequest(kToken));
  client.m_sent.clear();
  admin.m_sent.clear();
  server->BroadcastError("Fehler <x>");
  EXPECT_TRUE(client.m_sent.empty());
  ASSERT_EQ(admin.m_sent.size(), 1u);
  EXPECT_EQ(admin.m_sent[0], "<xml><system type=\"error\">4665686C6572203C783E</system></xml>");
  server->BroadcastShutdown();
  EXPECT_EQ(client.m_sent.back(), "<xml><system type=\"servershutdown\"></system></xml>");
  EXPECT_EQ(admin.m_sent.back(), "<xml><system type=\"servershutdown\"></system></xml>");
}

TEST_F(DictServerTest, RestartTaskAsksTheOwnerOnlyForAdministrators) {
  auto server = StandardServer();
  int requests = 0;
  server->SetRestartRequest([&] { ++requests; });
  FakeConnection client, admin;
  server->OnMessage(&client, LoginRequest("S"));
  server->OnMessage(&client, SystemRequest("restartserver"));
  EXPECT_EQ(requests, 0);
  server->OnMessage(&admin, SysLoginRequest(kToken));
  server->OnMessage(&admin, SystemRequest("restartserver"));
  server->OnMessage(&admin, SystemRequest("unknowntask"));
  EXPECT_EQ(requests, 1);
}

TEST_F(DictServerTest, ImportPassesTheItemsToTheGermanEngineAndConfirms) {
  struct Case {
    std::string request;
    bool answered;
    std::string confirmation;
    std::string engineGot;
  };
  const std::string items = InsertItem("Haus", "n", "house", "");
  const Case cases[] = {
      {SystemRequest("importuserwords", "", "17", items), true,
       "<xml><confirmation></confirmation><session>17</session></xml>",
       "<xml><command type=\"changeuserwords\">" + items + "</command></xml>"},
      {SystemRequest("importuserwords", "", "", ""), true,
       "<xml><confirmation></confirmation><session></session></xml>",
       "<xml><command type=\"changeuserwords\"></command></xml>"},
      {SystemRequest("importuserwords", "", "18", InsertItem("FAIL", "", "", "")), true,
       // A failure carries the engine's reason.
       "<xml><confirmation error=\"Konnte \xC4nderungen nicht durchf\xFChren|Could not save changes\" "
       "errorno=\"-1\"></confirmation><session>18</session></xml>",
       ""},
      {SystemRequest("importuserwords", "", "<b>1</b>", ""), true,
       "<xml><confirmation></confirmation><session>&lt;b&gt;1&lt;/b&gt;</session></xml>", ""},
      {"<xml><command task=\"importuserwords\" type=\"system\"></command></xml>", false, "", ""},
  };
  auto server = StandardServer();
  FakeConnection admin;
  server->OnMessage(&admin, SysLoginRequest(kToken));
  for (const Case& c : cases) {
    admin.m_sent.clear();
    Engine("DE")->m_requests.clear();
    server->OnMessage(&admin, c.request);
    if (!c.answered) {
      EXPECT_TRUE(admin.m_sent.empty()) << c.request;
      continue;
    }
    ASSERT_EQ(admin.m_sent.size(), 1u) << c.request;
    EXPECT_EQ(admin.m_sent[0], c.confirmation);
    if (!c.engineGot.empty()) {
      ASSERT_EQ(Engine("DE")->m_requests.size(), 1u);
      EXPECT_EQ(Engine("DE")->m_requests[0], c.engineGot);
    }
  }
  EXPECT_TRUE(Engine("EN")->m_requests.empty());
}

TEST_F(DictServerTest, ImportWithoutGermanEngineIsAFailure) {
  auto server = MakeServer(Config("<language id=\"EN\" file=\"en\"></language>"));
  FakeConnection admin;
  server->OnMessage(&admin, SysLoginRequest(kToken));
  admin.m_sent.clear();
  server->OnMessage(&admin, SystemRequest("importuserwords", "", "3", InsertItem("a", "", "b", "")));
  ASSERT_EQ(admin.m_sent.size(), 1u);
  EXPECT_EQ(admin.m_sent[0], "<xml><confirmation error=\"\" errorno=\"-1\"></confirmation><session>3</session></xml>");
}

// The error text of a confirmation ("" for a success), and its number.
std::pair<std::string, std::string> ConfirmationError(const std::string& reply) {
  CXmlDoc doc;
  doc.SetDoc(reply);
  if (!doc.FindElem("xml") || !doc.FindChildElem("confirmation")) return {"(no confirmation)", ""};
  return {doc.GetChildAttrib("error"), doc.GetChildAttrib("errorno")};
}

TEST_F(DictServerTest, WebSetupIsWrittenWithTheServerInItsSlot) {
  const std::filesystem::path root = m_folder->Path() / "root";
  CRegValue rootDir(HKEY_LOCAL_MACHINE, kBase, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
  rootDir.WriteString(root.string() + "/", "", "RootDir");
  const std::filesystem::path target = root / "Web/downloads/ClientDeploy";

  auto server = StandardServer();
  FakeConnection admin;
  server->OnMessage(&admin, SysLoginRequest(kToken));

  struct Case {
    std::string server;  // decoded text of the request
    std::string slot;    // what the installer then holds; empty: refused, the last one stays
  };
  const std::string longest = "http://" + std::string(95, 'a');
  const Case cases[] = {
      {"web.example.org/Kelmorad2012", "web.example.org/Kelmorad2012"},
      {"", "10.1.1.77/Kelmorad2012"},  // the configured server
      {"http://intranet.example/Kelmorad2012", "http://intranet.example/Kelmorad2012"},
      {"HTTPS://Intra_Net:8443/a-b/c.d~e/%7Ex", "https://Intra_Net:8443/a-b/c.d~e/%7Ex"},
      {"https://[fe80::1]:443/k", "https://[fe80::1]:443/k"},
      {"10.0.0.5:8080", "10.0.0.5:8080"},
      {longest, longest},
      // Refused, each with its reason:
      {longest + "b", ""},  // longer than the slot
      {"evil\r\nhost", ""},
      {"with blank", ""},
      {"http://host/\"><script>", ""},
      {"http://host/a<b", ""},
      {"http://host/a&b=1", ""},
      {"http://host/$(reboot)", ""},
      {"javascript:alert(1)", ""},
      {"ftp://host/x", ""},
      {"http://", ""},
      {"http:///path", ""},
      {"http://user:secret@host/x", ""},
      {"http://host:0/x", ""},
      {"http://host:65536", ""},
      {"http://host/page?q=1", ""},
      {"http://host/#top", ""},
      {"http://-host/x", ""},
      {"http://a..b/x", ""},
      {"http://host/%zz", ""},
      {"http://[fe80::1/x", ""},
      {"h\xF6st/x", ""},
  };
  int session = 0;
  std::string slot;
  for (const Case& c : cases) {
    admin.m_sent.clear();
    const std::string number = std::to_string(++session);
    server->OnMessage(&admin, SystemRequest("buildwebofficesetup", "server=\"" + HexEncode(c.server) + "\"", number));
    ASSERT_EQ(admin.m_sent.size(), 1u);
    if (!c.slot.empty()) {
      EXPECT_EQ(admin.m_sent[0], "<xml><confirmation></confirmation><session>" + number + "</session></xml>")
          << c.server;
      slot = c.slot;
    } else {
      // The reason, in German, English and French, for the console to show.
      const auto [error, errorNo] = ConfirmationError(admin.m_sent[0]);
      EXPECT_EQ(errorNo, "-1") << c.server;
      EXPECT_EQ(std::count(error.begin(), error.end(), '|'), 2) << c.server << ": " << error;
      EXPECT_NE(error.find(c.server.size() > 102 ? "longer than 102" : "no http or https address"), std::string::npos)
          << c.server << ": " << error;
    }
    EXPECT_EQ(WebOfficeSetupSlotText(target), slot) << c.server;
  }
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
}

TEST_F(DictServerTest, WebSetupFailsWithoutRootDirOrServerAndSaysWhy) {
  auto server = StandardServer();
  std::string reason;
  EXPECT_FALSE(server->BuildWebOfficeSetup("host/Kelmorad2012", &reason));  // no RootDir
  EXPECT_NE(reason.find("RootDir"), std::string::npos) << reason;

  // An installation folder that cannot be written: the file system's reason.
  const std::filesystem::path blocked = m_folder->Path() / "blocked";
  { std::ofstream(blocked) << "a file where the folder should be"; }
  CRegValue rootDir(HKEY_LOCAL_MACHINE, kBase, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
  rootDir.WriteString(blocked.string(), "", "RootDir");
  FakeConnection admin;
  server->OnMessage(&admin, SysLoginRequest(kToken));
  admin.m_sent.clear();
  server->OnMessage(&admin, SystemRequest("buildwebofficesetup", "server=\"" + HexEncode("host/K") + "\"", "7"));
  ASSERT_EQ(admin.m_sent.size(), 1u);
  const auto [error, errorNo] = ConfirmationError(admin.m_sent[0]);
  EXPECT_EQ(errorNo, "-1");
  // Each language's part names the file as this machine writes its path, and
  // the reason in that language.
  const std::string file = blocked.string() + "/Web/downloads/ClientDeploy";
  EXPECT_EQ(error, "Das Schnellsuche-Setup konnte nicht nach " + file + " geschrieben werden: Ist kein Verzeichnis|"
                   "The quick-search installer could not be written to " + file + ": Not a directory|"
                   "L'installateur de la recherche rapide n'a pas pu \xEAtre \xE9" "crit dans " + file +
                   " : N'est pas un dossier");

  rootDir.WriteString((m_folder->Path() / "root").string(), "", "RootDir");
  EXPECT_TRUE(server->BuildWebOfficeSetup("host/Kelmorad2012"));
  m_engines.clear();
  auto noServer = MakeServer(Config("", ""));
  reason.clear();
  EXPECT_FALSE(noServer->BuildWebOfficeSetup("", &reason));  // nothing to put in the slot
  EXPECT_NE(reason.find("empty"), std::string::npos) << reason;
}

TEST_F(DictServerTest, ConfigurationFaultsAreReported) {
  {
    bool ok = true;
    auto server = MakeServer("<notxml/>", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(server->GetFirstErrorCode(), CDictServer::kErrorConfigCorrupt);
    EXPECT_EQ(server->GetListenPort(), 0);  // nothing else happened
  }
  {
    m_engines.clear();
    bool ok = true;
    auto server = MakeServer(Config("<language id=\"DE\" file=\"de\"></language><language id=\"DE\" file=\"d2\">"
                                    "</language><language id=\"EN\" file=\"en\"></language>"),
                             &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(server->GetFirstErrorCode(), CDictServer::kErrorLanguageTwice);
    EXPECT_NE(server->GetFirstError().find("Die Sprache DE wurde doppelt"), std::string::npos);
    EXPECT_EQ(server->GetDicNames(), "Name DE|");  // EN was not read
    EXPECT_NE(server->GetListenPort(), 0);         // it still listens
  }
  {
    m_engines.clear();
    bool ok = true;
    auto server = MakeServer(Config("<language id=\"EN\" file=\"missing\"></language>"), &ok);
    EXPECT_FALSE(ok);
    std::vector<std::pair<std::uint32_t, std::string>> errors;
    while (server->HasErrors()) {
      errors.emplace_back(server->GetFirstErrorCode(), server->GetFirstError());
      server->RemoveFirstError();
    }
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].first, CDictServer::kErrorLanguageInit);
    EXPECT_NE(errors[0].second.find("Sprache EN ist"), std::string::npos);
    EXPECT_NE(errors[0].second.find("Init of language EN failed"), std::string::npos);
    EXPECT_EQ(errors[1].second, "first engine error");
    EXPECT_EQ(errors[2].second, "second engine error");
  }
}

TEST_F(DictServerTest, EngineSetUpDocumentIsEscaped) {
  auto server = MakeServer(Config("<language id=\"DE\" file=\"a&amp;b\">x &amp; y</language>"));
  ASSERT_NE(Engine("DE"), nullptr);
  EXPECT_EQ(Engine("DE")->m_setup,
            "<xml><language id=\"DE\" file=\"a&amp;b\" userdic=\"\" nostaticdicts=\"1\">x &amp; y</language></xml>");
}

TEST_F(DictServerTest, APortThatCannotBeListenedOnIsAnErrorThatNamesItAsConfigured) {
  struct Case {
    std::string port;
    bool listens;
  };
  const Case cases[] = {
      {"0", true},             // any free port
      {" +0", true},
      {"65536", false},
      {"99999999999", false},  // not read as 0, which would take any free port
      {"-1", false},
  };
  for (const Case& c : cases) {
    const std::string config = "<xml><connection><type port=\"" + c.port +
                               "\" server=\"x\">socket</type></connection><userdic fullpath=\"" +
                               (m_folder->Path() / "u.udc").string() + "\">DEEN</userdic></xml>";
    bool ok = !c.listens;
    auto server = MakeServer(config, &ok);
    EXPECT_EQ(ok, c.listens) << c.port;
    if (c.listens) {
      EXPECT_GT(server->GetListenPort(), 0) << c.port;
    } else {
      EXPECT_EQ(server->GetFirstErrorCode(), CDictServer::kErrorListen) << c.port;
      EXPECT_NE(server->GetFirstError().find("Port " + c.port + " nicht"), std::string::npos) << server->GetFirstError();
    }
  }
}

TEST_F(DictServerTest, APortInUseIsAnError) {
  QTcpServer occupier;
  ASSERT_TRUE(occupier.listen(QHostAddress::Any, 0));
  const std::string config = "<xml><connection><type port=\"" + std::to_string(occupier.serverPort()) +
                             "\" server=\"x\">socket</type></connection><userdic fullpath=\"" +
                             (m_folder->Path() / "u.udc").string() + "\">DEEN</userdic></xml>";
  bool ok = true;
  auto server = MakeServer(config, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(server->GetFirstErrorCode(), CDictServer::kErrorListen);
}

}  // namespace
