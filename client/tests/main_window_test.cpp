// The main window's widgets on a scripted accessor: layout and language
// buttons, the keys ahead of the focused control, the rich-text view's frame
// by state, links, work that arrives during a wait, the window rectangle,
// and the special-letter replacement of the search field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include "client/DialogServices.h"
#include "client/MainLayout.h"
#include "client/ResultBrowser.h"
#include "client/ResultRichEdit.h"
#include "client/SearchComboBox.h"
#include "foundation/desktop/HoverBitmapButton.h"
#include "foundation/desktop/QuestionDialog.h"
#include "client/UserWordsImport.h"
#include "client/tests/client_support.h"
#include "client/tests/dialog_test_support.h"
#include "client/tests/window_support.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/UiText.h"
#include "foundation/PrintfFormat.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"

namespace {

using client_test::Click;
using client_test::DictResult;
using client_test::Press;
using client_test::Reply;
using client_test::TypeAndSearch;
using client_test::WaitFor;

// A page of `count` dictionary entries from id `first` on.
std::string Entries(int first, int count, const std::string& direction = "up") {
  std::vector<std::string> results;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(first + i);
    results.push_back(DictResult(n, "WORT" + n, "", "Wort" + n, "word " + n));
  }
  return Reply(direction, count, results);
}

class MainWindowTest : public client_test::ClientTest {
 protected:
  void SetUp() override {
    client_test::ClientTest::SetUp();
    // Every search answers with a page of 60 entries from its start id on;
    // "Haus" with its own entry and a linked abbreviation.
    accessor.replyFor = [](const std::vector<std::string>& args) {
      if (args[1].rfind("Haus", 0) == 0) {
        return Reply("up", 2, {DictResult("25", "HAUS", "Substantiv - noun", "{xHaus}x {gn}g", "house|home"),
                               DictResult("26", "HAUSARZT", "Abk. - abb.", "HA", "{ugeneral}u practitioner|GP")});
      }
      const int start = args[4].empty() ? 0 : std::stoi(args[4]);
      return args[3] == "down" ? Entries(std::max(0, start - 60), 60, "down") : Entries(start + 1, 60);
    };
  }
  void TearDown() override {
    dialog.reset();
    client_test::ClientTest::TearDown();
  }
  CClientMainDialog& Make() {
    CClientMainDialog::Options options;
    options.programFolder = (Folder() / "Client").string() + "/";
    options.contentKey = client_test::kTestKey;
    options.accessor = &accessor;
    options.starter = &starter;
    dialog = std::make_unique<CClientMainDialog>(options);
    dialog->SetDialogs(&dialogs);
    return *dialog;
  }
  CClientMainDialog& Started() {
    Make();
    EXPECT_TRUE(client_test::StartWindow(*dialog));
    return *dialog;
  }
  std::string LastSearch() const {
    const auto searches = accessor.CallsOf("Search(");
    return searches.empty() ? std::string() : searches.back();
  }
  bool Visible(int id) const { return dialog->IsDlgItemVisible(id); }
  bool Enabled(int id) const { return dialog->IsDlgItemEnabled(id); }

  client_test::FakeAccessor accessor;
  client_test::RecordingStarter starter;
  client_test::CountingDialogs dialogs;
  platform::testing::CScriptedUi ui;
  std::unique_ptr<CClientMainDialog> dialog;
};

class EnglishWindowTest : public MainWindowTest {
 protected:
  std::string Language() const override { return "EN"; }
};

