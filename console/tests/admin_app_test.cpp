// The console's start-up decisions, its texts and what it keeps in the
// registry, and the smaller dialogs' models.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/AdminDialogModels.h"
#include "console/ConsoleStrings.h"
#include "console/tests/console_support.h"
#include "foundation/RegValue.h"
#include "platform/fs/WinPath.h"

namespace {

using console_test::ConsoleEnvironment;

// The number is major * 100 + minor, each part read as an integer: "5.2" and "5.02" both give 502,
// "6.10" gives 610 and "7" alone gives 700. Blanks and tabs around the digits are skipped. A text
// without a version, or an empty one, falls back to 502. The part limit keeps the result inside an
// int: 999999 * 100 + 999999 is 100999899.
TEST(AdminDeskApp, VersionOfTheUpdateQuery) {
  struct Case {
    const char* text;
    int version;
  };
  const Case cases[] = {
      {"<fullappname>KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02</fullappname>", 502},
      {"<fullappname>X V. 5.2</fullappname>", 502},
      {"<fullappname>X V. 6.10</fullappname>", 610},
      {"<fullappname>X V. 7</fullappname>", 700},
      {"<fullappname>X V.  6.\t3</fullappname>", 603},
      {"<fullappname>X V. 1234567.1234567</fullappname>", 999999 * 100 + 999999},  // each part at most 999999
      {"<fullappname>no version</fullappname>", 502},
      {"", 502},
  };
  for (const Case& c : cases) EXPECT_EQ(CAdminDeskApp::ParseVersionNumber(c.text), c.version) << c.text;
}

// The last argument ends up unchanged as MNO, so passing it in makes the address predictable here.
// The version is the number of ParseVersionNumber, which is why an empty name still yields
// VERSION=502.
TEST(AdminDeskApp, UpdateAddress) {
  EXPECT_EQ(CAdminDeskApp::BuildUpdateUrl("http://u.example/", "x V. 6.10", kEditionIntranet, "EN", 1700000000),
            "http://u.example/update/update.asp?VERSION=610&TYPE=IN&LANGUAGE=EN&MNO=1700000000");
  // The language is percent-encoded: a bare & in "D&E" would end the LANGUAGE value and begin
  // another parameter.
  EXPECT_EQ(CAdminDeskApp::BuildUpdateUrl("http://u.example/", "", kEditionNetwork, "D&E", 5),
            "http://u.example/update/update.asp?VERSION=502&TYPE=NW&LANGUAGE=D%26E&MNO=5");
}

// The cases pin down that MINIMIZED counts only behind a RUN switch, that the switch may start
// with - or /, and that case does not matter. MINIMIZED alone, behind another switch or written as
// a switch itself leaves the window shown.
TEST(AdminDeskApp, CommandLineLanguageAndRegistryHome) {
  struct Case {
    std::vector<const char*> args;
    bool minimized;
  };
  const Case cases[] = {
      {{"-RUN", "MINIMIZED"}, true},   {{"/run", "minimized"}, true},
      {{"-Run", "Minimized"}, true},   {{"MINIMIZED"}, false},
      {{"-X", "MINIMIZED"}, false},    {{"-RUN"}, false},
      {{"-RUN", "-MINIMIZED"}, false}, {{}, false},
  };
  ConsoleEnvironment env("app");
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("AdminDesk")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    // By convention argv ends with a null pointer that argc does not count, so the size passed
    // below is the arguments plus the program name.
    argv.push_back(nullptr);
    // A new object for each case, so that the minimized flag of one case cannot carry over to the
    // next.
    CAdminDeskApp app;
    app.InitInstance(static_cast<int>(c.args.size()) + 1, argv.data());
    EXPECT_EQ(app.IsMinimized(), c.minimized) << (c.args.empty() ? "" : c.args[0]);
  }
  EXPECT_EQ(GetDefaultRegistryBase(), kConsoleRegistryBase);

