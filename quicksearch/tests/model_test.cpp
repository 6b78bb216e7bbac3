// The quick-search window's logic without a display: a recording window, a
// desktop with a target application, a clipboard in memory, and the intranet
// backend against a loopback responder.
#include "quicksearch/QuickSearchModel.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>

#include "quicksearch/IntranetBackend.h"
#include "quicksearch/PasswordStore.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

using qs_test::FakeDesktop;
using qs_test::ReplyXml;

// The responder is keyed by path, so the page registered here has to be the one CIntranetBackend
// asks for below the base address it is given.
constexpr const char* kOfficeIntPage = "/asp/OfficeInt.asp";

class QuickSearchModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Credentials, language and page reply must exist before Model() is first called, since the
    // start already reads settings.
    StoreQuickSearchCredentials("anna", "pw-geheim");
    ProductValue("Settings\\", "language").SetString("EN");
    // The standard reply: session S1 and two hits. The marked label in the first translation shows
    // as "house GB" in the list but is dropped when the text is pasted, leaving "house " with its
    // blank.
    m_server.Reply(kOfficeIntPage,
                   ReplyXml("1", "S1", {{"Haus", "n", {"house {bGB}b", "home"}}, {"Hausboot", "", {"houseboat"}}}));
    // Two formats, so that putting back just the plain text after a capture or paste would be
    // noticed.
    m_clipboard.m_formats = {{"text/plain", "user text"}, {"text/html", "<b>user</b>"}};
  }

  // Builds and starts the model once, then hands out the same one. DeEn() goes through here too,
  // so Press(DeEn()) on a fresh fixture starts the model before the key is pressed.
  CQuickSearchModel& Model() {
    if (!m_model) {
      // m_model is set before OnInitDialog runs, so a hook that calls Model() during the start
      // gets this object and does not build a second one.
      m_model = std::make_unique<CQuickSearchModel>(m_view, m_desktop, m_clipboard, m_hotKeys, m_loop);
      m_model->SetServerUrl(m_server.BaseUrl());
      // The backend gets the address on its own; SetServerUrl serves the model, for instance for
      // the help pages. The model takes over the backend, which in turn keeps working with the
      // model passed to it.
      m_model->SetBackend(std::make_unique<CIntranetBackend>(*m_model, m_server.BaseUrl()));
      m_model->OnInitDialog();
    }
    return *m_model;
  }
  int DeEn() { return Model().GetHotKeyDeEn(); }
  // Picks the searches out of all recorded requests: a logout carries the parameter COMMAND, a
  // search does not. Tests that must also count logouts use m_server.Requests() directly.
  std::vector<qs_test::RecordedRequest> Searches() const {
    std::vector<qs_test::RecordedRequest> searches;
    for (const auto& request : m_server.Requests()) {
      if (request.params.count("COMMAND") == 0) searches.push_back(request);
    }
    return searches;
  }
  // Both formats must be back with their old data, and no promise to deliver text later may remain
  // on the clipboard. The ASSERT guards the two index accesses; when it fails it leaves this
  // helper, not the calling test.
  void ExpectUserClipboardBack() {
    ASSERT_EQ(m_clipboard.m_formats.size(), 2u);
    EXPECT_FALSE(m_clipboard.m_delayed);
    EXPECT_EQ(m_clipboard.m_formats[0].m_data, "user text");
    EXPECT_EQ(m_clipboard.m_formats[1].m_data, "<b>user</b>");
  }

  qs_test::PrivateHome m_home{"model"};
  qs_test::HttpResponder m_server;
  qs_test::RecordingView m_view;
  // Declared before m_desktop, which is constructed with a reference to it.
  qs_test::MemoryClipboard m_clipboard;
  FakeDesktop m_desktop{m_clipboard};
  qs_test::FakeHotKeys m_hotKeys;
  qs_test::FakeLoop m_loop;
  // Last member, so it is destroyed first, while the window, desktop, clipboard, hot keys and loop
  // it was given still exist.
  std::unique_ptr<CQuickSearchModel> m_model;
};

TEST_F(QuickSearchModelTest, StartsWithBothHotKeysAndTheGermanDirectionAndGoesToTheTray) {
  // Stored as EN on purpose: the start has to switch to German as source, both in the model and in
  // the stored setting, whatever was used last.
  ToolValue("Settings\\", "dictsourcelanguage").SetString("EN");
  Model();
  // 0x44 is the letter D and 0x45 the letter E, the default keys of the two directions.
  EXPECT_EQ(m_hotKeys.m_registered.at(DeEn()), std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{0x44}));
  EXPECT_EQ(m_hotKeys.m_registered.at(Model().GetHotKeyEnDe()),
            std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{0x45}));
  EXPECT_EQ(m_hotKeys.m_atoms.count("KelmoradOfficeIntegrationDEEN"), 1u);
  EXPECT_EQ(Model().GetDictionarySelection(), 0);
  EXPECT_EQ(Model().GetDictSourceLanguage(), "DE");
  EXPECT_EQ(ToolValue("Settings\\", "dictsourcelanguage").ReadString(""), "DE");
  EXPECT_EQ(Model().GetLanguage(), "EN");
  EXPECT_EQ(m_view.m_timers.at(CQuickSearchModel::TIMER_TO_TRAY_AT_START), 100);
  EXPECT_EQ(m_view.m_timers.at(CQuickSearchModel::TIMER_REPLACE_BUTTONS), 1000);
  // The timer fires once: its handler sends the window to the tray and must also stop the timer,
  // or the window would be minimized again and again.
  Model().OnTimer(CQuickSearchModel::TIMER_TO_TRAY_AT_START);
  EXPECT_TRUE(m_view.Called("MinimizeToTray"));
  EXPECT_EQ(m_view.m_timers.count(CQuickSearchModel::TIMER_TO_TRAY_AT_START), 0u);
  EXPECT_EQ(Model().GetServerUrl(), m_server.BaseUrl());
  EXPECT_TRUE(m_view.m_messages.empty());
}

