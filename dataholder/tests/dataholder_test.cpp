// The DataHolder object in this process on the fixture dictionaries: loading
// the pairs, the tables the objects share, the command handlers with their
// results and error texts, and the user words per account.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dataholder/DataHolder.h"
#include "dataholder/tests/dataholder_support.h"
#include "engine/DictionaryBase.h"
#include "testing/ServerSupport.h"

namespace fs = std::filesystem;
using namespace dataholder_test;

namespace {

// Each test gets its own folder and builds its installation under Program(). The holders are
// locals of the test bodies, so they are gone before TearDown runs. That matters because loaded
// tables belong to the process and not to one object: a holder left alive would hand its tables to
// the next test.
class DataHolderTest : public ::testing::Test {
 protected:
  void SetUp() override { server_test::IsolateEnvironment(m_folder.Path()); }
  // The engine factory is set through a static function and would outlive the test that replaced
  // it, so it is reset here for every test. The count of 0 then shows that no holder survived the
  // body.
  void TearDown() override {
    CDataHolder::SetEngineFactory(nullptr);
    EXPECT_EQ(CDataHolder::ObjectCount(), 0);
  }
  // The path of the program folder, not a promise that it exists. It appears when a helper or the
  // test itself creates it, and one test deletes and rebuilds it between runs.
  fs::path Program() const { return m_folder.Path() / "prog"; }

