// The quick-search model's parts alone: the server session (one request or
// flow at a time, the logout timer, the end), the text capture and
// paste-back, the result lists, the dictionary direction and the hot keys,
// each on the recording host and window and the stand-ins for desktop,
// clipboard, hot keys and event loop.
#include <gtest/gtest.h>

#include <functional>

#include "quicksearch/DictionaryDirection.h"
#include "quicksearch/HotKeyRegistration.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/ResultLists.h"
#include "quicksearch/SearchLists.h"
#include "quicksearch/ServerSession.h"
#include "quicksearch/TextCapture.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

using qs_test::FakeDesktop;

// A backend that records its calls and runs `m_during` in the middle of each
// search (what arrives while a request waits).
class RecordingBackend : public CSearchBackend {
 public:
  bool Connect() override { return Record("Connect"); }
  bool Disconnect() override { return Record("Disconnect"); }
  bool SendSearch(const std::string& searchWord, const std::string&, std::vector<CResultEntry>& results) override {
    Record("SendSearch " + searchWord);
    if (m_during) m_during();
    results.push_back(CResultEntry{});
    return true;
  }
  void Cancel() override { Record("Cancel"); }
  bool DisconnectForExit() override { return Record("DisconnectForExit"); }

  bool Record(const std::string& call) {
    m_calls.push_back(call);
    return true;
  }
  std::vector<std::string> m_calls;
  std::function<void()> m_during;
};

class ModelPartsTest : public ::testing::Test {
 protected:
  qs_test::PrivateHome m_home{"parts"};
  qs_test::RecordingHost m_host;
  qs_test::RecordingView m_view;
  qs_test::MemoryClipboard m_clipboard;
  FakeDesktop m_desktop{m_clipboard};
  qs_test::FakeLoop m_loop;
};

// ---- CServerSession

TEST_F(ModelPartsTest, WhileARequestRunsNothingElseStartsAndAnExitWaitsForIt) {
  CServerSession session(m_view, m_host);
  auto backend = std::make_unique<RecordingBackend>();
  RecordingBackend& calls = *backend;
  session.SetBackend(std::move(backend));
  std::vector<CResultEntry> results;
  calls.m_during = [&] {
    EXPECT_TRUE(session.IsInRequest());
    EXPECT_FALSE(session.CanStartRequest());
    EXPECT_FALSE(session.BeginFlow());
    EXPECT_FALSE(session.Connect());
    EXPECT_FALSE(session.Disconnect());
    EXPECT_FALSE(session.SendSearch("second", "", results));
    EXPECT_FALSE(session.OnExit());  // the search is cancelled; the end waits
  };
  EXPECT_TRUE(session.SendSearch("Haus", "", results));
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(m_view.Called("EndDialog"));
  // The search is back: the logout of the end, and the program ends.
  session.FinishPendingExit();
  EXPECT_EQ(calls.m_calls, (std::vector<std::string>{"SendSearch Haus", "Cancel", "DisconnectForExit"}));
  EXPECT_TRUE(m_view.Called("EndDialog"));
  EXPECT_FALSE(session.CanStartRequest());
  EXPECT_FALSE(session.BeginFlow());
  // Asked again, the end does not start over.
  EXPECT_FALSE(session.OnExit());
  EXPECT_EQ(calls.m_calls.size(), 3u);
}

TEST_F(ModelPartsTest, TheSessionEndsThirtySecondsAfterUseAndTheEndWaitsForAFlow) {
  CServerSession session(m_view, m_host);
  auto backend = std::make_unique<RecordingBackend>();
  RecordingBackend& calls = *backend;
  session.SetBackend(std::move(backend));
  EXPECT_TRUE(session.Connect());
  EXPECT_TRUE(session.IsConnected());
  session.RestartDisconnectTimer();
  EXPECT_EQ(m_view.m_timers.at(CServerSession::TIMER_DISCONNECT), CServerSession::kDisconnectMs);
  session.OnDisconnectTimer();
  EXPECT_EQ(m_view.m_timers.count(CServerSession::TIMER_DISCONNECT), 0u);
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(calls.m_calls, (std::vector<std::string>{"Connect", "Disconnect"}));

  // A flow runs: a second one waits its turn, and so does the end.
  ASSERT_TRUE(session.BeginFlow());
  EXPECT_FALSE(session.BeginFlow());
  EXPECT_FALSE(session.OnTerminate());
  EXPECT_TRUE(session.IsTerminating());
  EXPECT_FALSE(session.CanStartRequest());
  session.FinishPendingExit();
  EXPECT_FALSE(m_view.Called("EndDialog"));
  session.EndFlow();
  session.FinishPendingExit();
  EXPECT_EQ(calls.m_calls.back(), "DisconnectForExit");
  EXPECT_TRUE(m_view.Called("EndDialog"));
}

