// The console's smaller dialogs: each in German and English (screenshots),
// and what they take, check and refuse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <cerrno>
#include <fstream>

#include "console/AdminConnectionDlg.h"
#include "console/AdminErrorDlg.h"
#include "console/AdminImportDlg.h"
#include "console/AdminSetupDlgs.h"
#include "console/ConnectingDlg.h"
#include "console/ConsoleStrings.h"
#include "foundation/desktop/IPCheckDlg.h"
#include "console/tests/console_support.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "foundation/SystemErrors.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"

namespace {

using console_test::ConsoleEnvironment;
using platform::testing::CScriptedUi;
using platform::testing::SaveScreenshot;

// The loops copy these into std::string, so that == compares the text and not the pointers.
const char* const kLanguages[] = {"DE", "EN"};

// The language part of a picture's name. Whatever is not "DE" counts as English.
std::string Lower(const std::string& language) { return language == "DE" ? "de" : "en"; }

// Shows a dialog as the user would see it and writes its picture.
void Shoot(platform::CDialog& dialog, const std::string& name, const std::string& language) {
  // Initialises the dialog without DoModal, so no modal loop starts and the call returns. The
  // dialog is left filled and hidden, and callers can go on to read its controls.
  dialog.OnInitDialog();
  dialog.adjustSize();
  EXPECT_FALSE(SaveScreenshot(dialog, name, Lower(language)).empty()) << name;
  dialog.hide();
}

// The configuration the dialogs are given. Server "dictserver" and port 46048 come back below as
// the proposed values, and 46048 also decides whether the connection dialog regards a port as new.
const std::string kDictHost =
    "<xml><connection><type port=\"46048\" server=\"dictserver\" maxretry=\"3\">socket</type></connection></xml>";

TEST(AdminDialogs, EveryDialogInGermanAndEnglish) {
  ConsoleEnvironment env("dialog-shots");
  for (const std::string language : kLanguages) {
    // Set before any dialog is built: some take the language as an argument, while the client
    // setup dialog is handed the application object instead.
    env.app.SetLanguage(language);
    const bool german = language == "DE";
    {
      CConnectingDlg dialog;
      dialog.SetTime("00:03");
      Shoot(dialog, "ConnectingDlg", language);
    }
    {
      CAdminConnectionDlg dialog(language, kDictHost);
      Shoot(dialog, "AdminConnectionDlg", language);
      EXPECT_EQ(dialog.GetDlgItemText(CAdminConnectionDlg::IDC_ADDRESS), "dictserver");
      EXPECT_EQ(dialog.GetDlgItemText(CAdminConnectionDlg::IDC_PORT), "46048");
      // The literal is split after \xDC because b and e are hex digits too, and the escape would
      // otherwise swallow them.
      EXPECT_EQ(dialog.GetDlgItemText(platform::IDOK), german ? "\xDC" "bernehmen" : "Apply");
    }
    {
      // Shoot does not fit here, since the check timer has to be stopped between OnInitDialog and
      // the picture. Left running, it could start a real connection check.
      CIPCheckDlg dialog(nullptr, language);
      dialog.OnInitDialog();
      dialog.KillTimer(CIPCheckDlg::kCheckTimer);  // the picture only
      dialog.adjustSize();
      EXPECT_FALSE(SaveScreenshot(dialog, "IPCheckDlg", Lower(language)).empty());
      EXPECT_EQ(dialog.GetDlgItemText(CIPCheckDlg::IDC_WAIT_TEXT).rfind(german ? "Ihre TCP/IP" : "Checking given", 0),
                0u);
    }
    {
      CAdminClientDeployDlg dialog(env.app, kDictHost, "KELMORAD 2012 Netzwerk", "KELMORAD 2012|KELMORAD 2012");
      Shoot(dialog, "AdminClientDeployDlg", language);
      EXPECT_EQ(dialog.GetWindowText(), german ? "Client-Installationsprogramm erzeugen" : "Create client setup");
      EXPECT_EQ(dialog.GetDlgItemText(platform::IDOK), german ? "Erzeugen" : "Create");
      EXPECT_EQ(dialog.GetDlgItemText(CAdminClientDeployDlg::IDC_SERVER), "dictserver");
      // The standard path is preselected, and so the field for an own path is disabled until the
      // other choice is made.
      EXPECT_EQ(dialog.IsDlgButtonChecked(CAdminClientDeployDlg::IDC_STANDARD_PATH), platform::BST_CHECKED);
      EXPECT_FALSE(dialog.IsDlgItemEnabled(CAdminClientDeployDlg::IDC_PATH));
    }
    {
      // This dialog takes no language; the template number selects it, 400 for German and 401 for
      // English.
      CAdminWebOfficeDlg dialog(german ? 400 : 401, kDictHost);
      Shoot(dialog, "AdminWebOfficeDlg", language);
      // The proposed address is built around the server name from the configuration.
      EXPECT_EQ(dialog.GetDlgItemText(CAdminWebOfficeDlg::IDC_SERVER), "http://dictserver/Kelmorad2012");
    }
    {
      CAdminContactDlg dialog(language);
      Shoot(dialog, "AdminContactDlg", language);
      EXPECT_EQ(dialog.GetDlgItemText(CAdminContactDlg::IDC_EMAIL_LABEL), german ? "Email" : "Mail");
    }
    {
      CAdminErrorInfo info;
      // The error dialog's language also comes from its template, 164 for German and 311 for
      // English, while the message is shown as the caller wrote it.
      info.templateId = german ? 164 : 311;
      info.message = german ? "Das Importieren ist fehlgeschlagen!" : "Import failed!";
      info.name = "Anna Admin";
      info.phone = "+49 30 1234";
      info.email = "anna@example.org";
      // A filled address is what makes the update button appear. The next test leaves it empty and
      // expects the button to be gone.
      info.updateUrl = "http://www.kelmorad.example/update/update.asp?VERSION=502";
      CAdminErrorDlg dialog(info);
      Shoot(dialog, "AdminErrorDlg", language);
      EXPECT_EQ(dialog.GetWindowText(), german ? "Fehler" : "Error");
      EXPECT_TRUE(dialog.IsDlgItemVisible(CAdminErrorDlg::IDC_UPDATE));
    }
    for (const auto kind :
         {CAdminImportDlg::Kind::Store2003, CAdminImportDlg::Kind::Csv, CAdminImportDlg::Kind::Star2000}) {
      CAdminImportDlg dialog(kind, language);
      const char* name = kind == CAdminImportDlg::Kind::Store2003 ? "AdminImport2003Dlg"
                         : kind == CAdminImportDlg::Kind::Csv     ? "AdminImportCsvDlg"
                                                                  : "AdminImport2000Dlg";
      Shoot(dialog, name, language);
      EXPECT_EQ(dialog.GetDlgItemText(platform::IDOK), german ? "Importieren" : "Import");
    }
    {
      // Three rows covering a word without subject, the same German word a second time, and a word
      // with an umlaut. The repeated "Kupplung" must stay a row of its own.
      const std::vector<CImportEntry> entries = {{"Kupplung", "", "hitch", ""},
                                                 {"Kupplung", "Eisenbahn", "coupling", "railroad"},
                                                 {"\xD6l", "Technik", "oil", "engineering"}};
      CAdminImportConfirmDlg dialog(entries, language);
      Shoot(dialog, "AdminImportConfirmDlg", language);
      auto* list = dialog.GetDlgItemAs<QTableWidget>(CAdminImportConfirmDlg::IDC_LIST);
      // An assert, because QTableWidget returns a null pointer for a cell that does not exist and
      // the lines below dereference it.
      ASSERT_EQ(list->rowCount(), 3);
      EXPECT_EQ(list->item(1, 3)->text().toStdString(), "railroad");
      // The entry holds the umlaut as the single byte D6, and the table holds Unicode, written
      // here as the UTF-8 bytes C3 96. A wrong conversion on the way would show up here.
      EXPECT_EQ(list->item(2, 0)->text(), QString::fromUtf8("\xC3\x96l"));
      EXPECT_EQ(list->horizontalHeaderItem(0)->text().toStdString(), german ? "Deutsches Wort" : "German word");
      EXPECT_EQ(list->columnWidth(0), CAdminImportConfirmDlg::kColumnWidth);
    }
  }
}

TEST(AdminDialogs, TheErrorDialogWithoutUpdateAddressShowsNoUpdateAndKeepsItsTitle) {
  console::RegisterConsoleStrings();  // the program's application object does this
  CAdminErrorInfo info;
  info.templateId = 311;
  info.message = "Connection to server couldn't be established!";
  CAdminErrorDlg dialog(info);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.GetWindowText(), "Error");
  // The button and both of its explanatory texts have to go together, or a note would remain about
  // a button that is not there.
  for (const int id : {CAdminErrorDlg::IDC_UPDATE, CAdminErrorDlg::IDC_UPDATE_NOTE, CAdminErrorDlg::IDC_UPDATE_HINT})
    EXPECT_FALSE(dialog.IsDlgItemVisible(id)) << id;
  // A given title replaces the template's "Error". It is taken literally, so a German title stands
  // over the English template.
  info.title = "Fehler beim Import";
  CAdminErrorDlg titled(info);
  titled.OnInitDialog();
  EXPECT_EQ(titled.GetWindowText(), "Fehler beim Import");
}

