// The console's session layer and main-window model against a scripted
// DictHost on 127.0.0.1: the paths a real server does not take (no reply,
// error confirmations, late confirmations, refused connections at start and
// at reconnect) and the numbering, pushes and reconnects.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

#include <QTimer>

#include "console/AdminDialogModels.h"
#include "engine/import/ImportReaders.h"
#include "console/ConsoleStrings.h"
#include "console/LoginToken.h"
#include "console/tests/console_support.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "foundation/serveradmin/AdminToken.h"

namespace {

using console_test::Confirmation;
using console_test::ConsoleEnvironment;
using console_test::FakeDictHost;
using console_test::SessionOf;
using console_test::SysLoginReply;
using console_test::WaitFor;

// Each test gets its own environment, a scripted server and a model that is not yet started, so a
// test can change the server's replies or replace the model before Start. The tests run the event
// loop through WaitFor, since server and console share one process.
class AdminSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name of the running test goes into the environment, which keeps the tests' data apart.
    m_env = std::make_unique<ConsoleEnvironment>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_host = std::make_unique<FakeDictHost>();
    // The scripted server listens on a port known only at run time. It has to be in DictHost.xml
    // before the model starts, because that is where the console finds it.
    m_env->WriteDictHostXml(m_host->Port());
    m_model = std::make_unique<CAdminDeskModel>(m_env->app, m_env->view, console_test::FastTimings());
  }
  void TearDown() override {
    // The model goes first: it was given the application and the view of the environment and is
    // connected to the host, so both must outlive it.
    m_model.reset();
    m_host.reset();
  }

  // Starts the model and expects it to be logged in.
  void StartLoggedIn() {
    m_model->Start();
    // Ready means that the start is complete, logged in that the server has accepted the token.
    // Tests of later behaviour need both.
    ASSERT_TRUE(m_model->IsReady());
    ASSERT_TRUE(m_model->IsLoggedIn());
  }

  std::string Text(std::uint32_t id) const { return m_env->app.Text(id); }

  std::unique_ptr<ConsoleEnvironment> m_env;
  std::unique_ptr<FakeDictHost> m_host;
  std::unique_ptr<CAdminDeskModel> m_model;
};

// One login reply sets the names, the window title and both switches. The title takes the German
// half of the full name, in front of the "|", with the ampersand intact.
TEST_F(AdminSessionTest, LoginTakesNamesAndSwitchesFromTheReply) {
  m_host->reply = [](const std::string& request) -> std::vector<std::string> {
    if (request.find("syslogin") == std::string::npos) return {};
    // The two flags are the user dictionary, here off, and the macros, here on.
    return {SysLoginReply("Netz & Werk V. 5.02|Network V. 5.02", "Netz", false, true)};
  };
  StartLoggedIn();
  // The login must be the first thing sent on a connection, and it carries the token of the
  // environment's file.
  EXPECT_EQ(m_host->Received().front(), CAdminDeskModel::SysLoginCommand(console_test::kTestAdminToken));
  EXPECT_EQ(m_model->GetFullAppName(), "Netz & Werk V. 5.02|Network V. 5.02");
  EXPECT_EQ(m_model->GetAppName(), "Netz");
  EXPECT_EQ(m_model->WindowTitle(), "Administration Netz & Werk V. 5.02");
  // Of each pair of buttons only the one for the current state is visible: dictionary off shows
  // NO, macros on shows YES.
  EXPECT_FALSE(m_model->IsControlVisible(IDC_USERDICTYES));
  EXPECT_TRUE(m_model->IsControlVisible(IDC_USERDICTNO));
  EXPECT_TRUE(m_model->IsControlVisible(IDC_MACROSYES));
  EXPECT_FALSE(m_model->IsControlVisible(IDC_MACROSNO));
  // The flag tells whether the start was minimised. It is false here, and
  // AMinimisedStartWaitsThenHidesToTheTray expects true.
  EXPECT_EQ(m_env->view.started, std::vector<bool>{false});
  EXPECT_EQ(m_env->view.connecting, (std::vector<bool>{true, false}));
  EXPECT_FALSE(m_env->view.times.empty());
  EXPECT_EQ(m_env->view.times.front(), "00:00");
  EXPECT_EQ(m_env->view.ended, 0);
  // The title is kept for the window.
  CRegValue title(HKEY_CURRENT_USER, "Window\\", "title");
  EXPECT_EQ(title.ReadString(""), "Administration Netz & Werk V. 5.02");
}

// The connection succeeds, but the login stays unanswered until the wait runs out. That has to be
// told as a refused token and not as a missing server, since the user must look in another place.
// It is shown once, then the console ends.
TEST_F(AdminSessionTest, NoLoginReplyEndsTheStart) {
  // Replaces the model of SetUp before it was started, only to give it other waiting times.
  m_model = std::make_unique<CAdminDeskModel>(m_env->app, m_env->view, console_test::SilentServerTimings());
  m_host->reply = [](const std::string&) { return std::vector<std::string>{}; };
  m_model->Start();
  EXPECT_FALSE(m_model->IsReady());
  EXPECT_EQ(m_env->view.connecting, (std::vector<bool>{true, false}));
  // The server took the connection but not the login: the token was refused.
  EXPECT_EQ(m_model->GetLoginFailure(), CAdminDeskModel::LoginFailure::TokenRefused);
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, m_model->LoginFailureText());
  // Only the beginning is compared: port and token path must be named, while the advice that
  // follows may change.
  EXPECT_EQ(m_env->view.errors[0].message.rfind("Der KELMORAD Server auf Port " + std::to_string(m_host->Port()) +
                                                    " hat den Verwaltungsschl\xFCssel " +
                                                    AdminTokenPath(m_env->Folder()).string() + " nicht angenommen.",
                                                0),
            0u)
      << m_env->view.errors[0].message;
  EXPECT_EQ(m_env->view.errors[0].title, "Fehler");
  EXPECT_EQ(m_env->view.ended, 1);
}

