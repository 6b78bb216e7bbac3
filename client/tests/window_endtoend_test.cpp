// The main window end to end: the window creates the real accessor (which
// starts by itself), logs in and searches the fixture dictionaries, driven
// through its controls as a user drives it (typing, Enter, button clicks,
// link clicks), in the workstation edition (the engine in the accessor) and
// the network edition (the accessor forwards to a DictHost on loopback, which
// goes away and comes back). A user word added by a macro in another process
// appears marked in the window's results.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "client/ClientMainDialog.h"
#include "client/ClientRegistry.h"
#include "client/DisplayText.h"
#include "client/ResultBrowser.h"
#include "client/ResultRichEdit.h"
#include "client/SearchComboBox.h"
#include "client/tests/session_support.h"
#include "client/tests/window_support.h"
#include "foundation/HexCodec.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using client_test::Click;
using client_test::InsertItem;
using client_test::Plain;
using client_test::TypeAndSearch;
using client_test::WaitFor;

// The main window of an installation on the real accessor; the accessor the
// window started is stopped when the window is gone.
struct Window {
  explicit Window(const client_test::Installation& installation) : reaper(driver) {
    fs::copy_file(KELMORAD_CLIENT_XML, installation.Client() / "Kelmorad.xml", fs::copy_options::overwrite_existing);
    CClientMainDialog::Options options;
    options.programFolder = installation.Client().string() + "/";
    options.accessor = &driver;
    dialog = std::make_unique<CClientMainDialog>(options);
  }
  ~Window() { dialog.reset(); }
  bool Start() {
    const bool started = client_test::StartWindow(*dialog);
    reaper.Watch(driver.ServerProcessId());
    return started;
  }
  CClientMainDialog& operator*() { return *dialog; }
  CClientMainDialog* operator->() { return dialog.get(); }

  ICOMConnectionDriver driver;
  accessor_test::ServerReaper reaper;
  std::unique_ptr<CClientMainDialog> dialog;
};

// Whether a dialog shown holds `text` in one of its controls.
bool Says(const platform::testing::ShownWindow& shown, const std::string& text) {
  for (const auto& [id, t] : shown.texts) {
    if (t.find(text) != std::string::npos) return true;
  }
  return shown.text.find(text) != std::string::npos;
}

