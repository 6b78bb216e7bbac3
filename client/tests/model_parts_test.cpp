// The main model's parts alone: the accessor link, the result pages, the
// search session and the user-words sender, each driven through the scripted
// accessor, the clock whose time passes only while they wait, and a window
// that records what they ask of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/AccessorLink.h"
#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include "client/ResultPages.h"
#include "client/SearchSession.h"
#include "client/UserWordsSender.h"
#include "engine/UserWordItems.h"
#include "foundation/PrintfFormat.h"
#include "client/tests/client_support.h"
#include "engine/UserDicFormat.h"
#include "engine/import/ImportReaders.h"
#include "foundation/HexCodec.h"

namespace {

using client_test::DictResult;
using client_test::FakeAccessor;
using client_test::FakeClock;
using client_test::RecordingView;
using client_test::Reply;

// The message holds German before the bar and English after it. An interface in "DE" therefore
// shows "nicht gespeichert", and the bar and the other half must not reach the dialog.
const std::string kQueuedError = "<xml><error>nicht gespeichert|not saved</error><errorno>-4</errorno></xml>";

// What a link tells its owner, with the state the link was in then.
class RecordingLinkEvents : public IAccessorLinkEvents {
 public:
  // The state is read at the moment of the call, so each entry fixes both the order of the events
  // and the state they were told in. The link pointer must be set before any login, since it is
  // followed here without a check.
  void OnLoginAccepted() override { heard.push_back("accepted in " + std::to_string(link->State())); }
  void OnLoggedIn() override { heard.push_back("logged in in " + std::to_string(link->State())); }
  // Set after construction and not owned: the link takes these events in its constructor, so the
  // link's address cannot be known when this object is made.
  const CAccessorLink* link = nullptr;
  std::vector<std::string> heard;
};

// An owner whose direction the session reads and switches.
class RecordingSessionOwner : public ISearchSessionOwner {
 public:
  // Writes the language back as well as noting it, because the session was given this dictLanguage
  // string and its next search has to go out in the new direction. A test that assigns
  // dictLanguage itself leaves no entry in switched, which thus holds the session's own switches.
  void SwitchDirection(const std::string& language) override {
    switched.push_back(language);
    dictLanguage = language;
  }
  std::string dictLanguage = "DE";
  std::vector<std::string> switched;
};

// The four parts wired as the main model wires them, the link connected to
// an accessor object but not logged in.
class ModelPartsTest : public client_test::ClientTest {
 protected:
  // The order follows the dependencies: the accessor object exists before the link is built on it,
  // the session needs the link and the pages, and the sender needs the link. The link starts
  // without a login, so a test either calls Login or sets STATE_READY itself.
  void SetUp() override {
    client_test::ClientTest::SetUp();
    client::RegisterClientStrings();
    accessor.Create(nullptr);
    link = std::make_unique<CAccessorLink>(view, accessor, clock, uiLanguage, events);
    events.link = link.get();
    pages = std::make_unique<CResultPages>(view, uiLanguage, (Folder() / "Client").string() + "/", "Kelmorad",
                                           client_test::kTestKey);
    session = std::make_unique<CSearchSession>(view, accessor, *link, *pages, owner.dictLanguage, owner);
    sender = std::make_unique<CUserWordsSender>(view, accessor, *link, uiLanguage, [this] { ++refreshes; });
  }
  // Takes the parts down in the reverse of the order they were built, so the sender and the
  // session are gone before the link and the pages they were given.
  void TearDown() override {
    sender.reset();
    session.reset();
    pages.reset();
    link.reset();
    client_test::ClientTest::TearDown();
  }
  std::vector<std::string> Searches() const { return accessor.CallsOf("Search("); }
  std::string LastSearch() const {
    const auto s = Searches();
    return s.empty() ? std::string() : s.back();
  }
  // Looks the text up in the interface language of the moment, so an expected text must be fetched
  // after a test has changed uiLanguage.
  std::string Text(std::uint32_t id) const { return client::ClientText(id, uiLanguage); }