TEST_F(AdminSessionTest, ARefusedConnectionAtStartEndsTheConsole) {
  m_host->StopListening();
  m_model->Start();
  EXPECT_FALSE(m_model->IsReady());
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, Text(console::IDS_NO_CONNECTION));
  EXPECT_EQ(m_env->view.ended, 1);
  // Nothing more happens afterwards.
  EXPECT_FALSE(m_model->SendCommand(CAdminDeskModel::kRestartServer));
  EXPECT_EQ(m_env->view.ended, 1);
}

// Spoils the token file in three ways while the server runs. Each time the message has to say that
// the server is there, name the file and advise a restart, and no login may go out.
TEST_F(AdminSessionTest, WithoutAReadableAdministrationTokenTheConsoleSaysWhatIsWrong) {
  const std::filesystem::path file = AdminTokenPath(m_env->Folder());
  using Failure = CAdminDeskModel::LoginFailure;
  struct Case {
    const char* name;
    // Brings the file into the state of the case. Each starts by removing whatever the case before
    // left there.
    std::function<void()> spoil;
    Failure failure;
    const char* begins;  // of the English message, after the port
  };
  const Case cases[] = {
      {"missing",
       [&] { std::filesystem::remove_all(file); },
       Failure::TokenMissing,
       "), but its administration token "},
      {"a folder",
       [&] {
         std::filesystem::remove_all(file);
         std::filesystem::create_directory(file);
       },
       Failure::TokenInvalid, "), but its administration token "},
      {"damaged",
       [&] {
         // remove_all is needed because the case before left a folder of that name, which a stream
         // could not open for writing.
         std::filesystem::remove_all(file);
         std::ofstream(file, std::ios::binary) << "not a token";
       },
       Failure::TokenInvalid, "), but its administration token "},
  };
  m_env->app.SetLanguage("EN");
  for (const Case& c : cases) {
    c.spoil();
    // A new model for each case, since a failed start ends the one that made it. The view is
    // shared, so its errors are cleared as well.
    CAdminDeskModel model(m_env->app, m_env->view, console_test::FastTimings());
    m_env->view.errors.clear();
    model.Start();
    EXPECT_FALSE(model.IsReady()) << c.name;
    EXPECT_EQ(model.GetLoginFailure(), c.failure) << c.name;
    ASSERT_EQ(m_env->view.errors.size(), 1u) << c.name;
    const std::string& told = m_env->view.errors[0].message;
    const std::string start =
        "The KELMORAD server is running (port " + std::to_string(m_host->Port()) + c.begins + file.string();
    EXPECT_EQ(told.rfind(start, 0), 0u) << c.name << ": " << told;
    EXPECT_NE(told.find("restart the server"), std::string::npos) << c.name << ": " << told;
    // Without a token there is nothing to log in with, so the connection may be opened but must
    // stay silent.
    EXPECT_EQ(m_host->CountReceived("syslogin"), 0) << c.name;
  }
  // Without a token and without a server, the server is what is missing.
  std::filesystem::remove_all(file);
  m_host->StopListening();
  CAdminDeskModel model(m_env->app, m_env->view, console_test::FastTimings());
  m_env->view.errors.clear();
  model.Start();
  // With both missing, the missing server wins: restarting it is what produces a token again, so a
  // message about the token would mislead.
  EXPECT_EQ(model.GetLoginFailure(), Failure::NoServer);
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, Text(console::IDS_NO_CONNECTION));
}

// Checks that a lack of rights is reported as Unreadable and not as Missing or Invalid. File
// permissions do not stop root, so under root the reading has to happen in a process that has
// given up its rights for good. The test process itself must stay root for the tests after it.
TEST(LoginToken, AFileThisUserMayNotReadIsToldAsSuch) {
  ConsoleEnvironment env("token-rights");
  const std::filesystem::path folder = env.Folder();
  ASSERT_EQ(CLoginToken::Read(folder).state, CLoginToken::State::Ok);
  ASSERT_EQ(CLoginToken::Read(folder).token, console_test::kTestAdminToken);
  // As the server writes it: for its account and its group only.
  std::filesystem::permissions(AdminTokenPath(folder),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read,
                               std::filesystem::perm_options::replace);
  // Read as a user without the right: root reads in a child that becomes
  // "nobody"; others take the right away from themselves.
  int state = -1;
  if (::geteuid() == 0) {
    // The child cannot report through the test framework of its parent, so it sends one character
    // through this pipe: '0' plus the state, hence '2' for Unreadable.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // 'x' remains if the change of user fails. The parent then stops with its own assertion
      // instead of comparing a state that was read as root.
      char result = 'x';
      // The group has to change first: once the user is no longer root, setgid would be refused.
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
        result = static_cast<char>('0' + static_cast<int>(CLoginToken::Read(folder).state));
      }
      (void)!::write(fds[1], &result, 1);
      ::_exit(0);
    }
    ::close(fds[1]);
    char result = 0;
    // This blocks until the child has written. The parent's copy of the write end is closed by
    // now, so a child that dies early gives end of file and a count of 0, not an endless wait.
    ASSERT_EQ(::read(fds[0], &result, 1), 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_NE(result, 'x');
    state = result - '0';
  } else {
    // An ordinary user owns the file, and the owner is bound by the permission bits like anyone
    // else, so clearing them is enough.
    std::filesystem::permissions(AdminTokenPath(folder), std::filesystem::perms::none);
    const CLoginToken read = CLoginToken::Read(folder);
    state = static_cast<int>(read.state);
    EXPECT_FALSE(read.reason.empty());
  }
  EXPECT_EQ(state, static_cast<int>(CLoginToken::State::Unreadable));
}

