// The client's dialogs end to end, as widgets: the user dictionary dialog,
// its add-ons and the import dialogs run through the main window's dialog
// commands (CClientDialogs) on the real accessor of the network edition and
// a DictHost on loopback; mail and spreadsheet through stand-ins of the
// desktop's programs on PATH; and the settings dialog's language message
// reaching another program through the message bus.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "client/ClientDialogsImpl.h"
#include "platform/ui/testing/PrivateBusFolder.h"
#include "client/ClientRegistry.h"
#include "client/ImportDialogs.h"
#include "client/SettingsDialog.h"
#include "client/UserDicAddonsDialog.h"
#include "client/UserDicAddonsModel.h"
#include "client/UserDicTexts.h"
#include "client/UserDictionaryDialog.h"
#include "engine/import/tests/import_fixtures_support.h"
#include "client/tests/client_support.h"
#include "client/tests/dialog_test_support.h"
#include "client/tests/session_support.h"
#include "client/tests/userdic_support.h"
#include "client/tests/window_support.h"
#include "platform/text/Cp1252.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using client_test::StopAfterFirst;
using dialog_test::Click;
using dialog_test::QueueRun;
using platform::CDialog;
using platform::testing::CScriptedUi;
using D = CUserDictionaryDialog;
using A = CUserDicAddonsDialog;

// Title, text and language joined by "|", as the recorded infos are compared in these tests. The
// text is 1252: the escape \xFC ends before the "h", which is no hex digit.
constexpr const char* kImportDone = "Importieren beendet|Das Importieren wurde fehlerfrei durchgef\xFChrt!|DE";

// A client of the network edition (DictHost on loopback, the accessor
// beside the client's folder, the main window's model logged in) with the
// main window's dialog commands.
struct RecordingWindow {
  client_test::RecordingView view;
};
// Bases are constructed in the order they are listed, so `view` exists before
// client_test::NetworkClient is given it, and outlives that base at the end. As a plain member it
// would be constructed only after both bases.
class NetworkClient : private RecordingWindow, public client_test::NetworkClient {
 public:
  using RecordingWindow::view;

  explicit NetworkClient(const std::string& name) : client_test::NetworkClient(name, view) {}

  // `dialogs` stays null when the start fails, so a test has to assert the result before it runs a
  // dialog.
  bool Start(std::string& error) {
    if (!client_test::NetworkClient::Start(error)) return false;
    dialogs = std::make_unique<CClientDialogs>(Accessor(), quickSearch);
    return true;
  }
  // Clears every error recorded so far, not just that of the restart, and does so even when the
  // restart failed. A later check that `errors` is empty therefore speaks only of what happened
  // after this call.
  bool RestartServer(std::string& error) {
    const bool restarted = client_test::NetworkClient::RestartServer(error);
    view.errors.clear();  // the lost connection
    return restarted;
  }

  // Declared before `dialogs`, which is handed it, so that it is destroyed after them.
  userdic_test::FakeQuickSearch quickSearch;
  std::unique_ptr<CClientDialogs> dialogs;
};

// Puts one word into the dialog's list; nothing is stored until the caller clicks the save button.
// It presses the German buttons, so the dialog must run in German. The texts are UTF-8, because a
// QString made from a char pointer reads them so, and an empty text leaves its field as the new
// entry shows it.
void EnterWord(CDialog& d, const char* word, const char* cat, const char* word2, const char* cat2) {
  Click(d, D::IDC_NEW_DE);
  dialog_test::Type(d, D::IDC_WORD, word);
  dialog_test::Type(d, D::IDC_CAT, cat);
  dialog_test::Type(d, D::IDC_WORD2, word2);
  dialog_test::Type(d, D::IDC_CAT2, cat2);
  Click(d, D::IDC_APPLY_DE);
}

