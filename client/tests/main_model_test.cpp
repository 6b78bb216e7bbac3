// The main window's decisions, driven through a scripted accessor and a
// clock whose time passes only while the model waits.
#include <gtest/gtest.h>

#include <fstream>

#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include <QTimer>

#include "client/MainKeys.h"
#include "client/MainLayout.h"
#include "client/tests/client_support.h"
#include "foundation/PrintfFormat.h"
#include "platform/automation/Variant.h"

namespace {

namespace fs = std::filesystem;
using client_test::DictResult;
using client_test::FakeAccessor;
using client_test::FakeClock;
using client_test::RecordingStarter;
using client_test::RecordingView;
using client_test::Reply;
using client_test::UserResult;

// Drives CClientMainModel without a window or a server, on a clock that counts waits instead of
// making them. The fixture owns the accessor, clock, view and starter that the model is given: the
// accessor answers from a script and logs its calls, and the view records what would be shown.
// Tests set scripts and stored settings first, then Make or Started builds the model, and the
// checks read the call log, the recorded messages and the model's state. Later tests cover
// functions for titles, layout, window placement and keys, and the clock that runs the event loop.
class ModelTest : public client_test::ClientTest {
 protected:
  void SetUp() override {
    client_test::ClientTest::SetUp();
    // The default answer has an entry without a relation and an abbreviation. The abbreviation
    // matters for the link tests: its two translations become the links, and {ugeneral}u checks
    // that the unit marks are taken out before the text is searched.
    accessor.reply = Reply("up", 2, {DictResult("25", "HAUS", "", "Haus", "house"),
                                     DictResult("26", "HAUSARZT", "Abk. abbr.", "Hausarzt", "GP|{ugeneral}u doctor")});
  }
  CClientMainModel::Options ModelOptions() const {
    CClientMainModel::Options options;
    options.programFolder = (Folder() / "Client").string() + "/";
    options.contentKey = client_test::kTestKey;
    return options;
  }
  CClientMainModel& Make() {
    // Stored settings are read while the model is built, so a test that needs other values must
    // write them before this call. A second call replaces the earlier model.
    model = std::make_unique<CClientMainModel>(view, accessor, clock, ModelOptions());
    return *model;
  }
  // Start-up and login as the window runs them.
  CClientMainModel& Started() {
    Make();
    // The login timer is fired by hand, as nothing here runs real timers. EXPECT is used because
    // the ASSERT macros need a function that returns void. A successful start makes one search and
    // one history entry, which later counts include.
    EXPECT_TRUE(model->InitDialog(starter));
    model->OnTimer(TIMER_LOGIN);
    return *model;
  }
  std::vector<std::string> Searches() const { return accessor.CallsOf("Search("); }
  std::string LastSearch() const {
    const auto s = Searches();
    return s.empty() ? std::string() : s.back();
  }

  FakeAccessor accessor;
  FakeClock clock;
  RecordingView view;
  RecordingStarter starter;
  // Declared last, so it is destroyed first, while the accessor, clock and view it was built with
  // still exist.
  std::unique_ptr<CClientMainModel> model;
};

TEST_F(ModelTest, ConstructionReadsTheLanguagesAndMendsTheDirection) {
  // XX is no direction the model knows, so it takes DE and writes that back. The user's own
  // interface language is empty, so the machine-wide EN is taken and then stored for the user.
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString("XX");
  client::SharedValue("Settings\\", "language").WriteString("");
  client::SharedValue("Settings\\", "language", HKEY_LOCAL_MACHINE).WriteString("EN");
  Make();
  EXPECT_EQ(model->DictLanguage(), "DE");
  EXPECT_EQ(client::ClientValue("Settings\\", "dictsourcelanguage").ReadString(""), "DE");
  EXPECT_EQ(model->UiLanguage(), "EN");
  EXPECT_EQ(client::SharedValue("Settings\\", "language").ReadString(""), "EN");
}

TEST_F(ModelTest, AnAccessorThatCannotBeCreatedEndsTheWindowAfterFiveSeconds) {
  accessor.createFailures = 1000;
  Make();
  EXPECT_FALSE(model->InitDialog(starter));
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0], (Folder() / "Server" / "KelmoradAccessor").string());
  // The model tries again every 150 ms, as the next test shows, so the first total past the limit
  // is 34 times 150 = 5100 ms. The range leaves room for that overshoot. The starter runs once,
  // however often the creation is tried.
  EXPECT_GE(clock.sleptMs, 5000);
  EXPECT_LE(clock.sleptMs, 5200);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0].title, "Fehler");
  EXPECT_EQ(view.errors[0].message,
            "Das Verbindungsobjekt konnte nicht korrekt initialisiert werden.\n\nBitte starten Sie den Computer neu "
            "und versuchen Sie es erneut.\n\nREGDB_E_CLASSNOTREG (80040154)");
  EXPECT_EQ(view.ended, ID_CANCEL);
}

TEST_F(ModelTest, AStartedAccessorIsTakenAsSoonAsItAnswers) {
  accessor.createFailures = 3;
  Make();
  EXPECT_TRUE(model->InitDialog(starter));
  EXPECT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(clock.sleptMs, 3 * 150);
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.timers.count(TIMER_LOGIN), 1u);
}