// ---- CTextCapture

TEST_F(ModelPartsTest, TheCaptureTakesTheSelectionAndThePasteBackReplacesIt) {
  m_clipboard.m_formats = {{"text/plain", "user text"}, {"text/html", "<b>user</b>"}};
  const auto userClipboardBack = [&] {
    EXPECT_FALSE(m_clipboard.m_delayed);
    ASSERT_EQ(m_clipboard.m_formats.size(), 2u);
    EXPECT_EQ(m_clipboard.m_formats[0].m_data, "user text");
    EXPECT_EQ(m_clipboard.m_formats[1].m_data, "<b>user</b>");
  };
  CTextCapture capture(m_view, m_desktop, m_clipboard, m_loop, m_host, [] { return false; });
  ASSERT_TRUE(capture.TakeSourceWindow());
  EXPECT_EQ(capture.GetSourceWindow(), FakeDesktop::kTargetWindow);
  EXPECT_EQ(capture.CaptureSelection(), "  Haus\n");
  userClipboardBack();
  EXPECT_EQ(capture.KeepSurroundingSpace("  Haus\n"), "Haus");
  EXPECT_EQ(capture.GetLeadingSpace(), "  ");
  EXPECT_EQ(capture.GetTrailingSpace(), "\n");

  m_desktop.m_foreground = 1000;  // the tool's own window is active now
  EXPECT_TRUE(capture.PasteBack(capture.WithSurroundingSpace("house")));
  EXPECT_EQ(m_desktop.m_fieldText, "Das  house\n steht");
  EXPECT_EQ(m_desktop.m_activated.back(), FakeDesktop::kTargetWindow);
  userClipboardBack();
  EXPECT_TRUE(m_host.m_messages.empty());
  // The source stays topmost until the activation's timer.
  EXPECT_EQ(m_view.m_timers.at(CTextCapture::TIMER_ACTIVATEWINDOW), 100);
  capture.OnActivateTimer();
  EXPECT_EQ(m_desktop.m_topMost.back(), std::make_pair(FakeDesktop::kTargetWindow, false));

  // A hot key in the tool's own window has no source.
  m_desktop.m_foreground = 1000;
  EXPECT_FALSE(capture.TakeSourceWindow());
  EXPECT_EQ(capture.GetSourceWindow(), 0u);
}

// Nothing copied or pasted is reported; an ending tool stops waiting for it.
TEST_F(ModelPartsTest, ACaptureOrPasteThatGetsNoAnswerIsReportedAndAnEndingToolStopsWaiting) {
  m_desktop.m_targetCopies = false;
  m_desktop.m_targetPastes = false;
  bool stopping = false;
  CTextCapture capture(m_view, m_desktop, m_clipboard, m_loop, m_host, [&] { return stopping; });
  ASSERT_TRUE(capture.TakeSourceWindow());
  EXPECT_EQ(capture.CaptureSelection(), "");
  EXPECT_GE(m_loop.m_slept, 5000);  // 500 polls of 10 ms
  EXPECT_FALSE(capture.PasteBack("house"));
  EXPECT_EQ(m_host.m_messages,
            (std::vector<std::pair<std::string, std::uint32_t>>{
                {m_host.LoadString(quicksearch::IDS_NO_SELECTED_TEXT), 0},
                {m_host.LoadString(quicksearch::IDS_REPLACE_FAILED), 0}}));

  stopping = true;
  m_desktop.m_keysDownPolls = 1000;
  const std::int64_t before = m_loop.m_slept;
  EXPECT_EQ(capture.CaptureSelection(), "");
  EXPECT_LT(m_loop.m_slept - before, 500);
  EXPECT_EQ(m_desktop.m_keysDownPolls, 1000);  // no wait for the keys either
}

// ---- CResultLists and CDictionaryDirection