TEST(AdminDialogs, TheQuickSearchAddressIsCheckedBeforeTheDialogEnds) {
  ConsoleEnvironment env("dialog-weboffice");
  for (const std::string language : kLanguages) {
    const bool german = language == "DE";
    // Created anew for each language, so the count of messages starts at zero again.
    CScriptedUi ui;
    CAdminWebOfficeDlg dialog(german ? CAdminWebOfficeDlg::kTemplateGerman : CAdminWebOfficeDlg::kTemplateEnglish,
                              kDictHost);
    dialog.OnInitDialog();
    // Port 0 makes this address unacceptable. The rest has the same form as the address accepted
    // further down, so the port is the reason for the refusal.
    dialog.SetDlgItemText(CAdminWebOfficeDlg::IDC_SERVER, "intranet01:0/Kelmorad2012");
    dialog.OnOK();
    ASSERT_EQ(ui.Shown().size(), 1u);
    // The expected text comes from the model's own function, so this checks that the dialog shows
    // that message in the right language, not how it is worded.
    EXPECT_EQ(ui.Shown()[0].text, CAdminWebOfficeModel::AddressMessage("intranet01:0/Kelmorad2012", language));
    EXPECT_EQ(ui.Shown()[0].caption, german ? "Fehler" : "Error");
    EXPECT_NE(dialog.result(), platform::IDOK);
    EXPECT_EQ(dialog.GetServerPath(), "http://dictserver/Kelmorad2012");  // not taken over
    // The entry stays in the field for correction, while GetServerPath still gives the last
    // accepted value.
    EXPECT_EQ(dialog.GetDlgItemText(CAdminWebOfficeDlg::IDC_SERVER), "intranet01:0/Kelmorad2012");

    // Without a scheme the address is taken as entered.
    dialog.SetDlgItemText(CAdminWebOfficeDlg::IDC_SERVER, "intranet01/Kelmorad2012");
    dialog.OnOK();
    // Still one message in all, the one from the first attempt, so the second address was accepted
    // without a question.
    EXPECT_EQ(ui.Shown().size(), 1u);
    EXPECT_EQ(dialog.result(), platform::IDOK);
    EXPECT_EQ(dialog.GetServerPath(), "intranet01/Kelmorad2012");

    // How the console tells a refused installer (reason and all).
    CAdminErrorInfo info;
    info.templateId = german ? 164 : 311;
    info.message = std::string(german ? "Das Erzeugen der Schnellsuche ist fehlgeschlagen!"
                                      : "Creation of Quick Search failed!") +
                   "\n\n" + CAdminWebOfficeModel::AddressMessage("http://intra net/Kelmorad2012", language);
    info.name = "Anna Admin";
    CAdminErrorDlg error(info);
    Shoot(error, "AdminErrorDlg-websetup", language);

    // The server could not write the installer (as DictHost tells it): the
    // path as this machine writes it, the system's reason in the language.
    const std::string file = (env.Folder() / "blocked" / "Web" / "downloads" / "ClientDeploy").string();
    // ENOTDIR is the system's error for a path in which a part that should be a folder is
    // something else. SystemErrorMessage supplies its text in the dialog's language, and the path
    // stands in the middle of the sentence.
    info.message = std::string(german ? "Das Erzeugen der Schnellsuche ist fehlgeschlagen!\n\nDas Schnellsuche-Setup "
                                        "konnte nicht nach " + file + " geschrieben werden: "
                                      : "Creation of Quick Search failed!\n\nThe quick-search installer could not "
                                        "be written to " + file + ": ") +
                   SystemErrorMessage(ENOTDIR, language);
    CAdminErrorDlg written(info);
    Shoot(written, "AdminErrorDlg-websetup-written", language);
  }
}