// The words the user dictionary dialog lists, each as "word|cat|word2|cat2"
// (the details of each selected in turn).
std::vector<std::string> ListedInDialog(NetworkClient& client) {
  // Filled by the queued run, which executes inside RunUserDictionaryDialog below, so the
  // references it captures are still alive. An empty detail keeps its bar: a word without a second
  // category reads "Tisch|m|table|". Rows are selected by their text, so the lists read here
  // should not hold the same headword twice.
  std::vector<std::string> listed;
  CScriptedUi ui;
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    for (const std::string& word : dialog_test::ListTexts(d, D::IDC_LIST)) {
      dialog_test::SelectRow(d, D::IDC_LIST, word);
      listed.push_back(d.GetDlgItemText(D::IDC_WORD) + "|" + d.GetDlgItemText(D::IDC_CAT) + "|" +
                       d.GetDlgItemText(D::IDC_WORD2) + "|" + d.GetDlgItemText(D::IDC_CAT2));
    }
    Click(d, D::IDC_CANCEL_DE);
  });
  EXPECT_EQ(client.dialogs->RunUserDictionaryDialog(nullptr, client.Model()), platform::IDCANCEL);
  // One window only: the dialog itself, with no message over it.
  EXPECT_EQ(ui.Shown().size(), 1u);
  return listed;
}

class DialogsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUserDicTexts(); }
};

TEST_F(DialogsEndToEndTest, WordsEditedThroughTheDialogAreKeptAcrossAServerRestart) {
  NetworkClient client("dlg-edit");
  std::string error;
  ASSERT_TRUE(client.Start(error)) << error;
  {
    CScriptedUi ui;
    QueueRun(ui, {}, {}, [](CDialog& d) {
      EXPECT_TRUE(dialog_test::ListTexts(d, D::IDC_LIST).empty());
      EnterWord(d, "Tisch", "m", "table", "n");
      EnterWord(d, "Stuhl", "m", "chair", "n");
      EnterWord(d, "L\xC3\xA4mpchen", "n", "lamp", "");
      Click(d, D::IDC_SAVE_DE);
    });
    EXPECT_EQ(client.dialogs->RunUserDictionaryDialog(nullptr, client.Model()), platform::IDOK);
  }
  // The list follows the dictionary's order, not that of entry (Tisch, Stuhl, L\xE4mpchen). What
  // was typed as UTF-8 (\xC3\xA4) comes back as one 1252 byte (\xE4).
  EXPECT_EQ(ListedInDialog(client), (std::vector<std::string>{"L\xE4mpchen|n|lamp|", "Stuhl|m|chair|n",
                                                              "Tisch|m|table|n"}));
  {
    CScriptedUi ui;
    QueueRun(ui, {}, {}, [](CDialog& d) {
      // A failed ASSERT leaves only this lambda, not the test. The dialog is then still open, the
      // run answers IDCANCEL, and the IDOK expected below fails as well.
      ASSERT_TRUE(dialog_test::SelectRow(d, D::IDC_LIST, "Tisch"));
      dialog_test::Retype(d, D::IDC_WORD2, "desk");
      Click(d, D::IDC_APPLY_DE);
      ASSERT_TRUE(dialog_test::SelectRow(d, D::IDC_LIST, "Stuhl"));
      Click(d, D::IDC_DELETE_DE);
      QTest::keyClick(&d, Qt::Key_Return);  // Enter saves
    });
    // Answers are taken in the order in which the windows open: the dialog takes the run above,
    // and the question that the delete button raises during that run takes this one.
    ui.QueueAnswer(platform::IDYES);  // the delete question
    EXPECT_EQ(client.dialogs->RunUserDictionaryDialog(nullptr, client.Model()), platform::IDOK);
  }
  // With the server started anew, the list read below shows what it had stored, not what it merely
  // held in memory.
  ASSERT_TRUE(client.RestartServer(error)) << error;
  EXPECT_EQ(ListedInDialog(client), (std::vector<std::string>{"L\xE4mpchen|n|lamp|", "Tisch|m|desk|n"}));
  EXPECT_TRUE(client.view.errors.empty());
}