TEST_F(ModelTest, LoginSetsTheTitleAndRunsTheFirstSearch) {
  accessor.loginPolls = 3;
  accessor.dicName = "A|B|C|D";
  Started();
  EXPECT_EQ(model->GetState(), STATE_READY);
  // The four parts of the dictionary name are picked by interface language and direction; DE with
  // DE gives the second part, B.
  EXPECT_EQ(model->Title(), "KELMORAD 2012 - B");
  EXPECT_EQ(view.title, "KELMORAD 2012 - B");
  EXPECT_EQ(clock.sleeps, 3);  // first read at once, then one every 50 ms
  // Empty words and start id 0 ask for the beginning of the dictionary. The timers change over
  // after the login: its own is stopped and the connection poll starts at 10000 ms.
  EXPECT_EQ(Searches(), (std::vector<std::string>{"Search(DE,,,up,0,,50)"}));
  EXPECT_EQ(model->Results().Size(), 2u);
  EXPECT_EQ(view.timers.count(TIMER_LOGIN), 0u);
  EXPECT_EQ(view.timers[TIMER_CONNECTIONPOLL], 10000);
  EXPECT_FALSE(view.waitCursor);
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(ModelTest, LoginFailures) {
  struct Case {
    const char* name;
    std::function<void(FakeAccessor&)> script;
    std::vector<std::string> messages;
    int state;
  };
  // The error number decides. Zero or no number is a plain message: it is shown and the login goes
  // on, so two may follow one another. The other numbers here, 12 and 257, are shown and leave the
  // model offline. A poll count of -1 means that the login never completes.
  const Case cases[] = {
      {"error text",
       [](FakeAccessor& a) {
         a.loginError = "<xml><error>Keine Verbindung|No connection</error><errorno>257</errorno></xml>";
       },
       {"Keine Verbindung"},
       STATE_OFFLINE},
      {"two plain messages, then ready",
       [](FakeAccessor& a) {
         a.errorsAfterLogin = {"<xml><error>Wartung heute|Maintenance today</error><errorno>0</errorno></xml>",
                               "<xml><error>Zweite|Second</error></xml>"};
       },
       {"Wartung heute", "Zweite"},
       STATE_READY},
      {"numbered error",
       [](FakeAccessor& a) {
         a.errorsAfterLogin = {"<xml><error>Benutzer unbekannt|Unknown user</error><errorno>12</errorno></xml>"};
       },
       {"Benutzer unbekannt"},
       STATE_OFFLINE},
      {"never finishes", [](FakeAccessor& a) { a.loginPolls = -1; },
       {"Der Server hat nicht rechtzeitig geantwortet."}, STATE_OFFLINE},
  };
  int lastSleeps = 0;
  for (const Case& c : cases) {
    FakeAccessor a;
    RecordingView v;
    FakeClock k;
    a.reply = Reply("up", 0, {});
    c.script(a);
    CClientMainModel m(v, a, k, ModelOptions());
    ASSERT_TRUE(m.InitDialog(starter));
    m.OnTimer(TIMER_LOGIN);
    EXPECT_EQ(m.GetState(), c.state) << c.name;
    std::vector<std::string> shown;
    for (const auto& e : v.errors) shown.push_back(e.message);
    EXPECT_EQ(shown, c.messages) << c.name;
    EXPECT_EQ(a.CallsOf("Search(").size(), c.state == STATE_READY ? 1u : 0u) << c.name;
    if (c.state == STATE_READY) {
      EXPECT_EQ(v.errors[0].title, "Meldung vom Server") << c.name;
    }
    EXPECT_FALSE(v.waitCursor) << c.name;
    lastSleeps = k.sleeps;
  }
  // This relies on the order of the table: the case that never finishes has to stay last. With 50
  // ms between polls, 300 of them make 15 seconds.
  EXPECT_EQ(lastSleeps, 300);  // the last case: 300 polls and no more
}

// A workstation's engine opens the dictionaries with the key file beside the
// accessor: when that cannot be read, the refused login names the file and
// what to do, once, in place of the languages' failures; other errors stay.
TEST_F(ModelTest, AWorkstationLoginRefusedForWantOfItsKeyNamesTheKeyFile) {
  // Several error documents are joined into one text, one after the other, so the model must split
  // them before it can replace some and keep others.
  const std::string languageDE =
      "<xml><error>Die Initialisierung der Sprache DE ist fehlgeschlagen!|Init of language DE failed.</error>"
      "<errorno>515</errorno></xml>";
  const std::string languageEN =
      "<xml><error>Die Initialisierung der Sprache EN ist fehlgeschlagen!|Init of language EN failed.</error>"
      "<errorno>515</errorno></xml>";
  const std::string userDic =
      "<xml><error>Initialisierung des Benutzerw\xF6rterbuches fehlgeschlagen!|Init of user dictionary "
      "failed!</error><errorno>516</errorno></xml>";
  const fs::path server = Folder() / "Server";
  const fs::path keyFile = server / "Kelmorad.key";
  enum class Key { kMissing, kFolder, kReadable };
  struct Case {
    const char* name;
    const char* language;
    const char* edition;
    Key key;
    std::string loginError;
    bool named;                        // the key file's message comes first
    std::vector<std::string> others;  // then these
  };
  // The key file's message needs both the EP edition and a key file that cannot be read. It then
  // takes the place of the errors numbered 515, while 516 for the user dictionary is still shown
  // after it. With a readable key, or with NW, the texts stay as they came.
  const Case cases[] = {
      {"missing", "DE", "EP", Key::kMissing, languageDE + languageEN, true, {}},
      {"missing, English", "EN", "EP", Key::kMissing, languageDE + languageEN, true, {}},
      {"a folder in its place", "EN", "EP", Key::kFolder, languageDE + languageEN, true, {}},
      {"with the user dictionary", "DE", "EP", Key::kMissing, languageDE + userDic + languageEN, true,
       {"Initialisierung des Benutzerw\xF6rterbuches fehlgeschlagen!"}},
      {"the key is fine", "EN", "EP", Key::kReadable, languageDE + languageEN, false,
       {"Init of language DE failed.", "Init of language EN failed."}},
      {"network edition", "DE", "NW", Key::kMissing, languageDE, false,
       {"Die Initialisierung der Sprache DE ist fehlgeschlagen!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied first, as a key file left by the case before would change the outcome
    // of this one.
    fs::remove_all(server);
    fs::create_directories(server);
    // A folder of that name exists but cannot be read as a file, which shows that checking for
    // mere existence is not enough.
    if (c.key == Key::kFolder) fs::create_directory(keyFile);
    if (c.key == Key::kReadable) {
      std::ofstream(keyFile) << "ArchivePassword=x\nContentKey=" << client_test::kTestKey
                             << "\nCheckConstant=00000000\n";
    }
    client::SharedValue("Settings\\", "language").WriteString(c.language);
    FakeAccessor a;
    RecordingView v;
    FakeClock k;
    a.appType = c.edition;
    a.loginError = c.loginError;
    CClientMainModel m(v, a, k, ModelOptions());
    ASSERT_TRUE(m.InitDialog(starter));
    m.OnTimer(TIMER_LOGIN);
    EXPECT_EQ(m.GetState(), STATE_OFFLINE);
    EXPECT_TRUE(m.LoginRefused());
    std::vector<std::string> expected;
    if (c.named) {
      std::string named;
      FormatPrintfRuntime(client::ClientText(client::IDS_KEY_UNREADABLE, c.language), named, keyFile.string());
      expected.push_back(named);
    }
    expected.insert(expected.end(), c.others.begin(), c.others.end());
    std::vector<std::string> shown;
    for (const auto& e : v.errors) shown.push_back(e.message);
    EXPECT_EQ(shown, expected);
    if (c.named && !v.errors.empty()) {
      EXPECT_EQ(v.errors[0].title, client::ClientText(client::IDS_ERROR_TITLE, c.language));
      EXPECT_EQ(v.errors[0].german, std::string(c.language) == "DE");
    }
    // Offline, the poll logs in again without a word.
    m.OnTimer(TIMER_CONNECTIONPOLL);
    EXPECT_EQ(v.errors.size(), shown.size());
    EXPECT_TRUE(m.LoginRefused());
  }
}

TEST_F(ModelTest, LexiconSearchMarksItsWordAndLinksDoNot) {
  Started();
  view.fieldCleared = 0;
  model->StartSearch("Haus");
  // A typed lexicon word is sent twice with a bar between, and a followed link sends its word
  // alone; the two forms tell the searches apart. The page size is 50 in the rich text view and 60
  // in the HTML view.
  EXPECT_EQ(LastSearch(), "Search(DE,Haus|Haus,,up,0,,50)");
  EXPECT_EQ(view.fieldCleared, 1);
  EXPECT_EQ(model->SearchWords().front(), "Haus");
  EXPECT_EQ(model->History().Size(), 2u);
  // The abbreviation's lines are links; the second has its unit span cleaned.
  model->SetView(VIEW_HTML);
  ASSERT_EQ(model->HtmlLinks().size(), 2u);
  EXPECT_TRUE(model->FollowHtmlLink("event:link1"));
  EXPECT_EQ(LastSearch(), "Search(DE,general doctor,,up,0,,60)");
  EXPECT_EQ(model->History().Size(), 2u);  // a link is no new history entry
  EXPECT_FALSE(model->FollowHtmlLink("http://example.org/"));
  EXPECT_TRUE(model->FollowHtmlLink("event:link7"));  // refused, but still no navigation
  // Start-up, Haus and link1 make three. Link7 lies beyond the two links and sends nothing, and
  // changing the view shows the results already there without another search.
  EXPECT_EQ(Searches().size(), 3u);
}

TEST_F(ModelTest, ModesAndTheirEmptyTexts) {
  Started();
  model->SetSearchMode(MODE_EXTENDED);
  model->SearchExtended("");
  EXPECT_EQ(Searches().size(), 1u);  // nothing for an empty pattern
  model->StartSearch("*aus*");
  EXPECT_EQ(LastSearch(), "Search(DE,,*aus*,up,0,,50)");
  // Enter with an empty field in extended mode: a lexicon search from the start.
  model->StartSearch("");
  EXPECT_EQ(model->GetSearchMode(), MODE_LEXICON);
  EXPECT_EQ(LastSearch(), "Search(DE,,,up,0,,50)");
  // Multi-word text goes out through SearchMW with the words in one field. The link that follows
  // must leave this mode first, or GP would be sent the same way.
  model->SetSearchMode(MODE_MULTIWORD);
  model->StartSearch("altes Haus");
  EXPECT_EQ(accessor.CallsOf("SearchMW(").back(), "SearchMW(DE,altes Haus,,up,0,,50)");
  // A link followed in multi-word mode is a lexicon search.
  model->SetView(VIEW_HTML);
  ASSERT_FALSE(model->HtmlLinks().empty());
  model->FollowHtmlLink("event:link0");
  EXPECT_EQ(model->GetSearchMode(), MODE_LEXICON);
  EXPECT_EQ(LastSearch(), "Search(DE,GP,,up,0,,60)");
}

TEST_F(ModelTest, ARequestThatNeverFinishesIsAFailureAndKeepsTheResults) {
  Started();
  ASSERT_EQ(model->Results().Size(), 2u);
  accessor.searchPolls = -1;
  // The accessor would answer with an empty list, so two results at the end prove that a timed-out
  // search leaves the old ones alone.
  accessor.reply = Reply("up", 0, {});
  clock.sleeps = 0;
  EXPECT_FALSE(model->Search(CSearchRequest("DE", "Baum", "", "up", "0", "", 50, REQUEST_LINK)));
  EXPECT_EQ(clock.sleeps, 300);
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  EXPECT_EQ(model->Results().Size(), 2u);
  EXPECT_TRUE(accessor.CallsOf("GetSearchResult(").size() == 1u);  // only the first search's
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0].message, "Der Server hat nicht rechtzeitig geantwortet.");
  // The busy flag has to be cleared on the failing way out too, since the connection poll does
  // nothing while it is set.
  EXPECT_FALSE(model->IsBusy());
}

TEST_F(ModelTest, AQueuedErrorEndsTheWaitAndIsShown) {
  Started();
  // The search by itself would never finish, so zero sleeps show that the error queue is read
  // before the first wait.
  accessor.searchPolls = -1;
  accessor.errorsAfterSearch = {
      "<xml><error>Suche fehlgeschlagen|search failed</error><errorno>-5</errorno></xml>"};
  clock.sleeps = 0;
  EXPECT_FALSE(model->Search(CSearchRequest("DE", "Baum", "", "up", "0", "", 50, REQUEST_LINK)));
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0].message, "Suche fehlgeschlagen");
  EXPECT_EQ(view.errors[0].contactName, "Admin");
  // The error must be taken from the queue, or a later request would show it again.
  EXPECT_TRUE(accessor.errors.empty());
}