TEST(AdminDialogs, TheLoginErrorsInGermanAndEnglish) {
  ConsoleEnvironment env("dialog-login");
  for (const std::string language : kLanguages) {
    const bool german = language == "DE";
    env.app.SetLanguage(language);
    const std::string token = "/opt/Kelmorad2012/Server/run/AdminToken";
    std::string unreadable, refused;
    // The format is looked up at run time, so the compiler cannot compare it with the arguments.
    // Their number, order and types have to match the text in both languages: port, token path,
    // reason and user here, port and path alone for the refusal.
    FormatPrintfRuntime(env.app.Text(console::IDS_LOGIN_TOKEN_UNREADABLE), unreadable, 46048, token.c_str(),
                        "Permission denied", "anna");
    FormatPrintfRuntime(env.app.Text(console::IDS_LOGIN_TOKEN_REFUSED), refused, 46048, token.c_str());
    struct Shot {
      const char* name;
      std::string text;
      std::vector<std::string> german, english;  // how it opens, then each argument in its place
    };
    // Each part includes some of the wording around its argument. Swapped arguments therefore
    // fail: the reason, for example, is expected in brackets directly after the token path.
    for (const Shot& shot :
         {Shot{"AdminErrorDlg-login-unreadable", unreadable,
               {"Der KELMORAD Server l\xE4uft (Port 46048)",
                "Verwaltungsschl\xFCssel " + token + " nicht lesen (Permission denied)", "usermod -aG kelmorad anna)"},
               {"The KELMORAD server is running (port 46048)", "administration token " + token + " (Permission denied)",
                "usermod -aG kelmorad anna)"}},
          Shot{"AdminErrorDlg-login-refused", refused,
               {"Der KELMORAD Server auf Port 46048 hat", "Verwaltungsschl\xFCssel " + token + " nicht angenommen"},
               {"The KELMORAD server on port 46048 did", "administration token " + token + ".\n"}}}) {
      SCOPED_TRACE(shot.name);
      const std::vector<std::string>& parts = german ? shot.german : shot.english;
      // The first part has to stand at the very beginning; the loop below only asks that the parts
      // occur somewhere.
      EXPECT_EQ(shot.text.rfind(parts[0], 0), 0u) << shot.text;
      for (const std::string& part : parts) EXPECT_NE(shot.text.find(part), std::string::npos) << part;
      CAdminErrorInfo info;
      info.templateId = german ? 164 : 311;
      info.message = shot.text;
      info.updateUrl = "http://www.kelmorad.example/update/update.asp?VERSION=502";
      CAdminErrorDlg dialog(info);
      Shoot(dialog, shot.name, language);
      // The whole message has to arrive in the control, line breaks included, so the text is
      // compared in full.
      EXPECT_EQ(dialog.GetDlgItemText(CAdminErrorDlg::IDC_MESSAGE), shot.text);
      EXPECT_EQ(dialog.GetWindowText(), german ? "Fehler" : "Error");
      EXPECT_TRUE(dialog.IsDlgItemVisible(CAdminErrorDlg::IDC_UPDATE));
    }
  }
}