TEST_F(QuickSearchModelTest, TheHotKeyCapturesSearchesAndThePasteBackReplacesTheSelection) {
  // The target field holds "Das  Haus\n steht" with "  Haus\n" selected. The press copies that,
  // splits off the white space and searches for "Haus".
  m_hotKeys.Press(DeEn());
  const auto searches = Searches();
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].params.at("SEARCHWORD"), "Haus");
  EXPECT_EQ(searches[0].params.at("DICSOURCELANGUAGE"), "DE");
  EXPECT_EQ(Model().GetLeadingSpace(), "  ");
  EXPECT_EQ(Model().GetTrailingSpace(), "\n");
  EXPECT_EQ(Model().GetSourceWindow(), FakeDesktop::kTargetWindow);
  // "+" is key down and "-" key up, followed by the key code: 17 is Ctrl and 67 is C. The keys are
  // released in reverse order, so C is never up after Ctrl and no modifier stays down in the
  // target.
  EXPECT_EQ(m_desktop.m_keys, (std::vector<std::string>{"+17", "+67", "-67", "-17"}));
  ExpectUserClipboardBack();
  EXPECT_TRUE(m_view.Called("RestoreFromTray"));
  // After the search the tool's own window comes to the front, so OnReplace later has to activate
  // the source window again before it pastes.
  EXPECT_EQ(m_desktop.m_activated.back(), m_view.m_windowId);
  EXPECT_EQ(Model().GetHitItems(), (std::vector<std::string>{"Haus   (n)", "Hausboot"}));
  EXPECT_EQ(Model().GetTranslationItems(), (std::vector<std::string>{"house GB", "home"}));
  EXPECT_EQ(Model().GetHitCaption(), "Dictionary search for 'Haus' returned 2 hits");
  // A search moves its word to the front of the history and empties the input field.
  EXPECT_EQ(Model().GetHistory().front(), "Haus");
  EXPECT_EQ(Model().GetSearchText(), "");
  EXPECT_TRUE(m_view.m_replaceEnabled);
  EXPECT_FALSE(Model().IsBusy());
  EXPECT_TRUE(m_view.m_messages.empty());

  // The first translation, without its label (the blank before it stays),
  // with the captured white space around it.
  m_desktop.m_keys.clear();
  Model().OnReplace();
  // The parts in order: "Das", the leading "  ", the translation "house ", the trailing "\n", then
  // " steht". The "\n" follows the blank that the label left behind.
  EXPECT_EQ(m_desktop.m_fieldText, "Das  house \n steht");
  EXPECT_EQ(m_desktop.m_activated.back(), FakeDesktop::kTargetWindow);
  EXPECT_EQ(m_desktop.m_keys, (std::vector<std::string>{"+17", "+86", "-86", "-17"}));
  EXPECT_TRUE(m_view.m_messages.empty());
  ExpectUserClipboardBack();
  EXPECT_TRUE(m_view.Called("MinimizeToTray"));
  // Using the replace also starts the 30 seconds until the logout anew.
  EXPECT_EQ(m_view.m_timers.at(CQuickSearchModel::TIMER_DISCONNECT), 30000);
  // The topmost state of the activated window ends with timer 4.
  Model().OnTimer(CQuickSearchModel::TIMER_ACTIVATEWINDOW);
  EXPECT_EQ(m_desktop.m_topMost.back(), std::make_pair(FakeDesktop::kTargetWindow, false));
}

TEST_F(QuickSearchModelTest, ATerminalGetsShiftWithItsCopyAndPasteKeys) {
  // The window class decides about the added Shift (key code 16). In a terminal Ctrl+C would
  // interrupt the running program instead of copying.
  m_desktop.m_targetClass = "xterm";
  m_desktop.m_fieldText = "$ echo Haus";
  m_desktop.m_selection = "Haus";
  m_hotKeys.Press(DeEn());
  EXPECT_EQ(m_desktop.m_keys, (std::vector<std::string>{"+17", "+16", "+67", "-67", "-16", "-17"}));
  ASSERT_EQ(Searches().size(), 1u);
  // Choosing the second hit swaps the translation list and selects its first entry, which is what
  // OnReplace takes. The selection had no white space around it, so none is added to "houseboat".
  Model().OnHitSelChange(1);
  EXPECT_EQ(Model().GetTranslationItems(), std::vector<std::string>{"houseboat"});
  Model().OnReplace();
  EXPECT_EQ(m_desktop.m_fieldText, "$ echo houseboat");
}

