// The settings, import, user dictionary and add-ons dialogs as widgets,
// headless: what they show in German and English (with a screenshot of
// each), and that their buttons, keys and edits reach the logic beneath.
// The accessor is a stand-in here; dialogs_endtoend_test runs them on the
// real one.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "client/ClientRegistry.h"
#include "client/ImportDialogs.h"
#include "client/SettingsDialog.h"
#include "client/UserDicAddonsDialog.h"
#include "client/UserDicTexts.h"
#include "client/UserDictionaryDialog.h"
#include "foundation/desktop/MessageDialogs.h"
#include "engine/import/tests/import_fixtures_support.h"
#include "client/tests/client_support.h"
#include "client/tests/dialog_test_support.h"
#include "client/tests/userdic_support.h"
#include "client/tests/window_support.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/UiText.h"

namespace {

namespace fs = std::filesystem;
using dialog_test::Click;
using dialog_test::QueueRun;
using dialog_test::Shown;
using platform::CDialog;
using platform::testing::CScriptedUi;

using userdic_test::FakeQuickSearch;

// A main dialog that takes imported items.
class AcceptingSink : public IUserWordsImportSink {
 public:
  // Keeps the item text together with the flag that tells whether more parts follow: a single part
  // arrives as "...|last". Returning true accepts it.
  bool OnUserWordsImported(const std::string& items, bool more) override {
    m_texts.push_back(items + (more ? "|more" : "|last"));
    return true;
  }
  std::vector<std::string> m_texts;
};

class DialogsTest : public client_test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // The texts must be registered before a dialog is built, since the dialogs and the
    // expectations below both look them up.
    RegisterUserDicTexts();
  }
  static std::string StoredLanguage() { return client::SharedValue("Settings\\", "language").ReadString(""); }
  // The default 7 marks "nothing stored": the dialog writes only 0 or 1 in these tests, so reading
  // 7 proves that no value was written.
  static std::uint32_t StoredReplace() { return client::SharedValue("Settings\\", "ReplaceCompTexts").ReadDWord(7); }
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 0x7F may have.
std::string Lower(std::string language) {
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return language;
}

// ------------------------------------------------------------------ settings