TEST_F(EnglishWindowTest, StartUpLayoutAndTheLanguagesButtons) {
  accessor.dicName = "Deutsch|German|Englisch|English";
  CClientMainDialog& w = Started();
  // No stored rectangle: (10, 10) at the smallest size.
  EXPECT_EQ(w.geometry(), QRect(10, 10, kMainWindowMinWidth, kMainWindowMinHeight));
  EXPECT_EQ(w.GetWindowText(), "KELMORAD 2012 - German");
  // The login's first search from the dictionary's beginning, in the
  // rich-text view (no view stored).
  EXPECT_EQ(LastSearch(), "Search(DE,,,up,0,," + std::to_string(w.Model().PageSize()) + ")");
  EXPECT_EQ(w.Model().View(), VIEW_RICHTEXT);

  // The fixed controls stand where the layout puts them.
  const CRectI client{0, 0, w.width(), w.height()};
  CControlSizes own;
  for (const int id : {1031, 1032, 1071, 1030, 1073, 1037, 1038, 1039, 1061, 1058, 1063}) {
    own[id] = {w.GetDlgItem(id)->sizeHint().width(), w.GetDlgItem(id)->sizeHint().height()};
  }
  for (const auto& [id, rect] : LayoutCommon(client, own)) {
    EXPECT_EQ(w.GetDlgItem(id)->geometry(), rect.ToQRect()) << id;
  }
  EXPECT_EQ(w.GetDlgItem(1063)->geometry().bottomRight(), QPoint(w.width() - 1, w.height() - 1));

  // English interface, German-English direction.
  EXPECT_TRUE(Visible(1033) && !Enabled(1033));
  EXPECT_TRUE(Visible(1034) && Enabled(1034));
  EXPECT_TRUE(Visible(1074));
  EXPECT_FALSE(Visible(1031) || Visible(1032) || Visible(1073));
  EXPECT_EQ(w.GetDlgItemText(1037), "Lexicon");
  EXPECT_EQ(w.GetDlgItem(1059)->toolTip().toStdString(), "Settings (Ctrl+M)");
  EXPECT_EQ(w.GetDlgItem(1063)->toolTip().toStdString(), w.Model().Text(client::IDS_MAKER_ADDRESS_2));
  // The workstation edition has settings.
  EXPECT_TRUE(Enabled(1059));

  // A lexicon search through the field and Enter.
  TypeAndSearch(w, "Haus");
  EXPECT_EQ(LastSearch(), "Search(DE,Haus|Haus,,up,0,," + std::to_string(w.Model().PageSize()) + ")");
  EXPECT_NE(client_test::PageText(w, 0).find("house"), std::string::npos);
  EXPECT_EQ(w.StatusText(), "Dictionary search, starting at 'Haus'");
  // The field is emptied for the next word; the word heads its list.
  EXPECT_EQ(w.SearchField()->Text(), "");
  ASSERT_GT(w.SearchField()->count(), 0);
  EXPECT_EQ(w.SearchField()->itemText(0).toStdString(), "Haus");

  // The direction tab: English-German from the dictionary's beginning.
  Click(w, 1034);
  EXPECT_EQ(LastSearch().rfind("Search(EN,,,up,0,,", 0), 0u) << LastSearch();
  EXPECT_TRUE(Enabled(1033) && !Enabled(1034));
  EXPECT_EQ(w.GetWindowText(), "KELMORAD 2012 - English");
  EXPECT_EQ(client::ClientValue("Settings\\", "dictsourcelanguage").ReadString(""), "EN");
}

// The window in each of its languages: the tests below run once in German
// and once in English, photographed as <name>-de.png and <name>-en.png.
class BothLanguagesWindowTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Language() const override { return GetParam(); }
  bool German() const { return Language() == "DE"; }
  // The German or the English text, as the window speaks.
  std::string Says(const std::string& german, const std::string& english) const {
    return German() ? german : english;
  }
  // The screenshots' language suffix.
  std::string Suffix() const { return German() ? "de" : "en"; }
};