  FakeAccessor accessor;
  FakeClock clock;
  RecordingView view;
  // The parts were given this string in SetUp, and tests change it afterwards to switch the
  // language of the messages without building the parts anew.
  std::string uiLanguage = "DE";
  RecordingLinkEvents events;
  RecordingSessionOwner owner;
  int refreshes = 0;
  std::unique_ptr<CAccessorLink> link;
  std::unique_ptr<CResultPages> pages;
  std::unique_ptr<CSearchSession> session;
  std::unique_ptr<CUserWordsSender> sender;
};

// ------------------------------------------------------------ accessor link

TEST_F(ModelPartsTest, ALoginTellsTheOwnerBeforeAndAfterTheStateIsReadyAndShowsServerNewsTitled) {
  accessor.loginPolls = 2;
  accessor.errorsAfterLogin = {"<xml><error>Wartung heute Abend|maintenance tonight</error></xml>"};
  link->Login();
  EXPECT_EQ(link->State(), STATE_READY);
  // The order matters as much as the states: the owner hears of the accepted login while the link
  // is still connecting, and hears "logged in" when requests can already run.
  EXPECT_EQ(events.heard, (std::vector<std::string>{"accepted in " + std::to_string(STATE_CONNECTING),
                                                    "logged in in " + std::to_string(STATE_READY)}));
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_TRUE(view.errors[0].hasTitle);
  EXPECT_EQ(view.errors[0].title, Text(client::IDS_SERVER_MESSAGE));
  EXPECT_EQ(view.errors[0].message, "Wartung heute Abend");
  // A message that was shown must also leave the accessor's queue, or a later request would find
  // it there and take it for its own failure.
  EXPECT_TRUE(accessor.errors.empty());
  EXPECT_FALSE(link->IsBusy());
  EXPECT_FALSE(view.waitCursor);
  EXPECT_EQ(view.timers[TIMER_CONNECTIONPOLL], 10000);
}

// Follows one link through four attempts to connect: a refused login the user sees, a refused poll
// that stays silent, a poll that succeeds, and a poll after a logout that must not log in again.
TEST_F(ModelPartsTest, AFailedLoginTellsTheOwnerNothingAndThePollTriesAgainQuietlyUntilALogout) {
  accessor.loginError = "<xml><error>gesperrt|locked</error><errorno>-3</errorno></xml>";
  link->Login();
  EXPECT_EQ(link->State(), STATE_OFFLINE);
  EXPECT_TRUE(events.heard.empty());
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0].message, "gesperrt");
  // The dialog's code is 1, while the queued XML carries -3, so the number in errorno is not what
  // the dialog gets.
  EXPECT_EQ(view.errors[0].code, 1);

  link->PollConnection();  // still refused: nothing shown
  EXPECT_EQ(accessor.CallsOf("Login(").size(), 2u);
  EXPECT_EQ(view.errors.size(), 1u);
  accessor.loginError.clear();
  link->PollConnection();  // the server takes the client back
  EXPECT_EQ(link->State(), STATE_READY);
  // Two entries stand for one successful login, accepted and then logged in. The two refused
  // attempts before it added none.
  EXPECT_EQ(events.heard.size(), 2u);

  link->Logout();
  EXPECT_EQ(link->State(), STATE_OFFLINE);
  link->PollConnection();
  // Three calls in all: the refused login, the refused poll and the accepted poll. The poll after
  // the logout adds none, since a logout the user asked for must last.
  EXPECT_EQ(accessor.CallsOf("Login(").size(), 3u);
}

// Two separate things make a link busy: a request under way, which also refuses a second
// BeginRequest, and the flag from SetBusy, which does not. Going offline clears the first, so a
// failed request cannot leave the link blocked.
TEST_F(ModelPartsTest, OneRequestAtATimeWhichGoingOfflineEnds) {
  link->SetState(STATE_READY);
  ASSERT_TRUE(link->BeginRequest());
  EXPECT_FALSE(link->BeginRequest());
  EXPECT_TRUE(link->IsBusy());
  // The poll waits for the request.
  const std::size_t calls = accessor.calls.size();
  link->PollConnection();
  EXPECT_EQ(accessor.calls.size(), calls);
  link->SetState(STATE_OFFLINE);
  EXPECT_FALSE(link->RequestUnderWay());
  EXPECT_FALSE(link->IsBusy());
  // A modal command makes the link busy, but its own requests still run.
  link->SetBusy(true);
  EXPECT_TRUE(link->IsBusy());
  EXPECT_TRUE(link->BeginRequest());
  link->EndRequest();
  link->SetBusy(false);
  EXPECT_FALSE(link->IsBusy());
}

// Each outcome gets its own accessor, window, events and link, so that a dead accessor or leftover
// errors from one case cannot reach the next. RequestFailed ends the request, goes offline, shows
// one message and returns false.
TEST_F(ModelPartsTest, AFailedRequestGoesOfflineAndSaysWhy) {
  struct Case {
    const char* name;
    WaitOutcome outcome;
    // The queued case holds the same error twice to show that just one is taken: of 2 entries 1
    // remains. The other two cases queue nothing and must show a fixed text of the client.
    std::deque<std::string> queued;
    bool dead;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"call failed", WaitOutcome::CALL_FAILED, {}, true, "Die Verbindung zum Server wurde unterbrochen!"},
      {"no answer", WaitOutcome::TIMED_OUT, {}, false, "Der Server hat nicht rechtzeitig geantwortet."},
      {"queued error", WaitOutcome::ERRORS_QUEUED, {kQueuedError, kQueuedError}, false, "nicht gespeichert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAccessor fresh;
    fresh.Create(nullptr);
    fresh.errors = c.queued;
    if (c.dead) fresh.Die();
    RecordingView shown;
    RecordingLinkEvents heard;
    CAccessorLink own(shown, fresh, clock, uiLanguage, heard);
    own.SetState(STATE_READY);
    ASSERT_TRUE(own.BeginRequest());
    EXPECT_FALSE(own.RequestFailed(c.outcome));
    EXPECT_EQ(own.State(), STATE_OFFLINE);
    EXPECT_FALSE(own.RequestUnderWay());
    ASSERT_EQ(shown.errors.size(), 1u);
    EXPECT_EQ(shown.errors[0].message, c.shown);
    // Only the oldest queued error is shown, and only it is removed.
    EXPECT_EQ(fresh.errors.size(), c.queued.empty() ? 0u : c.queued.size() - 1);
  }
}