  // The test's own name goes into the folder name. The framework sets the current test before it
  // constructs the fixture, so the pointer can be used in this initializer.
  server_test::TempFolder m_folder{"dataholder-" +
                                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

// Three pair folders give six directions, since one folder serves both its languages: GER_ENG is
// listed as ENG_GER and as GER_ENG.
TEST_F(DataHolderTest, InitLoadsEveryPairOnceAndListsEachDirection) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  CDataHolder holder(Program());
  // Before Init the list is an empty but well-formed document, not an error.
  EXPECT_EQ(holder.GetLanguageDictsList(), "<xml></xml>");
  EXPECT_EQ(holder.Init(""), "<xml></xml>");
  // The directions come in alphabetical order, not in loading order: GER_ENG is loaded before
  // ENG_FRA but stands fifth here.
  const std::string list =
      "<xml><language pair=\"ENG_FRA\"><dict>Std</dict></language><language pair=\"ENG_GER\"><dict>Std</dict>"
      "</language><language pair=\"FRA_ENG\"><dict>Std</dict></language><language pair=\"FRA_GER\"><dict>Std</dict>"
      "</language><language pair=\"GER_ENG\"><dict>Std</dict></language><language pair=\"GER_FRA\"><dict>Std</dict>"
      "</language></xml>";
  EXPECT_EQ(holder.GetLanguageDictsList(), list);
  // A second Init finds everything loaded.
  fs::remove_all(Program() / "GER_FRA");
  // With GER_FRA deleted from disk, a second read would leave FRA_GER and GER_FRA without their
  // "Std" entry. The unchanged list below therefore proves that Init used the tables in memory.
  EXPECT_EQ(holder.Init("<xml/>"), "<xml></xml>");
  EXPECT_EQ(holder.GetLanguageDictsList(), list);
}

// The holders sit in unique_ptrs so that the test decides when each one dies; the order of the
// resets is what is being tested.
TEST_F(DataHolderTest, ObjectsShareTheTablesUntilTheLastGoes) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  auto first = std::make_unique<CDataHolder>(Program());
  auto second = std::make_unique<CDataHolder>(Program());
  EXPECT_EQ(CDataHolder::ObjectCount(), 2);
  // Nothing is loaded yet: Init loads, although another object lives.
  EXPECT_EQ(second->Init(""), "<xml></xml>");
  // `first` never called Init itself, yet it finds the word through the tables that `second`
  // loaded.
  EXPECT_TRUE(Contains(first->Search(SearchRequest("GER", "ENG", "Std", "Haus")), "'house'"));
  // This destroys the object that did the loading. The tables must stay as long as another holder
  // lives, so ownership goes by the object count and not by who called Init.
  second.reset();
  EXPECT_TRUE(Contains(first->Search(SearchRequest("GER", "ENG", "Std", "Haus")), "'house'"));
  first.reset();
  // The last object freed everything: a new one finds nothing until Init.
  CDataHolder third(Program());
  EXPECT_EQ(third.GetLanguageDictsList(), "<xml></xml>");
  // The error is 10102, unknown pair, and not 10103, unknown dictionary: without Init not even the
  // language pairs are registered.
  EXPECT_EQ(third.Search(SearchRequest("GER", "ENG", "Std", "Haus")),
            Error("10102", "invalid language pair: GER-ENG"));
  EXPECT_EQ(third.Init(""), "<xml></xml>");
  EXPECT_TRUE(Contains(third.Search(SearchRequest("GER", "ENG", "Std", "Haus")), "'house'"));
}

TEST_F(DataHolderTest, MissingPairFoldersAreNoFailureAndFilesAreNoDictionaries) {
  ASSERT_TRUE(CompileFixturePair(Program(), "GER_ENG", "Std"));
  // A plain file beside the dictionary folders. If loading took every entry of a pair folder, this
  // one would show up as a dictionary or make Init fail.
  std::ofstream(Program() / "GER_ENG" / "readme.txt") << "not a dictionary";
  fs::create_directories(Program() / "ENG_FRA");  // a pair folder without dictionaries
  CDataHolder holder(Program());
  EXPECT_EQ(holder.Init(""), "<xml></xml>");
  // ENG_FRA exists but is empty and GER_FRA does not exist at all; both end the same way, with
  // their two directions listed without a dictionary.
  EXPECT_EQ(holder.GetLanguageDictsList(),
            "<xml><language pair=\"ENG_FRA\"></language><language pair=\"ENG_GER\"><dict>Std</dict></language>"
            "<language pair=\"FRA_ENG\"></language><language pair=\"FRA_GER\"></language><language pair=\"GER_ENG\">"
            "<dict>Std</dict></language><language pair=\"GER_FRA\"></language></xml>");
  // After Init the pair is known even without dictionaries, so the request passes the pair check
  // and fails at the next one, with 10103.
  EXPECT_EQ(holder.Search(SearchRequest("ENG", "FRA", "Std", "heart")),
            Error("10103", "invalid dictionary (Std) for language pair: ENG-FRA"));
}

TEST_F(DataHolderTest, AFailedPairIsReportedAgainAndStopsTheLoading) {
  // Only the first side of GER_ENG/Std is there.
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  // Removes the files of one language side and leaves the other, so that the dictionary fails
  // halfway through loading and not at its start.
  for (const auto& entry : fs::directory_iterator(Program() / "GER_ENG" / "Std")) {
    if (entry.path().filename().string().find("StickEN") != std::string::npos) fs::remove(entry.path());
  }
  CDataHolder holder(Program());
  const std::string failed = Error("10001", "init of language pair GER_ENG failed");
  EXPECT_EQ(holder.Init(""), failed);
  // The side that loaded before the failure stays usable. Init can thus report an error while some
  // searches already work.
  EXPECT_TRUE(Contains(holder.Search(SearchRequest("GER", "ENG", "Std", "Haus")), "'house'"));
  // The reverse direction is registered but has no dictionary, hence 10103. The pairs that were
  // not reached give 10102 instead.
  EXPECT_EQ(holder.Search(SearchRequest("ENG", "GER", "Std", "house")),
            Error("10103", "invalid dictionary (Std) for language pair: ENG-GER"));
  // The pairs after it were not tried, and a later Init does not claim success.
  EXPECT_EQ(holder.Search(SearchRequest("ENG", "FRA", "Std", "heart")),
            Error("10102", "invalid language pair: ENG-FRA"));
  EXPECT_EQ(holder.Init(""), failed);
}

// The last digit of the error id tells the pair: 10001 is GER_ENG, tested above, 10002 is ENG_FRA
// and 10003 is GER_FRA.
TEST_F(DataHolderTest, EachPairNamesItsFailure) {
  struct Case {
    const char* damaged;
    const char* error;
  };
  const Case cases[] = {
      {"ENG_FRA", "<xml><error><id>10002</id><msg>init of language pair ENG_FRA failed</msg></error></xml>"},
      {"GER_FRA", "<xml><error><id>10003</id><msg>init of language pair GER_FRA failed</msg></error></xml>"},
  };
  for (const Case& c : cases) {
    // Clears what the previous round left, so that just one pair is damaged at a time. On the
    // first round there is nothing to delete, which remove_all accepts.
    fs::remove_all(Program());
    ASSERT_TRUE(MakeFixtureFolder(Program()));
    // An empty pair folder is accepted, but an empty dictionary folder inside one is a failure: a
    // subfolder counts as a dictionary and must then load.
    fs::create_directories(Program() / c.damaged / "Empty");  // a dictionary folder without files
    // Declared inside the loop so that it dies at the end of each round and frees the tables;
    // otherwise the second round would start with the pairs of the first.
    CDataHolder holder(Program());
    EXPECT_EQ(holder.Init(""), c.error) << c.damaged;
  }
}

TEST_F(DataHolderTest, SearchesInAllSixDirections) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  CDataHolder holder(Program());
  ASSERT_EQ(holder.Init(""), "<xml></xml>");
  struct Case {
    const char* source;
    const char* target;
    const char* word;
    // German headwords carry a gender marker here, as in "Haus {2n}2", while the same word as a
    // translation shows "Haus [n]". That is why the two columns differ in form.
    const char* headword;     // as the JavaScript row shows it
    const char* translation;  // one translation part
  };
  const Case cases[] = {
      {"GER", "ENG", "Haus", "Haus {2n}2", "house"},
      {"ENG", "GER", "house", "house", "Haus [n]"},
      {"ENG", "FRA", "heart", "heart", "c\x9C" "ur"},
      {"FRA", "ENG", "c\x9C" "ur", "c\x9C" "ur", "heart"},
      {"GER", "FRA", "Junge", "Junge {2m}2", "gar\xE7on"},
      {"FRA", "GER", "gar\xE7on", "gar\xE7on", "Junge [m]"},
      {"FRA", "GER", "\xE9l\xE8ve", "\xE9l\xE8ve", "Sch\xFCler [m]"},
      {"FRA", "ENG", "No\xEBl", "No\xEBl", "Christmas"},
  };
  for (const Case& c : cases) {
    // One result is requested, so the expected headword has to be the first hit and cannot hide
    // further down the list.
    const std::string js = holder.Search(SearchRequest(c.source, c.target, "Std", c.word, {}, 1));
    EXPECT_EQ(js.rfind("new Array(\r\nnew Array('", 0), 0u) << js;
    // The two zeros before the headword mark a dictionary entry; the user-word test below expects
    // 1,1 in the same place.
    EXPECT_TRUE(Contains(js, std::string(",0,0,'") + c.headword + "','")) << c.source << c.target << " " << js;
    EXPECT_TRUE(Contains(js, std::string("'") + c.translation + "'")) << c.source << c.target << " " << js;
    // The same request text goes to both search methods; only the form of the reply differs.
    const std::string xml = holder.SearchXml(SearchRequest(c.source, c.target, "Std", c.word, {}, 1));
    EXPECT_EQ(xml.rfind("<xml><result><word>", 0), 0u) << xml;
    EXPECT_TRUE(Contains(xml, std::string("<part>") + c.translation + "</part>")) << xml;
  }
  // The multi-word search answers in the JavaScript form only.
  const std::string mw = holder.SearchMW(SearchMWRequest("GER", "FRA", "Std", "Haus Herz"));
  // Two words are sent and the reply must hold a translation of each: "maison" for Haus and the
  // French word for Herz.
  EXPECT_EQ(mw.rfind("new Array(\r\n", 0), 0u) << mw;
  EXPECT_TRUE(Contains(mw, "'maison'")) << mw;
  EXPECT_TRUE(Contains(mw, "'c\x9C" "ur'")) << mw;
}