// What the window does in both editions; `edition` names the screenshots.
void ExerciseWindow(CClientMainDialog& w, const std::string& edition) {
  CClientMainModel& model = w.Model();
  const auto clickMode = [&](int id) {
    Click(w, id);
    EXPECT_TRUE(static_cast<QRadioButton*>(w.GetDlgItem(id))->isChecked());
  };

  // "Haus" in the rich-text view and, after the view switch, in the HTML view.
  ASSERT_EQ(model.View(), VIEW_RICHTEXT);
  TypeAndSearch(w, "Haus");
  ASSERT_EQ(model.GetState(), STATE_READY);
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_EQ(Plain(model.Results()[0].word), "Haus");
  EXPECT_NE(client_test::PageText(w, 0).find("house"), std::string::npos) << client_test::PageText(w, 0);
  EXPECT_EQ(w.StatusText(), "Lexikon-Suche, ab 'Haus'");
  EXPECT_FALSE(platform::testing::SaveScreenshot(w, "main-" + edition + "-richview", "de").empty());
  Click(w, CClientMainDialog::IDC_SWITCHVIEW);
  ASSERT_EQ(model.View(), VIEW_HTML);
  EXPECT_TRUE(w.HtmlView()->isVisible());
  EXPECT_FALSE(w.RichPage(0)->isVisible());
  EXPECT_NE(client_test::BrowserText(w).find("house"), std::string::npos) << client_test::BrowserText(w);
  EXPECT_FALSE(platform::testing::SaveScreenshot(w, "main-" + edition + "-htmlview", "de").empty());

  // Paging forward and back: the HTML view's page holds the whole fixture
  // dictionary (no forward image link); the rich-text pages hold a few
  // entries, and the page buttons page.
  TypeAndSearch(w, "");
  EXPECT_FALSE(model.NextPageEnabled());
  EXPECT_LT(client_test::LinkPoint(*w.HtmlView(), "event:forward").x(), 0);
  Click(w, CClientMainDialog::IDC_SWITCHVIEW);
  ASSERT_EQ(model.View(), VIEW_RICHTEXT);
  ASSERT_TRUE(w.IsDlgItemEnabled(CClientMainDialog::IDC_NEXTPAGE));
  EXPECT_FALSE(w.IsDlgItemEnabled(CClientMainDialog::IDC_PREVPAGE));
  const std::string lastShown = model.Paging().LastDictId();
  Click(w, CClientMainDialog::IDC_NEXTPAGE);
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_EQ(model.Results()[0].id, std::to_string(std::stoi(lastShown) + 1));
  EXPECT_NE(client_test::PageText(w, 0).find(platform::Cp1252ToUtf8(Plain(model.Results()[0].word))), std::string::npos)
      << client_test::PageText(w, 0);
  ASSERT_TRUE(w.IsDlgItemEnabled(CClientMainDialog::IDC_PREVPAGE));
  Click(w, CClientMainDialog::IDC_PREVPAGE);
  EXPECT_EQ(model.Paging().FirstDictId(), "0");
  EXPECT_EQ(Plain(model.Results()[0].word), "Abend");
  // The keys do the same from the search field.
  client_test::Press(w, Qt::Key_PageDown);
  EXPECT_EQ(model.Results()[0].id, std::to_string(std::stoi(lastShown) + 1));
  client_test::Press(w, Qt::Key_PageUp);
  EXPECT_EQ(Plain(model.Results()[0].word), "Abend");

  // A like search and a multi-word search through the mode buttons.
  clickMode(CClientMainDialog::IDC_EXTENDED);
  TypeAndSearch(w, "*haus*");
  ASSERT_EQ(model.GetState(), STATE_READY);
  ASSERT_FALSE(model.Results().Empty());
  for (const CResultRecord& r : model.Results()) EXPECT_NE(r.searchWord.find("HAUS"), std::string::npos) << r.word;
  EXPECT_EQ(w.StatusText().rfind("Erweiterte Suche nach '*haus*'", 0), 0u) << w.StatusText();
  clickMode(CClientMainDialog::IDC_MULTIWORD);
  TypeAndSearch(w, "altes Haus");
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_EQ(model.CurrentRequest().GetSearchWord(), "altes Haus");

  // History back and forward with the arrows beside the field.
  ASSERT_TRUE(w.IsDlgItemEnabled(CClientMainDialog::IDC_HISTORY_BACK));
  Click(w, CClientMainDialog::IDC_HISTORY_BACK);
  EXPECT_EQ(model.GetSearchMode(), MODE_EXTENDED);
  EXPECT_TRUE(static_cast<QRadioButton*>(w.GetDlgItem(CClientMainDialog::IDC_EXTENDED))->isChecked());
  EXPECT_EQ(model.CurrentRequest().GetLikePattern(), "*haus*");
  ASSERT_TRUE(w.IsDlgItemEnabled(CClientMainDialog::IDC_HISTORY_FORWARD));
  Click(w, CClientMainDialog::IDC_HISTORY_FORWARD);
  EXPECT_EQ(model.GetSearchMode(), MODE_MULTIWORD);
  EXPECT_EQ(model.CurrentRequest().GetSearchWord(), "altes Haus");

  // An "event:" link clicked in the HTML view starts the follow-up search.
  clickMode(CClientMainDialog::IDC_LEXICON);
  Click(w, CClientMainDialog::IDC_SWITCHVIEW);
  ASSERT_EQ(model.View(), VIEW_HTML);
  TypeAndSearch(w, "gegangen");
  ASSERT_EQ(model.Results()[0].id, kNoExactMatchId);
  const QPoint link = client_test::LinkPoint(*w.HtmlView(), "event:link0");
  ASSERT_GE(link.x(), 0) << model.HtmlBody();
  client_test::ClickAt(w, *w.HtmlView()->viewport(), link);
  EXPECT_EQ(model.CurrentRequest().GetSearchWord(), "gehen");
  EXPECT_EQ(Plain(model.Results()[0].word), "gehen");

  // The direction tab searches the English dictionary from its beginning.
  ASSERT_TRUE(w.IsDlgItemEnabled(CClientMainDialog::IDC_TAB_ENDE_DE));
  Click(w, CClientMainDialog::IDC_TAB_ENDE_DE);
  EXPECT_EQ(model.CurrentRequest().GetLanguage(), "EN");
  EXPECT_NE(model.LastReply().find("<language>EN</language>"), std::string::npos);
  EXPECT_FALSE(w.IsDlgItemEnabled(CClientMainDialog::IDC_TAB_ENDE_DE));
  TypeAndSearch(w, "house");
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_EQ(Plain(model.Results()[0].word).rfind("house", 0), 0u);
  Click(w, CClientMainDialog::IDC_TAB_DEEN_DE);
  EXPECT_EQ(model.CurrentRequest().GetLanguage(), "DE");

  // A user word a macro adds through its own accessor object appears marked.
  std::string item = InsertItem("Zwerg", "dwarf");
  for (std::size_t at = item.find('"'); at != std::string::npos; at = item.find('"', at + 2)) item.insert(at, "\\");
  const std::string script = "Login Macro\nSleep 1000\nLoginFinished\nUserChanges \"" + item +
                             "\"\nSleep 1000\nUserChangesFinished\nHasErrors\n";
  const std::string output =
      accessor_test::RunWithInput(KELMORAD_AUTOCALL, {"KelmoradAccessor2012.COMConnection2012", "-"}, script);
  const std::vector<std::string> answers = accessor_test::ParseAnswers(output);
  ASSERT_EQ(answers.size(), 7u) << output;
  EXPECT_EQ(answers[2], "1") << output;
  EXPECT_EQ(answers[5], "1") << output;
  EXPECT_EQ(answers[6], "0") << output;
  TypeAndSearch(w, "Zwerg");
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_TRUE(IsUserEntryId(model.Results()[0].id)) << model.Results()[0].id;
  EXPECT_EQ(model.Results()[0].translation, "dwarf");
  EXPECT_NE(model.HtmlBody().find("<span class=\"userword\"><span class=\"marked\">Zwerg</span></span>"),
            std::string::npos)
      << model.HtmlBody();
  EXPECT_NE(client_test::BrowserText(w).find("dwarf"), std::string::npos);
}