TEST_F(DialogsEndToEndTest, ImportsOfEveryFormatThroughTheirDialogsEndInTheServersUserDictionary) {
  NetworkClient client("dlg-imports");
  std::string error;
  ASSERT_TRUE(client.Start(error)) << error;
  const fs::path files = client.env.Path() / "imports";
  const fs::path csv = files / "words.csv";
  // The columns are word, category, second word, second category, without a heading line: the
  // first row is itself expected as an entry. The quotes around B\xE4r must go, the markup
  // characters of the last row must stay as text, and its empty fourth field must give an empty
  // category.
  import_fixtures::WriteFile(csv, "Kupplung;Eisenbahn;coupling;railroad\r\n\"B\xE4r\";m;bear;n\r\n<b>&c;x>y;tag;\r\n");
  // This file and the next have the same name and go through the same button. Only their content
  // differs, a header before the entry here and a bare record there, so the import has to tell
  // them apart by what they contain.
  const fs::path current = files / "current" / "userdeen.txt";
  import_fixtures::WriteFile(current, import_fixtures::StoreHeader() +
                                          import_fixtures::StoreEntryBytes(
                                              {import_fixtures::ServerId(1), "Zwerg", "m", "dwarf", "n"}));
  const fs::path earlier = files / "earlier" / "userdeen.txt";
  import_fixtures::WriteFile(earlier,
                             import_fixtures::StoreRecord({import_fixtures::ServerId(3), "Elfe", "f", "elf", "n"}));
  const fs::path old = files / "user.dic";
  // Two records with the same number, 7, one for each language, make up a single entry:
  // "Kobold|Sage|goblin|Sage".
  import_fixtures::WriteFile(old, import_fixtures::StarRecord(7, "GER", "Kobold", "Sage") +
                                      import_fixtures::StarRecord(7, "ENG", "goblin", "Sage"));
  const struct {
    int button;
    fs::path file;
  } imports[] = {{A::IDC_IMPORTCSV, csv}, {A::IDC_IMPORT2003, current}, {A::IDC_IMPORT2003, earlier},
                 {A::IDC_IMPORT97, old}};

  CScriptedUi ui;
  std::vector<std::string> listedAfter;
  // The runs are queued in the order the windows open, but they nest: a click that opens a dialog
  // returns only when that dialog has ended. The add-ons button thus returns after all imports,
  // and the list is read then. Ten runs are queued: this one, the add-ons, and an import dialog
  // with its confirmation for each of the four files.
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    Click(d, D::IDC_ADDONS_DE);
    listedAfter = dialog_test::ListTexts(d, D::IDC_LIST);  // read again after the imports
    Click(d, D::IDC_CANCEL_DE);
  });
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    for (const auto& import : imports) Click(d, import.button);
    Click(d, A::IDC_CLOSE_DE);
  });
  // Walks the same table as the clicks above, in the same order, so that each button's dialog gets
  // the file meant for it.
  for (const auto& import : imports) {
    QueueRun(ui, {}, {}, [file = import.file](CDialog& d) {
      dialog_test::Type(d, CImportDialog::IDC_FILE, QString::fromStdString(file.string()));
      Click(d, CImportDialog::IDC_IMPORT);
    });
    QueueRun(ui, {}, {}, [](CDialog& d) { Click(d, CImportConfirmDialog::IDC_YES_DE); });
  }
  // The dialog is cancelled and yet the entries are expected after the restart: an import stores
  // its words at once, without the dialog's save button.
  EXPECT_EQ(client.dialogs->RunUserDictionaryDialog(nullptr, client.Model()), platform::IDCANCEL);
  EXPECT_EQ(client.view.infos, std::vector<std::string>(4, kImportDone));
  // In the dictionary's order: "B\xE4r" as "BAR", "<b>&c" as "BUNDC".
  const std::vector<std::string> expected = {"B\xE4r|m|bear|n", "<b>&c|x>y|tag|", "Elfe|f|elf|n",
                                             "Kobold|Sage|goblin|Sage", "Kupplung|Eisenbahn|coupling|railroad",
                                             "Zwerg|m|dwarf|n"};
  EXPECT_EQ(listedAfter,
            (std::vector<std::string>{"B\xE4r", "<b>&c", "Elfe", "Kobold", "Kupplung", "Zwerg"}));
  ASSERT_TRUE(client.RestartServer(error)) << error;
  EXPECT_EQ(ListedInDialog(client), expected);
  EXPECT_TRUE(client.view.errors.empty());
}