// The ids follow a scheme: 101xx for both searches, 102xx for SearchMW, 103xx for both user-word
// lists, 104xx for both changes. The ending tells the failed check: 01 the request, 02 the pair,
// 03 the dictionary, 04 the engine. The checks run in that order, so ENG-ENG with an empty
// dictionary name gives 10302 and not 10303.
TEST_F(DataHolderTest, ErrorsOfBadRequests) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  CDataHolder holder(Program());
  ASSERT_EQ(holder.Init(""), "<xml></xml>");
  using Member = std::string (CDataHolder::*)(const std::string&);
  // The method is stored as a member pointer, which lets one table cover all the command handlers.
  struct Case {
    Member member;
    const char* name;
    std::string request;
    std::string error;
  };
  // A valid selection, used where some other part of the request is at fault, so that the error
  // can't come from the pair or the dictionary.
  const std::string gerEng = Selection("GER", "ENG", "Std");
  auto command = [](const std::string& type, const std::string& body, const std::string& user = {}) {
    return "<xml>" + user + "<command type=\"" + type + "\">" + body + "</command></xml>";
  };
  // Two defaults show in these rows. A command without a selection, and change records without a
  // prefix, are both taken as GER-ENG with an empty dictionary name, so they fail with 03 and not
  // with 02. Account ids holding a path separator are refused with 01 because the id becomes a
  // folder name under Users.
  const Case cases[] = {
      {&CDataHolder::Search, "Search: no XML", "Haus", Error("10101", "invalid search xml")},
      {&CDataHolder::Search, "Search: no command", "<xml><search/></xml>", Error("10101", "invalid search xml")},
      {&CDataHolder::Search, "Search: type in upper case", command("SEARCH", gerEng),
       Error("10101", "invalid search xml")},
      {&CDataHolder::SearchXml, "SearchXml: another type", command("searchmw", gerEng),
       Error("10101", "invalid search xml")},
      {&CDataHolder::Search, "Search: an account id with a path", command("search", gerEng, UserElement("../x")),
       Error("10101", "invalid search xml")},
      {&CDataHolder::Search, "Search: an empty account id", command("search", gerEng, UserElement("", "") +
                                                                                      "<user><accountid></accountid></user>"),
       Error("10101", "invalid search xml")},
      {&CDataHolder::Search, "Search: unknown pair", command("search", Selection("GER", "XXX", "Std")),
       Error("10102", "invalid language pair: GER-XXX")},
      {&CDataHolder::SearchXml, "SearchXml: no selection", command("search", ""),
       Error("10103", "invalid dictionary () for language pair: GER-ENG")},
      {&CDataHolder::Search, "Search: a name with markup comes back escaped",
       command("search", Selection("GER", "ENG", "A&B<\"'")),
       Error("10103", "invalid dictionary (A&amp;B&lt;&quot;&#39;) for language pair: GER-ENG")},
      {&CDataHolder::SearchMW, "SearchMW: bad", command("search", gerEng), Error("10201", "invalid search xml")},
      {&CDataHolder::SearchMW, "SearchMW: pair", command("searchmw", Selection("FRA", "FRA", "Std")),
       Error("10202", "invalid language pair: FRA-FRA")},
      {&CDataHolder::SearchMW, "SearchMW: dictionary", command("searchmw", Selection("FRA", "GER", "Big")),
       Error("10203", "invalid dictionary (Big) for language pair: FRA-GER")},
      {&CDataHolder::GetUserWords, "GetUserWords: bad", command("getuserword", gerEng),
       Error("10301", "invalid search xml")},
      {&CDataHolder::GetUserWordsWeb, "GetUserWordsWeb: bad", "", Error("10301", "invalid search xml")},
      {&CDataHolder::GetUserWords, "GetUserWords: pair", command("getuserwords", Selection("ENG", "ENG", "")),
       Error("10302", "invalid language pair: ENG-ENG")},
      {&CDataHolder::GetUserWordsWeb, "GetUserWordsWeb: dictionary", command("getuserwords", Selection("ENG", "FRA", "")),
       Error("10303", "invalid dictionary () for language pair: ENG-FRA")},
      {&CDataHolder::ChangeUserWords, "ChangeUserWords: bad", command("search", gerEng),
       Error("10401", "invalid changeuserwords xml")},
      {&CDataHolder::ChangeUserWords, "ChangeUserWords: account", command("changeuserwords", gerEng, UserElement("a/b")),
       Error("10401", "invalid changeuserwords xml")},
      {&CDataHolder::ChangeUserWords, "ChangeUserWords: pair", command("changeuserwords", Selection("DE", "EN", "Std")),
       Error("10402", "invalid language pair: DE-EN")},
      {&CDataHolder::ChangeUserWordsWeb, "ChangeUserWordsWeb: records without a prefix", "1||1|a|b|c|d|",
       Error("10403", "invalid dictionary () for language pair: GER-ENG")},
      // An update needs an id as the store writes them (longer than ten characters).
      {&CDataHolder::ChangeUserWordsWeb, "ChangeUserWordsWeb: the engine refuses",
       RecordsPrefix("GER", "ENG", "Std", "anna") + "2|5|1|a|b|c|d|", Error("10404", "ChangeUserWords failed")},
  };
  for (const Case& c : cases) EXPECT_EQ((holder.*c.member)(c.request), c.error) << c.name;
}