TEST_F(QuickSearchModelTest, NoCopiedTextIsReportedAndTheClipboardComesBack) {
  m_desktop.m_targetCopies = false;
  m_hotKeys.Press(DeEn());
  ASSERT_EQ(m_view.m_messages.size(), 1u);
  // A result of 0 from rfind with start 0 means the message begins with this text; what follows it
  // is left open.
  EXPECT_EQ(m_view.m_messages[0].first.rfind("Cannot get selected text!", 0), 0u);
  ExpectUserClipboardBack();
  // The search still runs, with the empty word.
  ASSERT_EQ(Searches().size(), 1u);
  // In the default search mode an empty word is sent like any other; the other modes drop it, as
  // SearchModesSendWhatTheyShould shows.
  EXPECT_EQ(Searches()[0].params.at("SEARCHWORD"), "");
}

TEST_F(QuickSearchModelTest, APasteNobodyFetchesIsReportedAfterThreeToFourSeconds) {
  m_hotKeys.Press(DeEn());
  // Switched off after the hot key, so capture and search succeed and just the paste finds no
  // taker.
  m_desktop.m_targetPastes = false;
  const std::int64_t before = m_loop.m_clock;
  Model().OnReplace();
  ASSERT_EQ(m_view.m_messages.size(), 1u);
  EXPECT_EQ(m_view.m_messages[0].first, "Replace of text failed.");
  const std::int64_t waited = m_loop.m_clock - before;
  // Counted on the loop's clock. The upper bound leaves 300 ms beyond the four seconds for the
  // other waits of the paste-back.
  EXPECT_GE(waited, 3000);
  EXPECT_LE(waited, 4300);
  ExpectUserClipboardBack();
  EXPECT_EQ(m_desktop.m_fieldText, "Das  Haus\n steht");
}

TEST_F(QuickSearchModelTest, WithoutTheClipboardNoPasteKeyIsSent) {
  m_hotKeys.Press(DeEn());
  m_desktop.m_keys.clear();
  // Refused after the capture, which still needed the clipboard. Sending the paste key without the
  // translation on the clipboard would insert whatever the user had there, so the model must give
  // up before the first key.
  m_clipboard.m_refuseSet = true;
  Model().OnReplace();
  EXPECT_TRUE(m_desktop.m_keys.empty());
  ASSERT_EQ(m_view.m_messages.size(), 1u);
  EXPECT_EQ(m_view.m_messages[0].first, "Replace of text failed.");
  EXPECT_EQ(m_desktop.m_fieldText, "Das  Haus\n steht");
}

TEST_F(QuickSearchModelTest, HotKeysFromItselfOrDuringACaptureAreIgnored) {
  // The tool's own window is in front: there is no source window, and the press must end without a
  // search and without leaving the model busy, or the next press would be ignored too.
  m_desktop.m_foreground = m_view.m_windowId;
  m_hotKeys.Press(DeEn());
  EXPECT_TRUE(Searches().empty());
  EXPECT_EQ(Model().GetSourceWindow(), 0u);
  EXPECT_FALSE(Model().IsBusy());

  m_desktop.m_foreground = FakeDesktop::kTargetWindow;
  int nested = 0;
  m_loop.m_onPump = [&] {
    // Presses the key once, from inside the first pump. Without the counter each nested press
    // could pump and press again. The inner press must return without effect, so the outer one
    // leaves a single search.
    if (nested++ == 0) m_hotKeys.Press(DeEn());
  };
  m_hotKeys.Press(DeEn());
  EXPECT_EQ(Searches().size(), 1u);
  EXPECT_FALSE(Model().IsBusy());
}

TEST_F(QuickSearchModelTest, TheCaptureWaitsForTheHotKeysOwnKeys) {
  // The keys are reported as held for 30 polls of 10 ms, which gives the 300 ms expected below.
  // Copy keys sent earlier would mix with the Ctrl, Shift and letter the user still holds down.
  m_desktop.m_keysDownPolls = 30;
  m_hotKeys.Press(DeEn());
  EXPECT_EQ(m_desktop.m_keysDownPolls, 0);
  EXPECT_GE(m_loop.m_slept, 300);
  EXPECT_EQ(Searches().size(), 1u);
}

TEST_F(QuickSearchModelTest, AnExitDuringACaptureWaitsForItThenLogsOut) {
  // Starts as true, so the check for false also fails when the hook never gets to ask for the
  // exit.
  bool exited = true;
  m_loop.m_onPump = [&] {
    // The marker put into the view's calls makes sure the exit is asked once, although the hook
    // runs on each pump.
    if (Model().IsBusy() && !m_view.Called("ExitAsked")) {
      m_view.m_calls.push_back("ExitAsked");
      exited = Model().OnExit();
    }
  };
  m_hotKeys.Press(DeEn());
  EXPECT_FALSE(exited);
  EXPECT_TRUE(m_view.Called("EndDialog"));
  EXPECT_EQ(m_server.Requests().back().params.at("COMMAND"), "LOGOUT");
  // An exit by the user lets the running flow finish, search included, and logs out afterwards.
  // OnTerminate is stricter: it drops the search, as the next test shows.
  EXPECT_EQ(Searches().size(), 1u);
}