TEST(AdminDialogs, TheContactIsReadAndWrittenAsEntered) {
  ConsoleEnvironment env("dialog-contact");
  CScriptedUi ui;
  {
    // The block ends this dialog's life before the values are read, so what is found afterwards
    // comes from the registry and not from the dialog.
    CAdminContactDlg dialog("DE");
    dialog.OnInitDialog();
    for (const int id : {CAdminContactDlg::IDC_NAME, CAdminContactDlg::IDC_EMAIL, CAdminContactDlg::IDC_PHONE})
      EXPECT_EQ(dialog.GetDlgItemText(id), "");
    dialog.SetDlgItemText(CAdminContactDlg::IDC_NAME, "J\xFCrgen Admin");
    dialog.SetDlgItemText(CAdminContactDlg::IDC_PHONE, "+49 30 1234");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), platform::IDOK);
  }
  // Reads a stored value back with "missing" as its fallback, which tells an absent value from one
  // stored empty. The unfilled e-mail address below depends on that difference.
  const auto value = [](const char* name) {
    return CRegValue(HKEY_LOCAL_MACHINE, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name)
        .ReadString("missing");
  };
  EXPECT_EQ(value("saname"), "J\xFCrgen Admin");
  EXPECT_EQ(value("saemail"), "");  // written also when empty
  EXPECT_EQ(value("saphone"), "+49 30 1234");
  // Opened in the other language to show that the stored contact does not depend on it.
  CAdminContactDlg again("EN");
  again.OnInitDialog();
  EXPECT_EQ(again.GetDlgItemText(CAdminContactDlg::IDC_NAME), "J\xFCrgen Admin");
  EXPECT_TRUE(ui.Shown().empty());
}