TEST_F(DialogsTest, SettingsPreviewTheChosenLanguageAndStoreItOnlyOnClose) {
  // One run: the language the dialog starts in, the combo row chosen (0 German, 1 English), the
  // button clicked, and the expected result and stored language. The button is that of the chosen
  // language, as the preview hides the other one's.
  struct Case {
    const char* start;
    int choice;
    int button;
    int result;
    const char* stored;
  };
  const Case cases[] = {
      {"DE", 1, CSettingsDialog::IDC_CLOSE_EN, platform::IDOK, "EN"},
      {"DE", 1, CSettingsDialog::IDC_CANCEL_EN, platform::IDCANCEL, "DE"},
      {"EN", 0, CSettingsDialog::IDC_CLOSE_DE, platform::IDOK, "DE"},
      // French reads the English texts and selects "English"; OK stores "EN".
      {"FR", 1, CSettingsDialog::IDC_CLOSE_EN, platform::IDOK, "EN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " -> " + std::to_string(c.choice));
    // Set anew in each round, because an earlier one may have stored "EN" and the script below
    // expects "DE" until the dialog closes.
    client::SharedValue("Settings\\", "language").WriteString("DE");
    FakeQuickSearch quick;
    CSettingsDialog dialog(c.start, quick);
    CScriptedUi ui;
    // DoModal returns only when the dialog has ended, so whatever is to happen inside it is queued
    // beforehand as a script.
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      auto* combo = d.GetDlgItemAs<QComboBox>(CSettingsDialog::IDC_LANGUAGE);
      // A failed ASSERT leaves only this lambda; the test itself goes on after DoModal.
      ASSERT_NE(combo, nullptr);
      // One side is made a std::string so that the characters are compared and not two pointers.
      // "FR" is not "DE" and so expects row 1.
      EXPECT_EQ(combo->currentIndex(), c.start == std::string("DE") ? 0 : 1);
      // Changing the row raises the same signal as a user's choice. In the "FR" case row 1 is
      // already current and Qt raises none; the checks hold there because the dialog opened with
      // the English texts.
      combo->setCurrentIndex(c.choice);
      const bool german = c.choice == 0;
      // The preview: texts, buttons and title of the chosen language.
      EXPECT_EQ(d.GetWindowText(), german ? "Systemeinstellungen" : "System management");
      EXPECT_EQ(d.GetDlgItemText(CSettingsDialog::IDC_LANGUAGE_LABEL),
                german ? "Aktuelle Benutzersprache" : "Current user language");
      EXPECT_EQ(platform::FromQString(combo->itemText(0)), german ? "Deutsch" : "German");
      EXPECT_EQ(Shown(d, CSettingsDialog::IDC_CLOSE_DE), german);
      EXPECT_EQ(Shown(d, CSettingsDialog::IDC_CLOSE_EN), !german);
      // Checked after the preview and before the button: choosing a language alone must not store
      // it.
      EXPECT_EQ(StoredLanguage(), "DE");
      Click(d, c.button);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(StoredLanguage(), c.stored);
  }
}

TEST_F(DialogsTest, SettingsShowBothEditionsInBothLanguages) {
  for (const char* language : {"DE", "EN"}) {
    const bool german = language == std::string("DE");
    FakeQuickSearch quick;
    // Set before the dialogs open, as they read the state of the quick search to decide whether
    // the box is checked.
    quick.m_running = true;
    CSettingsDialog workstation(language, quick);
    CNetworkSettingsDialog network(language, quick);
    network.SetQuickSearchAvailable(false);
    CScriptedUi ui;
    // Scripts are used up in the order they were queued, so this one serves the workstation dialog
    // and the next the network dialog. The name and the language go into the screenshot's file
    // name.
    QueueRun(ui, "settings", language, [&](CDialog& d) {
      EXPECT_TRUE(Shown(d, CSettingsDialog::IDC_REPLACE));
      EXPECT_EQ(d.GetDlgItemText(CSettingsDialog::IDC_SPECIAL_LABEL),
                german ? "Sonderzeichen" : "Special characters");
      EXPECT_EQ(d.IsDlgButtonChecked(CSettingsDialog::IDC_QUICK), platform::BST_CHECKED);
      EXPECT_TRUE(d.IsDlgItemEnabled(CSettingsDialog::IDC_QUICK));
      EXPECT_FALSE(Shown(d, CSettingsDialog::IDC_MAKER));
    });
    // Without the accessor's macros the switch is disabled but still shows
    // that the program runs.
    QueueRun(ui, "networksettings", language, [&](CDialog& d) {
      EXPECT_EQ(d.GetTemplateId(), 1008);
      // The network template lacks this control altogether, so the lookup gives null; a control
      // that is only hidden would still be found.
      EXPECT_EQ(d.GetDlgItem(CSettingsDialog::IDC_REPLACE), nullptr);
      EXPECT_EQ(d.IsDlgButtonChecked(CSettingsDialog::IDC_QUICK), platform::BST_CHECKED);
      EXPECT_FALSE(d.IsDlgItemEnabled(CSettingsDialog::IDC_QUICK));
      EXPECT_EQ(d.GetDlgItemText(CSettingsDialog::IDC_QUICK_LABEL), german ? "Schnellsuche" : "Quich Search");
    });
    // Neither script clicks a button. A dialog still open when its script ends is cancelled, hence
    // IDCANCEL.
    EXPECT_EQ(workstation.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(network.DoModal(), platform::IDCANCEL);
    // Showing the state must not change it: checking the box while the dialog fills must neither
    // start nor stop the program.
    EXPECT_TRUE(quick.m_calls.empty());
  }
}

TEST_F(DialogsTest, SettingsSwitchesActAtOnceAndCancelKeepsThem) {
  FakeQuickSearch quick;
  CSettingsDialog dialog("DE", quick);
  CScriptedUi ui;
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    EXPECT_EQ(d.IsDlgButtonChecked(CSettingsDialog::IDC_REPLACE), platform::BST_UNCHECKED);
    // Declined: the box clears again and nothing is stored.
    Click(d, CSettingsDialog::IDC_REPLACE);
    EXPECT_EQ(d.IsDlgButtonChecked(CSettingsDialog::IDC_REPLACE), platform::BST_UNCHECKED);
    EXPECT_EQ(StoredReplace(), 7u);
    Click(d, CSettingsDialog::IDC_REPLACE);
    EXPECT_EQ(d.IsDlgButtonChecked(CSettingsDialog::IDC_REPLACE), platform::BST_CHECKED);
    EXPECT_EQ(StoredReplace(), 1u);
    Click(d, CSettingsDialog::IDC_REPLACE);
    EXPECT_EQ(StoredReplace(), 0u);
    // The quick search box starts clear, so three clicks give start, stop and start. Each acts at
    // the click, and the cancel that follows takes nothing back.
    Click(d, CSettingsDialog::IDC_QUICK);
    Click(d, CSettingsDialog::IDC_QUICK);
    Click(d, CSettingsDialog::IDC_QUICK);
    Click(d, CSettingsDialog::IDC_CANCEL_DE);
  });
  // Answers for the two questions raised inside the script. They stand behind it in the queue
  // because the settings dialog opens first.
  ui.QueueAnswer(platform::IDNO);
  ui.QueueAnswer(platform::IDYES);
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(quick.m_calls, (std::vector<std::string>{"start", "stop", "start"}));
  EXPECT_TRUE(quick.m_running);
  // The two questions: the German template, without a do-not-ask-again box.
  ASSERT_EQ(ui.Shown().size(), 3u);
  EXPECT_EQ(ui.Shown()[0].templateId, IDD_QUESTION_DE);
  EXPECT_EQ(ui.Shown()[0].caption, "Ersetzung aktivieren?");
  EXPECT_EQ(ui.Shown()[0].texts.at(1016).rfind("Wollen Sie wirklich die Ersetzung", 0), 0u);
  EXPECT_EQ(ui.Shown()[0].hidden.count(1018), 1u);
}