INSTANTIATE_TEST_SUITE_P(Languages, BothLanguagesWindowTest, ::testing::Values("DE", "EN"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A multi-word search through the window: the status line names the first
// entry in the interface's language, never the three-language note before it.
TEST_P(BothLanguagesWindowTest, AMultiWordSearchNamesItsFirstEntryInTheStatusLine) {
  CClientMainDialog& w = Started();
  accessor.reply = Reply(
      "up", 3,
      {DictResult("9990000", "X", "",
                  "Exakte \xDC" "bereinstimmung f\xFCr 'altes Haus' gefunden|Exact match of 'altes Haus' found|"
                  "Correspondance exacte trouv\xE9" "e pour 'altes Haus'",
                  "x"),
       DictResult("41", "ALT", "", "alt", "old"), DictResult("42", "HAUS", "", "Haus {gn}g", "house|home")});
  Click(w, 1039);
  ASSERT_EQ(w.Model().GetSearchMode(), MODE_MULTIWORD);
  TypeAndSearch(w, "altes Haus");
  EXPECT_EQ(w.StatusText(), Says("Mehrwort-Suche nach 'alt'", "Multiword search for 'alt'"));
  EXPECT_FALSE(platform::testing::SaveScreenshot(w, "main-multiword", Suffix()).empty());
}

// An extended search whose status line is longer than its room beside the
// maker's logo: the search text and the first headword are shortened, the
// number of results stays in sight.
TEST_P(BothLanguagesWindowTest, ALongStatusLineKeepsTheNumberOfResults) {
  CClientMainDialog& w = Started();
  const std::string headword = "Allgemeine Versicherungsbedingungen f\xFCr die Betriebsunterbrechungsversicherung";
  accessor.replyFor = [&](const std::vector<std::string>&) {
    return Reply("up", 57, {DictResult("5", "ALLGEMEINE VERSICHERUNGSBEDINGUNGEN", "", headword, "general conditions"),
                            DictResult("6", "BERUFSUNFAEHIGKEITSVERSICHERUNG", "", "Berufsunf\xE4higkeitsversicherung",
                                       "occupational disability insurance")});
  };
  Click(w, 1038);
  ASSERT_EQ(w.Model().GetSearchMode(), MODE_EXTENDED);
  TypeAndSearch(w, "*versicherungs*");
  const std::string full = w.Model().StatusLine();
  const std::string count = Says(", 57 Ergebnis(se)", ", 57 result(s) found");
  ASSERT_NE(full.find(headword), std::string::npos) << full;
  const auto* status = static_cast<QLabel*>(w.GetDlgItem(CClientMainDialog::IDC_STATUS));
  const int room = status->contentsRect().width() - 2 * status->indent();
  ASSERT_GT(QFontMetrics(status->font()).horizontalAdvance(platform::ToQString(full)), room) << "not long enough";
  const std::string shown = w.StatusText();
  EXPECT_EQ(shown.rfind(Says("Erweiterte Suche nach '*versicherungs", "Extended search for '*versicherungs"), 0), 0u)
      << shown;
  EXPECT_EQ(shown.substr(shown.size() - count.size()), count) << shown;
  EXPECT_NE(shown.find('\x85'), std::string::npos) << shown;
  EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(status->text()), room) << shown;
  EXPECT_FALSE(platform::testing::SaveScreenshot(w, "main-status-long", Suffix()).empty());
  // A wider window shows more of it.
  w.resize(1400, w.height());
  EXPECT_GT(w.StatusText().size(), shown.size());
}

// A CSV import that failed in its first batch, then one that goes through:
// the window reports the failure and how many words were stored, then the
// success.
TEST_P(BothLanguagesWindowTest, AnImportAfterAFailedOneReportsItsSuccess) {
  CClientMainDialog& w = Started();
  std::string items;
  for (int i = 0; i < 1500; ++i) items += "<userword type=\"insert\"></userword>";
  accessor.errorsAfterChanges = {"<xml><error>nicht gespeichert|not saved</error><errorno>-4</errorno></xml>"};
  bool handedOver = false;
  dialog_test::QueueRun(ui, "main-import-failed", Suffix(), [](platform::CDialog&) {});
  dialog_test::QueueRun(ui, "main-import-counts", Suffix(), [](platform::CDialog&) {});
  const std::size_t before = ui.Shown().size();
  EXPECT_FALSE(HandOverImport(ImportKind::kCsv, items, w.Model(), handedOver));
  ASSERT_EQ(ui.Shown().size(), before + 2);
  EXPECT_EQ(ui.Shown().back().texts.at(1016),
            Says("0 von 1500 W\xF6rtern wurden gespeichert, 1500 nicht.", "0 of 1500 words were stored, 1500 were not."));
  accessor.errorsAfterChanges.clear();
  w.Model().SetState(STATE_READY);
  const std::size_t shown = ui.Shown().size();
  dialog_test::QueueRun(ui, "main-import-done", Suffix(), [](platform::CDialog&) {});
  EXPECT_TRUE(HandOverImport(ImportKind::kCsv, "<userword type=\"insert\"></userword>", w.Model(), handedOver));
  ASSERT_EQ(ui.Shown().size(), shown + 1);
  EXPECT_EQ(ui.Shown().back().texts.at(1016),
            Says("Das Importieren wurde fehlerfrei durchgef\xFChrt!", "Words have been successfully imported"));
}

// The help button without installed help pages says so.
TEST_P(BothLanguagesWindowTest, TheHelpButtonSaysWhenTheHelpPagesAreMissing) {
  CClientMainDialog& w = Started();
  dialog_test::QueueRun(ui, "main-help-missing", Suffix(), [](platform::CDialog&) {});
  const std::size_t shown = ui.Shown().size();
  Click(w, 1061);
  ASSERT_EQ(ui.Shown().size(), shown + 1);
  const std::string start = Says("Die Hilfeseiten sind nicht installiert.", "The help pages are not installed.");
  EXPECT_EQ(ui.Shown().back().texts.at(1016).rfind(start, 0), 0u) << ui.Shown().back().texts.at(1016);
}

// A workstation whose dictionaries' key cannot be read: the refused login
// says once which file it is and what to do.
TEST_P(BothLanguagesWindowTest, AWorkstationWithoutItsKeyNamesTheKeyFile) {
  accessor.loginError =
      "<xml><error>Die Initialisierung der Sprache DE ist fehlgeschlagen!|Init of language DE failed.</error>"
      "<errorno>515</errorno></xml><xml><error>Die Initialisierung der Sprache EN ist fehlgeschlagen!|Init of "
      "language EN failed.</error><errorno>515</errorno></xml>";
  CClientMainDialog& w = Make();
  dialog_test::QueueRun(ui, "main-key-unreadable", Suffix(), [](platform::CDialog&) {});
  const std::size_t shown = ui.Shown().size();
  w.OnInitDialog();
  w.show();
  ASSERT_TRUE(WaitFor([&] { return w.Model().LoginRefused(); }));
  ASSERT_EQ(ui.Shown().size(), shown + 1);
  std::string named;
  FormatPrintfRuntime(client::ClientText(client::IDS_KEY_UNREADABLE, Language()), named,
                      (Folder() / "Server" / "Kelmorad.key").string());
  bool found = false;
  for (const auto& [id, text] : ui.Shown().back().texts) found = found || text == named;
  EXPECT_TRUE(found) << named;
}

// The texts of the file dialog the window's commands open (the export's
// save dialog), photographed as file-dialog-<language>.png: its cancel
// button and the label of the file name, without their "&" marks.
std::pair<std::string, std::string> FileDialogTexts(CClientMainDialog& w, const std::string& language) {
  std::pair<std::string, std::string> texts;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    look.stop();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    if (buttons != nullptr && buttons->button(QDialogButtonBox::Cancel) != nullptr) {
      texts.first = buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')).toStdString();
    }
    if (label != nullptr) texts.second = label->text().remove(QLatin1Char('&')).toStdString();
    EXPECT_FALSE(platform::testing::SaveScreenshot(*dialog, "file-dialog", language).empty());
    dialog->reject();
  });
  look.start();
  // Bounded: a dialog that never shows is closed, and the texts stay empty.
  QTimer::singleShot(30000, &w, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  EXPECT_EQ(FileChooser().SaveFile(&w), "");
  return texts;
}