  // No stored language: German, whatever the user's locale; a stored one wins.
  CRegValue(HKEY_CURRENT_USER, "Settings\\", "language").DeleteValue();
  char* argv[] = {const_cast<char*>("AdminDesk"), nullptr};
  CAdminDeskApp fresh;
  fresh.InitInstance(1, argv);
  EXPECT_EQ(fresh.GetLanguage(), "DE");
  // The language is written between two application objects because InitInstance is what reads it:
  // the second object sees EN, while the first has already settled on DE.
  CRegValue(HKEY_CURRENT_USER, "Settings\\", "language").WriteString("EN");
  CAdminDeskApp english;
  english.InitInstance(1, argv);
  EXPECT_EQ(english.GetLanguage(), "EN");
  EXPECT_FALSE(english.GetProgramFolder().empty());
  // Callers append file names directly to this folder, as the help path and the deployment
  // template do, so the closing slash is part of the contract.
  EXPECT_EQ(english.GetProgramFolder().back(), '/');
}

// Texts and help path follow the language at the time of the call, so one application object can
// be switched back and forth. The edition likewise follows the registry at each call: the same
// object gives a new answer after every write below.
TEST(AdminDeskApp, TextsByLanguageAndTheEdition) {
  ConsoleEnvironment env("texts");
  CAdminDeskApp& app = env.app;
  EXPECT_EQ(app.Text(console::IDS_ERROR_TITLE), "Fehler");
  app.SetLanguage("EN");
  EXPECT_EQ(app.Text(console::IDS_ERROR_TITLE), "Error");
  app.SetLanguage("FR");  // no French texts: English
  EXPECT_EQ(app.Text(console::IDS_ERROR_TITLE), "Error");
  EXPECT_EQ(app.GetHelpPath(), app.GetProgramFolder() + "../Help/Server/Index_en.htm");
  app.SetLanguage("DE");
  EXPECT_EQ(app.GetHelpPath(), app.GetProgramFolder() + "../Help/Server/Index.htm");

  CRegValue version(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "AppVersion");
  EXPECT_EQ(app.GetEdition(), kEditionNetwork);  // nothing recorded
  // 0x00010003 has 3 in its low 16 bits and 1 above them. Comparing the whole value with 3 would
  // miss the intranet edition.
  version.WriteBinaryDWord(0x00010003);
  EXPECT_EQ(app.GetEdition(), kEditionIntranet);  // the low 16 bits
  // A number that stands for no known edition counts as the network edition, the same as a missing
  // value.
  version.WriteBinaryDWord(9);
  EXPECT_EQ(app.GetEdition(), kEditionNetwork);
}