// ------------------------------------------------------------- result pages

TEST_F(ModelPartsTest, TheViewIsStoredAndSetsThePageSize) {
  // Before any view is chosen the view is -1 and a page asks for 100 results. Tests that never
  // call SetView therefore see 100 at the end of their recorded searches.
  EXPECT_EQ(pages->View(), -1);
  EXPECT_EQ(pages->PageSize(), 100);
  pages->Render(CPageSettings());  // no view: nothing drawn
  EXPECT_EQ(view.pages, 0);
  EXPECT_TRUE(pages->StatusLine().empty());
  struct Step {
    int asked, view;
    int pageSize;
  };
  // The steps build on each other. Asking for -1 gives rich text when there is no view yet and
  // afterwards the other view: rich text to HTML in the second step, HTML to rich text in the
  // last. The unknown value 7 ends in rich text.
  const std::vector<Step> steps = {{-1, VIEW_RICHTEXT, 50}, {-1, VIEW_HTML, 60}, {7, VIEW_RICHTEXT, 50},
                                   {VIEW_HTML, VIEW_HTML, 60}, {-1, VIEW_RICHTEXT, 50}};
  for (const Step& step : steps) {
    pages->SetView(step.asked);
    EXPECT_EQ(pages->View(), step.view) << step.asked;
    EXPECT_EQ(pages->PageSize(), step.pageSize) << step.asked;
    EXPECT_EQ(CResultPages::StoredView(), step.view) << step.asked;
  }
  // The last step left the rich text view in force, which matters because the expected size comes
  // from RichPageSize. The second check, above 50, makes sure the metrics really changed the size
  // instead of both sides giving the old one.
  pages->SetScreenMetrics(2000, 96);
  EXPECT_EQ(pages->PageSize(), CResultPages::RichPageSize(2000, 96, pages->LineStyles().Get(STYLE_TRANSLATION).height));
  EXPECT_GT(pages->PageSize(), 50);
}

TEST_F(ModelPartsTest, AForwardReplyReplacesTheRecordsAndCountsForItsMode) {
  pages->SetView(VIEW_HTML);
  // The reply says 7 hits but carries 2 records, so the checks can tell the reported total from
  // the number of records read.
  pages->KeepReply(Reply("up", 7, {DictResult("25", "HAUS", "", "Haus", "house"),
                                   DictResult("26", "HAUSARZT", "", "Hausarzt", "GP")}));
  // The reply is kept apart from the records read out of it, so the same one can be read again in
  // another mode. Each read files the total of 7 under its own mode and sets the other mode's
  // count to 0; a multi-word read leaves both at 0.
  pages->ReadReply(MODE_EXTENDED);
  ASSERT_EQ(pages->Results().Size(), 2u);
  EXPECT_EQ(pages->Results()[0].id, "25");
  EXPECT_EQ(pages->ExtendedResultCount(), 7);
  EXPECT_EQ(pages->LexiconResultCount(), 0);
  pages->ReadReply(MODE_LEXICON);
  EXPECT_EQ(pages->LexiconResultCount(), 7);
  EXPECT_EQ(pages->ExtendedResultCount(), 0);
  pages->ReadReply(MODE_MULTIWORD);
  EXPECT_EQ(pages->LexiconResultCount() + pages->ExtendedResultCount(), 0);

  // A reply that cannot be read changes nothing.
  pages->ReadReply(MODE_LEXICON);
  // Cut off XML in a mode that would move the count: had it been read, the extended count would
  // change and the lexicon count would lose its 7. The two records and the count must survive as
  // the read before left them.
  pages->KeepReply("<xml><search>");
  pages->ReadReply(MODE_EXTENDED);
  EXPECT_EQ(pages->Results().Size(), 2u);
  EXPECT_EQ(pages->LexiconResultCount(), 7);

  CPageSettings lexicon;
  lexicon.searchMode = MODE_LEXICON;
  pages->Render(lexicon);
  EXPECT_EQ(view.pages, 1);
  EXPECT_EQ(pages->StatusLine(), "Lexikon-Suche, ab 'Haus'");
  EXPECT_NE(pages->HtmlBody().find("Hausarzt"), std::string::npos);
}