// The session ends (SIGTERM) in the middle of a capture that finds no text:
// while it waits for the copy, or while its message shows. The capture puts
// the clipboard back and stops; no message more, no search; the tool logs
// out and ends.
TEST_F(QuickSearchModelTest, TheSessionEndingDuringACaptureStopsItAfterTheClipboardAndLogsOut) {
  struct Case {
    const char* moment;
    bool duringMessage;
    std::size_t messages;
  };
  // In the first case the end comes before the wait for the copy is over, so no message appears.
  // In the second the message is already showing when the end comes, so it counts as one.
  for (const Case c : {Case{"waiting", false, 0}, Case{"message", true, 1}}) {
    // View, hot keys and loop are new in each round; server, desktop and clipboard are shared, so
    // the logout of the round before must be cleared for the request count to hold.
    m_server.ClearRequests();
    qs_test::RecordingView view;
    qs_test::FakeHotKeys hotKeys;
    qs_test::FakeLoop loop;
    m_desktop.m_targetCopies = false;
    CQuickSearchModel model(view, m_desktop, m_clipboard, hotKeys, loop);
    model.SetBackend(std::make_unique<CIntranetBackend>(model, m_server.BaseUrl()));
    model.OnInitDialog();
    std::vector<bool> ended;
    auto terminate = [&] {
      // Keeps the first answer and asks no second time, since the pump hook fires repeatedly
      // during the wait.
      if (ended.empty()) ended.push_back(model.OnTerminate());
    };
    if (c.duringMessage) {
      view.m_onMessage = terminate;
    } else {
      loop.m_onPump = [&] {
        // Waits for the flow to begin; an end outside it would be carried out at once and would
        // not test the postponed one.
        if (model.IsBusy()) terminate();
      };
    }
    hotKeys.Press(model.GetHotKeyDeEn());
    // One entry with false shows two things: the hook did run, and OnTerminate put the end off
    // until the capture was through.
    EXPECT_EQ(ended, std::vector<bool>{false}) << c.moment;  // the capture was running
    EXPECT_EQ(view.m_messages.size(), c.messages) << c.moment;
    ExpectUserClipboardBack();
    EXPECT_FALSE(view.Called("RestoreFromTray")) << c.moment;
    // A single request in all, the logout: the broken-off capture must not go on to search.
    ASSERT_EQ(m_server.Requests().size(), 1u) << c.moment;
    EXPECT_EQ(m_server.Requests()[0].params.at("COMMAND"), "LOGOUT");
    // The end can be reached from the flow and from OnTerminate, but the window may be closed just
    // once.
    EXPECT_EQ(std::count(view.m_calls.begin(), view.m_calls.end(), "EndDialog"), 1) << c.moment;
    EXPECT_FALSE(model.IsBusy());
    // Ending, the tool shows and searches nothing more.
    model.SetSearchText("Haus");
    model.OnSearchButton();
    model.ShowMessageById(quicksearch::IDS_REPLACE_FAILED, 0, "");
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(view.m_messages.size(), c.messages);
  }
}

// The session ends (SIGTERM) while a paste-back waits for the application
// to ask for the text: it waits no longer (the 3 to 4 s are not waited out),
// puts the clipboard back, reports nothing, and the tool logs out and ends.
TEST_F(QuickSearchModelTest, TheSessionEndingDuringAPasteBackEndsItsWaitAndLogsOut) {
  m_hotKeys.Press(DeEn());
  ASSERT_EQ(Searches().size(), 1u);
  // Set after the hot key, so the search has worked and there is a translation to paste.
  m_desktop.m_targetPastes = false;
  m_desktop.m_keys.clear();
  std::vector<bool> ended;
  m_loop.m_onPump = [&] {
    // Installed after the capture, so the first busy pump it sees belongs to the paste-back.
    if (Model().IsBusy() && ended.empty()) ended.push_back(Model().OnTerminate());
  };
  const std::int64_t before = m_loop.m_clock;
  Model().OnReplace();
  EXPECT_EQ(ended, std::vector<bool>{false});  // the paste-back was running
  // The end must not cut the key sequence in half: Ctrl and V are both released, otherwise the
  // target would go on with a key held down.
  EXPECT_EQ(m_desktop.m_keys, (std::vector<std::string>{"+17", "+86", "-86", "-17"}));
  // Without the end this wait lasts at least 3000 ms, as in
  // APasteNobodyFetchesIsReportedAfterThreeToFourSeconds, so less than 1000 shows it was broken
  // off.
  EXPECT_LT(m_loop.m_clock - before, 1000);
  EXPECT_TRUE(m_view.m_messages.empty());
  ExpectUserClipboardBack();
  EXPECT_EQ(m_desktop.m_fieldText, "Das  Haus\n steht");
  EXPECT_FALSE(Model().IsBusy());
  EXPECT_EQ(m_server.Requests().back().params.at("COMMAND"), "LOGOUT");
  EXPECT_EQ(std::count(m_view.m_calls.begin(), m_view.m_calls.end(), "EndDialog"), 1);
}