// The control texts, titles and tray texts of the model, first in German, then after a switch of
// the language, and finally for the other edition. No server is needed, since the model is not
// started.
TEST(AdminDeskModelTexts, ControlsTitleTrayAndLanguageSwitch) {
  ConsoleEnvironment env("modeltexts");
  CAdminDeskModel model(env.app, env.view, console_test::FastTimings());
  // The texts are single-byte strings: \xF6 is the one byte of the o umlaut. A literal typed in
  // UTF-8 would hold two bytes and fail the comparison.
  EXPECT_EQ(model.TipText(IDC_USERDICTYES), "Verwendung des Benutzerw\xF6rterbuches aktiviert");
  // A control without a tip gives an empty string.
  EXPECT_EQ(model.TipText(IDC_HELP), "");
  EXPECT_EQ(model.ControlText(IDC_UPDATE), "Update im Internet suchen");
  EXPECT_EQ(model.InitialTitle(), "Administration KELMORAD 2012 Netzwerkversion Server");
  EXPECT_EQ(model.TrayTip(), "KELMORAD 2012 Netzwerkversion Administration");
  EXPECT_EQ(model.TrayMenuId(), console::IDR_TRAYMENU_DE);
  EXPECT_FALSE(model.BuildsWebOfficeSetup());

  model.ToggleLanguage();
  EXPECT_EQ(env.app.GetLanguage(), "EN");
  // The switch is stored at once under the user's settings, the value a later InitInstance starts
  // from.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Settings\\", "language").ReadString(""), "EN");
  EXPECT_EQ(model.TipText(IDC_USERDICTYES), "user dictionary enabled");
  EXPECT_EQ(model.TrayMenuId(), console::IDR_TRAYMENU_EN);
  EXPECT_EQ(model.TrayShowText(), "Show KELMORAD Administration");
  // At least one notification is required, not an exact number, so the view may be refreshed more
  // often without breaking the test.
  EXPECT_GE(env.view.stateChanges, 1);
  // The toggle leads from German to English and from any other language tried here to German, so
  // FR ends at DE and not at EN.
  env.app.SetLanguage("FR");
  model.ToggleLanguage();
  EXPECT_EQ(env.app.GetLanguage(), "DE");

  CRegValue(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "AppVersion").WriteBinaryDWord(3);
  // The same model answers differently after the registry write, so the edition must not be cached
  // when the model is made.
  EXPECT_TRUE(model.BuildsWebOfficeSetup());
  EXPECT_EQ(model.InitialTitle(), "Administration KELMORAD 2012 Intranet Server");
}

// Product and version of the about box come from the full name in the login reply. A name of two
// halves, "German|English", is cut to the half of the current language, here German. The version
// is taken over as written: "V. 6.10" gives "Version 6.10" and "V. 2012" gives "Version 2012",
// without the arithmetic of ParseVersionNumber.
TEST(AdminDeskModelTexts, TheAboutBoxNamesTheServersVersion) {
  ConsoleEnvironment env("about");
  CAdminDeskModel model(env.app, env.view, console_test::FastTimings());
  EXPECT_EQ(model.AboutCaption(), "Info KELMORAD Server");
  // Before the login: the product and the version of DictHost.xml (none: 5.02).
  EXPECT_EQ(model.AboutProduct(), "KELMORAD 2012");
  EXPECT_EQ(model.AboutVersion(), "Version 5.02");
  struct Case {
    std::string reply;
    const char* product;
    const char* version;
  };
  const Case cases[] = {
      {console_test::SysLoginReply("KELMORAD 2012 Netzwerk V. 6.10|KELMORAD 2012 Network V. 6.10"),
       "KELMORAD 2012 Netzwerk V. 6.10", "Version 6.10"},
      {console_test::SysLoginReply("KELMORAD Network Dictionary Server V. 2012"),
       "KELMORAD Network Dictionary Server V. 2012", "Version 2012"},
      {console_test::SysLoginReply("KELMORAD Server"), "KELMORAD Server", "Version 5.02"},
  };
  for (const Case& c : cases) {
    // The reply is handed to the model directly, without a socket. All cases share one model, so
    // the last one also shows that a name without a version goes back to 5.02 and does not keep
    // the 2012 of the case before.
    model.OnMessage(nullptr, c.reply);
    EXPECT_EQ(model.AboutProduct(), c.product);
    EXPECT_EQ(model.AboutVersion(), c.version);
  }
}

// The window's size goes in and a position comes out, or nullopt when the size is not acceptable.
// A width of 99 is refused while 400 is taken.
TEST(AdminDeskModelTexts, WindowRecordsAndPosition) {
  ConsoleEnvironment env("records");
  CAdminDeskModel model(env.app, env.view, console_test::FastTimings());
  // First start: nothing stored, so the top-left corner.
  EXPECT_EQ(model.RestoredPosition(400, 300), std::make_pair(0, 0));
  EXPECT_EQ(model.RestoredPosition(99, 300), std::nullopt);
  // Not stored before the window is ready.
  model.StoreWindowRect(10, 20, 410, 320);
  // The rectangle just passed has its corner at 10, 20, so a result of 0, 0 shows that it was
  // dropped. The model has not been started and is therefore not ready.
  EXPECT_EQ(model.RestoredPosition(400, 300), std::make_pair(0, 0));

  model.StoreWindowTitle();
  CRegValue title(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "Window\\", "title");
  // No login has supplied a server name yet, so the title is the bare prefix with its trailing
  // blank.
  EXPECT_EQ(title.ReadString(""), "Administration ");
  // The handle a second console posts its show request to: the window's.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Window\\", "hwnd").ReadDWord(0), env.view.WindowHandle());
}