// One dialog goes through five attempts, and the list of shown boxes grows across them: 1, 2, 3
// and then 6 entries. The indexes below count from the start of the test.
TEST(AdminDialogs, TheConnectionDialogTakesOnlyCheckedValues) {
  ConsoleEnvironment env("dialog-connection");
  CScriptedUi ui;
  CAdminConnectionDlg dialog("EN", kDictHost);
  dialog.OnInitDialog();
  // Fills both fields and presses OK. OnOK returns after the boxes it opened have been answered,
  // so they can be counted straight away.
  const auto enter = [&](const std::string& address, const std::string& port) {
    dialog.SetDlgItemText(CAdminConnectionDlg::IDC_ADDRESS, address);
    dialog.GetDlgItemAs<QLineEdit>(CAdminConnectionDlg::IDC_PORT)->setText(QString::fromStdString(port));
    dialog.OnOK();
  };

  // An address that would break the configuration file: refused before anything is asked.
  enter("dict\"server", "46048");
  // The configuration keeps the server in a quoted attribute, which a quote inside the name would
  // end too early.
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].caption, "Invalid IP setting");
  // An empty port is no port.
  enter("dictserver", "");
  ASSERT_EQ(ui.Shown().size(), 2u);

  // No to the restart question: nothing else happens.
  ui.QueueAnswer(platform::IDNO);
  enter("dictserver", "46048");
  // One more entry, the question itself: after a No the connection check is not opened.
  ASSERT_EQ(ui.Shown().size(), 3u);
  EXPECT_EQ(ui.Shown()[2].caption, "Change connection settings");
  EXPECT_EQ(ui.Shown()[2].type, platform::MB_YESNO | platform::MB_ICONQUESTION);

  // The same port as the server's: the check only connects; it fails here.
  int skip = -1;
  int port = 0;
  std::string address;
  // Makes an answer for the check dialog: it notes what the dialog was told to test and then ends
  // it with the given result. The result is captured by value, because the parameter is gone by
  // the time the answer runs.
  const auto answerCheck = [&](int result) {
    return [&, result](platform::CDialog& check) {
      // A cast to a reference throws if some other dialog is open, so a box in the wrong order
      // cannot pass unnoticed.
      auto& test = dynamic_cast<CIPCheckDlg&>(check).GetSocketTest();
      skip = test.GetSkipListen();
      port = test.GetPort();
      address = test.GetAddress();
      return result;
    };
  };
  ui.QueueAnswer(platform::IDYES);
  // Queued in the order of opening: Yes goes to the restart question, this one to the check that
  // follows.
  ui.QueueAnswer(answerCheck(CIPCheckDlg::kNotReached));
  enter("dictserver", "46048");
  // 46048 is the port already configured. The server may be holding it, and a second listener
  // could then not be opened there.
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(port, 46048);
  EXPECT_EQ(address, "dictserver");
  // Three entries from before, then the question at index 3, the check at 4 and the warning at 5.
  ASSERT_EQ(ui.Shown().size(), 6u);
  EXPECT_EQ(ui.Shown()[4].templateId, CIPCheckDlg::kTemplateId);
  EXPECT_EQ(ui.Shown()[5].caption, "Invalid IP setting");
  EXPECT_EQ(ui.Shown()[5].text.rfind("The given IP address is invalid!", 0), 0u);
  EXPECT_EQ(ui.Shown()[5].type, platform::MB_OK | platform::MB_ICONWARNING);
  // A failed check leaves the results empty, so a caller cannot pick up values that were not
  // reached.
  EXPECT_TRUE(dialog.GetAddress().empty());

  // A new port: the check listens itself; reached, the values are taken.
  ui.QueueAnswer(platform::IDYES);
  ui.QueueAnswer(answerCheck(CIPCheckDlg::kReached));
  enter("192.168.0.10", "46700");
  // 46700 differs from the configured 46048, so the check has to provide the listening side
  // itself.
  EXPECT_EQ(skip, 0);
  EXPECT_EQ(dialog.result(), platform::IDOK);
  EXPECT_EQ(dialog.GetAddress(), "192.168.0.10");
  EXPECT_EQ(dialog.GetPort(), "46700");
}