TEST_F(DialogsTest, SettingsTakeEnterAsClose) {
  FakeQuickSearch quick;
  CSettingsDialog dialog("DE", quick);
  CScriptedUi ui;
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    // One step down in the combo moves from row 0 to row 1 and must bring the preview just as a
    // mouse choice does.
    QTest::keyClick(d.GetDlgItem(CSettingsDialog::IDC_LANGUAGE), Qt::Key_Down);  // "Englisch"
    EXPECT_EQ(d.GetWindowText(), "System management");
    // Sent to the dialog and not to the combo, so it reaches the default action: close and store.
    QTest::keyClick(&d, Qt::Key_Return);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(StoredLanguage(), "EN");
}

// ------------------------------------------------------------------- imports

TEST_F(DialogsTest, ImportDialogsShowTheirKindInBothLanguages) {
  // What each import kind should show: its template number in either language, and the filter text
  // its browse button passes to the file dialog.
  struct Kind {
    ImportKind kind;
    const char* name;
    int german;
    int english;
    const char* filter;
  };
  const Kind kinds[] = {{ImportKind::k2000, "import2000", 1001, 1002, " 0"},
                        {ImportKind::k2003, "import2003", 1004, 1003, "userdeen.txt (userdeen.txt);;*.* (*) 1"},
                        {ImportKind::kCsv, "importcsv", 1005, 1000, " 0"}};
  for (const Kind& k : kinds) {
    for (const char* language : {"DE", "EN"}) {
      SCOPED_TRACE(std::string(k.name) + " " + language);
      const bool german = language == std::string("DE");
      const std::unique_ptr<CImportDialog> dialog = MakeImportDialog(k.kind, language, nullptr);
      // Stands in for the system's file dialog while it exists: it hands out the answers in order
      // and notes what it was asked.
      dialog_test::ScriptedFiles files;
      files.m_answers = {"/home/anna/W\xC3\xB6rter.txt"};
      CScriptedUi ui;
      QueueRun(ui, k.name, language, [&](CDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), german ? k.german : k.english);
        // Control number 0 of a template stands for its caption, so the expected title comes from
        // the same table as the other texts.
        EXPECT_EQ(d.GetWindowText(), TemplateText(d.GetTemplateId(), 0));
        EXPECT_EQ(d.GetDlgItemText(CImportDialog::IDC_FILE_LABEL), german ? "Datei" : "File");
        EXPECT_EQ(d.GetDlgItemText(CImportDialog::IDC_FORMAT_NOTE),
                  TemplateText(d.GetTemplateId(), CImportDialog::IDC_FORMAT_NOTE));
        EXPECT_EQ(Shown(d, CImportDialog::IDC_CSV_EXAMPLE), k.kind == ImportKind::kCsv);
        // Both languages' buttons exist in the dialog, and just the pair of the current language
        // is visible.
        EXPECT_EQ(Shown(d, CImportDialog::IDC_BROWSE_DE), german);
        EXPECT_EQ(Shown(d, CImportDialog::IDC_BROWSE_EN), !german);
        EXPECT_EQ(Shown(d, CImportDialog::IDC_CANCEL_EN), !german);
        EXPECT_TRUE(Shown(d, CImportDialog::IDC_IMPORT));
        Click(d, german ? CImportDialog::IDC_BROWSE_DE : CImportDialog::IDC_BROWSE_EN);
        // A file name is the file system's, not a 1252 text.
        EXPECT_EQ(d.GetDlgItemAs<QLineEdit>(CImportDialog::IDC_FILE)->text().toStdString(),
                  "/home/anna/W\xC3\xB6rter.txt");
        Click(d, german ? CImportDialog::IDC_CANCEL_DE : CImportDialog::IDC_CANCEL_EN);
      });
      EXPECT_EQ(dialog->DoModal(), platform::IDCANCEL);
      // Browsing once asks once. Only the 2003 import names a file to look for; the other two pass
      // an empty filter.
      EXPECT_EQ(files.m_asked, std::vector<std::string>{std::string("open ") + k.filter});
    }
  }
}