TEST_F(ModelPartsTest, APreviousPageIsReadBackwardsAsFarAsTheHtmlPageHoldsIt) {
  pages->SetView(VIEW_HTML);
  // Builds a reply as it comes for a previous page, with the records running away from the current
  // page: backwards(70) lists the ids 69 down to 0.
  const auto backwards = [](int count) {
    std::vector<std::string> results;
    for (int id = count - 1; id >= 0; --id) {
      results.push_back(DictResult(std::to_string(id), "W" + std::to_string(id), "", "w" + std::to_string(id), "t"));
    }
    return Reply("down", count, results);
  };
  // 60 results a page, less the 9 rows of the page's frame: 50 records fit.
  pages->KeepReply(backwards(70));
  // Of the ids 69 to 0 the first 50 are kept, 69 to 20, and turned round, so the page runs from 20
  // to 69. The 20 records furthest from the current page are the ones left out, and they are why a
  // previous page is still offered.
  pages->ReadReply(MODE_LEXICON);
  ASSERT_EQ(pages->Results().Size(), 50u);
  EXPECT_EQ(pages->Results()[0].id, "20");
  EXPECT_EQ(pages->Results()[49].id, "69");
  EXPECT_TRUE(pages->Paging().PrevPageFlag());  // records were left out

  pages->KeepReply(backwards(10));
  // Comes after KeepReply and leaves the kept reply alone, as the read that follows still finds
  // its ten records. They all fit, so nothing was left out and no further previous page is
  // offered.
  pages->PrepareNewSearch(true);
  pages->ReadReply(MODE_LEXICON);
  ASSERT_EQ(pages->Results().Size(), 10u);
  EXPECT_EQ(pages->Results()[0].id, "0");
  EXPECT_FALSE(pages->Paging().PrevPageFlag());
}