// An engine whose every command fails.
class FailingEngine : public CDictionaryBase {
 public:
  // Must succeed: a false here would make the loading fail, and no command would get as far as the
  // engine.
  bool Init(const std::string&) override { return true; }
  bool Search(const std::string&, std::string&, int) override { return false; }
  bool SearchMW(const std::string&, std::string&, int) override { return false; }
  bool GetUserWords(const std::string&, std::string&) override { return false; }
  bool ChangeUserWords(const std::string&, std::string&) override { return false; }
  std::string GetDicName() const override { return {}; }
  std::string GetDicInfo(const std::string&) const override { return {}; }
};

TEST_F(DataHolderTest, EngineFailuresAreTheFourthReason) {
  // An empty dictionary folder is enough here, because the replaced engine reads no files. With
  // the real engine the same folder makes Init fail.
  fs::create_directories(Program() / "GER_ENG" / "Std");
  // Has to come before Init, since the engines are created while the pairs load.
  CDataHolder::SetEngineFactory([](const fs::path&) { return std::make_unique<FailingEngine>(); });
  CDataHolder holder(Program());
  ASSERT_EQ(holder.Init(""), "<xml></xml>");
  const std::string selection = Selection("GER", "ENG", "Std");
  EXPECT_EQ(holder.Search("<xml><command type=\"search\">" + selection + "</command></xml>"),
            Error("10104", "search failed"));
  EXPECT_EQ(holder.SearchXml("<xml><command type=\"search\">" + selection + "</command></xml>"),
            Error("10104", "search failed"));
  EXPECT_EQ(holder.SearchMW("<xml><command type=\"searchmw\">" + selection + "</command></xml>"),
            Error("10204", "search failed"));
  // Both list methods answer with the same text, which names GetUserWordsWeb even when
  // GetUserWords was called.
  EXPECT_EQ(holder.GetUserWords("<xml><command type=\"getuserwords\">" + selection + "</command></xml>"),
            Error("10304", "GetUserWordsWeb failed"));
  EXPECT_EQ(holder.GetUserWordsWeb("<xml><command type=\"getuserwords\">" + selection + "</command></xml>"),
            Error("10304", "GetUserWordsWeb failed"));
  EXPECT_EQ(holder.ChangeUserWords("<xml><command type=\"changeuserwords\">" + selection + "</command></xml>"),
            Error("10404", "ChangeUserWords failed"));
}