TEST_F(ModelTest, NoConnectionOrADeadAccessorIsALostConnection) {
  Started();
  accessor.connected = 0;
  EXPECT_FALSE(model->Search(CSearchRequest("DE", "Baum", "", "up", "0", "", 50, REQUEST_LINK)));
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0].message, "Die Verbindung zum Server wurde unterbrochen!");
  // The search is still the current one.
  EXPECT_EQ(model->CurrentRequest().GetSearchWord(), "Baum");

  accessor.connected = 1;
  model->SetState(STATE_READY);
  accessor.Die();
  EXPECT_FALSE(model->Search(CSearchRequest("DE", "Baum", "", "up", "0", "", 50, REQUEST_LINK)));
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  EXPECT_EQ(view.errors.back().message, "Die Verbindung zum Server wurde unterbrochen!");
  EXPECT_TRUE(view.errors.back().contactName.empty());
}

TEST_F(ModelTest, HistoryBackAndForward) {
  Started();
  model->StartSearch("A");
  model->SetSearchMode(MODE_EXTENDED);
  model->StartSearch("B*");
  model->SetSearchMode(MODE_LEXICON);
  model->SetDictionaryLanguage("EN", false);
  model->StartSearch("C");
  EXPECT_EQ(model->History().Size(), 4u);  // the first search, A, B*, C
  ASSERT_TRUE(model->HistoryBack());
  EXPECT_EQ(LastSearch(), "Search(DE,,B*,up,0,,50)");
  // Going back restores mode and direction as well as the word: C was searched in EN and in
  // lexicon mode, B* in DE and in extended mode.
  EXPECT_EQ(model->GetSearchMode(), MODE_EXTENDED);
  EXPECT_EQ(model->DictLanguage(), "DE");
  ASSERT_TRUE(model->HistoryBack());
  EXPECT_EQ(LastSearch(), "Search(DE,A|A,,up,0,,50)");
  EXPECT_EQ(model->GetSearchMode(), MODE_LEXICON);
  EXPECT_TRUE(model->CanGoForward());
  ASSERT_TRUE(model->HistoryForward());
  EXPECT_EQ(LastSearch(), "Search(DE,,B*,up,0,,50)");
  model->SetSearchMode(MODE_LEXICON);
  // The position is at B*, the third entry. A new search cuts off what lies ahead and takes its
  // place, so the count stays at 4 and D sits at index 3.
  model->StartSearch("D");
  EXPECT_EQ(model->History().Size(), 4u);  // C was ahead and is gone
  EXPECT_EQ(model->History().At(3).request.GetSearchWord(), "D");
  EXPECT_FALSE(model->CanGoForward());
}