// Both views with "Haus" in German and in English (Ctrl+L), for the eye.
void TakeScreenshots(CClientMainDialog& w, const std::string& edition) {
  for (const std::string language : {"de", "en"}) {
    if ((language == "en") == w.Model().GermanUi()) client_test::Press(w, Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(w.Model().UiLanguage(), language == "de" ? "DE" : "EN");
    for (const int view : {VIEW_HTML, VIEW_RICHTEXT}) {
      if (w.Model().View() != view) Click(w, CClientMainDialog::IDC_SWITCHVIEW);
      ASSERT_EQ(w.Model().View(), view);
      TypeAndSearch(w, "Haus");
      ASSERT_FALSE(w.Model().Results().Empty());
      EXPECT_FALSE(platform::testing::SaveScreenshot(
                       w, "main-" + edition + (view == VIEW_HTML ? "-html" : "-rich") + "-haus", language)
                       .empty());
    }
  }
  client_test::Press(w, Qt::Key_L, Qt::ControlModifier);
}

TEST(ClientWindowEndToEnd, WorkstationEdition) {
  client_test::Installation installation("clientwin-ws");
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(installation.Server()));
  accessor_test::InstallAccessor(installation.Server());
  platform::testing::CScriptedUi ui;
  Window w(installation);
  // The accessor is not registered yet: the window starts it to register.
  ASSERT_TRUE(w.Start());
  EXPECT_TRUE(ui.Shown().empty());
  EXPECT_EQ(w->GetWindowText(), "KELMORAD Workstation V. 2012");
  EXPECT_TRUE(w->IsDlgItemEnabled(CClientMainDialog::IDC_SETTINGS));
  // The login's first search shows the dictionary's beginning.
  EXPECT_EQ(Plain(w->Model().Results()[0].word), "Abend");
  EXPECT_NE(client_test::PageText(*w, 0).find("Abend"), std::string::npos);
  ExerciseWindow(*w, "ws");
  TakeScreenshots(*w, "ws");
  EXPECT_TRUE(ui.Shown().empty()) << ui.Shown().front().templateId;
}