TEST_F(ModelPartsTest, DictionaryRowsWithoutAReadableKeyAreToldOnceWithTheFileInTheInterfaceLanguage) {
  const std::filesystem::path client = Folder() / "Client";
  const std::filesystem::path server = Folder() / "Server";
  std::filesystem::create_directories(client);
  std::filesystem::create_directories(server);
  const std::string reply = Reply("up", 1, {DictResult("25", "HAUS", "", "Haus", "house")});
  const std::string userReply = Reply("up", 1, {client_test::UserResult("1234567890123", "ZAUBER", "m", "Zauber", "magic")});
  // The stream is a temporary, so the file is flushed and closed at the end of the statement and
  // complete before the pages look for it. Binary mode keeps the line ends as written.
  const auto write = [](const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  };
  struct Case {
    const char* language;
    const char* serverKey;  // the key file beside the accessor (nullptr: none)
    std::filesystem::path named;
  };
  const Case cases[] = {
      // No key anywhere: the client's own.
      {"DE", nullptr, client / "Kelmorad.key"},
      {"EN", nullptr, client / "Kelmorad.key"},
      // The accessor's holds no key: that file.
      {"EN", "ContentKey=\n", server / "Kelmorad.key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.named.string());
    // Both files go first, because every round ends by writing a key file into the client's
    // folder, which would let the next round's rows be read at once.
    std::filesystem::remove(client / "Kelmorad.key");
    std::filesystem::remove(server / "Kelmorad.key");
    if (c.serverKey != nullptr) write(server / "Kelmorad.key", c.serverKey);
    uiLanguage = c.language;
    view.errors.clear();
    // Built anew with an empty key in each round, since the message comes once per object and a
    // shared one would stay silent after the first case.
    CResultPages keyless(view, uiLanguage, client.string() + "/", "Kelmorad", "");
    keyless.KeepReply(userReply);
    keyless.ReadReply(MODE_LEXICON);
    EXPECT_TRUE(view.errors.empty());  // the user's own words need no key
    keyless.KeepReply(reply);
    keyless.ReadReply(MODE_LEXICON);
    ASSERT_EQ(view.errors.size(), 1u);
    std::string expected;
    FormatPrintfRuntime(Text(client::IDS_KEY_UNREADABLE), expected, c.named.string());
    EXPECT_EQ(view.errors[0].message, expected);
    // Guards the comparison above: if the text had no place for the file name, both sides would
    // still agree, but the user would not learn which file is meant.
    EXPECT_NE(expected.find(c.named.string()), std::string::npos);
    EXPECT_EQ(view.errors[0].title, Text(client::IDS_ERROR_TITLE));
    EXPECT_EQ(view.errors[0].german, uiLanguage == "DE");
    // Once: the next page does not ask again.
    keyless.ReadReply(MODE_LEXICON);
    EXPECT_EQ(view.errors.size(), 1u);
    // Once the administrator put the key there, the rows read.
    write(client / "Kelmorad.key", std::string("ArchivePassword=x\nContentKey=") + client_test::kTestKey +
                                       "\nCheckConstant=00000000\n");
    // The key is looked for again on a later read, even after the message was shown, so no restart
    // is needed. In the third case the accessor's file without a key is still there, and the
    // client's file is used all the same.
    keyless.ReadReply(MODE_LEXICON);
    ASSERT_EQ(keyless.Results().Size(), 1u);
    EXPECT_EQ(keyless.Results()[0].word, "Haus");
    EXPECT_EQ(view.errors.size(), 1u);
  }
  // Relies on the last case having left uiLanguage at "EN": it shows that the English text differs
  // from the German one, without which the language checks in the loop would prove nothing.
  EXPECT_NE(Text(client::IDS_KEY_UNREADABLE), client::ClientText(client::IDS_KEY_UNREADABLE, "DE"));
}

// ----------------------------------------------------------- search session

TEST_F(ModelPartsTest, ARequestUnderWayRefusesEverySearchCommand) {
  accessor.reply = Reply("up", 1, {DictResult("25", "HAUS", "", "Haus", "house")});
  link->SetState(STATE_READY);
  session->StartSearch("A");
  session->StartSearch("B");
  ASSERT_EQ(Searches().size(), 2u);
  ASSERT_TRUE(link->BeginRequest());
  const CSearchRequest followed("DE", "Baum", "", "up", "0", "", 50, REQUEST_LINK);
  EXPECT_FALSE(session->Search(followed));
  EXPECT_FALSE(session->FollowRichLink(followed));
  EXPECT_FALSE(session->RerunCurrentSearch());
  EXPECT_FALSE(session->HistoryBack());
  session->StartSearch("C");
  EXPECT_EQ(Searches().size(), 2u);
  EXPECT_EQ(session->CurrentRequest().GetSearchWord(), "B");
  EXPECT_EQ(session->History().Size(), 2u);
  link->EndRequest();
  EXPECT_TRUE(session->HistoryBack());
  EXPECT_EQ(LastSearch(), "Search(DE,A|A,,up,0,,100)");
}

// Each history entry carries its direction and mode. Going back from an extended search in "EN" to
// a lexicon search in "DE" must switch both before the search is sent, and going forward must
// switch them back.
TEST_F(ModelPartsTest, AHistoryEntryRunsInTheDirectionAndModeItHad) {
  accessor.reply = Reply("up", 1, {DictResult("25", "HAUS", "", "Haus", "house")});
  link->SetState(STATE_READY);
  session->SearchLexicon("A");
  owner.dictLanguage = "EN";
  session->SetSearchMode(MODE_EXTENDED);
  session->StartSearch("b*");
  // An extended search sends its text as the third argument and leaves the second empty, while a
  // lexicon search fills the second and leaves the third empty. A wrong mode would therefore show
  // in the recorded call.
  EXPECT_EQ(LastSearch(), "Search(EN,,b*,up,0,,100)");
  ASSERT_TRUE(session->HistoryBack());
  EXPECT_EQ(owner.switched, std::vector<std::string>{"DE"});
  EXPECT_EQ(session->Mode(), MODE_LEXICON);
  EXPECT_EQ(LastSearch(), "Search(DE,A|A,,up,0,,100)");
  ASSERT_TRUE(session->HistoryForward());
  EXPECT_EQ(owner.switched, (std::vector<std::string>{"DE", "EN"}));
  EXPECT_EQ(session->Mode(), MODE_EXTENDED);
  EXPECT_EQ(LastSearch(), "Search(EN,,b*,up,0,,100)");
  // The first entry comes from the call to SetSearchMode, the other two from going back and
  // forward. The opening lexicon search adds none.
  EXPECT_EQ(view.modes, (std::vector<int>{MODE_EXTENDED, MODE_LEXICON, MODE_EXTENDED}));
}

TEST_F(ModelPartsTest, ThePagesAreDrawnForTheSearchOnDisplay) {
  accessor.reply = Reply("up", 1, {DictResult("25", "HAUS", "", "Haus", "house")});
  link->SetState(STATE_READY);
  struct Step {
    int mode;
    std::string text;
    std::string likePattern, multiWordText;
  };
  // The steps share one session and their order counts. The like pattern belongs to the extended
  // search on display and is empty in the other modes, whereas "altes Haus" stays in the settings
  // through the two searches after it.
  const std::vector<Step> steps = {
      {MODE_EXTENDED, "*aus", "*aus", ""},
      {MODE_MULTIWORD, "altes Haus", "", "altes Haus"},
      {MODE_EXTENDED, "h*", "h*", "altes Haus"},  // the words stay until the next multi-word request
      {MODE_LEXICON, "Haus", "", "altes Haus"},
  };
  for (const Step& step : steps) {
    session->SetSearchMode(step.mode);
    session->StartSearch(step.text);
    const CPageSettings settings = session->PageSettings();
    EXPECT_EQ(settings.searchMode, step.mode) << step.text;
    EXPECT_EQ(settings.dictLanguage, "DE") << step.text;
    EXPECT_EQ(settings.likePattern, step.likePattern) << step.text;
    EXPECT_EQ(settings.multiWordText, step.multiWordText) << step.text;
  }
  EXPECT_EQ(session->SearchWords().front(), "Haus");
  // Offline, a reply is kept but not read or drawn.
  pages->SetView(VIEW_HTML);
  // Counted after the view was set, so that a page drawn by that change could not be mistaken for
  // one drawn by the offline search.
  const int drawn = view.pages;
  link->SetState(STATE_OFFLINE);
  accessor.reply = Reply("up", 2, {DictResult("30", "BAUM", "", "Baum", "tree"),
                                   DictResult("31", "BAUME", "", "Baume", "trees")});
  // The search still reports true offline. The new reply of 2 hits is kept, while the records on
  // display stay the single one from before.
  EXPECT_TRUE(session->RerunCurrentSearch());
  EXPECT_EQ(view.pages, drawn);
  EXPECT_EQ(pages->Results().Size(), 1u);
  EXPECT_NE(pages->LastReply().find("<resultcount>2<"), std::string::npos);
}

// --------------------------------------------------------- user-words sender

TEST_F(ModelPartsTest, ChangesCountOnlyWhenConfirmedAndRefreshOnlyWhenAsked) {
  struct Case {
    const char* name;
    int changesPolls;
    std::deque<std::string> queued;
    bool requestUnderWay;
    bool refresh;
    bool sent;
    int refreshes;
    int state;
  };
  const std::vector<Case> cases = {
      {"confirmed", 2, {}, false, false, true, 0, STATE_READY},
      {"confirmed and refreshed", 0, {}, false, true, true, 1, STATE_READY},
      {"never confirmed", -1, {}, false, true, false, 0, STATE_OFFLINE},
      {"refused", -1, {kQueuedError}, false, true, false, 0, STATE_OFFLINE},
      {"another request under way", 0, {}, true, true, false, 0, STATE_READY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refreshes = 0;
    view.errors.clear();
    accessor.calls.clear();
    accessor.changesPolls = c.changesPolls;
    accessor.errorsAfterChanges = c.queued;
    // Going offline first ends any request an earlier case left open, as the link drops it then;
    // setting STATE_READY alone would not show that the case starts free.
    link->SetState(STATE_OFFLINE);
    link->SetState(STATE_READY);
    if (c.requestUnderWay) {
      ASSERT_TRUE(link->BeginRequest());
    }
    EXPECT_EQ(sender->Send("<userword/>", "EN", c.refresh), c.sent);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(link->State(), c.state);
    // With another request under way the changes are refused before they reach the accessor,
    // without an error dialog and without going offline. A failure after the call shows one error
    // and takes the link offline.
    EXPECT_EQ(accessor.CallsOf("UserChanges(").size(), c.requestUnderWay ? 0u : 1u);
    if (!c.requestUnderWay) {
      EXPECT_EQ(accessor.CallsOf("UserChanges(")[0], "UserChanges(<language>EN</language><userword/>)");
      EXPECT_EQ(link->RequestUnderWay(), false);
    }
    EXPECT_EQ(view.errors.size(), c.sent || c.requestUnderWay ? 0u : 1u);
    EXPECT_FALSE(view.waitCursor);
  }
  // Nothing to send: no call, no refresh, even while a request is under way.
  accessor.calls.clear();
  refreshes = 0;
  // The last case above left its request open, so this also shows that empty changes are answered
  // before the link is asked for a request.
  EXPECT_TRUE(sender->Send("", "DE", true));
  EXPECT_TRUE(accessor.CallsOf("UserChanges(").empty());
  EXPECT_EQ(refreshes, 0);
}

TEST_F(ModelPartsTest, AnImportSaysItSucceededOnlyWhenNoBatchFailed) {
  link->SetState(STATE_READY);
  // The first batch is refused: the last one goes through, but no success;
  // the failure says how many words were stored.
  accessor.errorsAfterChanges = {kQueuedError};
  EXPECT_FALSE(sender->OnUserWordsImported("<userword n=\"1\"/>", true));
  accessor.errorsAfterChanges.clear();
  // The refused batch took the link offline, so it has to be made ready again for the next batch
  // to reach the accessor.
  link->SetState(STATE_READY);
  EXPECT_FALSE(sender->OnUserWordsImported("<userword n=\"2\"/>", false));
  // Two words were handed over, but the count says 0 of 1: the word of the batch sent after the
  // failure does not appear in it. There is one note for the whole import.
  const std::string counts = Text(client::IDS_IMPORT_TITLE) + "|0 von 1 W\xF6rtern wurden gespeichert, 1 nicht.|DE";
  EXPECT_EQ(view.infos, std::vector<std::string>{counts});
  EXPECT_EQ(refreshes, 1);  // the last batch still refreshes

  // The next import starts clean and ends with an empty batch.
  view.infos.clear();
  // Clears the failure of the import before and gives the number of words to expect, here 1.
  // Without it the earlier failure would still count against this import.
  sender->OnImportStarting(1);
  EXPECT_TRUE(sender->OnUserWordsImported("<userword n=\"3\"/>", true));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(sender->OnUserWordsImported("", true));
  // The last batch triggers the refresh even when it is empty, although Send itself does not
  // refresh for empty changes. The batches before it, called with true, leave the count at 1.
  EXPECT_TRUE(sender->OnUserWordsImported("", false));
  EXPECT_EQ(refreshes, 2);
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0], Text(client::IDS_IMPORT_TITLE) + "|" + Text(client::IDS_IMPORT_DONE) + "|DE");

  // An empty last batch with an error queued shows it and fails the import,
  // whose words were all stored.
  sender->OnImportStarting(1);
  EXPECT_TRUE(sender->OnUserWordsImported("<userword n=\"4\"/>", true));
  // Put straight into the queue, because an empty batch sends no changes and so nothing would ever
  // move an error over from errorsAfterChanges.
  accessor.errors = {kQueuedError};
  EXPECT_FALSE(sender->OnUserWordsImported("", false));
  EXPECT_EQ(link->State(), STATE_OFFLINE);
  EXPECT_EQ(view.errors.back().message, "nicht gespeichert");
  EXPECT_EQ(refreshes, 2);
  ASSERT_EQ(view.infos.size(), 2u);
  EXPECT_EQ(view.infos[1], Text(client::IDS_IMPORT_TITLE) + "|1 von 1 W\xF6rtern wurden gespeichert, 0 nicht.|DE");
}