TEST_F(DataHolderTest, UserWordsPerAccountInBothDirections) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  CDataHolder holder(Program());
  ASSERT_EQ(holder.Init(""), "<xml></xml>");
  const std::string ok = kUserChangesOk;
  EXPECT_EQ(holder.ChangeUserWords(ChangeRequest("GER", "ENG", "Std", "anna", InsertItem("Zwerg", "m", "dwarf", "n"))),
            ok);
  // The first change wrote the account's file.
  EXPECT_TRUE(fs::exists(Program() / "Users" / "anna" / "GER_ENG" / "Std" / "userdic.txt"));
  // The list shows the word of the requested source language first, so this entry reads
  // "Zwerg=dwarf" here and "dwarf=Zwerg" from the English side.
  EXPECT_EQ(UserWordsOf(holder.GetUserWords(UserWordsRequest("GER", "ENG", "Std", "anna"))),
            std::vector<std::string>{"Zwerg=dwarf"});
  // The English side of the same dictionary sees the word the other way round.
  EXPECT_EQ(UserWordsOf(holder.GetUserWords(UserWordsRequest("ENG", "GER", "Std", "anna"))),
            std::vector<std::string>{"dwarf=Zwerg"});
  // In the JavaScript form the categories change sides together with their words: 'n' stays with
  // dwarf and 'm' with Zwerg.
  const std::string js = holder.GetUserWordsWeb(UserWordsRequest("ENG", "GER", "Std", "anna"));
  EXPECT_TRUE(Contains(js, ", 1, 'dwarf', 'n', 'Zwerg', 'm')")) << js;
  // Searches merge the account's words, marked as user entries.
  EXPECT_TRUE(Contains(holder.Search(SearchRequest("GER", "ENG", "Std", "Zwerg", "anna")), ",1,1,'Zwerg','"));
  EXPECT_TRUE(Contains(holder.Search(SearchRequest("ENG", "GER", "Std", "dwarf", "anna")), ",1,1,'dwarf','"));

  // Another account, and the same account in another pair, see nothing of it.
  EXPECT_TRUE(UserWordsOf(holder.GetUserWords(UserWordsRequest("GER", "ENG", "Std", "bert"))).empty());
  // User words are filed by account, pair and dictionary, so the account anna starts empty in
  // GER_FRA.
  EXPECT_TRUE(UserWordsOf(holder.GetUserWords(UserWordsRequest("GER", "FRA", "Std", "anna"))).empty());
  EXPECT_FALSE(Contains(holder.Search(SearchRequest("GER", "ENG", "Std", "Zwerg", "bert")), "'Zwerg'"));
  // A search without an account gets dictionary entries only, even though a user word exists for
  // someone.
  EXPECT_FALSE(Contains(holder.Search(SearchRequest("GER", "ENG", "Std", "Zwerg")), "'Zwerg'"));

  // Change records: insert in the French pair, then update and delete.
  const std::string prefix = RecordsPrefix("FRA", "GER", "Std", "anna");
  // A record is action, id, status, word, category, second word, second category, each closed by
  // "|". Action 1 inserts and leaves the id empty. The words are plain text here, not hex-coded as
  // in a command, and the first one is in the source language of the prefix, French.
  EXPECT_EQ(holder.ChangeUserWordsWeb(prefix + "1||1|c\x9C" "ur de b\x9C" "uf|n|Ochsenherz|n|"), ok);
  std::string listed = holder.GetUserWords(UserWordsRequest("GER", "FRA", "Std", "anna"));
  ASSERT_EQ(UserWordsOf(listed), std::vector<std::string>{"Ochsenherz=c\x9C" "ur de b\x9C" "uf"});
  // Skips the four characters of "<id>". The assertion before it guarantees that the list holds
  // exactly one entry, so the first id found is the right one.
  const std::size_t idStart = listed.find("<id>") + 4;
  const std::string id = listed.substr(idStart, listed.find("</id>") - idStart);
  EXPECT_EQ(id.size(), 16u);
  // The id was read from the German-French list and is used here under a French-German prefix: an
  // entry has one id for both directions.
  EXPECT_EQ(holder.ChangeUserWordsWeb(prefix + "2|" + id + "|1|gar\xE7on|m|Knabe|m|"), ok);
  EXPECT_EQ(UserWordsOf(holder.GetUserWords(UserWordsRequest("FRA", "GER", "Std", "anna"))),
            std::vector<std::string>{"gar\xE7on=Knabe"});
  // Action 3 deletes by id alone; the five remaining fields are sent empty but still need their
  // separators.
  EXPECT_EQ(holder.ChangeUserWordsWeb(prefix + "3|" + id + "|||||"), ok);
  EXPECT_TRUE(UserWordsOf(holder.GetUserWords(UserWordsRequest("FRA", "GER", "Std", "anna"))).empty());
}