// A model whose token file this user may not read.
class NoRightToTheToken : public CAdminDeskModel {
 public:
  using CAdminDeskModel::CAdminDeskModel;

 protected:
  // Replaces the reading of the file, so the case arises under every account, root included, and
  // with a fixed path and reason to compare.
  CLoginToken ReadLoginToken() const override {
    CLoginToken token;
    token.state = CLoginToken::State::Unreadable;
    token.path = "/opt/Kelmorad2012/Server/run/AdminToken";
    token.reason = "Permission denied";
    // The code goes with the English reason. It allows the same failure to be named in another
    // language, as the German message of the next test needs.
    token.error = EACCES;
    return token;
  }
};

// The message must give port, file and reason, and then the remedy: membership in the group that
// may read the token.
TEST_F(AdminSessionTest, AnUnreadableTokenIsToldWithWhatToDo) {
  m_env->app.SetLanguage("EN");
  NoRightToTheToken model(m_env->app, m_env->view, console_test::FastTimings());
  model.Start();
  EXPECT_FALSE(model.IsReady());
  ASSERT_EQ(model.GetLoginFailure(), CAdminDeskModel::LoginFailure::TokenUnreadable);
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  const std::string& told = m_env->view.errors[0].message;
  EXPECT_EQ(told.rfind("The KELMORAD server is running (port " + std::to_string(m_host->Port()) +
                           "), but this console may not read its administration token "
                           "/opt/Kelmorad2012/Server/run/AdminToken (Permission denied).",
                       0),
            0u)
      << told;
  EXPECT_NE(told.find("group \"kelmorad\""), std::string::npos) << told;
  // The expected text stops after the blank, as a user name follows that depends on who runs the
  // test.
  EXPECT_NE(told.find("as root: usermod -aG kelmorad "), std::string::npos) << told;
  EXPECT_EQ(m_host->CountReceived("syslogin"), 0);
  EXPECT_EQ(m_env->view.ended, 1);
  // In German the system's reason is German too.
  m_env->app.SetLanguage("DE");
  // The text is built anew from the remembered failure at each call, so it follows a language
  // change made after the start.
  const std::string german = model.LoginFailureText();
  EXPECT_NE(german.find("Verwaltungsschl\xFCssel /opt/Kelmorad2012/Server/run/AdminToken nicht lesen (Zugriff "
                        "verweigert)."),
            std::string::npos)
      << german;
}

// Started minimised, as at a user's logon, the console cannot count on a running server yet. Start
// therefore returns at once and the login follows from the event loop, which is why the model is
// not ready right after the call.
TEST_F(AdminSessionTest, AMinimisedStartWaitsThenHidesToTheTray) {
  m_env->app.SetMinimized(true);
  m_model->Start();
  EXPECT_FALSE(m_model->IsReady());  // still waiting for the server to come up
  ASSERT_TRUE(WaitFor([&] { return m_model->IsReady(); }));
  EXPECT_EQ(m_env->view.started, std::vector<bool>{true});
}

// A button shows the present state and a click asks for the opposite: the visible YES button sends
// enable="0". The model changes nothing itself but waits for the server's push, so that it shows
// the state the server has and not the one wished for.
TEST_F(AdminSessionTest, SwitchButtonsSendTheirCommandAndFollowThePush) {
  m_host->reply = [](const std::string& request) -> std::vector<std::string> {
    if (request.find("syslogin") != std::string::npos) return {SysLoginReply()};
    // Neither a confirmation nor a push comes back, yet the click below returns true: a switch
    // command is not waited for.
    return {};  // the switch is pushed later
  };
  StartLoggedIn();
  EXPECT_TRUE(m_model->OnSwitchButton(IDC_USERDICTYES));
  // Two messages, the login and the command.
  ASSERT_TRUE(WaitFor([&] { return m_host->Received().size() == 2; }));
  EXPECT_EQ(m_host->Received()[1], "<xml><command type=\"system\" task=\"userdic\" enable=\"0\"></command></xml>");
  EXPECT_TRUE(m_model->IsControlVisible(IDC_USERDICTYES));  // until the server says so
  m_host->Push("<xml><system type=\"userdict\" enabled=\"0\"></system></xml>");
  ASSERT_TRUE(WaitFor([&] { return !m_model->IsUserDicEnabled(); }));
  EXPECT_TRUE(m_model->IsControlVisible(IDC_USERDICTNO));

  // The three clicks need not match the visible buttons. The command depends on the button alone,
  // and the order of sending is kept.
  EXPECT_TRUE(m_model->OnSwitchButton(IDC_MACROSYES));
  EXPECT_TRUE(m_model->OnSwitchButton(IDC_MACROSNO));
  EXPECT_TRUE(m_model->OnSwitchButton(IDC_USERDICTNO));
  ASSERT_TRUE(WaitFor([&] { return m_host->Received().size() == 5; }));
  EXPECT_EQ(m_host->Received()[2], CAdminDeskModel::kMacrosOff);
  EXPECT_EQ(m_host->Received()[3], CAdminDeskModel::kMacrosOn);
  EXPECT_EQ(m_host->Received()[4], CAdminDeskModel::kUserDicOn);

  // The book switch changes nothing; both switches may come in one push.
  const int changes = m_env->view.stateChanges;
  m_host->Push("<xml><system type=\"book\" enabled=\"0\"></system></xml>");
  m_host->Push(
      "<xml><system type=\"userdict\" enabled=\"1\"></system><system type=\"macros\" enabled=\"0\"></system></xml>");
  ASSERT_TRUE(WaitFor([&] { return m_model->IsUserDicEnabled() && !m_model->IsMacrosEnabled(); }));
  // One change for two pushes: the book push counts for nothing, and the push with two switches
  // refreshes the view once, after both are set.
  EXPECT_EQ(m_env->view.stateChanges, changes + 1);
}