TEST_F(DialogsEndToEndTest, AServerFailingMidImportShowsTheFailureAndTheCounts) {
  NetworkClient client("dlg-failing");
  std::string error;
  ASSERT_TRUE(client.Start(error)) << error;
  std::string lines;
  // More than two batches' worth: the first takes Wort0 to Wort1000, which is 1001 words, so a
  // third would remain after the second has failed.
  for (int i = 0; i < 2500; ++i) lines += "Wort" + std::to_string(i) + ";;word" + std::to_string(i) + ";\n";
  const fs::path csv = client.env.Path() / "many.csv";
  import_fixtures::WriteFile(csv, lines);

  // Receives the dialog's changes in the model's place, so that the server can go away between two
  // batches. That is why this test builds the dialog itself instead of using `client.dialogs`.
  StopAfterFirst sink(client.Model(), *client.host);
  CUserDicAddonsPlatform platform;  // neither mail nor files here
  {
    CUserDictionaryDialog dialog(client.Accessor(), "DE", sink, platform);
    CScriptedUi ui;
    QueueRun(ui, {}, {}, [](CDialog& d) {
      Click(d, D::IDC_ADDONS_DE);
      Click(d, D::IDC_CANCEL_DE);
    });
    QueueRun(ui, {}, {}, [](CDialog& d) {
      Click(d, A::IDC_IMPORTCSV);
      Click(d, A::IDC_CLOSE_DE);
    });
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      dialog_test::Type(d, CImportDialog::IDC_FILE, QString::fromStdString(csv.string()));
      Click(d, CImportDialog::IDC_IMPORT);
    });
    QueueRun(ui, {}, {}, [](CDialog& d) { Click(d, CImportConfirmDialog::IDC_YES_DE); });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // The reading again after the import meets the stopped server.
    ASSERT_GE(ui.Shown().size(), 5u);
    EXPECT_EQ(ui.Shown()[ui.Shown().size() - 2].templateId, 164);
  }
  EXPECT_EQ(sink.m_texts, 2);  // the second batch failed; the third was never handed on
  ASSERT_FALSE(client.view.errors.empty());
  // No success, but how many words were stored.
  EXPECT_EQ(client.view.infos,
            std::vector<std::string>{"Importieren beendet|1001 von 2500 W\xF6rtern wurden gespeichert, 1499 nicht.|DE"});
  EXPECT_EQ(client.Model().GetState(), STATE_OFFLINE);

  // The first batch arrived whole, nothing after it.
  ASSERT_TRUE(client.host->Start() && client.host->WaitListening());
  // The model is still offline although the server listens again; it is the poll that logs in.
  // Without it the dialog below could not read the list.
  client.Model().PollConnection();
  ASSERT_EQ(client.Model().GetState(), STATE_READY);
  std::vector<std::string> listed;
  CScriptedUi ui;
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    listed = dialog_test::ListTexts(d, D::IDC_LIST);
    Click(d, D::IDC_CANCEL_DE);
  });
  client.dialogs->RunUserDictionaryDialog(nullptr, client.Model());
  EXPECT_EQ(listed.size(), 1001u);
  // The two sides of the batch limit: Wort1000 is the last word of the first batch, Wort1001 the
  // first of the one that failed.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Wort1000"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Wort1001"), 0);
}