TEST(AdminDialogs, TheIPCheckDialogEndsWithTheChecksAnswer) {
  // A real check on loopback: a free port is reached (this machine listens
  // and connects to itself), a port nobody serves with listening skipped is not.
  for (const bool skip : {false, true}) {
    CIPCheckDlg dialog(nullptr, "DE");
    dialog.GetSocketTest().SetAddress("127.0.0.1");
    // A new free port for each round. With listening skipped nobody answers on it, and the
    // connection fails as the test expects.
    dialog.GetSocketTest().SetPort(server_test::FreePort());
    dialog.GetSocketTest().SetSkipListen(skip ? 1 : 0);
    // DoModal runs a real event loop here, so the dialog's own timer carries out the check and its
    // result ends the dialog. There is no scripted answer in this test.
    EXPECT_EQ(dialog.DoModal(), skip ? CIPCheckDlg::kNotReached : CIPCheckDlg::kReached) << skip;
  }
}

TEST(AdminDialogs, TheClientSetupIsWrittenWithTheOwnPathOnlyWhenChosen) {
  ConsoleEnvironment env("dialog-deploy", "EN");
  CScriptedUi ui;
  // A template with the install path slot and nothing else.
  std::string slot = "CDCDCDCD";
  for (int i = 0; i < 8; ++i) slot += "installpath";
  slot += "CDCDCDCD";
  // The zero byte and "tail" after the slot show whether the bytes behind it stay where they are.
  std::ofstream(env.Folder() / "ClientDeploy.wtm", std::ios::binary) << "head" << slot << '\0' << "tail";

  CAdminClientDeployDlg dialog(env.app, kDictHost, "KELMORAD 2012 Netzwerk", "KELMORAD 2012|KELMORAD 2012");
  dialog.OnInitDialog();
  dialog.SetDlgItemText(CAdminClientDeployDlg::IDC_PATH, "/srv/kelmorad");  // not chosen: ignored
  dialog.OnOK();
  EXPECT_TRUE(dialog.GetOutcome().written);
  // Without an own path the slot is filled with 104 blanks. The length has to stay the same, or
  // everything behind the slot would move.
  EXPECT_EQ(env.ReadFile("ClientDeploy"), "head" + std::string(104, ' ') + '\0' + "tail");
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].caption, "Note");
  EXPECT_EQ(ui.Shown()[0].text.rfind("The client setup 'ClientDeploy' has been created", 0), 0u);

  CAdminClientDeployDlg own(env.app, kDictHost, "KELMORAD 2012 Netzwerk", "KELMORAD 2012|KELMORAD 2012");
  own.OnInitDialog();
  own.CheckDlgButton(CAdminClientDeployDlg::IDC_OWN_PATH, platform::BST_CHECKED);
  // Setting the button from code is followed by the command a user's click would send, and after
  // that the path field is enabled.
  own.OnCommand(CAdminClientDeployDlg::IDC_OWN_PATH);
  EXPECT_TRUE(own.IsDlgItemEnabled(CAdminClientDeployDlg::IDC_PATH));
  own.SetDlgItemText(CAdminClientDeployDlg::IDC_PATH, "/srv/kelmorad");
  // The template is gone: the failure is told and the dialog closes.
  std::filesystem::copy_file(env.Folder() / "ClientDeploy.wtm", env.Folder() / "keep.wtm");
  // Removed after the dialog was initialised, so the failure comes up only when OK tries to write
  // the setup.
  std::filesystem::remove(env.Folder() / "ClientDeploy.wtm");
  own.OnOK();
  EXPECT_FALSE(own.GetOutcome().written);
  // The dialog ends with IDOK although nothing was written. Callers learn about success from
  // GetOutcome, not from the result.
  EXPECT_EQ(own.result(), platform::IDOK);
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[1].caption, "Error");

  std::filesystem::rename(env.Folder() / "keep.wtm", env.Folder() / "ClientDeploy.wtm");
  CAdminClientDeployDlg again(env.app, kDictHost, "KELMORAD 2012 Netzwerk", "KELMORAD 2012|KELMORAD 2012");
  again.OnInitDialog();
  // No command is sent this time, and the own path is still used: the state of the button decides
  // when OK is pressed.
  again.CheckDlgButton(CAdminClientDeployDlg::IDC_OWN_PATH, platform::BST_CHECKED);
  again.SetDlgItemText(CAdminClientDeployDlg::IDC_PATH, "/srv/kelmorad");
  again.OnOK();
  // "/srv/kelmorad" has 13 characters, so 104 - 13 = 91 blanks fill the slot. The first run left a
  // file of blanks under the same name, so finding the path here also shows that it was
  // overwritten.
  EXPECT_EQ(env.ReadFile("ClientDeploy"), "head/srv/kelmorad" + std::string(104 - 13, ' ') + '\0' + "tail");
}

}  // namespace
