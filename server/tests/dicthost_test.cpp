// DictHost as a process on the fixture dictionaries, driven over loopback by
// test clients: the main paths of clients and administrators, restart and the
// single instance.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "engine/UserDicFormat.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "platform/fs/AtomicFile.h"
#include "platform/instance/SingleInstance.h"
#include "foundation/serveradmin/AdminToken.h"
#include "server/tests/dicthost_fixture.h"
#include "testing/ServerSupport.h"

namespace {

using namespace server_test;
using std::chrono::milliseconds;

constexpr const char* kServerKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";

class DictHostTest : public DictHostFixture {
 protected:
  // A peer logged in with syslogin instead of login. The checks are EXPECT because ASSERT cannot
  // be used in a function that returns a value; after a failed login the caller still gets the
  // client. Each start of the host makes a new token, so an administrator has to log in anew after
  // a Stop and Start.
  std::unique_ptr<TestClient> Admin() {
    auto admin = std::make_unique<TestClient>();
    EXPECT_TRUE(admin->Connect(m_host->Port()));
    EXPECT_TRUE(admin->Send(m_host->SysLogin()));
    EXPECT_TRUE(admin->ReceiveContaining("type=\"syslogin\"").has_value());
    return admin;
  }
};

TEST_F(DictHostTest, LoginSearchAndMultiWordSearch) {
  std::string reply;
  auto client = LoggedIn("0123456789ABCDEF0123456789ABCDEF", &reply);
  EXPECT_NE(reply.find("<appname>KELMORAD Test Server V. 2012</appname>"), std::string::npos) << reply;
  EXPECT_NE(reply.find("<system type=\"userdict\" enabled=\"1\">"), std::string::npos);

  ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
  const auto found = client->Receive();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->rfind("<xml><search>", 0), 0u) << *found;
  EXPECT_NE(found->find("<language>DE</language>"), std::string::npos) << *found;
  EXPECT_NE(found->find("<result>"), std::string::npos) << *found;

  ASSERT_TRUE(client->Send(SearchRequest("EN", "house")));
  const auto english = client->Receive();
  ASSERT_TRUE(english);
  EXPECT_NE(english->find("<result>"), std::string::npos) << *english;

  ASSERT_TRUE(client->Send(SearchMWRequest("DE", "Haus Baum")));
  const auto words = client->Receive();
  ASSERT_TRUE(words);
  EXPECT_EQ(words->rfind("<xml><search>", 0), 0u) << *words;

  // No engine for FR: no answer; the connection still serves.
  ASSERT_TRUE(client->Send(SearchRequest("FR", "maison")));
  // Silence can only be seen by waiting, here 300 ms. The search after it shows that the
  // unanswered request did not close the connection or block the ones that follow.
  EXPECT_FALSE(client->Receive(milliseconds(300)));
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Baum")));
  EXPECT_TRUE(client->Receive());
}

TEST_F(DictHostTest, UserWordsChangedAreReadBackAfterARestartOfTheProgram) {
  {
    auto client = LoggedIn("S1");
    ASSERT_TRUE(client->Send(ChangeUserWordsRequest(InsertItem("Zauberstab", "m", "magic wand", ""))));
    const auto changed = client->Receive();
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, "<xml><system type=\"userchanges\"></system></xml>");
    ASSERT_TRUE(client->Send(GetUserWordsRequest()));
    const auto words = client->Receive();
    ASSERT_TRUE(words);
    EXPECT_NE(words->find(HexEncode("Zauberstab")), std::string::npos) << *words;
  }
  // Exit code 0 shows an orderly end. The words must then come back from disk, and to another
  // session: S1 stored them, S2 reads them.
  ASSERT_EQ(m_host->Stop(), 0);
  ASSERT_TRUE(m_host->Start());
  ASSERT_TRUE(m_host->WaitListening());
  auto client = LoggedIn("S2");
  ASSERT_TRUE(client->Send(GetUserWordsRequest()));
  const auto words = client->Receive();
  ASSERT_TRUE(words);
  EXPECT_NE(words->find(HexEncode("Zauberstab")), std::string::npos) << *words;
  EXPECT_NE(words->find(HexEncode("magic wand")), std::string::npos) << *words;
}