// The return value is the state the check box has to show afterwards, which need not be the state
// that was asked for. Switching on depends on the answer to a question, switching off does not.
TEST(AdminDeskModelTexts, SpecialCharacterReplacementAsksBeforeSwitchingOn) {
  ConsoleEnvironment env("replace");
  CAdminDeskModel model(env.app, env.view, console_test::FastTimings());
  CRegValue stored(HKEY_LOCAL_MACHINE, kProductRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\",
                   "ReplaceCompTexts");
  // The view gives these answers in place of a user.
  env.view.answers = {IDNO};
  EXPECT_FALSE(model.OnReplaceCompTexts(true));
  // The default "absent" stands for a missing value. With an empty default, a value stored as an
  // empty string could not be told apart from none.
  EXPECT_EQ(stored.ReadString("absent"), "absent");  // nothing stored after No
  ASSERT_EQ(env.view.messages.size(), 1u);
  EXPECT_EQ(env.view.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(env.view.messages[0].icon, MessageIcon::Question);

  env.view.answers = {IDYES};
  EXPECT_TRUE(model.OnReplaceCompTexts(true));
  // 7 is neither on nor off, so a value that is missing shows up as 7 and cannot pass for either
  // state.
  EXPECT_EQ(stored.ReadDWord(7), 1u);
  EXPECT_TRUE(model.ReadReplaceCompTexts());
  EXPECT_FALSE(model.OnReplaceCompTexts(false));  // no question
  // Still the two questions of the switching-on attempts.
  EXPECT_EQ(env.view.messages.size(), 2u);
  EXPECT_EQ(stored.ReadDWord(7), 0u);
}

// The user agrees, but the write fails. The model must then report the error and return the stored
// state, otherwise the box would show a setting that does not hold.
TEST(AdminDeskModelTexts, ASpecialCharacterSettingThatCannotBeStoredIsNotShown) {
  ConsoleEnvironment env("replacefail", "EN");
  CAdminDeskModel model(env.app, env.view, console_test::FastTimings());
  // A machine hive that cannot be opened.
  const std::filesystem::path hive = env.Folder() / "registry" / "machine.registry";
  // Putting a folder where the hive file belongs makes opening it fail for root too. Taking away
  // file permissions would not, since root passes them.
  std::filesystem::remove(hive);
  std::filesystem::create_directories(hive);
  env.view.answers = {IDYES};
  EXPECT_FALSE(model.OnReplaceCompTexts(true));  // the box goes back to what is stored
  ASSERT_EQ(env.view.errors.size(), 1u);
  EXPECT_EQ(env.view.errors[0].message, env.app.Text(console::IDS_REPLACE_WRITE_FAILED));
  EXPECT_FALSE(model.ReadReplaceCompTexts());
}

// An error dialog gets the stored contact together with the message, so that users know whom to
// call. The contact is saved through one object and read back by the model, which proves that both
// use the same registry place.
TEST(AdminDeskModelTexts, TheErrorDialogShowsTheContactAndTheUpdatePage) {
  ConsoleEnvironment env("errorinfo", "EN");
  CAdminDeskModel model(env.app, env.view, console_test::FastTimings());
  CAdminContactModel contact;
  contact.name = "Anna Admin";
  contact.email = "anna@example.org";
  contact.phone = "+49 30 1234";
  ASSERT_TRUE(contact.Save());
  const CAdminErrorInfo info = model.MakeErrorInfo("It failed", "Error");
  EXPECT_EQ(info.templateId, IDD_ADMIN_ERROR_EN);
  EXPECT_EQ(info.message, "It failed");
  EXPECT_EQ(info.name, "Anna Admin");
  EXPECT_EQ(info.email, "anna@example.org");
  EXPECT_EQ(info.phone, "+49 30 1234");
  // rfind with start position 0 matches only at the beginning and so tests for a prefix. The value
  // after MNO= is left out because this test does not control it.
  EXPECT_EQ(info.updateUrl.rfind(std::string(CAdminDeskApp::kUpdateAddress) + "update/update.asp?VERSION=502&TYPE=NW&"
                                                                              "LANGUAGE=EN&MNO=",
                                 0),
            0u)
      << info.updateUrl;
}

// Loading without a key is no error and leaves the three fields empty. Saving writes empty values
// too, so afterwards the key exists with all three names, in the order name, email, phone.
TEST(AdminContact, MissingKeyReadsEmptyAndSaveCreatesIt) {
  ConsoleEnvironment env("contact");
  CAdminContactModel contact;
  contact.Load();
  EXPECT_EQ(contact.name + contact.email + contact.phone, "");
  ASSERT_TRUE(contact.Save());  // three empty values
  std::vector<std::string> names;
  CRegValue key(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", "");
  EXPECT_TRUE(key.EnumValueNames(names, "UserInfo\\"));
  EXPECT_EQ(names, (std::vector<std::string>{"saname", "saemail", "saphone"}));
}

// Save has to return false when the registry cannot be written, so that a caller can tell the
// user. The folder in the hive's place provokes that for every account.
TEST(AdminContact, AFailedWriteIsReported) {
  ConsoleEnvironment env("contactfail");
  // A machine hive that cannot be opened.
  const std::filesystem::path hive = env.Folder() / "registry" / "machine.registry";
  std::filesystem::remove(hive);
  std::filesystem::create_directories(hive);
  CAdminContactModel contact;
  contact.name = "x";
  EXPECT_FALSE(contact.Save());
}

// The model reads address and port from the text of DictHost.xml, prepares the socket test of the
// connection dialog and validates what was typed. Without a connection tag it proposes localhost
// and 46601.
TEST(AdminConnectionModel, DefaultsRememberedValuesAndTheCheck) {
  CAdminConnectionModel none;
  none.ReadConnection("<xml><server/></xml>");
  EXPECT_EQ(none.GetAddress(), "localhost");
  EXPECT_EQ(none.GetPort(), "46601");

  CAdminConnectionModel model;
  model.ReadConnection(
      "<xml><connection><type port=\"47011\" server=\"dict\" maxretry=\"3\">s</type></connection></xml>");
  EXPECT_EQ(model.GetAddress(), "dict");
  EXPECT_EQ(model.GetPort(), "47011");
  CSocketTest test;
  // Address and port are those just read. Trying to listen on them would fail because the server
  // itself holds the port, so the listen part is skipped. Another address and port, as in the next
  // call, get the full test.
  model.PrepareCheck(test, "dict", "47011");
  EXPECT_EQ(test.GetSkipListen(), 1);  // the running server serves that port
  EXPECT_EQ(test.GetPort(), 47011);
  model.PrepareCheck(test, "10.0.0.1", "47012");
  EXPECT_EQ(test.GetSkipListen(), 0);
  EXPECT_EQ(test.GetAddress(), "10.0.0.1");
  model.PrepareCheck(test, "dict", "");
  EXPECT_EQ(test.GetPort(), 0);  // fails the check

  struct Case {
    const char* address;
    const char* port;
    bool valid;
  };
  // A port needs digits only and a value from 1 to 65535. Quotation marks and ampersands in the
  // address are refused, as it is stored in an XML attribute of DictHost.xml, where they would
  // break the markup.
  const Case cases[] = {{"dict", "47011", true},  {"10.0.0.1", "1", true},   {"dict", "65535", true},
                        {"dict", "65536", false}, {"dict", "0", false},      {"dict", "", false},
                        {"dict", "12a", false},   {"dict", "123456", false}, {"di\"ct", "47011", false},
                        {"", "47011", false},     {"a&b", "47011", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CAdminConnectionModel::Validate(c.address, c.port), c.valid) << c.address << ":" << c.port;
  }
}

TEST(AdminWebOfficeModel, TheProposedAddress) {
  EXPECT_EQ(CAdminWebOfficeModel::DefaultAddress(
                "<xml><connection><type port=\"1\" server=\"intranet01\">s</type></connection></xml>"),
            "http://intranet01/Kelmorad2012");
  EXPECT_EQ(CAdminWebOfficeModel::DefaultAddress(
                "<xml><connection><type port=\"1\" server=\"HTTPS://intra\">s</type></connection></xml>"),
            "HTTPS://intra/Kelmorad2012");
  EXPECT_EQ(CAdminWebOfficeModel::DefaultAddress("<xml></xml>"), "");
  // What is proposed passes the check.
  EXPECT_EQ(CAdminWebOfficeModel::CheckAddress("http://intranet01/Kelmorad2012").problem,
            CAdminWebOfficeModel::AddressProblem::None);
}

// CheckAddress sorts an address into accepted, too long, without valid host, or holding a
// character that cannot be carried, and in the last case names the character. AddressMessage
// builds the warning from the same decision.
TEST(AdminWebOfficeModel, OnlyAnAddressTheInstallerCanCarryPasses) {
  console::RegisterConsoleStrings();  // the program's application object does this
  using Problem = CAdminWebOfficeModel::AddressProblem;
  struct Case {
    std::string address;
    Problem problem;
    char character;
  };
  const std::size_t most = CAdminWebOfficeModel::MaxAddressLength();
  const std::string longest = "http://intranet/" + std::string(most - 16, 'k');
  // Some characters depend on their place. Brackets are fine around an IPv6 host but refused in
  // the path, and % is fine only before two hex digits: "%20" passes, "%2" and "%zz" do not. A
  // port must lie in 1 to 65535 and may not be empty after its colon.
  const Case cases[] = {
      {"http://intranet01/Kelmorad2012", Problem::None, 0},
      {"https://intranet.example.org:8443/Kelmorad2012", Problem::None, 0},
      {"HTTP://10.0.0.5", Problem::None, 0},
      {"http://[fe80::1]:81/K", Problem::None, 0},
      {"http://intra/Kelm%20rad/~x_y-z.(1)", Problem::None, 0},
      {longest, Problem::None, 0},
      {longest + "k", Problem::TooLong, 0},
      // Without a scheme the quick-search tool takes http.
      {"intranet01/Kelmorad2012", Problem::None, 0},
      {"intranet01:8080/Kelmorad2012", Problem::None, 0},
      {"10.0.0.5", Problem::None, 0},
      {"[fe80::1]:81/K", Problem::None, 0},
      {"", Problem::NoHost, 0},
      {"ftp://intranet01/Kelmorad2012", Problem::NoHost, 0},
      {"http:/intranet01", Problem::NoHost, 0},
      {"/Kelmorad2012", Problem::NoHost, 0},
      {"intra net/K", Problem::BadCharacter, ' '},
      {"http://", Problem::NoHost, 0},
      {"http:///Kelmorad2012", Problem::NoHost, 0},
      {"http://intra:0/K", Problem::NoHost, 0},
      {"http://intra:65536/K", Problem::NoHost, 0},
      {"http://intra:/K", Problem::NoHost, 0},
      {"http://user@intra/K", Problem::NoHost, 0},
      {"http://.intra/K", Problem::NoHost, 0},
      {"http://[fe80::1/K", Problem::NoHost, 0},
      {"http://intra net/K", Problem::BadCharacter, ' '},
      {"http://intra/K\"><b>", Problem::BadCharacter, '"'},
      {"http://intra/K?x=1", Problem::BadCharacter, '?'},
      {"http://intra/K#top", Problem::BadCharacter, '#'},
      {"http://intra/K[1]", Problem::BadCharacter, '['},
      {"http://intra\\K", Problem::BadCharacter, '\\'},
      {"http://intra/K%2", Problem::BadCharacter, '%'},
      {"http://intra/K%zz", Problem::BadCharacter, '%'},
      {"http://intra/K\tx", Problem::BadCharacter, '\t'},
      {"http://intra/M\xFCnchen", Problem::BadCharacter, '\xFC'},
  };
  for (const Case& c : cases) {
    const CAdminWebOfficeModel::AddressCheck check = CAdminWebOfficeModel::CheckAddress(c.address);
    EXPECT_EQ(check.problem, c.problem) << c.address;
    // The character is 0 unless the problem is a bad character, so callers should look at it only
    // in that case.
    EXPECT_EQ(check.character, c.character) << c.address;
    // An empty message means that the address is accepted, so both functions must agree on each
    // case.
    EXPECT_EQ(CAdminWebOfficeModel::AddressMessage(c.address, "EN").empty(), c.problem == Problem::None) << c.address;
  }
  EXPECT_EQ(CAdminWebOfficeModel::AddressMessage("ftp://intra/K", "EN"),
            "The address \"ftp://intra/K\" cannot be written into Quick Search: it names no valid host (with a "
            "port from 1 to 65535 when one follows).\n\nPlease enter the full address of the intranet pages, for "
            "example http://intranet01/Kelmorad2012.");
  // A blank is hard to see between quotes, so the message adds its name. A control character, as
  // the tab below, is given by its code instead.
  EXPECT_NE(CAdminWebOfficeModel::AddressMessage("http://a b", "DE").find("das Zeichen \" \" (Leerzeichen)"),
            std::string::npos);
  EXPECT_NE(CAdminWebOfficeModel::AddressMessage("http://a<b", "EN").find("the character \"<\""), std::string::npos);
  EXPECT_NE(CAdminWebOfficeModel::AddressMessage("http://a\tb", "EN").find("the character 0x09"), std::string::npos);
  EXPECT_NE(CAdminWebOfficeModel::AddressMessage(longest + "k", "EN").find("longer than 102 characters"),
            std::string::npos);
}

// A patcher that records what it was asked.
class RecordingPatcher : public CSlotPatcher {
 public:
  // Takes the place of the real patching: no file is touched, and the caller gets whatever the
  // test has put into `result`.
  int Patch(std::string templatePath, std::string outputPath, std::string server, int port, int version,
            int installoffice, std::string appname, std::string fullappname, std::string dicname, std::string language,
            std::string installpath) override {
    // The numbers become text so that a call fits into one vector. The tests rely on the
    // positions: 2 is the server, 3 the port and 10 the install path.
    calls.push_back({templatePath, outputPath, server, std::to_string(port), std::to_string(version),
                     std::to_string(installoffice), appname, fullappname, dicname, language, installpath});
    return result;
  }
  std::vector<std::vector<std::string>> calls;
  // What Patch returns: the model takes 1 as written and 0 as failed.
  int result = 1;
};

// Build combines the connection read before with the names and folder of the application, calls
// the patcher once and turns its result into a title and a text for the user.
TEST(AdminClientDeployModel, WhatIsPatchedAndWhatIsSaid) {
  ConsoleEnvironment env("deploy");
  const std::string folder = env.app.GetProgramFolder();
  CAdminClientDeployModel model;
  model.ReadConnection("<xml><connection><type port=\"47011\" server=\"dict\">s</type></connection></xml>");
  RecordingPatcher patcher;
  CAdminClientDeployModel::Outcome outcome = model.Build(patcher, env.app, "App", "Full", false, "/ignored");
  ASSERT_EQ(patcher.calls.size(), 1u);
  // The flag is false, so "/ignored" is not passed on and the last argument stays empty. Template
  // and output both lie in the program folder.
  EXPECT_EQ(patcher.calls[0], (std::vector<std::string>{folder + "ClientDeploy.wtm", folder + "ClientDeploy", "dict",
                                                        "47011", "2", "0", "App", "Full", "", "DE", ""}));
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.title, "Hinweis");
  EXPECT_NE(outcome.text.find("'ClientDeploy' wurde im Verzeichnis '" + folder + "' erzeugt"), std::string::npos)
      << outcome.text;

  model.Build(patcher, env.app, "App", "Full", true, "/srv/kelmorad");
  EXPECT_EQ(patcher.calls[1][10], "/srv/kelmorad");

  // Without a connection tag: an empty server and port 0, as the dialog shows them.
  CAdminClientDeployModel bare;
  bare.ReadConnection("<xml></xml>");
  // From here on the patcher reports a failure, so the outcome must carry the error title and name
  // the template.
  patcher.result = 0;
  outcome = bare.Build(patcher, env.app, "App", "Full", true, "");
  EXPECT_EQ(patcher.calls[2][2], "");
  EXPECT_EQ(patcher.calls[2][3], "0");
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.title, "Fehler");
  EXPECT_NE(outcome.text.find("die Vorlage 'ClientDeploy.wtm'"), std::string::npos) << outcome.text;
}