// The session layer inserts a number, counted from 0, right behind the opening tag, and a
// confirmation is matched to its request by it. The login takes no number, so the first request
// after it has 0.
TEST_F(AdminSessionTest, NumberedRequestsCarryTheirNumber) {
  StartLoggedIn();
  EXPECT_TRUE(m_model->Send("<xml><command type=\"system\" task=\"a\"></command></xml>"));
  EXPECT_TRUE(m_model->Send("<xml><command type=\"system\" task=\"b\"></command></xml>"));
  // A request with a number of its own keeps it; the counter stays.
  EXPECT_TRUE(m_model->Send("<xml><session>7</session><command type=\"system\" task=\"c\"></command></xml>"));
  // Two requests were numbered, 0 and 1, so 2 is next. The request that brought its own 7 did not
  // count.
  EXPECT_EQ(m_model->GetNextSession(), 2);
  const auto& received = m_host->Received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[1], "<xml><session>0</session><command type=\"system\" task=\"a\"></command></xml>");
  EXPECT_EQ(received[2], "<xml><session>1</session><command type=\"system\" task=\"b\"></command></xml>");
  EXPECT_EQ(received[3], "<xml><session>7</session><command type=\"system\" task=\"c\"></command></xml>");
}

// A request succeeds only if its confirmation carries neither an error number nor an error text.
// Each case says what Send returns and which texts are left in the model's error queue.
TEST_F(AdminSessionTest, ConfirmationsThatReportAFailure) {
  struct Case {
    const char* name;
    std::string confirmation;  // for request 0
    bool sent;
    // Expected texts in the queue. A plain -1 without text leaves it empty, while the oversized
    // number leaves one empty entry, so Send's result and the queue have to be checked separately.
    std::vector<std::string> queued;
  };
  const Case cases[] = {
      {"success", Confirmation("0"), true, {}},
      {"server failure without text (errorno -1)", Confirmation("0", false, "", -1), false, {}},
      {"errorno 3 with its text",
       Confirmation("0", false, "Platte voll|Disk full", 3),
       false,
       {"Platte voll|Disk full"}},
      {"an error text with errorno 0",
       "<xml><confirmation error=\"kaputt\"></confirmation><session>0</session></xml>",
       false,
       {"kaputt"}},
      // Not the 0 it gives cut to 32 bits: a failure with its number.
      {"errorno beyond the int range",
       "<xml><confirmation errorno=\"4294967296\"></confirmation><session>0</session></xml>",
       false,
       {""}},
  };
  for (const Case& c : cases) {
    // A new model for each case starts counting at 0 again. That is the number written into the
    // confirmations, and with another one Send would not take them for its own.
    CAdminDeskModel model(m_env->app, m_env->view, console_test::FastTimings());
    m_host->reply = [&](const std::string& request) -> std::vector<std::string> {
      if (request.find("syslogin") != std::string::npos) return {SysLoginReply()};
      return {c.confirmation};
    };
    ASSERT_TRUE(model.ConnectToServer()) << c.name;
    EXPECT_EQ(model.Send("<xml><command type=\"system\" task=\"x\"></command></xml>"), c.sent) << c.name;
    std::vector<std::string> queued;
    // Empties the queue from the front, which gives the texts in the order of their arrival.
    while (model.HasErrors()) {
      queued.push_back(model.GetFirstError());
      model.RemoveFirstError();
    }
    EXPECT_EQ(queued, c.queued) << c.name;
  }
}