TEST_F(DialogsEndToEndTest, MailAndSpreadsheetGoToTheDesktopsPrograms) {
  NetworkClient client("dlg-mail");
  std::string error;
  ASSERT_TRUE(client.Start(error)) << error;
  ASSERT_TRUE(client.Model().SendUserDictionaryChanges(MakeInsertItem({"B\xE4r", "m", "bear", "n"})));
  dialog_test::StubPrograms programs(client.env.Path() / "desktop", {"xdg-email", "xdg-open"});

  CScriptedUi ui;
  QueueRun(ui, {}, {}, [](CDialog& d) {
    Click(d, D::IDC_ADDONS_DE);
    Click(d, D::IDC_CANCEL_DE);
  });
  QueueRun(ui, "", "", [](CDialog& d) {
    Click(d, A::IDC_MAIL_DE);
    Click(d, A::IDC_EXCEL_DE);
    Click(d, A::IDC_CLOSE_DE);
  });
  EXPECT_EQ(client.dialogs->RunUserDictionaryDialog(nullptr, client.Model()), platform::IDCANCEL);
  EXPECT_EQ(ui.Shown().size(), 2u);  // no message

  // The exported file is 1252 (\xE4 for the umlaut) with CRLF line ends and every field quoted,
  // whereas the programs' arguments checked below are UTF-8 (\xC3\xB6).
  const std::string expected = "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n\"B\xE4r\";\"m\";\"bear\";\"n\"\r\n";
  const std::string mail = programs.Arguments("xdg-email");
  EXPECT_NE(mail.find("--subject\nBenutzerw\xC3\xB6rterbuch\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("\n" + std::string(kUserDicMailAddress) + "\n"), std::string::npos) << mail;
  const std::size_t attach = mail.find("--attach\n");
  ASSERT_NE(attach, std::string::npos) << mail;
  // "--attach\n" has 9 characters, so the path starts at attach + 9 and ends before the next line
  // end. With `attach` at 0 and the path "/tmp/x.csv", the line end is at 19 and the length is 19
  // - 0 - 9 = 10.
  const fs::path attached = mail.substr(attach + 9, mail.find('\n', attach + 9) - attach - 9);
  EXPECT_EQ(attached.filename(), "Benutzerw\xC3\xB6rterbuch.csv");
  // Read after both dialogs have closed: the attachment has to outlast them, as a mail program may
  // open it later.
  EXPECT_EQ(dialog_test::ReadFile(attached), expected);
  const std::string opened = programs.Arguments("xdg-open");
  ASSERT_FALSE(opened.empty());
  const fs::path openedFile = opened.substr(0, opened.find('\n'));
  EXPECT_TRUE(openedFile.is_absolute());
  EXPECT_EQ(dialog_test::ReadFile(openedFile), expected);
}

// A mail program that fails after the add-ons and the user dictionary have
// closed: the client still says so, over its main window (photographed as
// userdicaddons-mail-failed-late-<language>.png).
TEST_F(DialogsEndToEndTest, AMailFailureAfterTheDialogsHaveClosedIsStillShown) {
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    const bool german = language == "DE";
    // The language is part of the name, which keeps the two rounds' clients apart.
    NetworkClient client("dlg-late-mail-" + language);
    std::string error;
    ASSERT_TRUE(client.Start(error)) << error;
    // The client starts in German, so one toggle gives English; the next line makes sure of it
    // before the buttons are chosen by language.
    if (!german) client.Model().ToggleUiLanguage();
    ASSERT_EQ(client.Model().UserDictionaryLanguage(), language);
    dialog_test::StubPrograms programs(client.env.Path() / "desktop", {"xdg-email"});
    // Must come before the click that starts the program. The exit code 1 reaches the client only
    // after Release, which lets the dialogs close first.
    programs.Hold("xdg-email", 1);

    CScriptedUi ui;
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      Click(d, german ? D::IDC_ADDONS_DE : D::IDC_ADDONS_EN);
      Click(d, german ? D::IDC_CANCEL_DE : D::IDC_CANCEL_EN);
    });
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      Click(d, german ? A::IDC_MAIL_DE : A::IDC_MAIL_EN);
      Click(d, german ? A::IDC_CLOSE_DE : A::IDC_CLOSE_EN);
    });
    EXPECT_EQ(client.dialogs->RunUserDictionaryDialog(nullptr, client.Model()), platform::IDCANCEL);
    ASSERT_EQ(ui.Shown().size(), 2u);  // both closed while the mail program runs
    const std::string mail = programs.Arguments("xdg-email");
    const std::size_t attach = mail.find("--attach\n");
    ASSERT_NE(attach, std::string::npos) << mail;
    const std::string attached = mail.substr(attach + 9, mail.find('\n', attach + 9) - attach - 9);

    // Queued before the release, because the message may open as soon as the program has ended.
    // The empty action leaves it open, which answers it with IDCANCEL.
    QueueRun(ui, "userdicaddons-mail-failed-late", german ? "de" : "en", [](CDialog&) {});
    programs.Release("xdg-email");
    ASSERT_TRUE(client_test::WaitFor([&] { return ui.Shown().size() == 3; }, 30000));
    // The message has to name the attachment's path. The recorded argument is UTF-8 and the
    // dialog's texts are 1252, hence the conversion.
    EXPECT_EQ(ui.Shown()[2].texts.at(1016),
              FillPlaceholder(UserDicText(userdic_text::kMailFailed, language), platform::Utf8To1252(attached)));
  }
}