TEST_F(ModelPartsTest, TheResultsFillTheListsAndTheSelectionNamesTheTranslation) {
  CResultLists lists(m_host);
  lists.SetSearchText("Hau*");
  lists.SetSearchMode(CResultLists::kModeExtended);
  lists.SaveHistory();
  EXPECT_EQ(lists.GetHistory(), std::vector<std::string>{"Hau*"});
  EXPECT_EQ(ToolValue("Search\\", HistoryValueName(0)).ReadString(""), "Hau*");
  lists.Results() = {{"Haus", "n", {"house {bGB}b"}, {"house {bGB}b", "home"}},
                     {"Hausboot", "", {"houseboat"}, {"houseboat"}}};
  lists.FillResultList();
  EXPECT_EQ(lists.GetHitItems(), (std::vector<std::string>{"Haus   (n)", "Hausboot"}));
  EXPECT_EQ(lists.GetHitCaption(), "Extended search for 'Hau*' returned 2 hits");
  EXPECT_EQ(lists.GetTranslationItems(), (std::vector<std::string>{"house GB", "home"}));
  ASSERT_NE(lists.SelectedTranslation(), nullptr);
  EXPECT_EQ(*lists.SelectedTranslation(), "house {bGB}b");
  lists.SelectHit(1);
  EXPECT_EQ(lists.GetTranslationItems(), std::vector<std::string>{"houseboat"});
  lists.SetTranslationSelection(1);
  EXPECT_EQ(lists.SelectedTranslation(), nullptr);
  EXPECT_TRUE(lists.HasSelections());

  lists.ClearResults();
  lists.FillResultList();
  EXPECT_TRUE(lists.GetHitItems().empty());
  EXPECT_EQ(lists.GetHitCaption(), "Results");
  EXPECT_FALSE(lists.HasSelections());
  EXPECT_EQ(lists.SelectedTranslation(), nullptr);
}

TEST_F(ModelPartsTest, TheDirectionFollowsTheSourceLanguageAndIsStored) {
  ToolValue("Settings\\", "dictsourcelanguage").SetString("EN");
  CDictionaryDirection direction(m_view);
  EXPECT_EQ(direction.GetSourceLanguage(), "EN");
  direction.Init();
  EXPECT_EQ(direction.GetSelection(), 0);
  EXPECT_EQ(direction.GetSourceLanguage(), "DE");
  EXPECT_EQ(ToolValue("Settings\\", "dictsourcelanguage").ReadString(""), "DE");
  const int texts = m_view.m_applyTexts;
  direction.SelectSourceLanguage("EN");
  EXPECT_EQ(direction.GetSelection(), 1);
  EXPECT_EQ(ToolValue("Settings\\", "dictsourcelanguage").ReadString(""), "EN");
  EXPECT_GT(m_view.m_applyTexts, texts);
  direction.Select(0);
  EXPECT_EQ(direction.GetSourceLanguage(), "DE");
}

// ---- CHotKeyRegistration

TEST_F(ModelPartsTest, TheHotKeysAreRegisteredGivenBackAndATakenOneIsReported) {
  qs_test::FakeHotKeys hotKeys;
  int pressed = 0;
  {
    CHotKeyRegistration registration(hotKeys, m_view, m_host);
    registration.SetHandler([&](int) { ++pressed; });
    registration.AddAtoms();
    EXPECT_NE(registration.GetDeEn(), registration.GetEnDe());
    registration.RegisterStored();
    EXPECT_EQ(hotKeys.m_registered.at(registration.GetDeEn()),
              std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{'D'}));
    EXPECT_EQ(hotKeys.m_registered.at(registration.GetEnDe()),
              std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{'E'}));
    registration.Unregister();
    EXPECT_TRUE(hotKeys.m_registered.empty());

    // A combination another program holds: reported, and the one from
    // before is registered (and stored) again.
    hotKeys.m_taken = {{MOD_ALT, 'K'}};
    registration.Register({1, 0, 0, 'K'}, {0, 0, 0, 0});
    EXPECT_EQ(hotKeys.m_registered.at(registration.GetDeEn()),
              std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{'D'}));
    EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), DefaultHotKey(HotKeyDirection::DeEn));
    EXPECT_EQ(hotKeys.m_registered.at(registration.GetEnDe()),
              std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{'E'}));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].first,
              "Registration of keyboard shortcut failed, error: the key combination [Alt] + K is already in use by "
              "another program.");
    hotKeys.Press(registration.GetEnDe());
    EXPECT_EQ(pressed, 1);
  }
  // Gone, the registration no longer hands pressed keys on.
  hotKeys.Press(1);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