TEST_F(DialogsTest, AnImportReadsAsksAndBuildsItsItemsOrStaysOpen) {
  const fs::path missing = Folder() / "missing.csv";
  const fs::path csv = Folder() / "words.csv";
  // The text is in code page 1252, where \xE4 is the letter ä. The first line ends in one
  // semicolon more than four fields need, and the extra empty field must not disturb the reading.
  import_fixtures::WriteFile(csv, "Kupplung;;hitch;;\r\nB\xE4r;m;bear;n\r\n");
  for (const char* language : {"DE", "EN"}) {
    const bool german = language == std::string("DE");
    CImportCsvDialog dialog(language);
    CScriptedUi ui;
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      dialog_test::Retype(d, CImportDialog::IDC_FILE, QString::fromStdString(missing.string()));
      Click(d, CImportDialog::IDC_IMPORT);  // not found: a message, the dialog stays
      // The result stays 0 as long as the dialog has not been ended, which shows that a failed or
      // declined import leaves it open.
      EXPECT_EQ(d.result(), 0);
      dialog_test::Retype(d, CImportDialog::IDC_FILE, QString::fromStdString(csv.string()));
      Click(d, CImportDialog::IDC_IMPORT);  // answered No
      EXPECT_EQ(d.result(), 0);
      QTest::keyClick(d.GetDlgItem(CImportDialog::IDC_FILE), Qt::Key_Return);  // Enter: Yes
    });
    // The queue follows the three attempts: the message for the missing file, the confirmation
    // answered with "n", then the confirmation that is examined and accepted.
    ui.QueueAnswer(platform::IDOK);  // the message
    QueueRun(ui, {}, {}, [](CDialog& d) { QTest::keyClick(d.GetDlgItem(CImportConfirmDialog::IDC_LIST), 'n'); });
    QueueRun(ui, "importconfirm", language, [&](CDialog& d) {
      auto* list = d.GetDlgItemAs<QTreeWidget>(CImportConfirmDialog::IDC_LIST);
      ASSERT_EQ(list->topLevelItemCount(), 2);
      // The item text is Unicode inside Qt; converted back it must give the same 1252 byte that
      // stood in the file.
      EXPECT_EQ(platform::FromQString(list->topLevelItem(1)->text(0)), "B\xE4r");
      EXPECT_EQ(platform::FromQString(list->topLevelItem(1)->text(3)), "n");
      EXPECT_EQ(platform::FromQString(list->headerItem()->text(2)), german ? "Englisches Wort" : "English word");
      EXPECT_EQ(list->columnWidth(3), CImportConfirmDialog::kColumnWidth);
      EXPECT_EQ(Shown(d, CImportConfirmDialog::IDC_YES_EN), !german);
      // "j" answers the German dialog and a capital "Y" the English one, so this covers both
      // letters and both cases.
      QTest::keyClick(list, german ? 'j' : 'Y');
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // The items come from the last, accepted attempt alone; the declined one before it must not
    // have left its own copy behind.
    EXPECT_EQ(dialog.GetItemsText(), BuildInsertItems({{"Kupplung", "", "hitch", ""}, {"B\xE4r", "m", "bear", "n"}}));
    // Message, declined confirmation, accepted confirmation and, ending last, the import dialog
    // itself.
    ASSERT_EQ(ui.Shown().size(), 4u);
    EXPECT_EQ(ui.Shown()[0].templateId, InfoTemplateFor(language));
    EXPECT_EQ(ui.Shown()[0].texts.at(1016),
              std::string(german ? "Datei nicht gefunden:" : "File not found:") + missing.string());
    EXPECT_EQ(ui.Shown()[1].answer, kConfirmNo);
    EXPECT_EQ(ui.Shown()[2].texts.at(CImportConfirmDialog::IDC_QUESTION),
              UserDicText(userdic_text::kConfirmImport, language));
  }
}