TEST_F(MainWindowTest, TheFileDialogsSpeakTheInterfaceLanguage) {
  CClientMainDialog& w = Started();
  EXPECT_EQ(FileDialogTexts(w, "de"), std::make_pair(std::string("Abbrechen"), std::string("Dateiname:")));
  // Ctrl+L: the interface, and with it the file dialogs, turn English.
  Press(w, Qt::Key_L, Qt::ControlModifier);
  ASSERT_EQ(w.Model().UiLanguage(), "EN");
  EXPECT_EQ(FileDialogTexts(w, "en"), std::make_pair(std::string("Cancel"), std::string("File name:")));
}

// The new-version question opens by itself while the user types a search:
// the blank and the Enter typed on do not tick its box nor answer it. Keys
// count once the user can have seen it (here at once).
TEST_P(BothLanguagesWindowTest, TheNewVersionQuestionTakesNoKeysTypedOnIntoTheSearch) {
  CClientMainDialog& w = Started();
  dialog_test::StubPrograms stubs(Folder() / "stubs", {"xdg-open"});  // a yes would open the maker's site
  const bool german = German();
  const int no = german ? CQuestionDialog::IDC_NO_DE : CQuestionDialog::IDC_NO_EN;
  const auto typeOn = [](platform::CDialog& d) {
    QTest::keyClick(d.GetDlgItem(CQuestionDialog::IDC_NOT_AGAIN), Qt::Key_Space);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->window() == &d ? focus : &d, Qt::Key_Return);
  };
  QLineEdit* edit = w.SearchField()->lineEdit();
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("altes"));
  const auto before = CQuestionDialog::SetTypingGuardTimes(std::chrono::hours(1), std::chrono::hours(1));
  dialog_test::QueueRun(ui, "main-newversion", Suffix(), [&](platform::CDialog& d) {
    typeOn(d);
    EXPECT_EQ(d.result(), 0) << "answered by keys typed on";
    EXPECT_FALSE(d.IsDlgButtonChecked(CQuestionDialog::IDC_NOT_AGAIN));
    dialog_test::Click(d, no);
  });
  w.OnTimer(TIMER_NEWVERSION);
  ASSERT_EQ(ui.Shown().back().templateId, german ? IDD_QUESTION_DE : IDD_QUESTION_EN);
  EXPECT_EQ(ui.Shown().back().answer, platform::IDNO);
  EXPECT_EQ(client::ClientValue("NotAgain\\", "NewVersion").ReadDWord(0), 0u);

  // Once it can have been seen, its keys work: the blank ticks the box.
  CQuestionDialog::SetTypingGuardTimes(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
  dialog_test::QueueRun(ui, {}, {}, [&](platform::CDialog& d) {
    QTest::keyClick(d.GetDlgItem(CQuestionDialog::IDC_NOT_AGAIN), Qt::Key_Space);
    EXPECT_TRUE(d.IsDlgButtonChecked(CQuestionDialog::IDC_NOT_AGAIN));
    dialog_test::Click(d, no);
  });
  w.OnTimer(TIMER_NEWVERSION);
  CQuestionDialog::SetTypingGuardTimes(before.first, before.second);
  EXPECT_EQ(client::ClientValue("NotAgain\\", "NewVersion").ReadDWord(0), 1u);
}