// A slow server: while the search waits, events go on arriving; a hot key,
// another search and the session's time-out start nothing, and the exit
// cuts the search short (nothing is reported), then logs out and ends. A
// second exit while that logout waits cuts the logout short too.
TEST_F(QuickSearchModelTest, WhileARequestWaitsNothingElseStartsAndTheExitCutsItShort) {
  // A reply of two minutes: the exit always comes first.
  std::string reply = ReplyXml("1", "S1", {{"Haus", "n", {"house"}}});
  // Padded with blanks to 1200 characters; at one every 100 ms the reply takes 120 seconds.
  reply.resize(1200, ' ');
  m_server.Handle(kOfficeIntPage, [&](const httplib::Request&, httplib::Response& response) {
    m_server.TrickleReply(response, reply, std::chrono::milliseconds(100));
  });
  // Waits in real time, because the responder works beside the test: at most 12000 steps of 5 ms,
  // or about 60 seconds. It returns false when the requests have not come by then.
  auto waitForRequests = [&](std::size_t count) {
    for (int i = 0; i < 12000 && m_server.Requests().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_server.Requests().size() >= count;
  };
  std::vector<bool> exits;
  int rounds = 0;
  // Runs once for each request that is waiting: round 1 is the search, round 2 the logout that the
  // first exit leads to.
  m_loop.m_duringRequest = [&] {
    ++rounds;
    ASSERT_TRUE(Model().IsInRequest());
    // The request must have reached the server before the exit cuts it off, otherwise the count of
    // recorded requests would depend on timing.
    ASSERT_TRUE(waitForRequests(static_cast<std::size_t>(rounds)));
    if (rounds == 1) {
      m_hotKeys.Press(DeEn());
      Model().SetSearchText("Baum");
      Model().OnSearchButton();
      Model().OnTimer(CQuickSearchModel::TIMER_DISCONNECT);
      // Hot key, search button and time-out were all turned away: the server still knows just the
      // search for "Haus".
      EXPECT_EQ(m_server.Requests().size(), 1u);
    }
    // In round 1 this cancels the search, in round 2 the logout. Both answers are false, as the
    // program ends after the cancelled request has returned.
    exits.push_back(Model().OnExit());
  };
  Model().SetSearchText("Haus");
  Model().OnSearchButton();
  EXPECT_EQ(rounds, 2);  // the search, then the logout
  EXPECT_EQ(exits, (std::vector<bool>{false, false}));
  ASSERT_EQ(m_server.Requests().size(), 2u);
  EXPECT_EQ(m_server.Requests()[0].params.at("SEARCHWORD"), "Haus");
  EXPECT_EQ(m_server.Requests()[1].params.at("COMMAND"), "LOGOUT");
  // A search that fails on its own asks the user a question; one cut off by the exit must not.
  EXPECT_TRUE(m_view.m_questions.empty());
  EXPECT_TRUE(m_view.m_messages.empty());
  EXPECT_EQ(std::count(m_view.m_calls.begin(), m_view.m_calls.end(), "EndDialog"), 1);
  EXPECT_FALSE(Model().IsInRequest());
  // Ending, the tool starts nothing more.
  Model().SetSearchText("Haus");
  Model().OnSearchButton();
  EXPECT_EQ(m_server.Requests().size(), 2u);
}

TEST_F(QuickSearchModelTest, TheOtherHotKeySearchesEnglishToGerman) {
  m_hotKeys.Press(Model().GetHotKeyEnDe());
  ASSERT_EQ(Searches().size(), 1u);
  EXPECT_EQ(Searches()[0].params.at("DICSOURCELANGUAGE"), "EN");
  // Index 1 is English to German, index 0 German to English. The hot key moves the selection and
  // stores it, just as a choice in the list does.
  EXPECT_EQ(Model().GetDictionarySelection(), 1);
  EXPECT_EQ(ToolValue("Settings\\", "dictsourcelanguage").ReadString(""), "EN");
  Model().OnDictionarySelChange(0);
  EXPECT_EQ(Model().GetDictSourceLanguage(), "DE");
}

TEST_F(QuickSearchModelTest, SearchModesSendWhatTheyShould) {
  Model().SetSearchText("");
  Model().OnSearchButton();
  ASSERT_EQ(Searches().size(), 1u);
  EXPECT_EQ(Searches()[0].params.at("SEARCHWORD"), "");
  // With an empty text these two modes send nothing, so the count stays at the one search from the
  // default mode.
  for (int mode : {CQuickSearchModel::kModeExtended, CQuickSearchModel::kModeMultiword}) {
    Model().SetSearchMode(mode);
    Model().SetSearchText("");
    Model().OnOK(false);
    EXPECT_EQ(Searches().size(), 1u) << mode;
  }
  Model().SetSearchMode(CQuickSearchModel::kModeExtended);
  Model().SetSearchText("Hau*");
  Model().OnOK(false);
  ASSERT_EQ(Searches().size(), 2u);
  // The extended mode sends its text as LIKEPATTERN and leaves SEARCHWORD empty, while caption and
  // history show the typed pattern.
  EXPECT_EQ(Searches()[1].params.at("SEARCHWORD"), "");
  EXPECT_EQ(Searches()[1].params.at("LIKEPATTERN"), "Hau*");
  EXPECT_EQ(Model().GetHitCaption(), "Extended search for 'Hau*' returned 2 hits");
  EXPECT_EQ(Model().GetSearchText(), "");
  EXPECT_EQ(Model().GetHistory().front(), "Hau*");
  EXPECT_TRUE(m_view.Called("FocusTranslationList"));
}

TEST_F(QuickSearchModelTest, TheSessionEndsThirtySecondsAfterTheLastUseAndTheNextSearchStartsAnew) {
  Model().SetSearchText("Haus");
  Model().OnSearchButton();
  Model().SetSearchText("Baum");
  Model().OnSearchButton();
  // The second search of the session carries 3, so the number is not a plain count of searches.
  // After the logout it begins at 1 again.
  EXPECT_EQ(Searches().back().params.at("SEARCHID"), "3");
  EXPECT_EQ(m_view.m_timers.at(CQuickSearchModel::TIMER_DISCONNECT), 30000);
  Model().OnTimer(CQuickSearchModel::TIMER_DISCONNECT);
  EXPECT_EQ(m_server.Requests().back().params.at("COMMAND"), "LOGOUT");
  // S1 came with the first reply and is what the logout has to name, so the server can close the
  // right session.
  EXPECT_EQ(m_server.Requests().back().params.at("SESSIONID"), "S1");
  EXPECT_FALSE(Model().IsConnected());
  Model().SetSearchText("Haus");
  Model().OnSearchButton();
  EXPECT_EQ(Searches().back().params.at("SEARCHID"), "1");
  // The old id must be forgotten at the logout; an empty one makes the next search open a new
  // session.
  EXPECT_EQ(Searches().back().params.at("SESSIONID"), "");
  Model().OnMinimize();
  EXPECT_EQ(m_view.m_timers.at(CQuickSearchModel::TIMER_DISCONNECT), 30000);
}

// A failed search leaves no earlier word's hits behind, and the replace
// buttons go off at once (they would paste nothing).
TEST_F(QuickSearchModelTest, AFailedSearchEmptiesTheListsAndTurnsTheReplaceButtonsOff) {
  // Fills the lists and turns the buttons on first, so there is something the failed search has to
  // clear.
  m_hotKeys.Press(DeEn());
  ASSERT_EQ(Model().GetHitItems().size(), 2u);
  ASSERT_TRUE(m_view.m_replaceEnabled);
  m_server.Reply("/down/asp/OfficeInt.asp", "", 500);
  // Exchanges just the backend: below "/down" the server answers with status 500, while the normal
  // page keeps working for the last part of the test.
  Model().SetBackend(std::make_unique<CIntranetBackend>(Model(), m_server.BaseUrl() + "/down"));
  Model().SetSearchText("Baum");
  Model().OnSearchButton();
  EXPECT_EQ(m_view.m_questions.size(), 1u);
  EXPECT_TRUE(Model().GetResults().empty());
  EXPECT_TRUE(Model().GetHitItems().empty());
  EXPECT_EQ(Model().GetHitSelection(), -1);
  EXPECT_TRUE(Model().GetTranslationItems().empty());
  EXPECT_EQ(Model().GetHitCaption(), "Results");
  EXPECT_FALSE(m_view.m_replaceEnabled);
  EXPECT_FALSE(Model().OnAltKey('R'));
  m_desktop.m_keys.clear();
  Model().OnReplace();
  EXPECT_TRUE(m_desktop.m_keys.empty());
  // Index 1 was valid for the earlier hits. With the list empty, a late selection event must be
  // ignored and not read past the results.
  Model().OnHitSelChange(1);
  EXPECT_TRUE(Model().GetTranslationItems().empty());
  // The next search that works fills them again.
  Model().SetBackend(std::make_unique<CIntranetBackend>(Model(), m_server.BaseUrl()));
  Model().SetSearchText("Haus");
  Model().OnSearchButton();
  EXPECT_EQ(Model().GetHitItems().size(), 2u);
  EXPECT_TRUE(m_view.m_replaceEnabled);
}

TEST_F(QuickSearchModelTest, AltKeysWorkOnlyWithEnabledReplaceButtons) {
  // No hot key was used yet, so there is neither a source window nor a translation, and the key is
  // not taken.
  EXPECT_FALSE(Model().OnAltKey('R'));
  m_hotKeys.Press(DeEn());
  EXPECT_TRUE(Model().OnAltKey('R'));
  // Alt+R does not paste by itself: it starts a 20 ms timer, and the replace runs when that timer
  // fires.
  EXPECT_EQ(m_view.m_timers.at(CQuickSearchModel::TIMER_ALT_R), 20);
  Model().OnTimer(CQuickSearchModel::TIMER_ALT_R);
  EXPECT_EQ(m_desktop.m_fieldText, "Das  house \n steht");
  EXPECT_TRUE(Model().OnAltKey('A'));
  Model().OnTimer(CQuickSearchModel::TIMER_ALT_A);
  EXPECT_TRUE(m_view.Called("MinimizeToTray"));
  // The source window is gone: the buttons go off at the next second.
  m_desktop.m_windows = {m_view.m_windowId};
  Model().OnTimer(CQuickSearchModel::TIMER_REPLACE_BUTTONS);
  EXPECT_FALSE(m_view.m_replaceEnabled);
}

TEST_F(QuickSearchModelTest, AHotKeyAnotherProgramHoldsIsReportedAndTheToolRunsOn) {
  // Must come before Model(), as the combinations are registered during the start.
  m_hotKeys.m_taken = {{MOD_CONTROL | MOD_SHIFT, 0x44}};
  Model();
  ASSERT_EQ(m_view.m_messages.size(), 1u);
  EXPECT_EQ(m_view.m_messages[0].first,
            "Registration of keyboard shortcut failed, error: the key combination [Ctrl] + [Shift] + D is already in "
            "use by another program.");
  // The direction keeps its id although the registration failed, and the other direction is
  // registered regardless.
  EXPECT_EQ(m_hotKeys.m_registered.count(DeEn()), 0u);
  EXPECT_EQ(m_hotKeys.m_registered.count(Model().GetHotKeyEnDe()), 1u);

  // Settings accepted with a combination without key: the direction's default.
  m_hotKeys.m_taken.clear();
  Model().OnSettingsOpening();
  // Opening the settings gives both combinations back; accepting them registers the new pair.
  EXPECT_TRUE(m_hotKeys.m_registered.empty());
  // In a combination the first value is Alt, the second Ctrl and the last the key. {1, 0, 0, 0}
  // has no key and becomes Ctrl+Shift+D; {1, 1, 0, 'K'} becomes Ctrl+Alt+K.
  Model().OnSettingsAccepted("DE", {1, 0, 0, 0}, {1, 1, 0, 'K'});
  EXPECT_EQ(m_hotKeys.m_registered.at(DeEn()), std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{0x44}));
  EXPECT_EQ(m_hotKeys.m_registered.at(Model().GetHotKeyEnDe()),
            std::make_pair(MOD_CONTROL | MOD_ALT, std::uint8_t{'K'}));
  EXPECT_EQ(Model().GetLanguage(), "DE");
  EXPECT_TRUE(m_view.Called("BroadcastLanguageChanged"));
}