TEST_F(DictHostTest, UserWordsThatCannotBeStoredAsSentAreRefusedAndTheOthersStored) {
  auto client = LoggedIn("S1");
  // Four items in one request: a word of 300 letters, a good one, one whose word is not hex code,
  // and one with an empty word. The reply carries an error, yet the good item among them is kept.
  const std::string items = InsertItem(std::string(300, 'w'), "", "long", "") + InsertItem("Kobold", "m", "goblin", "") +
                            "<userword type=\"insert\"><word>ZZ</word><word2>" + HexEncode("garbage") +
                            "</word2></userword>" + InsertItem("", "", "nothing", "");
  ASSERT_TRUE(client->Send(ChangeUserWordsRequest(items)));
  const auto changed = client->Receive();
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->find("errorno=\"-4\""), std::string::npos) << *changed;
  ASSERT_TRUE(client->Send(GetUserWordsRequest()));
  const auto words = client->Receive();
  ASSERT_TRUE(words);
  EXPECT_NE(words->find("<word>" + HexEncode("Kobold") + "</word>"), std::string::npos) << *words;
  // Two entries would stand next to each other and show this seam; with Kobold found above, its
  // absence means a list of one.
  EXPECT_EQ(words->find("</userword><userword>"), std::string::npos) << *words;  // that one alone
}