// Import and quick-search setup report a failure in different ways. The import shows its own
// message and then each server reason as a further one. The setup puts both into a single message
// and says so if the server gave no reason. The numbers of errors below are running totals over
// the whole test.
TEST_F(AdminSessionTest, AFailedImportIsAlwaysToldWithTheServersReasons) {
  StartLoggedIn();
  m_host->reply = [](const std::string& request) -> std::vector<std::string> {
    return {Confirmation(SessionOf(request), false, "Platte voll|Disk full", 3)};
  };
  EXPECT_FALSE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  // First the general message, then the reason, cut to the German half in front of the "|".
  ASSERT_EQ(m_env->view.errors.size(), 2u);
  EXPECT_EQ(m_env->view.errors[0].message, "Das Importieren ist fehlgeschlagen!");
  EXPECT_EQ(m_env->view.errors[1].message, "Platte voll");  // the language's part

  // The server's usual failure carries no reason: the failure is told all the same.
  m_host->reply = [](const std::string& request) -> std::vector<std::string> {
    return {Confirmation(SessionOf(request), false, "", -1)};
  };
  EXPECT_FALSE(m_model->BuildWebOfficeSetup("http://intranet/Kelmorad2012"));
  ASSERT_EQ(m_env->view.errors.size(), 3u);
  EXPECT_EQ(m_env->view.errors[2].message,
            "Das Erzeugen der Schnellsuche ist fehlgeschlagen!\n\n" + Text(console::IDS_WEBSETUP_NO_REASON));
  EXPECT_TRUE(m_env->view.messages.empty());
  // A reason the server names stands in the same message.
  m_host->reply = [](const std::string& request) -> std::vector<std::string> {
    return {Confirmation(SessionOf(request), false, "Kein Zielordner|No target folder", -1)};
  };
  EXPECT_FALSE(m_model->BuildWebOfficeSetup("http://intranet/Kelmorad2012"));
  ASSERT_EQ(m_env->view.errors.size(), 4u);
  EXPECT_EQ(m_env->view.errors[3].message, "Das Erzeugen der Schnellsuche ist fehlgeschlagen!\n\nKein Zielordner");
  // An address the installer cannot carry is not sent at all.
  const int sent = m_host->CountReceived("buildwebofficesetup");
  // Port 0 fails the check of CAdminWebOfficeModel, so the model refuses before sending. The error
  // count rises, the server's count does not.
  EXPECT_FALSE(m_model->BuildWebOfficeSetup("intranet:0/Kelmorad2012"));
  ASSERT_EQ(m_env->view.errors.size(), 5u);
  EXPECT_EQ(m_env->view.errors[4].message, CAdminWebOfficeModel::AddressMessage("intranet:0/Kelmorad2012", "DE"));
  EXPECT_EQ(m_host->CountReceived("buildwebofficesetup"), sent);

  m_host->reply = console_test::DefaultReply;
  EXPECT_TRUE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  ASSERT_EQ(m_env->view.messages.size(), 1u);
  EXPECT_EQ(m_env->view.messages[0].text, "Das Importieren wurde fehlerfrei durchgef\xFChrt!");
  EXPECT_EQ(m_env->view.messages[0].caption, "Importieren beendet");
  EXPECT_EQ(m_env->view.messages[0].icon, MessageIcon::Exclamation);
  const std::string last = m_host->Received().back();
  // The number is 3 because the failed import and the two setups sent so far took 0, 1 and 2, and
  // the refused address took none. The words travel as hex of their bytes: H, a, u, s are 48, 61,
  // 75, 73. Empty categories stay as empty tags.
  EXPECT_EQ(last,
            "<xml><session>3</session><command type=\"system\" task=\"importuserwords\"><userword "
            "type=\"insert\"><word>48617573</word><cat></cat><word2>686F757365</word2><cat2></cat2></userword>"
            "</command></xml>");
  EXPECT_TRUE(m_model->BuildWebOfficeSetup("http://intra/K"));
  // The address is hex-encoded too, so no character of it can disturb the attribute it stands in.
  EXPECT_NE(
      m_host->Received().back().find("task=\"buildwebofficesetup\" server=\"" + HexEncode("http://intra/K") + "\""),
      std::string::npos);
  EXPECT_EQ(m_env->view.messages.back().text, "Die Schnellsuche wurde erfolgreich erzeugt!");
  // An address without a scheme goes to the server as entered.
  EXPECT_TRUE(m_model->BuildWebOfficeSetup("intra:8080/K"));
  EXPECT_NE(
      m_host->Received().back().find("task=\"buildwebofficesetup\" server=\"" + HexEncode("intra:8080/K") + "\""),
      std::string::npos);
}

// When the wait for an import runs out, the server may still be working on it. The outcome is then
// open: the user gets a message, not an error, and further imports are held back until the answer
// arrives, because sending the same words again could enter them twice.
TEST_F(AdminSessionTest, ALateConfirmationIsReportedAndNothingIsImportedTwice) {
  m_model = std::make_unique<CAdminDeskModel>(m_env->app, m_env->view, console_test::SilentServerTimings());
  StartLoggedIn();
  std::vector<std::string> unanswered;
  m_host->reply = [&](const std::string& request) -> std::vector<std::string> {
    // The number of the request is kept, so that the test can confirm exactly this import later.
    unanswered.push_back(SessionOf(request));
    return {};
  };
  EXPECT_FALSE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  ASSERT_EQ(m_env->view.messages.size(), 1u);
  EXPECT_EQ(m_env->view.messages[0].text, Text(console::IDS_IMPORT_UNCONFIRMED));
  EXPECT_TRUE(m_env->view.errors.empty());

  // Importing again while the server may still be at it sends nothing.
  EXPECT_FALSE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  EXPECT_EQ(m_env->view.messages.back().text, Text(console::IDS_IMPORT_STILL_RUNNING));
  // Still the first request only: the second call returned false without sending.
  EXPECT_EQ(m_host->CountReceived("importuserwords"), 1);

  // The late answer is told, and the next import goes out.
  ASSERT_EQ(unanswered.size(), 1u);
  // The confirmation arrives when nobody waits for it any more. The model has to recognise it by
  // its number and report the success then.
  m_host->Push(Confirmation(unanswered[0]));
  // Three messages by now: unconfirmed, still running, and the late success.
  ASSERT_TRUE(WaitFor([&] { return m_env->view.messages.size() == 3; }));
  EXPECT_EQ(m_env->view.messages[2].text, "Das Importieren wurde fehlerfrei durchgef\xFChrt!");
  m_host->reply = console_test::DefaultReply;
  EXPECT_TRUE(m_model->ImportUserWords(BuildInsertItems({{"Baum", "", "tree", ""}})));
  EXPECT_EQ(m_host->CountReceived("importuserwords"), 2);
}