// Uses the real patcher and provokes two file errors, each in both languages. The reason must
// follow the console's language and not the locale the test runs under.
TEST(AdminClientDeployModel, AFailureGivesTheSystemsReasonInTheConsolesLanguage) {
  ConsoleEnvironment env("deploy-reason");
  // The program folder is a path in the application's own notation. It is mapped before
  // std::filesystem works on it.
  const std::filesystem::path folder = platform::MapWindowsPath(env.app.GetProgramFolder());
  CAdminClientDeployModel model;
  model.ReadConnection("<xml><connection><type port=\"47011\" server=\"dict\">s</type></connection></xml>");
  CSlotPatcher patcher;
  struct Case {
    const char* language;
    bool templatePresent;  // else the template is missing; with it, a folder is in the output's place
    const char* reason;
  };
  const Case cases[] = {
      {"DE", false, "(Datei oder Verzeichnis nicht gefunden)"},
      {"EN", false, "(No such file or directory)"},
      {"DE", true, "(Ist ein Verzeichnis)"},
      {"EN", true, "(Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.templatePresent ? " output" : " template"));
    std::error_code ec;
    // Both paths are cleared first, because the cases share one folder and the third would
    // otherwise depend on what the earlier ones left.
    std::filesystem::remove_all(folder / CAdminClientDeployModel::kTemplateName, ec);
    std::filesystem::remove_all(folder / CAdminClientDeployModel::OutputName(), ec);
    if (c.templatePresent) {
      std::ofstream(folder / CAdminClientDeployModel::kTemplateName) << "template";
      // The folder in the output's place holds a subfolder. An empty folder could be deleted by a
      // plain remove, a filled one cannot, so writing the output is bound to fail.
      std::filesystem::create_directories(folder / CAdminClientDeployModel::OutputName() / "in-the-way");
    }
    env.app.SetLanguage(c.language);
    const CAdminClientDeployModel::Outcome outcome = model.Build(patcher, env.app, "App", "Full", false, "");
    EXPECT_FALSE(outcome.written);
    // The system's reason is the last paragraph of the message. Adding 2 skips the two line breaks
    // before it.
    const std::size_t last = outcome.text.rfind("\n\n");
    ASSERT_NE(last, std::string::npos) << outcome.text;
    EXPECT_EQ(outcome.text.substr(last + 2), c.reason) << outcome.text;
  }
}

}  // namespace