TEST(ClientWindowEndToEnd, NetworkEditionShowsTheLostServerAndRecovers) {
  client_test::Installation installation("clientwin-nw");
  fs::create_directories(installation.env.Path() / "host");
  server_test::DictHostProcess host(installation.env.Path() / "host", server_test::FreePort());
  ASSERT_TRUE(host.Start() && host.WaitListening()) << host.ErrorOutput();
  client_test::InstallNetworkAccessor(installation.Server(), host, installation.env.Path() / "host");
  platform::testing::CScriptedUi ui;
  Window w(installation);
  ASSERT_TRUE(w.Start());
  EXPECT_EQ(w->GetWindowText(), "KELMORAD Test Server V. 2012");
  EXPECT_FALSE(w->IsDlgItemEnabled(CClientMainDialog::IDC_SETTINGS));
  ExerciseWindow(*w, "nw");
  TakeScreenshots(*w, "nw");
  ASSERT_TRUE(ui.Shown().empty()) << ui.Shown().front().templateId;

  // The server goes away: the window's own connection poll takes it offline,
  // says so once and shows the closed book.
  ASSERT_EQ(w->Model().View(), VIEW_RICHTEXT);
  host.Stop();
  ASSERT_TRUE(WaitFor([&] { return w->Model().GetState() == STATE_OFFLINE && !w->IsBusy(); }, 30000));
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].templateId, 164);
  EXPECT_TRUE(Says(ui.Shown()[0], "Die Verbindung zum Server wurde unterbrochen!"));
  EXPECT_FALSE(w->IsDlgItemEnabled(CClientMainDialog::IDC_SEARCHFIELD));
  EXPECT_TRUE(w->IsDlgItemVisible(CClientMainDialog::IDC_COVER));
  EXPECT_FALSE(w->IsDlgItemVisible(CClientMainDialog::IDC_PAGE1));
  EXPECT_FALSE(platform::testing::SaveScreenshot(*w, "main-nw-offline", "de").empty());

  // It comes back: a later poll logs in again, without a word.
  ASSERT_TRUE(host.Start() && host.WaitListening()) << host.ErrorOutput();
  ASSERT_TRUE(WaitFor([&] { return w->Model().GetState() == STATE_READY && !w->IsBusy(); }, 30000));
  EXPECT_EQ(ui.Shown().size(), 1u);
  EXPECT_TRUE(w->IsDlgItemEnabled(CClientMainDialog::IDC_SEARCHFIELD));
  EXPECT_TRUE(w->IsDlgItemVisible(CClientMainDialog::IDC_PAGE1));
  TypeAndSearch(*w, "Baum");
  ASSERT_FALSE(w->Model().Results().Empty());
  EXPECT_EQ(Plain(w->Model().Results()[0].word), "Baum");
  EXPECT_NE(client_test::PageText(*w, 0).find("Baum"), std::string::npos);
}

}  // namespace