// A dictionary of entries 0..count-1 (ids as the engine gives them: index
// positions; start id "0" is no start id); each search answers one page.
std::string PageOf(const std::vector<std::string>& args, int count) {
  // The arguments follow the logged form: 3 is the direction, 4 the start id and 6 the page size.
  // The start id may be empty, which stoi would answer with an exception.
  const int pageSize = std::stoi(args[6]);
  const int start = args[4].empty() ? 0 : std::stoi(args[4]);
  std::vector<std::string> results;
  const auto add = [&](int id) {
    results.push_back(DictResult(std::to_string(id), "W" + std::to_string(id), "", "w" + std::to_string(id), "t"));
  };
  if (args[3] == "up") {
    // The start entry itself is left out. Upwards from 49 with a size of 60 and 200 entries gives
    // 50 to 109; from 0 the entry 0 is included, as it stands for the beginning.
    for (int id = start == 0 ? 0 : start + 1; id < count && static_cast<int>(results.size()) < pageSize; ++id) add(id);
  } else {
    // Downwards the ids come in falling order: from 50 they are 49 to 0, fifty entries, fewer than
    // the 60 asked for. The model has to turn them round for display.
    for (int id = start - 1; id >= 0 && static_cast<int>(results.size()) < pageSize; --id) add(id);
  }
  return Reply(args[3], static_cast<int>(results.size()), results);
}

TEST_F(ModelTest, PagingForwardAndBackInTheHtmlView) {
  client::ClientValue("Settings\\", "CurrentView").WriteBinaryDWord(VIEW_HTML);
  accessor.replyFor = [](const std::vector<std::string>& args) { return PageOf(args, 200); };
  Started();
  EXPECT_EQ(model->View(), VIEW_HTML);
  EXPECT_EQ(model->PageSize(), 60);
  EXPECT_FALSE(model->PrevPageEnabled());
  ASSERT_TRUE(model->NextPageEnabled());
  ASSERT_TRUE(model->OnNextPage());
  // The first answer holds ids 0 to 59, of which 60 - 10 = 50 rows are shown, so the last is 49.
  // The next request starts there and the page begins with 50.
  EXPECT_EQ(LastSearch(), "Search(DE,W49,,up,49,,60)");
  EXPECT_EQ(model->Results()[0].id, "50");
  ASSERT_TRUE(model->PrevPageEnabled());
  ASSERT_TRUE(model->FollowHtmlLink("event:back"));
  EXPECT_EQ(LastSearch(), "Search(DE,W50,,down,50,,60)");
  // Read backwards: the page ends where the next one began.
  EXPECT_EQ(model->Results()[0].id, "0");
  EXPECT_EQ(model->Paging().FirstDictId(), "0");
  EXPECT_EQ(model->Paging().LastDictId(), "49");
  EXPECT_EQ(model->StatusLine(), "Lexikon-Suche, ab 'w0'");
}

TEST_F(ModelTest, PagingInTheRichTextView) {
  accessor.replyFor = [](const std::vector<std::string>& args) { return PageOf(args, 200); };
  Make();
  // The small size must be set before the start, because it decides how many of the 50 entries fit
  // on the two pages.
  model->SetRichPageSize(300, 200);
  ASSERT_TRUE(model->InitDialog(starter));
  model->OnTimer(TIMER_LOGIN);
  EXPECT_EQ(model->View(), VIEW_RICHTEXT);
  ASSERT_TRUE(model->NextPageEnabled());
  // How many entries fit depends on the fonts, so the last id is read from the model and the
  // expected request is built from it.
  const std::string lastShown = model->Paging().LastDictId();
  ASSERT_FALSE(lastShown.empty());
  // Only what fits is shown: both pages hold text, and the next page starts after the last entry shown.
  EXPECT_NE(model->RichPages().SecondPage().PlainText().find("w" + lastShown), std::string::npos);
  EXPECT_EQ(model->RichPages().SecondPage().PlainText().find("w" + std::to_string(std::stoi(lastShown) + 1) + "\n"),
            std::string::npos);
  ASSERT_TRUE(model->OnNextPage());
  EXPECT_EQ(LastSearch(), "Search(DE,W" + lastShown + ",,up," + lastShown + ",,50)");
  ASSERT_TRUE(model->OnPrevPage());
  EXPECT_EQ(model->Paging().FirstDictId(), "0");
}