TEST_F(DialogsTest, TheConfirmationAnswersOnlyItsLetters) {
  const CImportEntryList entries = {{"a", "", "b", ""}};
  // The dialog is German in every case, yet "y" counts as Yes beside "j". Other keys, Enter among
  // them, give no answer: the dialog is still open when the script ends and is then cancelled.
  const struct {
    char letter;  // 0: Enter
    int result;
  } cases[] = {{'j', kConfirmYes}, {'J', kConfirmYes}, {'y', kConfirmYes}, {'n', kConfirmNo},
               {'N', kConfirmNo},  {'x', platform::IDCANCEL}, {0, platform::IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    CImportConfirmDialog dialog(entries, "DE");
    CScriptedUi ui;
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      // Enter has no letter of its own in the table, so 0 marks it and the Qt key code is sent
      // instead.
      if (c.letter != 0) {
        QTest::keyClick(&d, c.letter);
      } else {
        QTest::keyClick(&d, Qt::Key_Return);
      }
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
  }
}

// --------------------------------------------------------- user dictionary

class UserDictionaryDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // Each row holds id, word, category, second word and second category, in unsorted order so
    // that the dialog has to sort. The last has no id, and the lists expected below leave it out.
    m_access.m_reply = userdic_test::UserWordsReply({{"1", "Zwerg", "m", "dwarf", "n"},
                                                     {"2", "Apfel", "m", "apple", ""},
                                                     {"3", "Birne", "f", "pear", ""},
                                                     {"", "Ohne", "", "without", ""}});
  }
  userdic_test::FakeAccess m_access;
  AcceptingSink m_sink;
  userdic_test::NoAddonsPlatform m_platform;
};

TEST_F(UserDictionaryDialogTest, ListsTheWordsAndShowsTheLanguagesLabels) {
  // Words with umlauts stand where the dictionary puts them, not after "Z".
  m_access.m_reply = userdic_test::UserWordsReply({{"1", "Zwerg", "m", "dwarf", "n"},
                                                   {"2", "Apfel", "m", "apple", ""},
                                                   {"4", "\xD6l", "n", "oil", "n"},
                                                   {"3", "Birne", "f", "pear", ""},
                                                   {"5", "\xC4rger", "m", "anger", "n"}});
  for (const char* language : {"DE", "EN"}) {
    const bool german = language == std::string("DE");
    CUserDictionaryDialog dialog(m_access, language, m_sink, m_platform);
    CScriptedUi ui;
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      // Ä sorts with A and Ö with O. By byte value, 0xC4 and 0xD6 would both stand behind "Z",
      // which is 0x5A.
      EXPECT_EQ(dialog_test::ListTexts(d, CUserDictionaryDialog::IDC_LIST),
                (std::vector<std::string>{"Apfel", "\xC4rger", "Birne", "\xD6l", "Zwerg"}));
      // Nothing is selected when the dialog opens, so there is nothing to delete; selecting
      // "Birne" below is what enables the row's commands.
      EXPECT_FALSE(d.IsDlgItemEnabled(german ? CUserDictionaryDialog::IDC_DELETE_DE
                                             : CUserDictionaryDialog::IDC_DELETE_EN));
      ASSERT_TRUE(dialog_test::SelectRow(d, CUserDictionaryDialog::IDC_LIST, "Birne"));
      EXPECT_EQ(d.GetDlgItemText(CUserDictionaryDialog::IDC_WORD2), "pear");
      EXPECT_EQ(d.GetDlgItemText(CUserDictionaryDialog::IDC_CAT), "f");
      EXPECT_TRUE(d.IsDlgItemEnabled(german ? CUserDictionaryDialog::IDC_COPY_DE : CUserDictionaryDialog::IDC_COPY_EN));
      EXPECT_EQ(d.GetWindowText(), german ? "Benutzerw\xF6rterbuch" : "User dictionary");
      EXPECT_EQ(d.GetDlgItemText(CUserDictionaryDialog::IDC_WORD_LABEL), german ? "Deutsches Wort" : "English word");
      EXPECT_EQ(d.GetDlgItemText(CUserDictionaryDialog::IDC_CAT2_LABEL),
                german ? "Englische Kategorie" : "German category");
      // Checked in both rounds: in German these must be visible and in English hidden, though they
      // exist in either case.
      for (const int id : {CUserDictionaryDialog::IDC_NEW_DE, CUserDictionaryDialog::IDC_SAVE_DE,
                           CUserDictionaryDialog::IDC_ADDONS_DE, CUserDictionaryDialog::IDC_CANCEL_DE}) {
        EXPECT_EQ(Shown(d, id), german) << id;
      }
      // Taken here by hand, with a row selected and its fields filled.
      platform::testing::SaveScreenshot(d, "userdictionary", language);
      Click(d, german ? CUserDictionaryDialog::IDC_CANCEL_DE : CUserDictionaryDialog::IDC_CANCEL_EN);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // The dialog must pass its own language on when it reads the words, since one accessor serves
    // both directions.
    EXPECT_EQ(m_access.m_languages.back(), language);
  }
}