TEST_F(DictHostTest, SystemTasksReachEveryConnectedPeer) {
  const std::filesystem::path root = m_folder->Path() / "root";
  // The host is already running, so it has to find this folder later than at its start, at the
  // latest when buildwebofficesetup writes below it.
  CRegValue rootDir(HKEY_LOCAL_MACHINE, kServerKey, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
  rootDir.WriteString(root.string() + "/", "", "RootDir");

  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(LoggedIn("S" + std::to_string(i)));
  auto admin = Admin();

  struct Case {
    const char* task;
    const char* enable;
    const char* push;
  };
  // The name in the push can differ from the task's, userdic giving userdict, and enabled is a
  // flag: the 5 sent for book comes back as 1.
  const Case cases[] = {
      {"userdic", "0", "<xml><system type=\"userdict\" enabled=\"0\"></system></xml>"},
      {"macros", "0", "<xml><system type=\"macros\" enabled=\"0\"></system></xml>"},
      {"book", "5", "<xml><system type=\"book\" enabled=\"1\"></system></xml>"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(admin->Send(SystemRequest(c.task, std::string("enable=\"") + c.enable + "\"")));
    for (auto& client : clients) EXPECT_EQ(client->Receive(), std::optional<std::string>(c.push)) << c.task;
    // The administrator gets the same push in place of a confirmation. Comparing the very next
    // message also catches a doubled push, which would turn up in the following case.
    EXPECT_EQ(admin->Receive(), std::optional<std::string>(c.push));
  }
  // The user dictionary is off now.
  ASSERT_TRUE(clients[0]->Send(GetUserWordsRequest()));
  const auto off = clients[0]->Receive();
  ASSERT_TRUE(off);
  EXPECT_NE(off->find("errorno=\"-3\""), std::string::npos);

  ASSERT_TRUE(admin->Send(SystemRequest("buildwebofficesetup", "server=\"" + HexEncode("srv.example/Kelmorad2012") + "\"", "41")));
  // Writing the quick-search installer takes a while on a busy machine.
  EXPECT_EQ(admin->Receive(milliseconds(60000)),
            std::optional<std::string>("<xml><confirmation></confirmation><session>41</session></xml>"));
  // Checked right after the confirmation, which therefore must not be sent before the file is
  // written.
  EXPECT_TRUE(std::filesystem::exists(root / "Web/downloads/ClientDeploy"));

  // The import works while the user dictionary is off for clients.
  ASSERT_TRUE(admin->Send(SystemRequest("importuserwords", "", "42", InsertItem("Kobold", "m", "goblin", ""))));
  EXPECT_EQ(admin->Receive(), std::optional<std::string>("<xml><confirmation></confirmation><session>42</session></xml>"));
  ASSERT_TRUE(admin->Send(SystemRequest("userdic", "enable=\"1\"")));
  // Each peer takes this push here; one left unread would break the check for silence further
  // down.
  for (auto& client : clients) ASSERT_TRUE(client->ReceiveContaining("type=\"userdict\" enabled=\"1\""));
  ASSERT_TRUE(admin->ReceiveContaining("type=\"userdict\" enabled=\"1\""));
  ASSERT_TRUE(clients[1]->Send(GetUserWordsRequest()));
  const auto words = clients[1]->Receive();
  ASSERT_TRUE(words);
  EXPECT_NE(words->find(HexEncode("Kobold")), std::string::npos) << *words;

  // A client that never did syslogin cannot run tasks.
  ASSERT_TRUE(clients[2]->Send(SystemRequest("userdic", "enable=\"0\"")));
  ASSERT_TRUE(clients[2]->Send(SystemRequest("restartserver")));
  // Neither a switch push nor a shutdown message arrives. The 10 ms for the administrator suffice
  // because the 300 ms before have already passed for it too; the late login then shows the switch
  // still at 1.
  EXPECT_FALSE(clients[0]->Receive(milliseconds(300)));
  EXPECT_FALSE(admin->Receive(milliseconds(10)));
  std::string reply;
  auto late = LoggedIn("late", &reply);
  EXPECT_NE(reply.find("<system type=\"userdict\" enabled=\"1\">"), std::string::npos);
}

TEST_F(DictHostTest, RestartClosesEveryConnectionAndListensOnTheNewPort) {
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 5; ++i) clients.push_back(LoggedIn("S" + std::to_string(i)));
  auto admin = Admin();
  // WriteConfig also changes what Port() returns, so the old port has to be kept first.
  const int oldPort = m_host->Port();
  m_host->WriteConfig(FreePort());  // the console rewrites the port before asking

  ASSERT_TRUE(admin->Send(SystemRequest("restartserver")));
  for (auto& client : clients) {
    EXPECT_EQ(client->Receive(), std::optional<std::string>("<xml><system type=\"servershutdown\"></system></xml>"));
    EXPECT_TRUE(client->WaitClosed());
  }
  EXPECT_EQ(admin->Receive(), std::optional<std::string>("<xml><system type=\"servershutdown\"></system></xml>"));
  EXPECT_TRUE(admin->WaitClosed());

  // Nobody calls Start here: the same process opens the new port itself, which Running() at the
  // end confirms.
  ASSERT_TRUE(m_host->WaitListening());
  auto client = LoggedIn("after");
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
  EXPECT_TRUE(client->ReceiveContaining("<result>"));
  TestClient old;
  EXPECT_FALSE(old.Connect(oldPort, milliseconds(200)));
  EXPECT_TRUE(m_host->Running());
}

TEST_F(DictHostTest, ASecondInstanceIsRefusedWhileTheFirstRuns) {
  EXPECT_TRUE(platform::SingleInstanceLock::IsHeld("KelmoradNWEPServer2012"));
  std::filesystem::create_directories(m_folder->Path() / "second");
  // A folder and a port of its own leave the lock as the thing the two hosts clash over.
  DictHostProcess second(m_folder->Path() / "second", FreePort(), false);
  ASSERT_TRUE(second.Start());
  const auto code = second.WaitExit();
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  EXPECT_EQ(second.ErrorOutput(), "Kelmorad: Fehler beim Starten! - Der Server kann nur einmal gestartet werden!\n");

  auto client = LoggedIn("still");  // the first keeps serving
  EXPECT_EQ(m_host->Stop(), 0);
  EXPECT_FALSE(platform::SingleInstanceLock::IsHeld("KelmoradNWEPServer2012"));
}

TEST_F(DictHostTest, SysLoginNeedsTheTokenFromTheServersFileWhichGoesWithACleanStop) {
  const std::filesystem::path file = AdminTokenPath(m_host->Folder());
  struct stat st {};
  // lstat does not follow a link, so the checks below are about the file itself: a regular file
  // that its owner may read and write, its group may read, and others may not open. The mask 07777
  // also covers the setuid, setgid and sticky bits, which have to be 0.
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  const std::string token = m_host->AdminToken();
  // The length has to be right before going on: the lines below change the character at index 10,
  // and an empty token would be found in any error text.
  ASSERT_EQ(token.size(), kAdminTokenLength);

  // Local peers without the token: no reply, no task runs, the peer is no
  // administrator (it is closed at its first task, which it may not send).
  std::string wrong = token;
  // One character differs and the length is kept: a 0 at index 10 becomes 1, anything else becomes
  // 0.
  wrong[10] = wrong[10] == '0' ? '1' : '0';
  for (const std::string& login : {SysLoginRequest(""), SysLoginRequest(wrong)}) {
    TestClient intruder;
    ASSERT_TRUE(intruder.Connect(m_host->Port()));
    // Login and three tasks go out in one piece, parted by zero bytes, with Send ending the last;
    // the tasks thus arrive without waiting for a login reply. Each would leave a trace if it ran:
    // a push and a stored setting, a confirmation, a restart.
    ASSERT_TRUE(intruder.Send(login + '\0' + SystemRequest("macros", "enable=\"0\"") + '\0' +
                              SystemRequest("buildwebofficesetup", "server=\"" + HexEncode("x") + "\"", "5") + '\0' +
                              SystemRequest("restartserver")));
    EXPECT_FALSE(intruder.Receive()) << login;
    EXPECT_FALSE(intruder.IsOpen()) << login;
  }
  auto client = LoggedIn("watcher");
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
  ASSERT_TRUE(client->ReceiveContaining("<result>"));  // no switch push came before it, no restart happened
  // The switch is looked up where it is stored as well, since the watcher connected too late to
  // see a push sent before.
  EXPECT_EQ(CRegValue(HKEY_LOCAL_MACHINE, kServerKey, CRegValue::KEY_ALL_ACCESS, "Settings\\", "enablemacros")
                .ReadDWord(1, "Settings\\", "enablemacros"),
            1u);

  // With the token the same task runs.
  auto admin = Admin();
  ASSERT_TRUE(admin->Send(SystemRequest("macros", "enable=\"0\"")));
  EXPECT_TRUE(client->ReceiveContaining("type=\"macros\" enabled=\"0\""));

  // A server error text never carries the token.
  EXPECT_EQ(m_host->ErrorOutput().find(token), std::string::npos);
  EXPECT_EQ(m_host->Stop(), 0);
  // The token file is looked for once the host has stopped; symlink_status makes a dangling link
  // count as present too.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
}

TEST_F(DictHostTest, EachStartWritesANewTokenOverWhateverStoodThere) {
  const std::filesystem::path file = AdminTokenPath(m_host->Folder());
  const std::string first = m_host->AdminToken();
  // A clean stop removes the token file, and it must be gone: create_symlink throws when the name
  // is taken.
  ASSERT_EQ(m_host->Stop(), 0);
  // A link planted at the file's place is replaced, never written through.
  const std::filesystem::path victim = m_folder->Path() / "victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, file);
  ASSERT_TRUE(m_host->Start());
  ASSERT_TRUE(m_host->WaitListening()) << m_host->ErrorOutput();
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  const std::string second = m_host->AdminToken();
  ASSERT_EQ(second.size(), kAdminTokenLength);
  EXPECT_NE(second, first);
  auto admin = Admin();  // the new token works
}

TEST(DictHostStartTest, AMissingConfigurationEndsTheProgramWithItsReason) {
  TempFolder folder("missing-config");
  IsolateEnvironment(folder.Path());
  DictHostProcess host(folder.Path(), FreePort(), false);
  // Removed after the host object is made, which puts a configuration in place, and before Start.
  std::filesystem::remove(folder.Path() / "DictHost.xml");
  ASSERT_TRUE(host.Start());
  const auto code = host.WaitExit();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  // The error output is UTF-8: the sharp s is the two bytes C3 9F. The message runs from headline
  // to reason to detail, with an empty part between the two slashes.
  EXPECT_EQ(host.ErrorOutput(),
            "Kelmorad: Fehler beim Starten! - Der Serverproze\xC3\x9F konnte nicht korrekt initialisiert werden! /  / "
            "Die Konfigurationsdatei des Servers ist defekt! Bitte stellen Sie den urspr\xC3\xBCnglichen Zustand "
            "wieder her oder installieren Sie das Programm erneut!\n");
  EXPECT_FALSE(platform::SingleInstanceLock::IsHeld("KelmoradNWEPServer2012"));
  EXPECT_FALSE(std::filesystem::exists(AdminTokenPath(folder.Path())));
}

// How often `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on one character after each hit, so overlapping ones count: `aa` occurs twice
  // in `aaa`. An empty part would give the length plus one.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(DictHostStartTest, AUserDictionaryTooLargeToLoadStaysInPlaceWhileTheDictionariesAreServed) {
  TempFolder folder("huge-userdic");
  IsolateEnvironment(folder.Path());
  DictHostProcess host(folder.Path(), FreePort());
  const std::filesystem::path store = folder.Path() / "UserDic" / "Server.udc";
  std::filesystem::create_directories(store.parent_path());
  { std::ofstream(store, std::ios::binary) << "WnX"; }
  // One byte above the largest file that may be loaded. The stream above is closed by its block,
  // so the three letters are written before the size is set; the rest reads as zeros without
  // taking up disk space.
  std::filesystem::resize_file(store, userdic_format::kMaxFileBytes + 1);  // sparse
  const auto written = std::filesystem::last_write_time(store);

  // The second start shows that the first one did not replace the file or move it away.
  for (int start = 0; start < 2; ++start) {  // and again at the next start
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(host.WaitListening()) << host.ErrorOutput();
    TestClient client;
    ASSERT_TRUE(client.Connect(host.Port()));
    ASSERT_TRUE(client.Send(LoginRequest("huge")));
    ASSERT_TRUE(client.ReceiveContaining("type=\"login\""));
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(client.Send(SearchRequest("DE", "Haus")));
      const auto found = client.Receive();
      ASSERT_TRUE(found);
      EXPECT_NE(found->find("<result>"), std::string::npos) << *found;
      // A change is refused with the store's error: nothing may replace the words on disk.
      ASSERT_TRUE(client.Send(ChangeUserWordsRequest(InsertItem("Wichtel", "m", "imp", ""))));
      const auto changed = client.Receive();
      ASSERT_TRUE(changed);
      EXPECT_NE(changed->find("type=\"userchanges\""), std::string::npos) << *changed;
      EXPECT_NE(changed->find("errorno=\"-4\""), std::string::npos) << *changed;
      EXPECT_NE(changed->find("|The user dictionary cannot be read and is not changed\""), std::string::npos)
          << *changed;
      // The empty list is no answer: the user may well have words.
      ASSERT_TRUE(client.Send(GetUserWordsRequest()));
      const auto words = client.Receive();
      ASSERT_TRUE(words);
      // Replies to clients use one byte per character, with o umlaut as F6, while the error output
      // has it as C3 B6. A bar parts the German text from the English one.
      EXPECT_EQ(*words,
                "<xml><userwords></userwords><system type=\"error\" error=\"Das Benutzerw\xF6rterbuch kann nicht "
                "gelesen werden|The user dictionary cannot be read\" errorno=\"-4\"></system></xml>");
    }
    // An import says why it failed.
    TestClient admin;
    ASSERT_TRUE(admin.Connect(host.Port()));
    ASSERT_TRUE(admin.Send(host.SysLogin()));
    ASSERT_TRUE(admin.ReceiveContaining("type=\"syslogin\""));
    ASSERT_TRUE(admin.Send(SystemRequest("importuserwords", "", "7", InsertItem("Kobold", "m", "goblin", ""))));
    EXPECT_EQ(admin.Receive(),
              std::optional<std::string>(
                  "<xml><confirmation error=\"Das Benutzerw\xF6rterbuch kann nicht gelesen werden und wird nicht "
                  "ge\xE4ndert|The user dictionary cannot be read and is not changed\" errorno=\"-1\"></confirmation>"
                  "<session>7</session></xml>"));
    host.Stop();
    // Looked at after the stop, so that something written while the host ends would show as well.
    // Size, time and the first letters together tell that the file is as it was.
    EXPECT_EQ(std::filesystem::file_size(store), userdic_format::kMaxFileBytes + 1);
    EXPECT_EQ(std::filesystem::last_write_time(store), written);
    std::ifstream in(store, std::ios::binary);
    char head[3] = {};
    in.read(head, 3);
    EXPECT_EQ(std::string(head, 3), "WnX");
    // Told to the event log once per start, not per request (the log goes on).
    const std::string errors = host.ErrorOutput();
    // The output gathers over both starts: one line after the first, two after the second, though
    // each start sees two changes, two lists and an import that need the user dictionary.
    EXPECT_EQ(Occurrences(errors, store.string() + " is larger than a user dictionary can be"),
              static_cast<std::size_t>(start + 1))
        << errors;
    EXPECT_NE(errors.find("Initialisierung des Benutzerw\xC3\xB6rterbuches fehlgeschlagen!"), std::string::npos)
        << errors;
  }
}