TEST_F(ModelTest, ConnectionPoll) {
  Started();
  // Nothing while a modal command runs.
  model->SetBusy(true);
  accessor.connected = 0;
  const std::size_t idle = accessor.calls.size();
  model->PollConnection();
  EXPECT_EQ(accessor.calls.size(), idle);
  accessor.connected = 1;
  EXPECT_TRUE(model->SendUserDictionaryChanges("<userword/>"));  // the command's own request runs
  model->SetBusy(false);
  const std::size_t before = accessor.calls.size();
  accessor.userDicEnabled = 0;
  model->PollConnection();
  EXPECT_FALSE(model->UserDictionaryEnabled());
  EXPECT_GT(accessor.calls.size(), before);

  // Claims to be running at all times, so the count alone tells whether the poll stopped it when
  // macros were switched off.
  struct QuickSearch : IQuickSearchControl {
    bool StartQuickSearch() override { return true; }
    bool IsQuickSearchRunning() override { return true; }
    bool StopQuickSearch() override {
      ++stops;
      return true;
    }
    int stops = 0;
  } quick;
  model->SetQuickSearchControl(&quick);
  accessor.macrosEnabled = 0;
  model->PollConnection();
  EXPECT_EQ(quick.stops, 1);

  accessor.connected = 0;
  model->PollConnection();
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  EXPECT_EQ(view.errors.back().message, "Die Verbindung zum Server wurde unterbrochen!");
  // Offline the poll logs in again, quietly while the server is away...
  const std::size_t shown = view.errors.size();
  accessor.loginError = "<xml><error>Keine Verbindung|No connection</error><errorno>257</errorno></xml>";
  model->PollConnection();
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  EXPECT_EQ(view.errors.size(), shown);
  // ...and the client is back once it answers.
  accessor.loginError.clear();
  accessor.connected = 1;
  model->PollConnection();
  EXPECT_EQ(model->GetState(), STATE_READY);
  // One login at the start, one refused quietly and one that brought the client back.
  EXPECT_EQ(accessor.CallsOf("Login(").size(), 3u);

  accessor.bookEnabled = 0;
  model->PollConnection();
  EXPECT_EQ(view.errors.back().message,
            "Meldung vom Server\nDie Verwendung der Clientapplikation wurde vom Server verboten.");
  EXPECT_EQ(view.ended, ID_CANCEL);
  EXPECT_EQ(view.timers.count(TIMER_CONNECTIONPOLL), 0u);
}

TEST_F(ModelTest, SendingChanges) {
  Started();
  const std::size_t searches = Searches().size();
  // Empty changes succeed without a call, and the count of searches below shows that they do not
  // refresh the results either.
  EXPECT_TRUE(model->SendUserChanges("", "DE", true));
  EXPECT_TRUE(accessor.CallsOf("UserChanges(").empty());
  accessor.changesPolls = 2;
  EXPECT_TRUE(model->SendUserDictionaryChanges("<userword type=\"insert\"/>"));
  EXPECT_EQ(accessor.CallsOf("UserChanges(").back(),
            "UserChanges(<language>DE</language><userword type=\"insert\"/>)");
  EXPECT_EQ(Searches().size(), searches + 1);  // the changed entries appear
  EXPECT_EQ(model->GetState(), STATE_READY);

  accessor.changesPolls = -1;
  EXPECT_FALSE(model->SendUserChanges("<userword/>", "DE", true));
  EXPECT_EQ(model->GetState(), STATE_OFFLINE);
  EXPECT_EQ(view.errors.back().message, "Der Server hat nicht rechtzeitig geantwortet.");
}

TEST_F(ModelTest, ImportBatches) {
  Started();
  // True says that more batches follow. Success and the search for fresh results wait for the call
  // with false, so three batches give one message and one search.
  EXPECT_TRUE(model->OnUserWordsImported("<userword n=\"1\"/>", true));
  EXPECT_TRUE(model->OnUserWordsImported("<userword n=\"2\"/>", true));
  EXPECT_TRUE(view.infos.empty());
  const std::size_t searches = Searches().size();
  EXPECT_TRUE(model->OnUserWordsImported("<userword n=\"3\"/>", false));
  const auto changes = accessor.CallsOf("UserChanges(");
  ASSERT_EQ(changes.size(), 3u);
  for (const std::string& c : changes) EXPECT_EQ(c.rfind("UserChanges(<language>DE</language><userword", 0), 0u);
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0], "Importieren beendet|Das Importieren wurde fehlerfrei durchgef\xFChrt!|DE");
  EXPECT_EQ(Searches().size(), searches + 1);

  // A failing batch: the import hears it, and no success is shown, but how
  // many of its words were stored.
  accessor.errorsAfterChanges = {"<xml><error>nicht gespeichert|not saved</error><errorno>-4</errorno></xml>"};
  EXPECT_FALSE(model->OnUserWordsImported("<userword n=\"4\"/>", true));
  accessor.errorsAfterChanges.clear();
  model->SetState(STATE_READY);
  // This batch could be stored by now, yet the failure of an earlier one is remembered and the
  // import as a whole still fails. The two calls together add one message.
  EXPECT_FALSE(model->OnUserWordsImported("<userword n=\"5\"/>", false));
  ASSERT_EQ(view.infos.size(), 2u);
  EXPECT_EQ(view.infos[1], "Importieren beendet|0 von 1 W\xF6rtern wurden gespeichert, 1 nicht.|DE");

  // A last batch that is empty still refreshes.
  const std::size_t before = Searches().size();
  EXPECT_TRUE(model->OnUserWordsImported("<userword n=\"6\"/>", true));
  EXPECT_TRUE(model->OnUserWordsImported("", false));
  EXPECT_EQ(Searches().size(), before + 1);
  EXPECT_EQ(view.infos.size(), 3u);
}

TEST_F(ModelTest, ACsvImportHandedOverInBatches) {
  Started();
  std::string items = "<xml>";
  for (int i = 0; i < 1001; ++i) items += "<userword type=\"insert\"></userword>";
  items += "</xml>";
  bool handedOver = false;
  EXPECT_TRUE(HandOverImport(ImportKind::kCsv, items, *model, handedOver));
  EXPECT_TRUE(handedOver);
  // 1001 items: one batch and an empty last text, which still refreshes.
  EXPECT_EQ(accessor.CallsOf("UserChanges(").size(), 1u);
  EXPECT_EQ(view.infos.size(), 1u);
}