TEST_F(UserDictionaryDialogTest, EditsBecomeChangeItemsAndTypedTextIsShownAs1252) {
  CUserDictionaryDialog dialog(m_access, "DE", m_sink, m_platform);
  CScriptedUi ui;
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    // A new entry; a character 1252 cannot hold shows as "?" at once.
    Click(d, CUserDictionaryDialog::IDC_NEW_DE);
    // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
    // one. The text is "Straße Ω": 1252 has the ß but no omega.
    dialog_test::Type(d, CUserDictionaryDialog::IDC_WORD, QString::fromUtf8("Stra\xC3\x9F" "e \xCE\xA9"));
    // The dialog's own getter returns 1252 bytes, so ß is \xDF; the widget below holds the same
    // text in Unicode. Both must already show the "?".
    EXPECT_EQ(d.GetDlgItemText(CUserDictionaryDialog::IDC_WORD), "Stra\xDF" "e ?");
    EXPECT_EQ(d.GetDlgItemAs<QLineEdit>(CUserDictionaryDialog::IDC_WORD)->text(), QString::fromUtf8("Stra\xC3\x9F" "e ?"));
    // The euro sign does exist in 1252, as byte \x80, and so survives into the change item checked
    // at the end.
    dialog_test::Type(d, CUserDictionaryDialog::IDC_WORD2, QString::fromUtf8("street \xE2\x82\xAC"));
    Click(d, CUserDictionaryDialog::IDC_APPLY_DE);
    EXPECT_EQ(dialog_test::ListTexts(d, CUserDictionaryDialog::IDC_LIST),
              (std::vector<std::string>{"Apfel", "Birne", "Stra\xDF" "e ?", "Zwerg"}));
    // Apfel changed and moved to its sorted place, still selected.
    ASSERT_TRUE(dialog_test::SelectRow(d, CUserDictionaryDialog::IDC_LIST, "Apfel"));
    dialog_test::Retype(d, CUserDictionaryDialog::IDC_WORD, "Obst");
    Click(d, CUserDictionaryDialog::IDC_APPLY_DE);
    // After the rename the order is Birne, Obst, Straße ?, Zwerg: the row left the first place for
    // the second, and the selection has to move with it.
    EXPECT_EQ(dialog_test::ListTexts(d, CUserDictionaryDialog::IDC_LIST).back(), "Zwerg");
    EXPECT_EQ(d.GetDlgItemAs<QListWidget>(CUserDictionaryDialog::IDC_LIST)->currentItem()->text(), "Obst");
    // Zwerg deleted after the question.
    ASSERT_TRUE(dialog_test::SelectRow(d, CUserDictionaryDialog::IDC_LIST, "Zwerg"));
    Click(d, CUserDictionaryDialog::IDC_DELETE_DE);
    // Four rows less the deleted one. The selection goes with the row, which disables the delete
    // button again.
    EXPECT_EQ(dialog_test::ListTexts(d, CUserDictionaryDialog::IDC_LIST).size(), 3u);
    EXPECT_FALSE(d.IsDlgItemEnabled(CUserDictionaryDialog::IDC_DELETE_DE));
    Click(d, CUserDictionaryDialog::IDC_SAVE_DE);
  });
  ui.QueueAnswer(platform::IDYES);
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  // In row order: Zwerg, Apfel, Birne as read, then the new row.
  EXPECT_EQ(dialog.GetCollectedChanges(), MakeDeleteItem("1") + MakeUpdateItem("2", {"Obst", "m", "apple", ""}) +
                                             MakeInsertItem({"Stra\xDF" "e ?", "", "street \x80", ""}));
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[0].caption, "Datensatz l\xF6schen");
}