TEST(DictHostStartTest, AnUnreadableHiveIsLoggedOnceNotPerRequest) {
  TempFolder folder("bad-hive");
  IsolateEnvironment(folder.Path());
  { std::ofstream(folder.Path() / "registry" / "machine.registry", std::ios::binary) << std::string(4096, 'x'); }
  DictHostProcess host(folder.Path(), FreePort());
  ASSERT_TRUE(host.Start());
  ASSERT_TRUE(host.WaitListening()) << host.ErrorOutput();
  TestClient client;
  ASSERT_TRUE(client.Connect(host.Port()));
  ASSERT_TRUE(client.Send(LoginRequest("hive")));
  ASSERT_TRUE(client.ReceiveContaining("type=\"login\"").has_value());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(client.Send(SearchRequest("DE", "Haus")));
    ASSERT_TRUE(client.Receive());
    ASSERT_TRUE(client.Send(GetUserWordsRequest()));
    ASSERT_TRUE(client.Receive());
  }
  host.Stop();
  const std::string errors = host.ErrorOutput();
  const std::string line = "Registry - the hive " + (folder.Path() / "registry" / "machine.registry").string() +
                           " cannot be opened or read";
  const std::size_t first = errors.find(line);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << errors;
}

TEST(DictHostStartTest, EnglishUserInterfaceReportsInEnglish) {
  TempFolder folder("english");
  IsolateEnvironment(folder.Path());
  // The language is taken from the current user's part of the registry, unlike the machine-wide
  // values in other tests, and is set before Start because the message appears during the start.
  CRegValue language(HKEY_CURRENT_USER, kServerKey, CRegValue::KEY_ALL_ACCESS, "Settings\\", "language");
  language.WriteString("EN", "Settings\\", "language");
  DictHostProcess host(folder.Path(), FreePort(), false);
  std::filesystem::remove(folder.Path() / "DictHost.xml");
  ASSERT_TRUE(host.Start());
  EXPECT_EQ(host.WaitExit(), std::optional<int>(1));
  EXPECT_EQ(host.ErrorOutput(),
            "Kelmorad: Error starting server! - Server process could not be started! /  / Server configuration "
            "file is corrupt. Please restore original state or reinstall the whole program!\n");
}

