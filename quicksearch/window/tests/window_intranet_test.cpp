// The quick-search window on the intranet search against a loopback
// responder, on the real event loop: a slow server leaves the window working
// and the exit cuts the request short; replies in UTF-8 show their umlauts;
// the reasons of a failed connection speak the user's language; a failed
// search leaves no earlier hits behind. Screenshots of the window and of the
// question in German and English.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>
#include <optional>

#include "foundation/desktop/QuestionDialog.h"
#include "foundation/RegValue.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "quicksearch/IntranetBackend.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QtEventLoop.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/tests/quicksearch_support.h"
#include "quicksearch/window/KelmoradOfficeIntDlg.h"
#include "quicksearch/window/QuickSearchMenus.h"

namespace {

using Dlg = CKelmoradOfficeIntDlg;
using qs_test::ReplyXml;

constexpr const char* kPage = "/asp/OfficeInt.asp";

// The window on the stand-ins for desktop, clipboard and hot keys, but on
// the Qt event loop and the intranet search of `serverUrl`.
struct IntranetWindow {
  IntranetWindow(const std::string& language, const std::string& serverUrl) {
    ProductValue("Settings\\", "language").SetString(language);
    window = std::make_unique<Dlg>(desktop, clipboard, hotKeys, loop, std::make_unique<platform::CNoTrayHost>());
    auto intranet = std::make_unique<CIntranetBackend>(window->Model(), serverUrl);
    backend = intranet.get();
    window->Model().SetBackend(std::move(intranet));
    desktop.m_ownWindow = window->GetWindowId();
    desktop.m_windows.push_back(desktop.m_ownWindow);
  }
  // Initialised and shown (not into the tray).
  void Show() {
    window->OnInitDialog();
    window->KillTimer(CQuickSearchModel::TIMER_TO_TRAY_AT_START);
    window->SetStartVisibility(CTrayDialog::StartVisibility::Shown);
    window->show();
  }
  void Search(const std::string& word) {
    window->GetDlgItemAs<QComboBox>(Dlg::IDC_SEARCH)->setEditText(platform::ToQString(word));
    window->OnCommand(Dlg::IDC_SEARCH_DE);
  }

  qs_test::MemoryClipboard clipboard;
  qs_test::FakeDesktop desktop{clipboard};
  qs_test::FakeHotKeys hotKeys;
  CQtEventLoop loop;
  CIntranetBackend* backend = nullptr;
  std::unique_ptr<Dlg> window;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++m_paints;
    return false;
  }
  int m_paints = 0;
};

// 470 bytes at one per 100 ms (47 s): the window goes on painting and
// handling its timers while the search waits, and the exit command (as the
// tool gets it on SIGTERM) ends the program at once, after the logout.
TEST(QuickSearchWindowIntranet, ASlowServerLeavesTheWindowWorkingAndTheExitEndsItAtOnce) {
  qs_test::PrivateHome home("window-slow");
  qs_test::HttpResponder server;
  std::string reply = ReplyXml("1", "S1", {{"Haus", "n", {"house"}}});
  reply.resize(470, ' ');
  server.Handle(kPage, [&](const httplib::Request& request, httplib::Response& response) {
    if (request.has_param("COMMAND")) {
      response.set_content("<xml/>", "text/xml");
    } else {
      server.TrickleReply(response, reply, std::chrono::milliseconds(100));
    }
  });
  IntranetWindow tool("DE", server.BaseUrl());
  // Made once the window runs (it would answer the window's own run).
  std::optional<platform::testing::CScriptedUi> ui;
  PaintCounter painter;
  tool.window->installEventFilter(&painter);

  int ticksInRequest = 0;
  int paintsInRequest = -1;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!tool.window->Model().IsInRequest()) return;
    if (paintsInRequest < 0) paintsInRequest = painter.m_paints;
    tool.window->update();
    // Some rounds of the event loop later, the program is asked to end.
    if (++ticksInRequest == 10) tool.window->OnCommand(quicksearch::ID_EXIT);
  });
  ticker.start(20);
  // A guard: the test fails rather than waits when the exit does not end it.
  QTimer::singleShot(30000, tool.window.get(), [&] {
    tool.backend->Cancel();
    static_cast<platform::CDialog&>(*tool.window).EndDialog(platform::IDCANCEL);
  });
  QTimer::singleShot(0, tool.window.get(), [&] {
    ui.emplace();
    tool.window->RestoreFromTray();
    tool.window->KillTimer(CQuickSearchModel::TIMER_TO_TRAY_AT_START);
    tool.Search("Haus");
  });
  const int result = tool.window->DoModal();
  EXPECT_EQ(result, platform::IDOK);
  EXPECT_GE(ticksInRequest, 10);
  EXPECT_GT(painter.m_paints, paintsInRequest) << "no paint while the request waited";
  ASSERT_TRUE(ui.has_value());
  EXPECT_TRUE(ui->Shown().empty());  // a cancelled search reports nothing
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].params.at("SEARCHWORD"), "Haus");
  EXPECT_EQ(requests[1].params.at("COMMAND"), "LOGOUT");
  EXPECT_TRUE(tool.window->Model().GetHitItems().empty());
}