TEST_F(DataHolderTest, LineBreaksAndZeroBytesInWordsAreRefusedAndNeverBreakTheFile) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  const std::string refused = Error("10404", "ChangeUserWords failed");
  {
    CDataHolder holder(Program());
    ASSERT_EQ(holder.Init(""), "<xml></xml>");
    // The next call sends five records: a line feed in the word, a zero byte in the second
    // category, a good one, a carriage return in the first category, and a CR LF in the second
    // word. The zero byte needs a string with an explicit length of 3, as the literal alone would
    // end at it. The reply is the error although the good record is stored.
    const std::string prefix = RecordsPrefix("GER", "ENG", "Std", "anna");
    // Each record with a line break or a zero byte is refused; the one between them is kept.
    EXPECT_EQ(holder.ChangeUserWordsWeb(prefix + "1||1|erste\nZeile|n|first line|n|1||1|Haus|n|house|" +
                                        std::string("n\0x", 3) + "|1||1|Baum|m|tree|n|1||1|Dach|n\r|roof|n|" +
                                        "1||1|Zug|m|train\r\nrail|n|"),
              refused);
    // As a command: the word "A" and a zero byte, hex-coded.
    EXPECT_EQ(holder.ChangeUserWords(ChangeRequest("GER", "ENG", "Std", "anna",
                                                   "<userword type=\"insert\"><status>1</status><word>4100</word>"
                                                   "<cat></cat><word2>61</word2><cat2></cat2></userword>")),
              refused);
  }
  // A new load of the file finds the word that was taken, whole.
  CDataHolder holder(Program());
  // The first holder went out of scope with its block and took the tables along, so this Init
  // reads the user words from disk.
  ASSERT_EQ(holder.Init(""), "<xml></xml>");
  EXPECT_EQ(UserWordsOf(holder.GetUserWords(UserWordsRequest("GER", "ENG", "Std", "anna"))),
            (std::vector<std::string>{"Baum=tree"}));
}