TEST_F(UserDictionaryDialogTest, EscapeAfterAnEditAsksAndAddonsReloadOnlyAfterAnImport) {
  import_fixtures::WriteFile(Folder() / "one.csv", "Kiwi;;kiwi;\n");
  CUserDictionaryDialog dialog(m_access, "EN", m_sink, m_platform);
  dialog_test::ScriptedFiles files;
  files.m_answers = {(Folder() / "one.csv").string()};
  CScriptedUi ui;
  QueueRun(ui, {}, {}, [&](CDialog& d) {
    Click(d, CUserDictionaryDialog::IDC_ADDONS_EN);  // closed at once: no reload
    // One read happened when the dialog opened. Leaving the add-ons without an import must not
    // cause a second.
    EXPECT_EQ(m_access.m_languages.size(), 1u);
    Click(d, CUserDictionaryDialog::IDC_ADDONS_EN);  // a CSV import: read again
    // The import went to the sink, so the rows on screen are out of date and the dialog reads them
    // once more.
    EXPECT_EQ(m_access.m_languages.size(), 2u);
    ASSERT_TRUE(dialog_test::SelectRow(d, CUserDictionaryDialog::IDC_LIST, "Birne"));
    dialog_test::Retype(d, CUserDictionaryDialog::IDC_CAT, "fruit");
    // Escape with an unsaved edit brings up a question first; answered Yes, it ends the dialog as
    // a save would, with IDOK.
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // The queue follows the order in which the dialogs open: add-ons left at once, add-ons with an
  // import, the import dialog, its confirmation, and at the end the question about unsaved
  // changes.
  ui.QueueAnswer(platform::IDOK);
  QueueRun(ui, {}, {}, [](CDialog& d) {
    Click(d, CUserDicAddonsDialog::IDC_IMPORTCSV);
    Click(d, CUserDicAddonsDialog::IDC_CLOSE_EN);
  });
  QueueRun(ui, {}, {}, [](CDialog& d) {
    Click(d, CImportDialog::IDC_BROWSE_EN);
    Click(d, CImportDialog::IDC_IMPORT);
  });
  ui.QueueAnswer(kConfirmYes);
  ui.QueueAnswer(platform::IDYES);  // keep the changes
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  // The single imported row goes to the sink in one part, marked as the last.
  EXPECT_EQ(m_sink.m_texts, std::vector<std::string>{BuildInsertItems({{"Kiwi", "", "kiwi", ""}}) + "|last"});
  // The imported word is no part of the collected changes; only the edit made after the reload is.
  EXPECT_EQ(dialog.GetCollectedChanges(), MakeUpdateItem("3", {"Birne", "fruit", "pear", ""}));
  // Recorded as they end: add-ons, confirmation, import, add-ons, question, this.
  ASSERT_EQ(ui.Shown().size(), 6u);
  EXPECT_EQ(ui.Shown()[4].templateId, IDD_QUESTION_EN);
  EXPECT_EQ(ui.Shown()[4].caption, "Unsaved changes");
}

// ------------------------------------------------------------------ add-ons

TEST_F(DialogsTest, AddonsShowTheirCommandsAndExportTheRows) {
  // The second row has no id and holds a semicolon inside a word, which must stay within one
  // quoted field of the export.
  const std::vector<CUserWordRow> rows = {{"1", "B\xE4r", "m", "bear", "n", ""}, {"", "a;b", "", "c\"d", "", ""}};
  for (const char* language : {"DE", "EN"}) {
    const bool german = language == std::string("DE");
    AcceptingSink sink;
    userdic_test::NoAddonsPlatform platform;
    CUserDicAddonsDialog dialog(language, sink, platform);
    // The dialog is given the address of the rows, so they are declared outside the loop and
    // outlive it.
    dialog.SetRows(&rows);
    const fs::path file = Folder() / ("export-" + Lower(language) + ".csv");
    dialog_test::ScriptedFiles files;
    // An empty answer means that the file dialog was cancelled; the second click gets a real path.
    files.m_answers = {"", file.string()};
    CScriptedUi ui;
    QueueRun(ui, "userdicaddons", language, [&](CDialog& d) {
      EXPECT_EQ(d.GetTemplateId(), german ? 178 : 185);
      EXPECT_EQ(d.GetWindowText(), german ? "Benutzerw\xF6rterbuch Zus\xE4tze" : "User dictionary addons");
      EXPECT_EQ(d.GetDlgItemText(CUserDicAddonsDialog::IDC_IMPORTCSV_LABEL),
                german ? "Importieren einer CSV-Datei" : "Import a CSV file");
      EXPECT_EQ(Shown(d, CUserDicAddonsDialog::IDC_MAIL_DE), german);
      EXPECT_EQ(Shown(d, CUserDicAddonsDialog::IDC_EXCEL_EN), !german);
      Click(d, CUserDicAddonsDialog::IDC_EXPORTCSV);  // cancelled: nothing
      Click(d, CUserDicAddonsDialog::IDC_EXPORTCSV);
      Click(d, german ? CUserDicAddonsDialog::IDC_CLOSE_DE : CUserDicAddonsDialog::IDC_CLOSE_EN);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // Exporting is not importing: this flag is what the user dictionary dialog would go by to read
    // its words again.
    EXPECT_FALSE(dialog.ImportSent());
    EXPECT_EQ(dialog_test::ReadFile(file),
              "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n\"B\xE4r\";\"m\";\"bear\";\"n\"\r\n\"a;b\";\"\";\"c\"d\";\"\"\r\n");
    // Only the export that wrote a file reports it, so there is one message and then the add-ons
    // dialog itself.
    ASSERT_EQ(ui.Shown().size(), 2u);
    EXPECT_EQ(ui.Shown()[0].texts.at(1016), UserDicText(userdic_text::kExportDone, language));
    EXPECT_TRUE(sink.m_texts.empty());
  }
}

// The mail command hands the file to the mail program and the dialog goes
// on at once; when the mail program fails later, the message comes over the
// dialog then (photographed as userdicaddons-mail-failed-<language>.png).
TEST_F(DialogsTest, TheAddonsGoOnWhileTheMailProgramRuns) {
  const std::vector<CUserWordRow> rows = {{"1", "B\xE4r", "m", "bear", "n", ""}};
  for (const char* language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    const bool german = language == std::string("DE");
    // Each language has its own folder of stub programs, so the arguments noted in the first round
    // cannot be taken for those of the second.
    dialog_test::StubPrograms stubs(Folder() / ("desktop-" + Lower(language)), {"xdg-email"});
    // The stub keeps running until Release, which lets the test decide when the mail program ends.
    stubs.Hold("xdg-email", 3);
    AcceptingSink sink;
    // The real platform services are used here, because the test is about how they start the mail
    // program and later learn of its failure.
    CUserDicAddonsPlatform platform;
    CUserDicAddonsDialog dialog(language, sink, platform);
    dialog.SetRows(&rows);
    dialog_test::ScriptedFiles files;
    files.m_answers = {""};
    CScriptedUi ui;
    std::string message;
    QueueRun(ui, {}, {}, [&](CDialog& d) {
      Click(d, german ? CUserDicAddonsDialog::IDC_MAIL_DE : CUserDicAddonsDialog::IDC_MAIL_EN);
      // Back while the mail program runs: the dialog takes the next command.
      ASSERT_FALSE(stubs.Arguments("xdg-email").empty());
      EXPECT_EQ(ui.Shown().size(), 0u);
      Click(d, CUserDicAddonsDialog::IDC_EXPORTCSV);  // its file dialog cancelled
      // The export command reached its file dialog while the mail program was running, so the
      // dialog was not blocked.
      EXPECT_EQ(files.m_asked, std::vector<std::string>{"save"});
      stubs.Release("xdg-email");
      // The failure message is a dialog of its own, opened during this wait. It counts as shown
      // once it has ended, and its text can be read only then.
      ASSERT_TRUE(client_test::WaitFor([&] { return ui.Shown().size() == 1; }, 60000));
      message = ui.Shown()[0].texts.at(1016);
      Click(d, german ? CUserDicAddonsDialog::IDC_CLOSE_DE : CUserDicAddonsDialog::IDC_CLOSE_EN);
    });
    // Serves the failure message, which opens second. The script does nothing: the message is
    // photographed and then closed.
    QueueRun(ui, "userdicaddons-mail-failed", Lower(language), [](CDialog&) {});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // Only the beginning is compared; the whole text is printed if the check fails.
    EXPECT_EQ(message.rfind(german ? "Das Versenden der Mail ist fehlgeschlagen!" : "Email sending failed!", 0), 0u)
        << message;
  }
}

}  // namespace