TEST_F(MainWindowTest, KeysGoAheadOfTheFocusedControl) {
  accessor.appType = "NW";
  CClientMainDialog& w = Started();
  EXPECT_FALSE(Enabled(1059));

  // A letter typed on a result page goes into the search field, replacing
  // its text; the next keys find the focus there.
  w.SearchField()->SetText("alt");
  w.RichPage(0)->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), w.RichPage(0));
  QTest::keyClick(w.RichPage(0), 'B', Qt::ShiftModifier);
  QTest::keyClicks(QApplication::focusWidget(), "m");
  EXPECT_EQ(w.SearchField()->Text(), "Bm");
  EXPECT_EQ(w.GetFocusId(), CClientMainDialog::IDC_SEARCHFIELD);

  // Escape with the list closed does nothing; the window stays.
  Press(w, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  // Ctrl+M opens the settings also when their button is disabled; Ctrl+E
  // does not; the model is busy while the dialog is open.
  Press(w, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(dialogs.settings, 0);
  Press(w, Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(dialogs.settings, 1);
  EXPECT_TRUE(dialogs.busyWhileOpen);
  EXPECT_FALSE(w.Model().IsBusy());
  Press(w, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(dialogs.userDictionary, 1);

  // Page Down and Page Up page through the results, also from the field.
  const std::string lastShown = w.Model().Paging().LastDictId();
  ASSERT_TRUE(Enabled(1023));
  Press(w, Qt::Key_PageDown);
  EXPECT_NE(LastSearch().find(",up," + lastShown + ","), std::string::npos) << LastSearch();
  ASSERT_TRUE(Enabled(1022));
  Press(w, Qt::Key_PageUp);
  EXPECT_NE(LastSearch().find(",down,"), std::string::npos) << LastSearch();

  // Ctrl+F: an extended search of the field's text.
  TypeAndSearch(w, "*aus*", 0);
  Press(w, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(w.Model().GetSearchMode(), MODE_EXTENDED);
  EXPECT_TRUE(static_cast<QRadioButton*>(w.GetDlgItem(1038))->isChecked());
  EXPECT_NE(LastSearch().find(",,*aus*,up,0,"), std::string::npos) << LastSearch();
  // A click on the lexicon mode switches back.
  Click(w, 1037);
  EXPECT_EQ(w.Model().GetSearchMode(), MODE_LEXICON);

  // Ctrl+D switches the view; Ctrl+L the interface language.
  Press(w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(w.Model().View(), VIEW_HTML);
  EXPECT_TRUE(w.HtmlView()->isVisible());
  EXPECT_FALSE(w.RichPage(0)->isVisible());
  EXPECT_EQ(client::ClientValue("Settings\\", "CurrentView").ReadDWord(9), 1u);
  Press(w, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(w.Model().UiLanguage(), "EN");
  EXPECT_EQ(w.GetDlgItemText(1038), "Extended");
  EXPECT_TRUE(Visible(1074) && !Visible(1073));

  // Ctrl+Q ends the window at once.
  Press(w, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), platform::IDCANCEL);
}

TEST_F(MainWindowTest, TheRichViewShowsAnOpenBookWhenReadyAndAClosedOneOtherwise) {
  CClientMainDialog& w = Started();
  ASSERT_EQ(w.Model().View(), VIEW_RICHTEXT);
  const auto openBook = [&](bool open) {
    for (int i = 0; i < CClientMainDialog::kFramePieces; ++i) {
      EXPECT_EQ(Visible(10000 + i), open) << i;
      EXPECT_EQ(Visible(10100 + i), !open) << i;
    }
    for (const int id : {1022, 1023, 1027, 1028}) EXPECT_EQ(Visible(id), open) << id;
    for (const int id : {1004, 1005}) EXPECT_EQ(Visible(id), !open) << id;
  };
  openBook(true);
  // The pages are the text rectangles of the columns.
  const CRichViewLayout l = LayoutRichViews(CRectI{0, 0, w.width(), w.height()},
                                            {w.GetDlgItem(1022)->width(), w.GetDlgItem(1022)->height()},
                                            {w.GetDlgItem(1023)->width(), w.GetDlgItem(1023)->height()});
  EXPECT_EQ(w.RichPage(0)->geometry(), QRect(l.firstPage.left + 10, l.firstPage.top + 5, l.firstText.Width(),
                                             l.firstText.Height()));
  EXPECT_EQ(w.GetDlgItem(1023)->geometry(), l.nextButton.ToQRect());
  // A full first page flows into the second.
  EXPECT_FALSE(client_test::PageText(w, 1).empty());
  EXPECT_FALSE(platform::testing::SaveScreenshot(w, "main-richview", "de").empty());

  // The accessor goes away: the poll takes the window offline.
  accessor.Die();
  w.OnTimer(TIMER_CONNECTIONPOLL);
  EXPECT_EQ(w.Model().GetState(), STATE_OFFLINE);
  ASSERT_FALSE(ui.Shown().empty());
  EXPECT_EQ(ui.Shown().back().templateId, 164);
  openBook(false);
  EXPECT_FALSE(Enabled(1030));
  EXPECT_TRUE(Enabled(1061));
  EXPECT_FALSE(platform::testing::SaveScreenshot(w, "main-offline", "de").empty());
  // Growing the window keeps the cover in the middle of the closed book.
  w.resize(1000, 700);
  const QRect cover = w.GetDlgItem(1005)->geometry();
  const QRect grey = w.GetDlgItem(1004)->geometry();
  EXPECT_TRUE(grey.contains(cover));
  EXPECT_NEAR(cover.center().x(), grey.center().x(), 1);
}

TEST_F(MainWindowTest, LinksInBothViewsStartTheirSearchAfterTheClick) {
  CClientMainDialog& w = Started();
  TypeAndSearch(w, "Haus");
  // The abbreviation's lines are links on the rich page.
  CResultRichEdit& page = *w.RichPage(0);
  ASSERT_EQ(page.Page()->Links().size(), 2u);
  const QPoint point = client_test::RichLinkPoint(page, 0);
  QTest::mouseMove(page.viewport(), point);
  EXPECT_EQ(page.viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(page.GetCurrentRequest().GetSearchWord(), "general practitioner");
  // Beside the line's end is no link.
  QTest::mouseMove(page.viewport(), QPoint(page.width() - 2, point.y()));
  EXPECT_EQ(page.viewport()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(page.GetCurrentRequest().IsValid());
  client_test::ClickAt(w, *page.viewport(), point);
  EXPECT_EQ(w.Model().CurrentRequest().GetKind(), REQUEST_LINK);
  EXPECT_EQ(LastSearch().rfind("Search(DE,general practitioner,,up,0,,", 0), 0u) << LastSearch();
  EXPECT_EQ(page.CopyCommand(), "Kopieren (Strg+C)");

  // In the HTML view an "event:" link does the same.
  Click(w, 1062);
  ASSERT_EQ(w.Model().View(), VIEW_HTML);
  TypeAndSearch(w, "Haus");
  const QPoint link = client_test::LinkPoint(*w.HtmlView(), "event:link1");
  ASSERT_GE(link.x(), 0);
  client_test::ClickAt(w, *w.HtmlView()->viewport(), link);
  EXPECT_EQ(LastSearch().rfind("Search(DE,GP,,up,0,,", 0), 0u) << LastSearch();
  // The paging images come from the program; nothing else is loaded.
  EXPECT_FALSE(w.HtmlView()->loadResource(QTextDocument::ImageResource, QUrl("res://kelmorad/GIF/forward.gif"))
                   .isNull());
  EXPECT_TRUE(w.HtmlView()->loadResource(QTextDocument::ImageResource, QUrl("http://example.com/x.gif")).isNull());
  EXPECT_TRUE(w.HtmlView()->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isNull());
}

TEST_F(MainWindowTest, WorkThatArrivesDuringAWaitWaitsForItsEnd) {
  CClientMainDialog& w = Started();
  accessor.searchPolls = 8;  // the next search takes eight polls (400 ms)
  client::SharedValue("Settings\\", "language").WriteString("EN");
  std::string languageDuringWait;
  bool busySeen = false;
  QTimer::singleShot(100, &w, [&] {
    busySeen = w.IsBusy();
    // Another program says the language changed; the window is asked to
    // close (the user's own close box is input, which the wait drops).
    w.PostMessage(platform::WM_LANGUAGE_CHANGED);
    QCloseEvent close;
    QCoreApplication::sendEvent(&w, &close);
    QTimer::singleShot(100, &w, [&] { languageDuringWait = w.Model().UiLanguage(); });
  });
  TypeAndSearch(w, "Haus");
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(languageDuringWait, "DE");
  EXPECT_EQ(w.Model().GetState(), STATE_READY);
  EXPECT_NE(client_test::PageText(w, 0).find("house"), std::string::npos);
  // Once the search is over, the language changes and then the window closes.
  EXPECT_TRUE(WaitFor([&] { return w.Model().UiLanguage() == "EN"; }));
  EXPECT_TRUE(WaitFor([&] { return !w.isVisible(); }));
}

TEST_F(MainWindowTest, AQuitRequestDuringAWaitEndsTheWindowAfterIt) {
  CClientMainDialog& w = Started();
  accessor.searchPolls = 6;
  QTimer::singleShot(100, &w, [&] { w.PostMessage(platform::WM_QUIT_REQUEST); });
  TypeAndSearch(w, "Haus");
  EXPECT_NE(client_test::PageText(w, 0).find("house"), std::string::npos);
  EXPECT_TRUE(WaitFor([&] { return !w.isVisible(); }));
}

TEST_F(MainWindowTest, TheLanguageMessageComesThroughTheBus) {
  CClientMainDialog& w = Started();
  client::SharedValue("Settings\\", "language").WriteString("EN");
  // Titles hold the product word in capitals; the broadcast matches any case.
  ASSERT_NE(w.GetWindowText().find("KELMORAD"), std::string::npos);
  EXPECT_GE(platform::CMessageBus::Instance().PostToWindows("Kelmorad", platform::TitleMatch::CaseInsensitive,
                                                            platform::WM_LANGUAGE_CHANGED, 0, 0),
            1);
  EXPECT_TRUE(WaitFor([&] { return w.Model().UiLanguage() == "EN"; }));
  EXPECT_EQ(w.GetDlgItemText(1039), "Multiword");
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, TheWindowRectangleIsStoredAndRestored) {
  const auto store = [](int left, int top, int right, int bottom) {
    client::ClientValue("Window\\", "left").WriteBinaryDWord(static_cast<std::uint32_t>(left));
    client::ClientValue("Window\\", "top").WriteBinaryDWord(static_cast<std::uint32_t>(top));
    client::ClientValue("Window\\", "right").WriteBinaryDWord(static_cast<std::uint32_t>(right));
    client::ClientValue("Window\\", "bottom").WriteBinaryDWord(static_cast<std::uint32_t>(bottom));
  };
  const auto stored = [] {
    return CRectI{static_cast<int>(client::ClientValue("Window\\", "left").ReadDWord(0)),
                  static_cast<int>(client::ClientValue("Window\\", "top").ReadDWord(0)),
                  static_cast<int>(client::ClientValue("Window\\", "right").ReadDWord(0)),
                  static_cast<int>(client::ClientValue("Window\\", "bottom").ReadDWord(0))};
  };
  store(20, 30, 920, 630);
  CClientMainDialog& w = Started();
  EXPECT_EQ(w.geometry(), QRect(20, 30, 900, 600));
  // Smaller than the smallest size is not possible.
  w.resize(700, 500);
  EXPECT_EQ(w.size(), QSize(kMainWindowMinWidth, kMainWindowMinHeight));
  // What is stored is the rectangle the next start gives the window back.
  w.move(40, 50);
  const CRectI moved = CRectI::FromQRect(w.geometry());
  EXPECT_EQ(moved.Width(), kMainWindowMinWidth);
  EXPECT_TRUE(WaitFor([&] { return stored() == moved; })) << stored().left;
  // Partly left of the screen's origin: not stored, once the window has
  // had its turn to store it.
  auto* storeTimer = w.findChild<QTimer*>(QStringLiteral("storeWindowRectTimer"));
  ASSERT_NE(storeTimer, nullptr);
  QSignalSpy turns(storeTimer, &QTimer::timeout);
  w.move(-20, 50);
  ASSERT_LT(w.geometry().left(), 0);
  ASSERT_TRUE(WaitFor([&] { return turns.count() > 0; }));
  EXPECT_EQ(stored(), moved);
  dialog.reset();

  // A stored rectangle below the smallest height is not used.
  store(20, 30, 820, 579);
  Make();
  dialog->OnInitDialog();
  EXPECT_EQ(dialog->geometry(), QRect(10, 10, kMainWindowMinWidth, kMainWindowMinHeight));
}

TEST_F(MainWindowTest, TheSearchFieldReplacesSpecialLettersWhileTheUserTypes) {
  client::SharedValue("Settings\\", "ReplaceCompTexts").WriteDWord(1);
  CClientMainDialog& w = Started();
  ASSERT_TRUE(w.SearchField()->GetReplaceUmlauts());
  QLineEdit* edit = w.SearchField()->lineEdit();
  edit->setFocus();
  QTest::keyClicks(edit, QString::fromUtf8("Stra\xC3\x9F" "e"));
  EXPECT_EQ(w.SearchField()->Text(), "Strasse");
  EXPECT_EQ(edit->cursorPosition(), 7);
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromUtf8("\xC3\x84pfel"));
  EXPECT_EQ(w.SearchField()->Text(), "Apfel");
  // Switched off, the letters stay.
  w.SearchField()->SetReplaceUmlauts(false);
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromUtf8("\xC3\x84pfel"));
  EXPECT_EQ(w.SearchField()->Text(), "\xC4pfel");
}

}  // namespace