TEST_F(ModelTest, AnImportAfterOneThatFailedInItsFirstBatchStillReportsSuccess) {
  Started();
  std::string items;
  for (int i = 0; i < 1500; ++i) items += "<userword type=\"insert\"></userword>";
  bool handedOver = false;
  // The first of two batches fails: the import stops there, without success;
  // the server took none of these words without texts.
  accessor.errorsAfterChanges = {"<xml><error>nicht gespeichert|not saved</error><errorno>-4</errorno></xml>"};
  EXPECT_FALSE(HandOverImport(ImportKind::kCsv, "<xml>" + items + "</xml>", *model, handedOver));
  // One call shows that the second batch was never sent, and the message still counts the words of
  // both as not stored.
  EXPECT_EQ(accessor.CallsOf("UserChanges(").size(), 1u);
  EXPECT_EQ(view.infos,
            std::vector<std::string>{"Importieren beendet|0 von 1500 W\xF6rtern wurden gespeichert, 1500 nicht.|DE"});
  accessor.errorsAfterChanges.clear();
  model->SetState(STATE_READY);
  // The next import goes through and says so.
  for (const ImportKind kind : {ImportKind::kCsv, ImportKind::k2003}) {
    EXPECT_TRUE(HandOverImport(kind, "<xml><userword type=\"insert\"></userword></xml>", *model, handedOver));
  }
  ASSERT_EQ(view.infos.size(), 3u);
  EXPECT_EQ(view.infos[2], "Importieren beendet|Das Importieren wurde fehlerfrei durchgef\xFChrt!|DE");
}

TEST_F(ModelTest, HelpOpensThePageOfTheInterfaceLanguageOrSaysItIsMissing) {
  Started();
  const fs::path help = Folder() / "Help" / "Client";
  model->OnHelp();
  EXPECT_TRUE(view.opened.empty());
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0], "Hilfe|Die Hilfeseiten sind nicht installiert.\n\nDie Datei " +
                               (help / "Index.htm").string() + " fehlt.|DE");
  model->ToggleUiLanguage();
  model->OnHelp();
  ASSERT_EQ(view.infos.size(), 2u);
  EXPECT_EQ(view.infos[1], "Help|The help pages are not installed.\n\nThe file " +
                               (help / "Index_en.htm").string() + " is missing.|EN");

  fs::create_directories(help);
  for (const char* page : {"Index.htm", "Index_en.htm"}) std::ofstream(help / page) << "<html></html>";
  // The files appeared while the model was running, and it must find them without a restart: the
  // check is made when help is asked for.
  model->OnHelp();
  model->ToggleUiLanguage();
  model->OnHelp();
  EXPECT_EQ(view.opened, (std::vector<std::string>{(help / "Index_en.htm").string(), (help / "Index.htm").string()}));
  EXPECT_EQ(view.infos.size(), 2u);
}

TEST(MainModelRules, Title) {
  // Both names are cut at the bars. A dictionary name needs four parts, so A|B adds nothing. An
  // application name gives the part of the interface language, its first word in capitals and 3.00
  // replaced by 5.02; one without bars is used whole, without the blanks and line end behind it.
  const struct {
    const char* app;
    const char* dic;
    const char* ui;
    const char* dir;
    const char* title;
  } cases[] = {
      {"", "", "DE", "DE", "KELMORAD 2012"},
      {"", "A|B|C|D", "DE", "DE", "KELMORAD 2012 - B"},
      {"", "A|B|C|D", "EN", "EN", "KELMORAD 2012 - D"},
      {"", "A|B", "DE", "DE", "KELMORAD 2012"},
      {"Kelmorad Netz 3.00|Kelmorad Net 3.00", "", "EN", "DE", "KELMORAD Net 5.02"},
      {"KELMORAD Test Server V. 2012 \r\n", "", "DE", "DE", "KELMORAD Test Server V. 2012"},
  };
  for (const auto& c : cases) EXPECT_EQ(CClientMainModel::MakeTitle(c.app, c.dic, c.ui, c.dir), c.title) << c.app;
}

TEST(MainModelRules, RichPageSize) {
  // The values fit 140 pixels taken off the height and the rest divided by the line height in
  // whole pixels. A height of 200 twips at 96 dpi is 13 pixels, so (800 - 140) / 13 gives 50; 240
  // twips are 16 pixels, and 940 / 16 gives 58. A window lower than 140 pixels gives 11 instead of
  // a negative size.
  EXPECT_EQ(CClientMainModel::RichPageSize(800, 96, 200), 50);
  EXPECT_EQ(CClientMainModel::RichPageSize(1080, 96, 240), 58);
  EXPECT_EQ(CClientMainModel::RichPageSize(800, 96, 1), 660);  // a line under a pixel counts as one
  EXPECT_EQ(CClientMainModel::RichPageSize(100, 96, 200), 11);
}

TEST_F(ModelTest, ViewSwitchDirectionTabsAndStatusLines) {
  Started();
  EXPECT_EQ(model->View(), VIEW_RICHTEXT);
  model->SetView(-1);
  EXPECT_EQ(model->View(), VIEW_HTML);
  EXPECT_EQ(model->PageSize(), 60);
  // Minus one switched to the other view. The 9 is a default that neither view uses, so a value
  // that was not stored would fail the check.
  EXPECT_EQ(client::ClientValue("Settings\\", "CurrentView").ReadDWord(9), 1u);
  model->SetView(-1);
  EXPECT_EQ(model->View(), VIEW_RICHTEXT);
  EXPECT_EQ(model->PageSize(), 50);
  EXPECT_EQ(client::ClientValue("Settings\\", "CurrentView").ReadDWord(9), 0u);

  model->StartSearch("Haus");
  view.fieldCleared = 0;
  model->SetDictionaryLanguage("EN", true);
  EXPECT_EQ(client::ClientValue("Settings\\", "dictsourcelanguage").ReadString(""), "EN");
  EXPECT_EQ(view.fieldCleared, 2);  // the tab, then the lexicon search
  // The word Haus belongs to the other language, so the change of direction starts at the
  // beginning of the dictionary.
  EXPECT_EQ(LastSearch(), "Search(EN,,,up,0,,50)");
  EXPECT_TRUE(model->DirectionTabEnabled("DE"));
  EXPECT_FALSE(model->DirectionTabEnabled("EN"));

  // The total comes from the reply and not from the one entry in it. Above 200, as with 350, the
  // line says more than 200; 150 is given as it is.
  accessor.reply = Reply("up", 350, {DictResult("25", "HAUS", "", "Haus", "house")});
  model->SetSearchMode(MODE_EXTENDED);
  model->StartSearch("*aus*");
  EXPECT_EQ(model->StatusLine(), "Erweiterte Suche nach '*aus*', ab 'Haus', mehr als 200 Ergebnisse");
  accessor.reply = Reply("up", 150, {DictResult("25", "HAUS", "", "Haus", "house")});
  model->StartSearch("*aus*");
  EXPECT_EQ(model->StatusLine(), "Erweiterte Suche nach '*aus*', ab 'Haus', 150 Ergebnis(se)");
  model->SetSearchMode(MODE_MULTIWORD);
  model->StartSearch("altes Haus");
  EXPECT_EQ(model->StatusLine(), "Mehrwort-Suche nach 'Haus'");
  accessor.reply = Reply("up", 0, {});
  model->SetSearchMode(MODE_LEXICON);
  model->StartSearch("");
  EXPECT_EQ(model->StatusLine(), "Lexikon-Suche, am Anfang des W\xF6rterbuchs");
}