TEST_F(DataHolderTest, WordsThatCannotBeStoredAsSentAreRefusedAndTheOthersKept) {
  ASSERT_TRUE(MakeFixtureFolder(Program()));
  CDataHolder holder(Program());
  ASSERT_EQ(holder.Init(""), "<xml></xml>");
  const std::string refused = Error("10404", "ChangeUserWords failed");
  // Records: a word longer than the file keeps, one taken, an empty word.
  const std::string prefix = RecordsPrefix("GER", "ENG", "Std", "anna");
  // Four records: a word of 300 characters, a good one, an empty first word and an empty second
  // word. A refused record doesn't stop the ones after it, and one refusal is enough to turn the
  // whole reply into the error.
  EXPECT_EQ(holder.ChangeUserWordsWeb(prefix + "1||1|" + std::string(300, 'w') + "|n|long|n|1||1|Baum|m|tree|n|1||1||n|"
                                               "nothing|n|1||1|Haus|n||n|"),
            refused);
  EXPECT_EQ(UserWordsOf(holder.GetUserWords(UserWordsRequest("GER", "ENG", "Std", "anna"))),
            std::vector<std::string>{"Baum=tree"});
  // A command: a word that is not hex-coded, one taken.
  EXPECT_EQ(holder.ChangeUserWords(ChangeRequest("GER", "ENG", "Std", "anna",
                                                 "<userword type=\"insert\"><word>ZZ</word><word2>6F6B</word2>"
                                                 "</userword>" +
                                                     InsertItem("Zwerg", "m", "dwarf", "n"))),
            refused);
  // Zwerg comes after the refused item in the same command and is still stored, next to the Baum
  // of the earlier call. An error reply therefore does not mean that nothing changed, and a caller
  // has to list the words to learn what was kept.
  EXPECT_EQ(UserWordsOf(holder.GetUserWords(UserWordsRequest("GER", "ENG", "Std", "anna"))),
            (std::vector<std::string>{"Baum=tree", "Zwerg=dwarf"}));
}

TEST_F(DataHolderTest, DictionaryFolderNamesAreEscapedOrSkipped) {
  ASSERT_TRUE(CompileFixturePair(Program(), "GER_ENG", "Std"));
  ASSERT_TRUE(CompileFixturePair(Program(), "GER_ENG", "Anna's"));
  // Compiles like the other two, but its name keeps it out of the list below.
  ASSERT_TRUE(CompileFixturePair(Program(), "GER_ENG", "A&B"));
  CDataHolder holder(Program());
  // The folder that is passed over does not count as a failure of the pair.
  EXPECT_EQ(holder.Init(""), "<xml></xml>");
  const std::string list = holder.GetLanguageDictsList();
  // Std follows directly after Anna's, which shows that A&B was left out. The apostrophe is
  // escaped in the list only; the search below is given the plain folder name.
  EXPECT_TRUE(Contains(list, "<language pair=\"GER_ENG\"><dict>Anna&#39;s</dict><dict>Std</dict></language>"))
      << list;
  EXPECT_TRUE(Contains(holder.Search(SearchRequest("GER", "ENG", "Anna's", "Haus")), "'house'"));
}

}  // namespace