// The main window's broadcast as the window does it, through the bus.
class BroadcastingView : public client_test::RecordingView {
 public:
  // Adds up the windows reached by all broadcasts, so the 1 expected by the test rules out a
  // second broadcast that reaches the window again, as well as one that reaches nobody.
  void BroadcastLanguageChanged() override {
    m_broadcast.PostLanguageChanged();
    reached += m_broadcast.LastReached();
  }
  int reached = 0;

 private:
  CMessageBusLanguageBroadcast m_broadcast;
};

// The bus folder of these tests is a short one of their own: the test's
// folder is too deep for a socket's name.
class SettingsMessageTest : public client_test::ClientTest {
 protected:
  // The bus folder is made after the base's set-up and given back before its tear-down. If it
  // cannot be made, the failed ASSERT keeps the test's body from running.
  void SetUp() override {
    client_test::ClientTest::SetUp();
    m_bus = std::make_unique<platform::testing::CPrivateBusFolder>();
    ASSERT_FALSE(m_bus->Path().empty());
  }
  void TearDown() override {
    m_bus.reset();
    client_test::ClientTest::TearDown();
  }

 private:
  std::unique_ptr<platform::testing::CPrivateBusFolder> m_bus;
};

TEST_F(SettingsMessageTest, ANewLanguageReachesTheOtherProgramsThroughTheMessageBus) {
  RegisterUserDicTexts();
  QProcess peer;
  peer.start(QStringLiteral(BUS_TEST_PEER), {"window", "KELMORAD Quick Search", "Another program"});
  ASSERT_TRUE(peer.waitForStarted(10000));
  std::string said;  // everything the peer printed, for the failure messages
  // Returns the next line that starts with `prefix`, or "" after about 10 seconds (100 waits of
  // 100 ms). Lines passed over are used up, but stay in `said`; lines after the match wait for the
  // next call. The last return spells out std::string because both returns must have the same
  // type.
  auto waitLine = [&peer, &said](const std::string& prefix) {
    for (int i = 0; i < 100; ++i) {
      while (peer.canReadLine()) {
        const std::string line = peer.readLine().trimmed().toStdString();
        said += line + "\n";
        if (line.rfind(prefix, 0) == 0) return line;
      }
      peer.waitForReadyRead(100);
    }
    return std::string();
  };
  // A message posted before the peer has its windows would reach nobody, so the language is
  // changed only after this line.
  ASSERT_NE(waitLine("ready"), "") << said;
  ASSERT_EQ(said.find("error"), std::string::npos) << said;

  BroadcastingView view;
  client_test::FakeAccessor accessor;
  client_test::FakeClock clock;
  CClientMainModel::Options options;
  options.programFolder = (Folder() / "Client").string() + "/";
  options.contentKey = client_test::kTestKey;
  CClientMainModel model(view, accessor, clock, options);
  client_test::RecordingStarter starter;
  ASSERT_TRUE(model.InitDialog(starter));
  userdic_test::FakeQuickSearch quick;
  CClientDialogs dialogs(accessor, quick);

  CScriptedUi ui;
  QueueRun(ui, {}, {}, [](CDialog& d) {
    // Index 1 is English. The dialog changes its own language at once, which is why the button
    // clicked next is the English one: Click needs it to be shown.
    d.GetDlgItemAs<QComboBox>(CSettingsDialog::IDC_LANGUAGE)->setCurrentIndex(1);
    Click(d, CSettingsDialog::IDC_CLOSE_EN);
  });
  EXPECT_EQ(dialogs.RunSettingsDialog(nullptr, model), platform::IDOK);
  EXPECT_EQ(model.UiLanguage(), "EN");
  EXPECT_EQ(view.reached, 1);
  // Window 0 has the product in its title, window 1 not.
  EXPECT_EQ(waitLine("got "), "got 0 6144 0 0") << said;
  // The end of its input tells the peer to finish. Only when it has ended is its output complete,
  // and only then does the absence of "got 1" show that window 1 received nothing.
  peer.closeWriteChannel();
  if (!peer.waitForFinished(10000)) peer.kill();
  said += peer.readAllStandardOutput().toStdString();
  EXPECT_EQ(said.find("got 1"), std::string::npos) << said;
}

}  // namespace