// The connection breaks while the import is still being waited for. The wait must end at once, and
// the import is told as failed.
TEST_F(AdminSessionTest, AClosedConnectionEndsAWaitAndLosesTheOutstandingImport) {
  StartLoggedIn();
  m_host->reply = [&](const std::string& request) -> std::vector<std::string> {
    // The host hangs up instead of answering, at the moment the request arrives.
    if (request.find("importuserwords") != std::string::npos) m_host->CloseAll();
    return {};
  };
  EXPECT_FALSE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, "Das Importieren ist fehlgeschlagen!");
}

// Differs from the test before in the order of events: here the wait has already run out when the
// connection breaks. No answer can come any more, so the outcome is told as unknown, and the block
// on new imports has to be lifted.
TEST_F(AdminSessionTest, AnOutstandingImportLostWithItsConnectionIsToldAsUnknown) {
  m_model = std::make_unique<CAdminDeskModel>(m_env->app, m_env->view, console_test::SilentServerTimings());
  StartLoggedIn();
  m_host->reply = [](const std::string& request) -> std::vector<std::string> {
    // Logins are still answered, otherwise the reconnect later in this test would fail and end the
    // console.
    if (request.find("syslogin") != std::string::npos) return {SysLoginReply()};
    return {};
  };
  EXPECT_FALSE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  m_host->CloseAll();
  // The first message came when the wait ran out, the second comes with the loss of the
  // connection.
  ASSERT_TRUE(WaitFor([&] { return m_env->view.messages.size() == 2; }));
  EXPECT_EQ(m_env->view.messages[1].text, Text(console::IDS_IMPORT_OUTCOME_UNKNOWN));
  // The console reconnects, and a new import is possible again.
  ASSERT_TRUE(WaitFor([&] { return m_host->CountReceived("syslogin") == 2 && m_model->IsLoggedIn(); }));
  m_host->reply = console_test::DefaultReply;
  EXPECT_TRUE(m_model->ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
}

// A push can arrive between a request and its confirmation. Showing it at once would open a dialog
// in the middle of the wait, so the model keeps it until Send is done and the event loop runs
// again.
TEST_F(AdminSessionTest, AnErrorPushIsShownAfterTheWaitItArrivedIn) {
  StartLoggedIn();
  m_host->reply = [&](const std::string& request) -> std::vector<std::string> {
    // The push is placed before the confirmation, so it is certainly read while Send is waiting.
    return {"<xml><system type=\"error\">" + HexEncode("Fehler beim Laden|Load error") + "</system></xml>",
            Confirmation(SessionOf(request))};
  };
  std::size_t errorsDuringWait = 99;
  m_env->view.answers.clear();
  EXPECT_TRUE(m_model->Send("<xml><command type=\"system\" task=\"x\"></command></xml>"));
  errorsDuringWait = m_env->view.errors.size();
  // Send has returned, but the event loop has not run since, so nothing may be shown yet.
  EXPECT_EQ(errorsDuringWait, 0u);
  ASSERT_TRUE(WaitFor([&] { return m_env->view.errors.size() == 1; }));
  EXPECT_EQ(m_env->view.errors[0].message, "Fehler beim Laden|Load error");
  EXPECT_EQ(m_env->view.errors[0].title, "Fehler");
}

// A view whose error dialog is modal, as the window's: it runs the event
// loop until the test lets it close.
class ModalErrorView : public console_test::RecordingView {
 public:
  // Records the error first and then runs the test's code as long as the dialog counts as open. If
  // the model showed another error meanwhile, this would be entered again and `depth` would reach
  // 2.
  void ShowError(const CAdminErrorInfo& info) override {
    RecordingView::ShowError(info);
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (whileShown) whileShown();
    --depth;
  }
  // What happens while an error is shown. It runs for each error, so a test that wants it once has
  // to see to that.
  std::function<void()> whileShown;
  int depth = 0;
  // The largest number of dialogs open at the same time. It must stay at 1.
  int maxDepth = 0;
};

// While "Fehler 0" is on screen, 99 different errors follow. The queue takes kMaxQueuedErrors of
// them, the rest is only counted, and one closing message gives that count. A server that sends
// errors without end can thus neither stack up dialogs nor fill the memory.
TEST_F(AdminSessionTest, AStormOfErrorPushesShowsOneAtATimeFromABoundedQueue) {
  ModalErrorView view;
  CAdminDeskModel model(m_env->app, view, console_test::FastTimings());
  model.Start();
  ASSERT_TRUE(model.IsReady());
  constexpr int kPushes = 100;
  bool first = true;
  view.whileShown = [&] {
    // The storm belongs to the first dialog only. The queued errors come through here as well and
    // would otherwise start it again.
    if (!first) return;
    first = false;
    // The first is on screen while the storm comes.
    for (int i = 1; i < kPushes; ++i)
      m_host->Push("<xml><system type=\"error\">" + HexEncode("Fehler " + std::to_string(i)) + "</system></xml>");
    // The same text twice waits only once.
    m_host->Push("<xml><system type=\"error\">" + HexEncode("Fehler 1") + "</system></xml>");
    // Waits inside the open dialog until all pushes have been handled. The repeated "Fehler 1"
    // must appear in neither number: of the 99, kMaxQueuedErrors wait and the others are dropped.
    ASSERT_TRUE(WaitFor([&] {
      return model.QueuedErrorCount() == CAdminDeskModel::kMaxQueuedErrors &&
             model.DroppedErrorCount() == kPushes - 1 - CAdminDeskModel::kMaxQueuedErrors;
    }));
  };
  m_host->Push("<xml><system type=\"error\">" + HexEncode("Fehler 0") + "</system></xml>");
  // The one on screen, the full queue and the summary of the dropped ones.
  const std::size_t expected = 1 + CAdminDeskModel::kMaxQueuedErrors + 1;
  ASSERT_TRUE(WaitFor([&] { return view.errors.size() == expected; }));
  EXPECT_EQ(view.maxDepth, 1);
  EXPECT_EQ(view.errors[0].message, "Fehler 0");
  EXPECT_EQ(view.errors[1].message, "Fehler 1");
  // The queue keeps the oldest errors: behind "Fehler 0" come 1 to kMaxQueuedErrors in order, and
  // what arrived later was dropped.
  EXPECT_EQ(view.errors[CAdminDeskModel::kMaxQueuedErrors].message,
            "Fehler " + std::to_string(CAdminDeskModel::kMaxQueuedErrors));
  EXPECT_EQ(view.errors.back().message.rfind(std::to_string(kPushes - 1 - CAdminDeskModel::kMaxQueuedErrors) +
                                                 " weitere Fehlermeldungen des Servers",
                                             0),
            0u)
      << view.errors.back().message;
  // The condition is never met, so this only lets the event loop run for a while. An extra dialog
  // would show up in that time.
  for (int i = 0; i < 5; ++i) WaitFor([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_EQ(view.errors.size(), expected);
  // Both must be back at 0 after the summary, or the next storm would start with old numbers.
  EXPECT_EQ(model.QueuedErrorCount() + model.DroppedErrorCount(), 0u);
}

// After bytes that are no XML the stream cannot be trusted to be in step, so the model gives up
// the connection and logs in on a new one. The user is not bothered with it.
TEST_F(AdminSessionTest, AMessageThatIsNoXmlEndsTheConnectionAndTheConsoleConnectsAgain) {
  StartLoggedIn();
  m_host->Push("\x01\xFF not the server's protocol <<<");
  // Accepts either sign of the break, because the reconnect may follow quickly.
  ASSERT_TRUE(WaitFor([&] { return m_model->IsReconnecting() || !m_model->IsConnected(); }));
  // The second login is the one of the new connection.
  ASSERT_TRUE(WaitFor([&] { return m_host->CountReceived("syslogin") == 2 && m_model->IsConnected(); }));
  EXPECT_TRUE(m_model->IsLoggedIn());
  EXPECT_TRUE(m_env->view.errors.empty());
  EXPECT_EQ(m_env->view.ended, 0);
}

// Shutdown is called from within a wait, as happens when a termination signal arrives during an
// import. The wait has to return, and neither the error that came just before nor the failed
// import may open a dialog on a console that is closing.
TEST_F(AdminSessionTest, ShutdownEndsAWaitAndNothingIsShownAfterwards) {
  // A wait that would outlast the test by far unless the shutdown ends it.
  CAdminDeskTimings timings = console_test::FastTimings();
  timings.confirmationWait = std::chrono::minutes(10);
  CAdminDeskModel model(m_env->app, m_env->view, timings);
  model.Start();
  ASSERT_TRUE(model.IsReady());
  m_host->reply = [](const std::string&) { return std::vector<std::string>{}; };
  // Start does not return to an event loop of the test, so the timer fires inside the wait of
  // ImportUserWords below. That is the situation to be tested.
  QTimer::singleShot(50, [&] {
    m_host->Push("<xml><system type=\"error\">" + HexEncode("Fehler") + "</system></xml>");
    model.Shutdown();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(model.ImportUserWords(BuildInsertItems({{"Haus", "", "house", ""}})));
  // Far below the wait of ten minutes and far above what a slow machine needs, so only a wait that
  // was not ended can fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
  for (int i = 0; i < 5; ++i) WaitFor([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_EQ(m_env->view.ended, 1);
  EXPECT_TRUE(m_env->view.errors.empty());
  EXPECT_TRUE(m_env->view.messages.empty());
}

// A server that restarts announces it and then closes the connection. Each of the two alone would
// be a reason to reconnect, but together they must lead to one reconnect only, or the console
// would log in twice.
TEST_F(AdminSessionTest, AShutdownNoticeLeadsToAReconnectAndANewLogin) {
  StartLoggedIn();
  m_host->Push("<xml><system type=\"servershutdown\"></system></xml>");
  m_host->CloseAll();
  ASSERT_TRUE(WaitFor([&] { return m_model->IsReconnecting(); }));
  ASSERT_TRUE(WaitFor([&] { return m_host->CountReceived("syslogin") == 2 && m_model->IsLoggedIn(); }));
  EXPECT_FALSE(m_model->IsReconnecting());
  EXPECT_EQ(m_env->view.ended, 0);
  EXPECT_TRUE(m_env->view.errors.empty());
  // One reconnect for the notice and the close together.
  for (int i = 0; i < 20; ++i) WaitFor([] { return false; }, std::chrono::milliseconds(20));
  // One login from the start and one from the reconnect.
  EXPECT_EQ(m_host->CountReceived("syslogin"), 2);
}

// After a loss the console keeps trying for a while, as a restarting server needs time, and ends
// with the usual message only if none comes back.
TEST_F(AdminSessionTest, AReconnectWithoutAServerEndsTheConsoleAfterTheWait) {
  StartLoggedIn();
  // The listener goes before the connection. In the other order the model could reconnect before
  // the port is closed.
  m_host->StopListening();
  m_host->CloseAll();
  ASSERT_TRUE(WaitFor([&] { return m_model->IsReconnecting(); }));
  EXPECT_EQ(m_env->view.ended, 0);  // not before the wait
  ASSERT_TRUE(WaitFor([&] { return m_env->view.ended == 1; }));
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, Text(console::IDS_NO_CONNECTION));
}

// A connection without a login is of no use to the console, so a server that accepts but does not
// answer ends it just as a missing one does.
TEST_F(AdminSessionTest, AReconnectedServerThatDoesNotLogInCountsAsFailed) {
  m_model = std::make_unique<CAdminDeskModel>(m_env->app, m_env->view, console_test::SilentServerTimings());
  StartLoggedIn();
  // Set after the first login, so only the login of the reconnect stays unanswered.
  m_host->reply = [](const std::string&) { return std::vector<std::string>{}; };
  m_host->CloseAll();
  ASSERT_TRUE(WaitFor([&] { return m_env->view.ended == 1; }));
  EXPECT_FALSE(m_model->IsLoggedIn());
}

// A command that finds no connection makes one itself, with a login, and then sends. Only one
// attempt is made: if it fails, the command returns false and the console ends.
TEST_F(AdminSessionTest, ACommandWithoutConnectionReconnectsOnce) {
  StartLoggedIn();
  m_model->DropConnection();
  EXPECT_TRUE(m_model->RestartServer());
  // No waiting is needed for this count: the reconnect and its login are complete when
  // RestartServer returns.
  EXPECT_EQ(m_host->CountReceived("syslogin"), 2);
  ASSERT_TRUE(WaitFor([&] { return m_host->CountReceived("restartserver") == 1; }));

  m_model->DropConnection();
  m_host->StopListening();
  // Nobody listens now, so the single attempt fails at once, with one error and one end.
  EXPECT_FALSE(m_model->RestartServer());
  EXPECT_EQ(m_env->view.ended, 1);
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, Text(console::IDS_NO_CONNECTION));
}

// New connection data go first into DictHost.xml, then into KelmoradAccessor.xml, and only after
// both is the server asked to restart. A failure at either step must stop there, since a restart
// would bring up a server that its clients look for elsewhere.
TEST_F(AdminSessionTest, ConnectionDataThatCannotBeWrittenAskNoRestart) {
  StartLoggedIn();
  // DictHost.xml without a connection tag cannot take the new data.
  std::ofstream(m_env->Folder() / "DictHost.xml", std::ios::binary | std::ios::trunc) << "<xml><server/></xml>";
  EXPECT_FALSE(m_model->ApplyConnectionSettings("10.0.0.7", "47000"));
  ASSERT_EQ(m_env->view.errors.size(), 1u);
  EXPECT_EQ(m_env->view.errors[0].message, Text(console::IDS_CONNECTION_WRITE_FAILED));
  EXPECT_EQ(m_host->CountReceived("restartserver"), 0);
  // A file that cannot take the data is left exactly as it was.
  EXPECT_EQ(m_env->ReadFile("DictHost.xml"), "<xml><server/></xml>");

  // A damaged accessor file stops after DictHost.xml was written.
  m_env->WriteDictHostXml(m_host->Port());
  std::ofstream(m_env->Folder() / "KelmoradAccessor.xml", std::ios::binary | std::ios::trunc) << "<xml><connection>";
  // The first file is fine again, so this call gets as far as the accessor file, whose markup is
  // cut off, and fails there.
  EXPECT_FALSE(m_model->ApplyConnectionSettings("10.0.0.7", "47000"));
  EXPECT_EQ(m_env->view.errors.size(), 2u);
  // The first step is not undone: DictHost.xml keeps the new address and port although the call
  // returned false.
  EXPECT_NE(m_env->ReadFile("DictHost.xml").find("<type port=\"47000\" server=\"10.0.0.7\">"), std::string::npos);
  EXPECT_EQ(m_env->ReadFile("KelmoradAccessor.xml"), "<xml><connection>");
  EXPECT_EQ(m_host->CountReceived("restartserver"), 0);
}

}  // namespace