// A multi-word reply begins with its notes, whose word holds the note in
// German, English and French: the status line names the first entry.
TEST_F(ModelTest, TheMultiWordStatusLineNamesTheFirstEntryNotANote) {
  // The literals are split after \xDC and \xE9 because a hex escape takes in every hex digit that
  // follows: the b and e of the next letters would become part of the number.
  const std::string found = "Exakte \xDC" "bereinstimmung f\xFCr 'altes Haus' gefunden|Exact match of 'altes Haus' "
                            "found|Correspondance exacte trouv\xE9" "e pour 'altes Haus'";
  const std::string part = "\xDC" "bereinstimmung des Teiles 'Haus' gefunden|Match for part 'Haus' found|"
                           "Correspondance trouv\xE9" "e pour la partie 'Haus'";
  Started();
  model->SetSearchMode(MODE_MULTIWORD);
  // The two notes come first, with ids from 9990000 on, and the line has to pass over both to
  // reach the entry with id 41, whose gender mark is dropped.
  accessor.reply = Reply("up", 3, {DictResult("9990000", "X", "", found, "x"), DictResult("9990001", "X", "", part, "x"),
                                   DictResult("41", "HAUS", "", "Haus {gn}g", "house")});
  model->StartSearch("altes Haus");
  EXPECT_EQ(model->StatusLine(), "Mehrwort-Suche nach 'Haus'");
  model->ToggleUiLanguage();
  model->StartSearch("altes Haus");
  EXPECT_EQ(model->StatusLine(), "Multiword search for 'Haus'");
  // Nothing found: the notes alone, and the line names the words searched for.
  accessor.reply = Reply("up", 1, {DictResult("9990000", "X", "", "Keine|No match|Aucune", "x")});
  model->StartSearch("xyz abc");
  EXPECT_EQ(model->StatusLine(), "Multiword search for 'xyz abc'");
}

TEST_F(ModelTest, NewVersionNote) {
  view.answerYes = true;
  view.answerNotAgain = true;
  Started();
  EXPECT_EQ(view.timers[TIMER_NEWVERSION], 60000);
  model->OnTimer(TIMER_NEWVERSION);
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].substr(0, view.questions[0].find('|')), "Neue Version verf\xFCgbar!");
  EXPECT_EQ(view.opened, std::vector<std::string>{"https://www.dravelmonsen.example/"});
  EXPECT_EQ(client::ClientValue("NotAgain\\", "NewVersion").ReadDWord(0), 1u);
  model->OnTimer(TIMER_NEWVERSION);
  EXPECT_EQ(view.questions.size(), 1u);
}

// Differs from ModelTest in the interface language alone. With FR the model keeps FR as its
// setting but falls back to the English texts, even where a French part is there to be chosen.
class FrenchModelTest : public ModelTest {
 protected:
  std::string Language() const override { return "FR"; }
};

TEST_F(FrenchModelTest, AFrenchInterfaceShowsTheEnglishTexts) {
  accessor.appName = "Kelmorad Woerterbuch|Kelmorad Dictionary|Kelmorad Dictionnaire";
  Started();
  EXPECT_EQ(model->UiLanguage(), "FR");
  EXPECT_EQ(model->Title(), "KELMORAD Dictionary");
  EXPECT_EQ(model->Text(client::IDS_CONNECTION_LOST), "Connection to server lost!");
  EXPECT_EQ(model->Text(client::IDS_TIP_SEARCHFIELD), "Search field");
  EXPECT_EQ(model->UserDictionaryLanguage(), "EN");
  EXPECT_EQ(model->SelectText("Ja|Yes|Oui"), "Yes");  // the window's rule: the English part
  model->SetView(VIEW_HTML);
  EXPECT_NE(model->HtmlBody().find(">German</td>"), std::string::npos);
  accessor.connected = 0;
  model->PollConnection();
  ASSERT_FALSE(view.errors.empty());
  EXPECT_FALSE(view.errors.back().german);
  EXPECT_EQ(view.errors.back().message, "Connection to server lost!");
  // Toggling from FR leads to DE and stores it, so the French setting is gone afterwards.
  model->ToggleUiLanguage();
  EXPECT_EQ(model->UiLanguage(), "DE");
  EXPECT_EQ(client::SharedValue("Settings\\", "language").ReadString(""), "DE");
}

TEST(MainLayout, FixedControlsAndAreas) {
  // Sizes of the controls by id. The two window sizes tell fixed positions from those bound to an
  // edge: 1063 stays in the lower right corner, and 1021 fills the width left beside it.
  CControlSizes own = {{1031, {60, 25}}, {1032, {60, 25}}, {1071, {18, 18}}, {1030, {0, 22}},
                       {1073, {80, 24}}, {1037, {80, 18}}, {1038, {80, 18}}, {1039, {80, 18}},
                       {1061, {50, 50}}, {1058, {120, 60}}, {1063, {100, 30}}};
  for (const auto& [w, h] : {std::pair{790, 550}, std::pair{1200, 800}}) {
    const CRectI client{0, 0, w, h};
    const auto rects = LayoutCommon(client, own);
    EXPECT_EQ(rects.at(1032), RectFromSize(70, 5, 60, 25));
    EXPECT_EQ(rects.at(1030), (CRectI{34, 35, 239, 57}));
    EXPECT_EQ(rects.at(1072), RectFromSize(243, 38, 18, 18));
    EXPECT_EQ(rects.at(1062), RectFromSize(579, 27, 50, 50));
    EXPECT_EQ(rects.at(1063), (CRectI{w - 100, h - 30, w, h}));
    EXPECT_EQ(rects.at(1021), (CRectI{0, h - 18, w - 100, h}));
    EXPECT_EQ(HtmlViewRect(client), (CRectI{0, 100, w, h - 20}));
  }
  EXPECT_TRUE(LayoutCommon(CRectI{0, 0, 790, 550}, {}).empty());
  // An even and an odd width show where the spare pixel goes: at 790 both columns are 330 wide, at
  // 791 the left has 331 and the right 330.
  for (int w : {790, 791}) {
    const CRichViewLayout l = LayoutRichViews(CRectI{0, 0, w, 550}, {20, 20}, {20, 20});
    EXPECT_EQ(l.leftColumn.Width(), (w - 129) / 2);
    EXPECT_EQ(l.rightColumn.Width(), (w - 130) / 2);
    EXPECT_EQ(l.strip.left, l.leftColumn.right);
    EXPECT_EQ(l.strip.right, l.rightColumn.left);
    EXPECT_EQ(l.rightColumn.right, w - CRichViewLayout::kFrameEdge);
    EXPECT_EQ(l.firstText, (CRectI{10, 5, l.firstPage.Width() - 10, l.firstPage.Height() - 5}));
    EXPECT_EQ(l.prevButton.left, l.leftHeader.left + 10);
    EXPECT_EQ(l.nextButton.right, l.rightHeader.right - 10);
    EXPECT_EQ(l.nextButton.top, l.rightHeader.top + 2);
  }
}