// Insert items as an import builds them: `count` words, the one numbered
// `tooLong` with a translation longer than a user dictionary keeps.
std::string ImportItems(int count, int tooLong = -1) {
  CImportEntryList entries;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // One byte over the limit is enough to make the word unstorable, and it is the translation
    // that is too long while the word itself stays valid.
    entries.push_back({"Wort" + n, "", i == tooLong ? std::string(userdic_format::kMaxTextBytes + 1, 'w') : "word" + n,
                       ""});
  }
  return BuildInsertItems(entries);
}

// An import handed on as the add-ons hand it, each text sent in German: it
// stops at the first text that failed, which the user sees, and then how
// many of its words were stored (the server keeps the words of a batch it
// can store when it refuses the others) and how many were not.
TEST_F(ModelPartsTest, AFailedImportStopsAndSaysHowManyOfItsWordsWereStored) {
  // A hex escape goes on for as long as hex digits follow. These work because the next letters are
  // n and h; before a letter from a to f the literal would have to be split.
  const std::string refused = "<xml><error>Konnte \xC4nderungen nicht durchf\xFChren|Could not save changes</error>"
                              "<errorno>-4</errorno></xml>";
  const std::string lost = "<xml><error>Keine Verbindung|No connection</error><errorno>2</errorno></xml>";
  // The faults differ in where they appear: kQueued lets the request through and leaves an error
  // in the queue, kRequestRefused makes the request itself return the error, and kNoAnswer leaves
  // the changes unconfirmed.
  enum class Fault { kNone, kQueued, kRequestRefused, kNoAnswer };
  struct Case {
    const char* name;
    ImportKind kind;
    std::string items;
    int failingText;  // the text (from 1) that fails
    Fault fault;
    std::string error;  // queued, or returned by the request
    const char* language;
    std::size_t texts;  // UserChanges calls
    std::vector<std::string> shown;
    std::string note;
  };
  const std::string done = "Importieren beendet|Das Importieren wurde fehlerfrei durchgef\xFChrt!|DE";
  // The first two texts carry 1001 words each and the third 498. With word 1500 too long, the
  // second text stores 1000, so 1001 + 1000 = 2001 are stored and 1 + 498 = 499 are not. If its
  // words all fit but it is refused, or the error is a lost connection, none of it counts: 1001
  // stored, 1499 not.
  const std::vector<Case> cases = {
      {"every batch stored", ImportKind::kCsv, ImportItems(2500), 0, Fault::kNone, "", "DE", 3, {}, done},
      {"a word of the second batch refused", ImportKind::kCsv, ImportItems(2500, 1500), 2, Fault::kQueued, refused,
       "DE", 2, {"Konnte \xC4nderungen nicht durchf\xFChren"},
       "Importieren beendet|2001 von 2500 W\xF6rtern wurden gespeichert, 499 nicht.|DE"},
      {"the same in English", ImportKind::kCsv, ImportItems(2500, 1500), 2, Fault::kQueued, refused, "EN", 2,
       {"Could not save changes"}, "Import finished|2001 of 2500 words were stored, 499 were not.|EN"},
      {"the second batch refused whole", ImportKind::kCsv, ImportItems(2500), 2, Fault::kQueued, refused, "DE", 2,
       {"Konnte \xC4nderungen nicht durchf\xFChren"},
       "Importieren beendet|1001 von 2500 W\xF6rtern wurden gespeichert, 1499 nicht.|DE"},
      {"the connection lost with a word the server would refuse", ImportKind::kCsv, ImportItems(2500, 1500), 2,
       Fault::kQueued, lost, "DE", 2, {"Keine Verbindung"},
       "Importieren beendet|1001 von 2500 W\xF6rtern wurden gespeichert, 1499 nicht.|DE"},
      {"no answer to the second batch", ImportKind::kCsv, ImportItems(2500), 2, Fault::kNoAnswer, "", "DE", 2,
       {"Der Server hat nicht rechtzeitig geantwortet."},
       "Importieren beendet|1001 von 2500 W\xF6rtern wurden gespeichert, 1499 nicht.|DE"},
      {"the first request refused", ImportKind::kCsv, ImportItems(2500), 1, Fault::kRequestRefused, lost, "DE", 1,
       {"Keine Verbindung"}, "Importieren beendet|0 von 2500 W\xF6rtern wurden gespeichert, 2500 nicht.|DE"},
      {"one text, a word refused", ImportKind::k2003, ImportItems(5, 3), 1, Fault::kQueued, refused, "DE", 1,
       {"Konnte \xC4nderungen nicht durchf\xFChren"},
       "Importieren beendet|4 von 5 W\xF6rtern wurden gespeichert, 1 nicht.|DE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uiLanguage = c.language;
    view.errors.clear();
    view.infos.clear();
    accessor.calls.clear();
    accessor.errors.clear();
    // The number passed to onChanges has to start again at 1 in each case, or failingText would
    // name a text of an earlier import.
    accessor.changesCalls = 0;
    // Runs for each text and sets every fault afresh, so the failing text is the one numbered
    // failingText and the others are confirmed. It refers to the loop's current case, so it must
    // not be called after the loop; that is why it is cleared there.
    accessor.onChanges = [&](int n) {
      const bool failing = n == c.failingText;
      accessor.changesPolls = failing && c.fault == Fault::kNoAnswer ? -1 : 0;
      accessor.errorsAfterChanges.clear();
      if (failing && c.fault == Fault::kQueued) accessor.errorsAfterChanges = {c.error};
      accessor.changesError = failing && c.fault == Fault::kRequestRefused ? c.error : "";
    };
    link->SetState(STATE_READY);
    bool handedOver = false;
    EXPECT_EQ(HandOverImport(c.kind, c.items, *sender, handedOver), c.fault == Fault::kNone);
    const auto changes = accessor.CallsOf("UserChanges(");
    ASSERT_EQ(changes.size(), c.texts);
    // A position of 0 means the call starts with this text. The language sent is "DE" in the
    // English case too, since the interface language does not decide the direction of the words.
    for (const std::string& call : changes) EXPECT_EQ(call.rfind("UserChanges(<language>DE</language><userword", 0), 0u);
    std::vector<std::string> shown;
    for (const CErrorDialogContent& e : view.errors) shown.push_back(e.message);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(view.infos, std::vector<std::string>{c.note});
    EXPECT_FALSE(view.waitCursor);
  }
  accessor.onChanges = nullptr;
}

TEST(ImportCountsTest, TheWordsAServerStoresWhenItRefusesSome) {
  const auto item = [](const std::string& type, const std::string& word, const std::string& word2) {
    return "<userword type=\"" + type + "\"><word>" + word + "</word><cat></cat><word2>" + word2 +
           "</word2><cat2></cat2></userword>";
  };
  // The limit counts decoded bytes, not hex digits: a text of exactly kMaxTextBytes is twice as
  // long when encoded and still fits, and one byte more does not.
  const std::string longText = HexEncode(std::string(userdic_format::kMaxTextBytes + 1, 'x'));
  const std::string fits = HexEncode(std::string(userdic_format::kMaxTextBytes, 'x'));
  // Every item counts as a word, but an insert or update is storable when both texts are present,
  // valid hex and within the limit. An empty text fails, as do "41G2" with a letter that is no hex
  // digit and "414" with an odd number of digits.
  const struct {
    std::string items;
    int count;
    int storable;
  } cases[] = {
      {"", 0, 0},
      {item("insert", "4142", "6364"), 1, 1},
      {item("insert", "4142", longText) + item("insert", fits, fits), 2, 1},
      {item("insert", "", "6364") + item("update", "4142", ""), 2, 0},
      {item("insert", "41G2", "6364") + item("insert", "414", "6364"), 2, 0},
      // A delete names no texts; an insert without texts has no word.
      {"<userword type=\"delete\"><id>12345678901</id></userword><userword type=\"insert\"/>", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(CountUserWordItems(c.items), c.count);
    EXPECT_EQ(CountStorableUserWordItems(c.items), c.storable);
  }
}

}  // namespace