// A combination applied in the settings that another program holds: the
// message names it, and the direction keeps its combination from before,
// stored (not the refused one) and working again if it worked before; a key
// that did not work before is not reported a second time.
TEST_F(QuickSearchModelTest, ASettingsHotKeyAnotherProgramHoldsLeavesTheOneFromBefore) {
  const std::pair<std::uint32_t, std::uint8_t> ctrlShiftD{MOD_CONTROL | MOD_SHIFT, 0x44};
  const std::pair<std::uint32_t, std::uint8_t> ctrlAltK{MOD_CONTROL | MOD_ALT, 'K'};
  const std::string refusedK =
      "Registration of keyboard shortcut failed, error: the key combination [Ctrl] + [Alt] + K is already in use by "
      "another program.";
  for (const bool heldAtStart : {false, true}) {
    // The first round ends with Ctrl+J stored, so the default has to be written back before the
    // second.
    WriteHotKeySetting(HotKeyDirection::DeEn, DefaultHotKey(HotKeyDirection::DeEn));
    qs_test::RecordingView view;
    qs_test::FakeHotKeys hotKeys;
    if (heldAtStart) hotKeys.m_taken = {ctrlShiftD};
    CQuickSearchModel model(view, m_desktop, m_clipboard, hotKeys, m_loop);
    model.SetBackend(std::make_unique<CIntranetBackend>(model, m_server.BaseUrl()));
    model.OnInitDialog();
    ASSERT_EQ(view.m_messages.size(), heldAtStart ? 1u : 0u);
    // Drops the message from the start, so the count below covers what the settings change
    // reports.
    view.m_messages.clear();

    // Added to the list, not put in its place: in the second round Ctrl+Shift+D has to stay taken
    // as well.
    hotKeys.m_taken.push_back(ctrlAltK);
    qs_test::ApplySettingsHotKey(model, {1, 1, 0, 'K'});
    // One message even when the old combination fails again on the way back; it would be the
    // second report of something the user already knows.
    ASSERT_EQ(view.m_messages.size(), 1u) << heldAtStart;
    EXPECT_EQ(view.m_messages[0].first, refusedK);
    EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), DefaultHotKey(HotKeyDirection::DeEn)) << heldAtStart;
    // Stored is not the same as registered: with Ctrl+Shift+D held elsewhere the setting stays,
    // but the direction has no working key.
    EXPECT_EQ(hotKeys.m_registered.count(model.GetHotKeyDeEn()), heldAtStart ? 0u : 1u);
    EXPECT_EQ(hotKeys.m_registered.at(model.GetHotKeyEnDe()),
              std::make_pair(MOD_CONTROL | MOD_SHIFT, std::uint8_t{0x45}));
    EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::EnDe), DefaultHotKey(HotKeyDirection::EnDe));
    if (!heldAtStart) {
      EXPECT_EQ(hotKeys.m_registered.at(model.GetHotKeyDeEn()), ctrlShiftD);
      // The key from before still searches.
      m_server.ClearRequests();
      hotKeys.Press(model.GetHotKeyDeEn());
      EXPECT_EQ(Searches().size(), 1u);
    }
    // A combination that is free is taken and stored as before.
    qs_test::ApplySettingsHotKey(model, {0, 1, 0, 'J'});
    // Still the one message from before: the free combination was taken without a report.
    EXPECT_EQ(view.m_messages.size(), 1u);
    EXPECT_EQ(hotKeys.m_registered.at(model.GetHotKeyDeEn()), std::make_pair(MOD_CONTROL, std::uint8_t{'J'}));
    EXPECT_EQ(ReadHotKeySetting(HotKeyDirection::DeEn), (CHotKeyCombination{0, 1, 0, 'J'}));
  }
}