class PlacementTest : public client_test::ClientTest {};

TEST_F(PlacementTest, StoredRectanglesAndTheirChecks) {
  const CRectI fallback = RectFromSize(10, 10, 790, 550);
  EXPECT_EQ(LoadWindowPlacement(), fallback);  // nothing stored
  // A rectangle is refused for a height of 549, for a negative left edge or for lying off the
  // desktop, while 790 by 550 at the origin just passes. A refused one is replaced whole by the
  // fallback, not moved or stretched.
  const struct {
    CRectI stored;
    bool used;
  } cases[] = {
      {RectFromSize(20, 30, 900, 600), true},  {RectFromSize(20, 30, 800, 549), false},
      {RectFromSize(-5, 30, 900, 600), false}, {RectFromSize(0, 0, 790, 550), true},
      {RectFromSize(5000, 30, 900, 600), false},  // off the desktop below
  };
  const CRectI desktop{0, 0, 1920, 1080};
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseWindowPlacement(c.stored, desktop), c.used ? c.stored : fallback);
  }
  EXPECT_TRUE(SaveWindowPlacement(RectFromSize(20, 30, 900, 600)));
  EXPECT_EQ(LoadWindowPlacement(desktop), RectFromSize(20, 30, 900, 600));
  EXPECT_FALSE(SaveWindowPlacement(RectFromSize(-3, 30, 900, 600)));
  EXPECT_EQ(LoadWindowPlacement(desktop), RectFromSize(20, 30, 900, 600));
}

}  // namespace

namespace {

TEST(MainKeys, Table) {
  // Ctrl and the open list count just where they matter: Page Up works with Ctrl held, a letter
  // needs it, and Escape is left alone while the list is open. The two IF_ENABLED commands leave
  // the check to the caller, since the function gets no such state.
  const struct {
    int key;
    bool ctrl, listOpen;
    MainKeyCommand command;
  } cases[] = {
      {Qt::Key_Return, true, false, MainKeyCommand::EXTENDED_SEARCH},
      {Qt::Key_F, true, false, MainKeyCommand::EXTENDED_SEARCH},
      {Qt::Key_Enter, false, false, MainKeyCommand::SEARCH},
      {Qt::Key_S, true, false, MainKeyCommand::SEARCH},
      {Qt::Key_Escape, false, false, MainKeyCommand::SWALLOW},
      {Qt::Key_Escape, false, true, MainKeyCommand::NONE},
      {Qt::Key_PageDown, false, false, MainKeyCommand::NEXT_PAGE},
      {Qt::Key_PageUp, true, false, MainKeyCommand::PREV_PAGE},
      {Qt::Key_M, true, false, MainKeyCommand::SETTINGS},
      {Qt::Key_E, true, false, MainKeyCommand::SETTINGS_IF_ENABLED},
      {Qt::Key_F1, false, false, MainKeyCommand::HELP},
      {Qt::Key_Q, true, false, MainKeyCommand::QUIT},
      {Qt::Key_L, true, false, MainKeyCommand::TOGGLE_LANGUAGE},
      {Qt::Key_U, true, false, MainKeyCommand::USER_DICTIONARY_IF_ENABLED},
      {Qt::Key_Q, false, false, MainKeyCommand::NONE},  // a letter without Ctrl is typed
      {Qt::Key_X, true, false, MainKeyCommand::NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyMainKey(c.key, c.ctrl, c.listOpen), c.command) << c.key;
}

class SettingsModelTest : public client_test::ClientTest {};

TEST_F(SettingsModelTest, ALanguageChosenInTheSettingsIsTakenAndAnnounced) {
  struct View : RecordingView {
    void BroadcastLanguageChanged() override { ++broadcasts; }
    void SetReplaceUmlauts(bool on) override { umlauts.push_back(on); }
    int broadcasts = 0;
    std::vector<bool> umlauts;
  } view;
  FakeAccessor accessor;
  accessor.reply = Reply("up", 0, {});
  FakeClock clock;
  CClientMainModel model(view, accessor, clock, {});
  RecordingStarter starter;
  ASSERT_TRUE(model.InitDialog(starter));
  client::SharedValue("Settings\\", "ReplaceCompTexts").WriteDWord(1);
  model.OnSettingsClosed(false, "EN");
  EXPECT_EQ(model.UiLanguage(), "DE");
  model.OnSettingsClosed(true, "EN");
  EXPECT_EQ(model.UiLanguage(), "EN");
  EXPECT_EQ(view.broadcasts, 1);
  // The first false comes from the start, before the setting was written. Both closings then pass
  // on the stored 1, even the one whose first argument was false and which left the language
  // alone.
  EXPECT_EQ(view.umlauts, (std::vector<bool>{false, true, true}));
  model.OnSettingsClosed(true, "EN");
  EXPECT_EQ(view.broadcasts, 1);
}

}  // namespace

namespace {

TEST(EventLoopClock, TimersAndPostedWorkRunWhileItWaits) {
  CEventLoopClock clock;
  bool ran = false;
  // A timer of 0 ms fires only when an event loop runs. A plain sleep of the thread would leave
  // the flag false.
  QTimer::singleShot(0, [&] { ran = true; });
  clock.Sleep(20);
  EXPECT_TRUE(ran);
}

}  // namespace