// A reply in UTF-8 that declares nothing: the lists show "Haustür".
TEST(QuickSearchWindowIntranet, AnUndeclaredUtf8ReplyShowsItsUmlauts) {
  qs_test::PrivateHome home("window-utf8");
  qs_test::HttpResponder server;
  server.Reply(kPage,
               "<xml><searchid>1</searchid><sessionid>S</sessionid>"
               "<result><word>Haust\xC3\xBCr</word><relation>f</relation>"
               "<trans><line>front door</line><part>front door</part></trans>"
               "<trans><line>street door</line><part>street door</part></trans></result>"
               "<result><word>T\xC3\xBCrschlo\xC3\x9F</word><relation>n</relation>"
               "<trans><line>door lock</line><part>door lock</part></trans></result></xml>",
               200, "text/xml");
  for (const char* language : {"DE", "EN"}) {
    IntranetWindow tool(language, server.BaseUrl());
    tool.Show();
    tool.Search("T\xFCr");
    auto* hits = tool.window->GetDlgItemAs<QComboBox>(Dlg::IDC_HITS);
    ASSERT_EQ(hits->count(), 2) << language;
    EXPECT_EQ(platform::FromQString(hits->itemText(0)), "Haust\xFCr   (f)");
    EXPECT_EQ(platform::FromQString(hits->itemText(1)), "T\xFCrschlo\xDF   (n)");
    platform::testing::SaveScreenshot(*tool.window, "window-utf8-reply", language);
  }
}

// A search that fails after one that found hits: the window shows no hits
// and no translations of the earlier word, and no replace button is left
// enabled with nothing to paste.
TEST(QuickSearchWindowIntranet, AFailedSearchLeavesNoEarlierHitsAndNoReplaceButton) {
  qs_test::PrivateHome home("window-failed-search");
  qs_test::HttpResponder server;
  server.Handle(kPage, [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_param_value("SEARCHWORD") == "Haus") {
      response.set_content(ReplyXml("1", "S1", {{"Haus", "n", {"house", "home"}}, {"Hausboot", "", {"houseboat"}}}),
                           "text/xml");
    } else {
      response.status = 500;
    }
  });
  const std::pair<const char*, const char*> cases[] = {{"DE", "Treffer"}, {"EN", "Results"}};
  for (const auto& [language, caption] : cases) {
    IntranetWindow tool(language, server.BaseUrl());
    tool.Show();
    Dlg& window = *tool.window;
    platform::testing::CScriptedUi ui;
    tool.hotKeys.Press(window.Model().GetHotKeyDeEn());
    auto* hits = window.GetDlgItemAs<QComboBox>(Dlg::IDC_HITS);
    auto* translations = window.GetDlgItemAs<QListWidget>(Dlg::IDC_TRANSLATIONS);
    ASSERT_EQ(hits->count(), 2) << language;
    ASSERT_EQ(translations->count(), 2) << language;
    ASSERT_TRUE(window.IsDlgItemEnabled(Dlg::IDC_REPLACE_DE)) << language;

    ui.QueueAnswer([](platform::CDialog&) { return platform::IDNO; });
    tool.Search("Baum");
    ASSERT_EQ(ui.Shown().size(), 1u) << language;
    EXPECT_EQ(hits->count(), 0) << language;
    EXPECT_EQ(translations->count(), 0) << language;
    EXPECT_EQ(window.GetDlgItemText(Dlg::IDC_HITS_CAPTION), caption);
    for (const int replace : {Dlg::IDC_REPLACE_DE, Dlg::IDC_REPLACE_EN, Dlg::IDC_REPLACE_FR})
      EXPECT_FALSE(window.IsDlgItemEnabled(replace)) << language << " " << replace;
    platform::testing::SaveScreenshot(window, "window-failed-search", language);
  }
}