// Why a hot key failed, in the tool's words and the user's language; the
// display's own words go to the trace only.
TEST_F(QuickSearchModelTest, AHotKeyFailureSpeaksTheUsersLanguage) {
  // Lies in the test's private home, so no other test writes to it.
  const std::string trace = (m_home.Path() / "qs.log").string();
  std::uint32_t on = 1;
  ToolValue("Settings\\", "UseErrorLog").SetFlag(on);
  ToolValue("Settings\\", "ErrorLogFile").SetString(trace);
  using Kind = CHotKeyError::Kind;
  struct Case {
    const char* language;
    Kind kind;
    const char* message;
  };
  // The texts are in a single-byte encoding, where \xFC is one letter. Some literals are split
  // after \xE9 because a hex escape takes in every hex digit that follows: without the split, the
  // "c" of "chou" would become part of the number.
  const Case cases[] = {
      {"DE", Kind::Taken,
       "Das Registrieren des Tastaturk\xFCrzels ist fehlgeschlagen, Fehler: die Tastenkombination [Strg] + "
       "[Umschalt] + D wird schon von einem anderen Programm verwendet."},
      {"EN", Kind::Taken,
       "Registration of keyboard shortcut failed, error: the key combination [Ctrl] + [Shift] + D is already in use "
       "by another program."},
      {"FR", Kind::Taken,
       "L'enregistrement du raccourci clavier a \xE9" "chou\xE9, erreur : la combinaison de touches [Ctrl] + [Shift] "
       "+ D est d\xE9j\xE0 utilis\xE9" "e par un autre programme."},
      {"DE", Kind::NoKey,
       "Das Registrieren des Tastaturk\xFCrzels ist fehlgeschlagen, Fehler: die Tastatur hat keine Taste f\xFCr "
       "[Strg] + [Umschalt] + D."},
      {"EN", Kind::NoDisplay,
       "Registration of keyboard shortcut failed, error: there is no connection to the X11 display."},
      {"EN", Kind::Refused,
       "Registration of keyboard shortcut failed, error: the X11 display refused the key combination [Ctrl] + "
       "[Shift] + D."},
  };
  for (const Case& c : cases) {
    // Each round needs an empty trace, or a line from an earlier case could satisfy the search
    // below.
    std::filesystem::remove(trace);
    // The language is read when the model starts, so it has to be stored before the model is made.
    ProductValue("Settings\\", "language").SetString(c.language);
    qs_test::RecordingView view;
    qs_test::FakeHotKeys hotKeys;
    hotKeys.m_taken = {{MOD_CONTROL | MOD_SHIFT, 0x44}};
    // The kind selects the wording of the message; the text beside it is what the display said and
    // may appear in the trace alone.
    hotKeys.m_failure = {c.kind, "BadAccess (attempt to access private resource denied) (0xa)"};
    CQuickSearchModel model(view, m_desktop, m_clipboard, hotKeys, m_loop);
    model.OnInitDialog();
    ASSERT_EQ(view.m_messages.size(), 1u) << c.language;
    EXPECT_EQ(view.m_messages[0].first, c.message);
    std::ifstream in(trace, std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The trace line is the user's message followed by the display's words in brackets, so both
    // can be matched to each other.
    EXPECT_NE(lines.find(std::string(c.message) + " (BadAccess (attempt to access private resource denied) (0xa))"),
              std::string::npos)
        << lines;
  }
}

TEST_F(QuickSearchModelTest, TheTraceShowsTheFlowButNeverThePassword) {
  std::uint32_t on = 1;
  ToolValue("Settings\\", "UseErrorLog").SetFlag(on);
  ToolValue("Settings\\", "ErrorLogFile").SetString((m_home.Path() / "qs.log").string());
  m_hotKeys.Press(DeEn());
  Model().OnReplace();
  // Nothing is running at this point, so the exit logs out at once and its Disconnect line is in
  // the trace before the file is read.
  Model().OnExit();
  std::ifstream in(m_home.Path() / "qs.log", std::ios::binary);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checks that each line is present, not their order. The search address is traced with PASSWORD=
  // left empty.
  for (const char* line : {"CKelmoradOfficeIntDlg::OnHotKey reached", "mutex locked", "all keys are up",
                           "sending Ctrl+C", "got text != guid from clipboard", "Got text from clipboard: '  Haus\n'",
                           "trying url ", "PASSWORD=&SEARCHWORD=Haus", "Send Ctrl+V", "m_bClipBoardRequested got",
                           "replace with '  house \n'", "CKelmoradOfficeIntDlg::Disconnect exit"}) {
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(trace.find("pw-geheim"), std::string::npos);
  // The percent-encoded form is looked for as well, since a traced address would hold the password
  // in that form and the plain search would miss it.
  EXPECT_EQ(trace.find("pw%2Dgeheim"), std::string::npos);
}

TEST_F(QuickSearchModelTest, HelpAndLogoOpenTheirPages) {
  Model().OnHelp();
  // Changes the language of the running model; the next OnHelp must use it. EN leads to
  // index_en.htm and DE to index.htm, while the logo's page depends on neither language nor
  // server.
  Model().TakeLanguage("DE");
  Model().OnHelp();
  Model().OnLogo();
  EXPECT_EQ(m_desktop.m_opened,
            (std::vector<std::string>{m_server.BaseUrl() + "/hlp/Client/index_en.htm",
                                      m_server.BaseUrl() + "/hlp/Client/index.htm",
                                      CQuickSearchModel::kMakerHomePage}));
}

}  // namespace