TEST(DictHostStartTest, IntranetEditionWritesAMissingInstallerAtStart) {
  TempFolder folder("intranet");
  IsolateEnvironment(folder.Path());
  const std::filesystem::path root = folder.Path() / "root";
  CRegValue base(HKEY_LOCAL_MACHINE, kServerKey, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
  base.WriteString(root.string() + "/", "", "RootDir");
  // The value's name given here decides where it goes, not the RootDir named in the constructor.
  // With both values set, the installer is written without an administrator's task.
  base.WriteDWord(3, "", "AppVersion");
  DictHostProcess host(folder.Path(), FreePort(), false);
  {  // no dictionaries needed: a configuration without languages
    std::ofstream out(folder.Path() / "DictHost.xml", std::ios::binary | std::ios::trunc);
    // The port must be the host object's own, as WaitListening looks there. The server attribute
    // is what turns up in the installer below.
    out << "<xml><connection><type port=\"" << host.Port()
        << "\" server=\"intranet.example\">socket</type></connection><userdic file=\"u.udc\">DEEN</userdic></xml>";
  }
  ASSERT_TRUE(host.Start());
  ASSERT_TRUE(host.WaitListening());
  const std::filesystem::path installer = root / "Web/downloads/ClientDeploy";
  // Listening says nothing about the installer, which may come later; the loop gives it 6000 times
  // 10 ms, about a minute.
  for (int i = 0; i < 6000 && !std::filesystem::exists(installer); ++i) std::this_thread::sleep_for(milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(installer)) << host.ErrorOutput();
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(installer, bytes));
  const std::string slot = "intranet.example/Kelmorad2012";
  // The address from the configuration and the path behind it make 29 characters; 73 spaces fill
  // the field of 102 in the installer's bytes, so leftovers of a longer text would be noticed.
  EXPECT_NE(bytes.find(slot + std::string(102 - slot.size(), ' ')), std::string::npos);
  EXPECT_EQ(host.Stop(), 0);
}

}  // namespace