// The connection failed: the question names the reason in the user's
// language, also for the transfer's own failures, a reply that is no XML
// and one too large to take.
TEST(QuickSearchWindowIntranet, TheReasonOfAFailedConnectionSpeaksTheUsersLanguage) {
  qs_test::PrivateHome home("window-failed");
  qs_test::HttpResponder server;
  server.Reply("/html" + std::string(kPage), "<html><body>Server Error</body></html>", 200, "text/html");
  server.Reply("/huge" + std::string(kPage), std::string(CHttpHelper::kMaxReplySize + 1, ' '), 200, "text/xml");
  const int closed = qs_test::HttpResponder().Port();
  struct Case {
    const char* language;
    std::string base;
    const char* reason;
    const char* screenshot;  // its name; null for none
  };
  const Case cases[] = {
      {"DE", server.BaseUrl() + "/html", "Fehler: keine XML-Antwort, HTTP-Status: 200", "connection-failed"},
      {"EN", server.BaseUrl() + "/html", "Error: no XML reply, HTTP-State: 200", "connection-failed"},
      {"FR", server.BaseUrl() + "/html", "Erreur : pas de r\xE9ponse XML, \xE9tat HTTP : 200", nullptr},
      {"DE", "http://127.0.0.1:" + std::to_string(closed), "Fehler: keine Verbindung zum Server m\xF6glich,", nullptr},
      {"EN", "http://127.0.0.1:" + std::to_string(closed), "Error: cannot connect to the server,", nullptr},
      {"FR", "http://127.0.0.1:" + std::to_string(closed), "Erreur : impossible de se connecter au serveur,", nullptr},
      {"DE", server.BaseUrl() + "/huge", "Fehler: die Antwort des Servers ist zu gro\xDF (mehr als 8 MB), HTTP",
       "reply-too-large"},
      {"EN", server.BaseUrl() + "/huge", "Error: the server's reply is too large (more than 8 MB), HTTP",
       "reply-too-large"},
  };
  for (const Case& c : cases) {
    IntranetWindow tool(c.language, c.base);
    tool.Show();
    platform::testing::CScriptedUi ui;
    std::string question;
    ui.QueueAnswer([&](platform::CDialog& dialog) {
      question = dialog.GetDlgItemText(CQuestionDialog::IDC_QUESTION);
      if (c.screenshot != nullptr) platform::testing::SaveScreenshot(dialog, c.screenshot, c.language);
      return platform::IDNO;
    });
    tool.Search("Haus");
    ASSERT_EQ(ui.Shown().size(), 1u) << c.language << " " << c.base;
    EXPECT_NE(question.find(c.reason), std::string::npos) << question;
    EXPECT_EQ(question.find("Operation"), std::string::npos) << question;  // none of the library's texts
    EXPECT_EQ(question.find("Failed to"), std::string::npos) << question;
  }
}

}  // namespace
