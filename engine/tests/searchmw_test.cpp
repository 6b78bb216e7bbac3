// The multi-word search: paging of the result list, the notes and lookups on
// the compiled fixture set, hostile phrases, and one phrase on the full
// German-English list when it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "engine/EntryCoder.h"
#include "engine/SearchMWPaging.h"
#include "engine/SortKeyBuilder.h"
#include "engine/UserDicStore.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "foundation/Base64Coder.h"

using namespace fileset_test;

namespace {

// ---------------------------------------------------------------- paging

CMultiWordLists ListOf(const std::vector<std::string>& ids) {
  // Each key and line is derived from its id, "K12" and "L12" for "12", so Page can tell
  // afterwards whether paging dropped or moved an element in one list and not in the others.
  CMultiWordLists lists;
  for (const auto& id : ids) {
    lists.keys.push_back("K" + id);
    lists.lines.push_back("L" + id);
    lists.ids.push_back(id);
  }
  return lists;
}

// Builds the three lists from the ids, lets PageMultiWordResults cut them down in place, and gives
// back the ids that remain. The checks are EXPECTs, so a mismatch is reported and the caller still
// gets its page to compare.
std::vector<std::string> Page(const std::vector<std::string>& ids, bool up, const std::string& startId,
                              const std::string& userStartId, int count) {
  CMultiWordLists lists = ListOf(ids);
  PageMultiWordResults(lists, up, startId, userStartId, count);
  // The three lists stay in step.
  for (std::size_t i = 0; i < lists.Size(); ++i) {
    EXPECT_EQ(lists.keys[i], "K" + lists.ids[i]);
    EXPECT_EQ(lists.lines[i], "L" + lists.ids[i]);
  }
  return lists.ids;
}

// One call of Page and the ids it must leave. For a page down, `expected` stands in the order
// returned, nearest to the start id first, not in list order.
struct PagingCase {
  const char* name;
  bool up;
  std::string startId;
  std::string userStartId;
  // The sign counts only going down: -1 up gives an empty page, while -5 down gives everything
  // before the start id. 0 gives nothing either way.
  int count;
  std::vector<std::string> expected;
};

// A start id is looked up as text anywhere in the list, whatever kind of id it is; the cases even
// pass "12" as the user start id. With two known ids the page lies beyond both: up, "13" at
// position 2 and the user id at 4 leave only "14" at 5; down, "14" at 5 and the user id at 4 start
// the page at position 3. If one of the two is unknown, the other decides; if none is known, the
// page is empty.
TEST(MultiWordPagingTest, PlainListsPageAsTheirIdsSay) {
  // Notes (9990000, 9990001), dictionary ids and one long user id are mixed on purpose, so that
  // neither numeric order nor grouping by kind could give the expected pages.
  const std::vector<std::string> ids = {"9990000", "12", "13", "9990001", "20060101120000001", "14"};
  const std::vector<PagingCase> cases = {
      {"first page", true, "", "", 3, {"9990000", "12", "13"}},
      {"whole list", true, "", "", 100, ids},
      {"count 0", true, "", "", 0, {}},
      {"negative count up", true, "", "", -1, {}},
      {"start 0 is a new search", true, "0", "", 2, {"9990000", "12"}},
      {"after the phrase note", true, "9990000", "", 2, {"12", "13"}},
      {"unknown start id", true, "77", "", 10, {}},
      {"user start id alone", true, "", "20060101120000001", 10, {"14"}},
      {"later of the two start ids", true, "13", "20060101120000001", 10, {"14"}},
      {"user id before the dictionary id", true, "9990001", "12", 10, {"20060101120000001", "14"}},
      {"one of two start ids unknown", true, "13", "nope", 10, {"9990001", "20060101120000001", "14"}},
      {"last element", true, "14", "", 10, {}},
      {"back from the end", false, "14", "", 2, {"20060101120000001", "9990001"}},
      {"back without limit", false, "13", "", -5, {"12", "9990000"}},
      {"back count 0", false, "13", "", 0, {}},
      {"back from the first", false, "9990000", "", 10, {}},
      {"back without start id", false, "", "", 10, {}},
      {"back unknown start id", false, "77", "", 10, {}},
      {"back from the earlier of the two", false, "14", "20060101120000001", 10, {"9990001", "13", "12", "9990000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Page(ids, c.up, c.startId, c.userStartId, c.count), c.expected);
  }
}

// Length alone tells the kinds apart here: the user ids have 17 digits, the notes 7, and the
// dictionary ids one or two.
bool IsUserId(const std::string& id) { return id.size() > 10; }

// Pages through `ids` as the client does: each next page starts after the
// last dictionary id and the last user id shown (a page without one keeps
// the one from before); each previous page before the first of each. Returns
// the pages, stopping after `limit` of them.
std::vector<std::vector<std::string>> Browse(const std::vector<std::string>& ids, bool up, int count,
                                             std::string startId, std::string userStartId, int limit) {
  std::vector<std::vector<std::string>> pages;
  // The two start ids carry over from page to page. Each id shown overwrites the one of its own
  // kind, so the last of each kind wins: after the page "9990000", user id, "5" the next request
  // has "5" as start id and the user id as user start id. The limit ends the loop if paging never
  // reaches an empty page.
  for (int n = 0; n < limit; ++n) {
    const auto page = Page(ids, up, startId, userStartId, count);
    if (page.empty()) break;
    pages.push_back(page);
    // Going down the page comes nearest first; the client shows it the
    // other way round and takes its first ids.
    for (const auto& id : page) (IsUserId(id) ? userStartId : startId) = id;
  }
  return pages;
}

// A start id names a value, not a place, and that makes repeats hard. In the first list with one
// result per page, the client sees "9990000", "5", "9990001"; if "5" were then given out again,
// the next page would start after its first place, show "9990001" again and go round forever. The
// test asks for an end to paging and for each distinct id at least once, not for each repeat.
TEST(MultiWordPagingTest, RepeatedIdsNeverHoldPagingAndEveryIdIsReached) {
  // An entry found for the phrase and again for its words stands more than
  // once; user entries and notes in between.
  const std::vector<std::vector<std::string>> lists = {
      {"9990000", "5", "9990001", "5", "7"},
      {"9990000", "5", "7", "9990001", "5", "7", "9990002", "5", "7", "8"},
      {"9990000", "20060101120000001", "5", "9990001", "20060101120000001", "5", "6", "20060101120000002"},
      {"9990000", "9990001", "20060101120000001", "20060101120000001", "20060101120000001", "3"},
  };
  for (const auto& ids : lists) {
    const std::set<std::string> all(ids.begin(), ids.end());
    for (int count = 1; count <= 4; ++count) {
      SCOPED_TRACE(testing::Message() << "count " << count << " list of " << ids.size());
      // Paging that goes round in a circle fills all 50 pages, well over the 10 ids of the longest
      // list, so the length check below catches it.
      const auto forward = Browse(ids, true, count, "", "", 50);
      ASSERT_LT(forward.size(), ids.size() + 1) << "a page repeats";
      std::set<std::string> seen;
      for (const auto& page : forward) seen.insert(page.begin(), page.end());
      EXPECT_EQ(seen, all);

      // Back from the end of the list.
      const std::string last = ids.back();
      // The last id must go into the start id of its own kind, as the client would send it: "7" as
      // the dictionary start id, the 17-digit id that ends the third list as the user start id.
      const auto backward =
          Browse(ids, false, count, IsUserId(last) ? "" : last, IsUserId(last) ? last : "", 50);
      ASSERT_LT(backward.size(), ids.size() + 1) << "a page repeats";
      // A page down holds only what stands before the start id, so the last id itself can't be
      // expected on a page and is put in beforehand.
      seen = {last};
      for (const auto& page : backward) seen.insert(page.begin(), page.end());
      EXPECT_EQ(seen, all);
    }
  }
}

// Repeats are dropped only where paging needs it. A request without a start id, or one starting
// after the first note, still returns both places of "5" when the whole rest fits on the page.
TEST(MultiWordPagingTest, OneWholePageKeepsRepeatedIds) {
  const std::vector<std::string> ids = {"9990000", "5", "9990001", "5", "7"};
  EXPECT_EQ(Page(ids, true, "", "", 100), ids);
  EXPECT_EQ(Page(ids, true, "9990000", "", 100), (std::vector<std::string>{"5", "9990001", "5", "7"}));
  // After the first place of "5" its repeat is left out.
  EXPECT_EQ(Page(ids, true, "5", "", 100), (std::vector<std::string>{"9990001", "7"}));
}

// ------------------------------------------------------- fixture set

struct Line {
  // The four values as they stand in the reply. `stored` is still in coded form; NoteText and the
  // coder turn it into headword and translation.
  std::string id, searchWord, relation, stored;
};

// The reply's head and its result lines.
bool ParseReply(const std::string& reply, std::string& head, std::vector<Line>& lines) {
  // Both patterns are static, so they are compiled once and not for each reply.
  static const std::regex kHead("^<xml><search><language>([^<]*)</language><direction>([^<]*)</direction></search>");
  // The status element is optional because user entries carry one. Its group doesn't capture,
  // which keeps the four captures the same for both kinds of line.
  static const std::regex kLine(
      "<result><id>([^<]*)</id>(?:<status>[^<]*</status>)?<searchword>([^<]*)</searchword><relation>([^<]*)"
      "</relation><translation>([^<]*)</translation></result>");
  std::smatch match;
  // The length is checked before the substr: for a reply under 6 characters the unsigned
  // difference would wrap and substr would throw.
  if (!std::regex_search(reply, match, kHead) || reply.size() < 6 || reply.substr(reply.size() - 6) != "</xml>")
    return false;
  // Language and direction are joined into one text, such as "DE/up", so that a test can compare
  // both at once.
  head = match[1].str() + "/" + match[2].str();
  lines.clear();
  for (auto it = std::sregex_iterator(reply.begin(), reply.end(), kLine); it != std::sregex_iterator(); ++it)
    lines.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
  return true;
}

// The word goes into the XML as given, so callers must escape it themselves ("a&lt;b"). In
// `usedDics`, 1 stands for the dictionary and 2 for the user dictionary; the default 3 asks for
// both. The text has to begin with "<xml>", since one test cuts off those five characters to put a
// user element first.
std::string Request(const std::string& word, const std::string& direction = "up", const std::string& startId = "",
                    const std::string& results = "100", const std::string& usedDics = "3") {
  return "<xml><command type=\"searchmw\"><language>DE</language><word>" + word + "</word><direction>" +
         direction + "</direction><startid>" + startId + "</startid><userstartid></userstartid><results>" +
         results + "</results><useddics>" + usedDics + "</useddics></command></xml>";
}

// Both ends of the range belong to the notes. User ids, with 17 digits, lie far above it.
bool IsNote(const Line& line) {
  const long id = std::atol(line.id.c_str());
  return id >= CRVMediumMemory::kFirstNoteId && id <= CRVMediumMemory::kLastNoteId;
}

// Tests send a Request through Search and compare the ids that come back with a list built by
// Concat from note ids and EntryIds. Looking the entries up in the index, not writing down their
// positions, keeps the expectations right when the fixture list gains or loses words.
class MultiWordFixtureTest : public search_test::SharedSetTest<MultiWordFixtureTest> {
 protected:
  friend SharedSetTest;  // reads kFolderName and BuildSet
  static constexpr const char* kFolderName = "searchmw-fixture";

  std::vector<Line> Search(const std::string& request) {
    std::string reply, head;
    // The last argument 1 is the host's switch for the user dictionary; with 0 its entries stay
    // out even if the request asks for them.
    m_engine->SearchMW(request, reply, 1);
    std::vector<Line> lines;
    EXPECT_TRUE(ParseReply(reply, head, lines)) << reply;
    return lines;
  }
  // The note text a note line carries (headword and translation alike).
  std::string NoteText(const Line& line) {
    EXPECT_EQ(line.searchWord, "X");
    EXPECT_EQ(line.relation, "");
    CBase64Coder base64;
    base64.Decode(line.stored);
    const std::string bytes = base64.GetDataString();
    EXPECT_FALSE(bytes.empty());
    // The EXPECT above doesn't stop the function, so an empty text has to be kept away from
    // bytes[0].
    if (!bytes.empty()) {
      // Without the cast a byte above 127 could be negative where char is signed, and would then
      // pass any upper bound.
      EXPECT_LE(static_cast<unsigned char>(bytes[0]), 248);
    }
    const CEntryCoder coder(m_engine->GetEntryCodeTable(), m_engine->GetContentCipher());
    std::string headword, translation;
    EXPECT_TRUE(coder.DecodeStoredText(line.stored, headword, translation));
    EXPECT_EQ(headword, translation);
    return headword;
  }
  // The ids of the entries whose search word is the sort key of `word`.
  std::vector<std::string> EntryIds(const std::string& word) {
    // "Haus" becomes "HAUS", the form the index holds. Several entries may share a key; their
    // positions are the ids, and the ascending walk gives them in the order the replies list them.
    const std::string key = GetSortKey("DE", word);
    std::vector<std::string> ids;
    for (int i = 0; i < m_engine->GetIndexCount(); ++i)
      if (key == m_engine->GetIndexRecord(i).searchWord) ids.push_back(std::to_string(i));
    return ids;
  }
  static std::vector<std::string> Ids(const std::vector<Line>& lines) {
    std::vector<std::string> ids;
    for (const auto& line : lines) ids.push_back(line.id);
    return ids;
  }
  static std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
};

// German, English and French text, parted by "|". The literals break after \xDC and \xE9 because
// the next letter, b or e, is a hex digit and would otherwise be read as part of the escape.
const std::string kFoundHaus =
    "Exakte \xDC" "bereinstimmung f\xFCr 'Haus' gefunden|Exact match of 'Haus' found|"
    "Correspondance exacte trouv\xE9" "e pour 'Haus'";

TEST_F(MultiWordFixtureTest, OneWordWithItsEntriesAndNoWordNote) {
  const auto lines = Search(Request("Haus"));
  // With no entry for the word, the list compared below would shrink to the bare note and prove
  // little; the same check guards the tests that follow.
  ASSERT_FALSE(EntryIds("Haus").empty());
  // Neither "Hau" nor "aus" has an entry.
  EXPECT_EQ(Ids(lines), Concat({{"9990000"}, EntryIds("Haus")}));
  EXPECT_EQ(NoteText(lines[0]), kFoundHaus);
  EXPECT_EQ(lines[1].searchWord, GetSortKey("DE", "Haus"));
}

// Cutting "Baumhaus" from the end reaches "Baum", cutting it from the start reaches "Haus". Each
// form found gets its own note, directly before its entries, and note ids count up through the
// whole reply.
TEST_F(MultiWordFixtureTest, ShorterFormsFromTheEndThenFromTheStart) {
  const auto lines = Search(Request("Baumhaus"));
  ASSERT_FALSE(EntryIds("Baum").empty());
  EXPECT_EQ(Ids(lines), Concat({{"9990000", "9990001"}, EntryIds("Baum"), {"9990002"}, EntryIds("Haus")}));
  EXPECT_EQ(NoteText(lines[0]),
            "Keine exakte \xDC" "bereinstimmung f\xFCr 'Baumhaus' gefunden|No exact match of 'Baumhaus' found|"
            "Aucune correspondance exacte trouv\xE9" "e pour 'Baumhaus'");
  // The shorter form is shown by the headword found, without its markers.
  EXPECT_EQ(NoteText(lines[1]),
            "Meinten Sie 'Baum'lclclcquestionmarklclclc|Did you mean 'Baum'lclclcquestionmarklclclc|"
            "Vouliez-vous dire 'Baum'lclclcquestionmarklclclc?");
  // The index skips the phrase note, the note for "Baum" and all of its entries.
  EXPECT_NE(NoteText(lines[1 + 1 + EntryIds("Baum").size()]).find("Did you mean 'Haus'"), std::string::npos);
}

TEST_F(MultiWordFixtureTest, TwoWordsGetAWordNoteEach) {
  // "mit" is too short for shorter forms.
  const auto lines = Search(Request("mit Haus"));
  ASSERT_FALSE(EntryIds("mit").empty());
  EXPECT_EQ(Ids(lines), Concat({{"9990000", "9990001"}, EntryIds("mit"), {"9990002"}, EntryIds("Haus")}));
  EXPECT_NE(NoteText(lines[0]).find("No exact match of 'mit Haus' found"), std::string::npos);
  EXPECT_EQ(NoteText(lines[1]),
            "\xDC" "bereinstimmung des Teiles 'mit' gefunden|Match for part 'mit' found|"
            "Correspondance trouv\xE9" "e pour la partie 'mit'");
  EXPECT_NE(NoteText(lines[2 + EntryIds("mit").size()]).find("Match for part 'Haus' found"), std::string::npos);
}

// An exact phrase match doesn't end the search: each word is still looked up and gets its note.
// Here the three word notes stand side by side, as no entries are found for the single words.
TEST_F(MultiWordFixtureTest, ThreeWordPhraseWithItsOwnEntry) {
  const auto lines = Search(Request("Kilometer pro Stunde"));
  const auto phrase = EntryIds("Kilometer pro Stunde");
  ASSERT_FALSE(phrase.empty());
  EXPECT_EQ(Ids(lines), Concat({{"9990000"}, phrase, {"9990001", "9990002", "9990003"}}));
  EXPECT_NE(NoteText(lines[0]).find("Exact match of 'Kilometer pro Stunde' found"), std::string::npos);
  // Position of the first word note, after the phrase note and the entries of the phrase.
  const std::size_t words = 1 + phrase.size();
  EXPECT_NE(NoteText(lines[words]).find("No match for part 'Kilometer' found"), std::string::npos);
  EXPECT_EQ(NoteText(lines[words + 1]),
            "Keine \xDC" "bereinstimmung des Teiles 'pro' gefunden|No match for part 'pro' found|"
            "Aucune correspondance trouv\xE9" "e pour la partie 'pro'");
  EXPECT_NE(NoteText(lines[words + 2]).find("'Stunde'"), std::string::npos);
}

TEST_F(MultiWordFixtureTest, DelimitersAndQuotes) {
  // "-" and "/" split like blanks and runs of them count once; a quoted
  // part with a blank inside stays one word, so it gets no word note.
  EXPECT_EQ(Ids(Search(Request("mit--/Haus"))),
            Concat({{"9990000", "9990001"}, EntryIds("mit"), {"9990002"}, EntryIds("Haus")}));
  const auto quoted = Search(Request("\"Heinrich IV\""));
  // An empty reply would let the loop below pass without checking anything.
  ASSERT_FALSE(quoted.empty());
  for (const auto& line : quoted)
    if (IsNote(line)) {
      EXPECT_EQ(NoteText(line).find("part"), std::string::npos) << NoteText(line);
    }
}

// With no dictionary chosen the lookups find nothing, yet the phrase note and one note for each
// word still come, all of them in the "no match" wording.
TEST_F(MultiWordFixtureTest, OnlyNotesWithoutDictionaries) {
  EXPECT_EQ(Ids(Search(Request("mit Haus", "up", "", "100", "0"))),
            (std::vector<std::string>{"9990000", "9990001", "9990002"}));
  const auto lines = Search(Request("mit Haus", "up", "", "100", "0"));
  EXPECT_NE(NoteText(lines[0]).find("No exact match"), std::string::npos);
  EXPECT_NE(NoteText(lines[1]).find("No match for part 'mit'"), std::string::npos);
  EXPECT_NE(NoteText(lines[2]).find("No match for part 'Haus'"), std::string::npos);
}

TEST_F(MultiWordFixtureTest, Paging) {
  const auto all = Ids(Search(Request("mit Haus")));
  // all[3] is used as a start id further down.
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(Ids(Search(Request("mit Haus", "up", "", "1"))), (std::vector<std::string>{"9990000"}));
  EXPECT_EQ(Ids(Search(Request("mit Haus", "up", "9990000", "2"))), (std::vector<std::string>{all[1], all[2]}));
  EXPECT_TRUE(Search(Request("mit Haus", "up", "424242")).empty());
  EXPECT_TRUE(Search(Request("mit Haus", "down", "9990000")).empty());
  EXPECT_TRUE(Search(Request("mit Haus", "down", "")).empty());
  EXPECT_EQ(Ids(Search(Request("mit Haus", "down", all[3], "2"))), (std::vector<std::string>{all[2], all[1]}));
  // Numbers beyond the int range stop at its bound, never wrap: every result,
  // every dictionary, and a start that no id matches.
  EXPECT_EQ(Ids(Search(Request("mit Haus", "up", "", "4294967297"))), all);
  // 4294967296 is 2^32, so its low 32 bits are 0. Wrapped, it would choose no dictionary and leave
  // only notes; held at the int bound, 2147483647, it has both dictionary bits set.
  EXPECT_EQ(Ids(Search(Request("mit Haus", "up", "", "100", "4294967296"))), all);
  // Wrapped to 0 this would count as a new search and return the first page.
  EXPECT_TRUE(Search(Request("mit Haus", "up", "4294967296")).empty());

  std::string reply, head;
  std::vector<Line> lines;
  // Search drops the head, so the engine is called directly here. The direction is compared with
  // its case: "Up" is not "up" and is answered as "down".
  m_engine->SearchMW(Request("mit Haus", "Up"), reply, 1);
  ASSERT_TRUE(ParseReply(reply, head, lines));
  EXPECT_EQ(head, "DE/down");
  EXPECT_EQ(reply.find("resultcount"), std::string::npos);
}

TEST_F(MultiWordFixtureTest, RepeatedWordPagesToTheEnd) {
  // Each word finds the same entries again; small pages still reach the end.
  const auto all = Ids(Search(Request("Haus Haus")));
  const auto haus = EntryIds("Haus");
  ASSERT_EQ(all, Concat({{"9990000", "9990001"}, haus, {"9990002"}, haus}));
  std::set<std::string> seen;
  std::string start;
  int pages = 0;
  // The user start id stays empty in these requests, which is enough because this test sets no
  // user dictionary. The bound of 20 ends the loop if the pages go round, and the check after it
  // tells the two endings apart.
  for (; pages < 20; ++pages) {
    const auto page = Ids(Search(Request("Haus Haus", "up", start, "1")));
    if (page.empty()) break;
    seen.insert(page.begin(), page.end());
    start = page.back();
  }
  EXPECT_LT(pages, 20);
  EXPECT_EQ(seen, std::set<std::string>(all.begin(), all.end()));
}

TEST_F(MultiWordFixtureTest, RequestsThatAreNoMultiWordCommand) {
  for (const std::string& request :
       {std::string("<other/>"), std::string("<xml><command type=\"search\"><word>Haus</word></command></xml>"),
        std::string("<xml><nocommand/></xml>"), std::string("not xml at all")}) {
    // The preset text shows that the reply is left alone, not merely emptied. The call still
    // returns true, even for text that is no XML.
    std::string reply = "untouched";
    EXPECT_TRUE(m_engine->SearchMW(request, reply, 1));
    EXPECT_EQ(reply, "untouched") << request;
  }
  // A user element before the command is read over.
  std::string reply;
  // substr(5) removes the leading "<xml>" of the built request, so that the user element can stand
  // between it and the command.
  m_engine->SearchMW(
      "<xml><user><accountid>a</accountid><userid>u</userid></user>" + Request("Haus").substr(5), reply, 1);
  EXPECT_NE(reply.find("<id>9990000</id>"), std::string::npos);
}

TEST_F(MultiWordFixtureTest, HostilePhrasesAreBounded) {
  // Thousands of words: lookups and notes stop at their limits.
  std::string many;
  // Ten different words, "Haus0bergstrasse" to "Haus9bergstrasse", repeated to 5000. Their digits
  // and length invite many lookups of shorter forms for each word.
  for (int i = 0; i < 5000; ++i) many += "Haus" + std::to_string(i % 10) + "bergstrasse ";
  const auto lines = Search(Request(many));
  int notes = 0;
  for (const auto& line : lines) {
    ASSERT_GE(std::atol(line.id.c_str()), 0);
    if (IsNote(line)) ++notes;
    EXPECT_LE(std::atol(line.id.c_str()), CRVMediumMemory::kLastNoteId);
  }
  // The least to expect is the phrase note and one note about a word or a shorter form.
  EXPECT_GE(notes, 2);
  EXPECT_LE(notes, 100);

  // Many short words: only the first ones are looked up, each with its note.
  std::string found;
  for (int i = 0; i < 300; ++i) found += "mit ";
  const auto foundLines = Search(Request(found));
  int foundNotes = 0;
  for (const auto& line : foundLines) foundNotes += IsNote(line) ? 1 : 0;
  EXPECT_EQ(foundNotes, 1 + CRVMediumMemory::kMaxPhraseTokens);
  // One phrase note, then for each word looked up its note and all entries of "mit". Were "mit" to
  // have one entry, that would be 1 + 2 * kMaxPhraseTokens lines.
  EXPECT_EQ(foundLines.size(), 1 + CRVMediumMemory::kMaxPhraseTokens * (1 + EntryIds("mit").size()));

  // A long word: the note is cut to fit and still decodes.
  const std::string longWord(3000, 'x');
  const auto longLines = Search(Request(longWord));
  ASSERT_FALSE(longLines.empty());
  const std::string note = NoteText(longLines[0]);
  // The cut falls inside the word, and the dots stand before the closing quote, so the rest of the
  // sentence survives.
  EXPECT_NE(note.find("xxx...'"), std::string::npos);
  EXPECT_LT(note.size(), 300u);

  // Format directives are plain text.
  const auto odd = Search(Request("%s%n%d &lt;@_"));
  ASSERT_FALSE(odd.empty());
  // The escaped "&lt;" comes out as "<", while "%s", "%n" and "%d" appear just as they were typed.
  EXPECT_NE(NoteText(odd[0]).find("'%s%n%d <@_'"), std::string::npos);
}

// In the fixture set above, "<" and "@" come through in a note unchanged. With this set's code
// table each of them is replaced by one "?", so "a<b@c" reads "a?b?c" and the note can still be
// stored and decoded.
TEST(MultiWordStaticTablesTest, BytesTheCodeTableKeepsShowAsQuestionMarks) {
  TempFolder folder("searchmw-static");
  ASSERT_TRUE(CompileFixture(folder.Path(), fileset::TrnYear::k2012, true).ok);
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok, true);
  ASSERT_TRUE(ok);
  std::string reply, head;
  engine->SearchMW(Request("a&lt;b@c Haus"), reply, 1);
  std::vector<Line> lines;
  ASSERT_TRUE(ParseReply(reply, head, lines));
  ASSERT_FALSE(lines.empty());
  const CEntryCoder coder(engine->GetEntryCodeTable(), engine->GetContentCipher());
  std::string headword, translation;
  ASSERT_TRUE(coder.DecodeStoredText(lines[0].stored, headword, translation));
  EXPECT_NE(headword.find("No exact match of 'a?b?c Haus' found"), std::string::npos) << headword;
}

TEST_F(MultiWordFixtureTest, ResultLines) {
  // Unlike dictionary lines, a user line writes its texts in hex: "n - f" becomes 6E202D2066, and
  // "Haus" and "house" are joined by "|". The status -1 shows as 65535, its low 16 bits unsigned,
  // the search word gets a "." at its end, and the id is escaped.
  EXPECT_EQ(m_engine->FormatUserResult("2012<1>", -1, "HAUS", "n - f", "Haus", "house"),
            "<result><id>2012&lt;1&gt;</id><status>65535</status><searchword>HAUS.</searchword>"
            "<relation>6E202D2066</relation><translation>48617573|686F757365</translation></result>");
  const std::string line = m_engine->FormatResult(9990005, "Kopf", "X", "", "head");
  std::string head;
  std::vector<Line> lines;
  // ParseReply accepts only a whole reply, so the single line is wrapped in a head and a closing
  // tag.
  ASSERT_TRUE(ParseReply("<xml><search><language>DE</language><direction>up</direction></search>" + line +
                             "</xml>",
                         head, lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].id, "9990005");
  const CEntryCoder coder(m_engine->GetEntryCodeTable(), m_engine->GetContentCipher());
  std::string headword, translation;
  ASSERT_TRUE(coder.DecodeStoredText(lines[0].stored, headword, translation));
  EXPECT_EQ(headword, "Kopf");
  EXPECT_EQ(translation, "head");
  // A headword that cannot be stored gives no line.
  EXPECT_EQ(m_engine->FormatResult(1, std::string(400, 'x'), "X", "", "t"), "");
}

TEST_F(MultiWordFixtureTest, UserEntriesJoinTheirLookups) {
  TempFolder folder("searchmw-user");
  CUserDicStore store;
  store.SetFile(folder.Path() / "userdeen.txt", "GER", "ENG");
  ASSERT_TRUE(store.AddEntry("20261217000000001", 1, "Haus", "n", "home", "f"));
  // "Dach" is in the store but in none of the requests, so its id turning up in a list would show
  // that user entries are added without a match.
  ASSERT_TRUE(store.AddEntry("20261217000000002", 0, "Dach", "", "roof", ""));
  m_engine->SetUserDic(&store);
  const auto haus = EntryIds("Haus");
  // A user entry follows the dictionary entries of the word that found it, under the same word
  // note.
  EXPECT_EQ(Ids(Search(Request("mit Haus"))),
            Concat({{"9990000", "9990001"}, EntryIds("mit"), {"9990002"}, haus, {"20261217000000001"}}));
  // Without the user dictionary bit, or with the host's switch off: none.
  EXPECT_EQ(Ids(Search(Request("Haus", "up", "", "100", "1"))), Concat({{"9990000"}, haus}));
  std::string reply;
  m_engine->SearchMW(Request("Haus"), reply, 0);
  EXPECT_EQ(reply.find("20261217000000001"), std::string::npos);
  // Only the user dictionary: its entries after the phrase note.
  EXPECT_EQ(Ids(Search(Request("Haus", "up", "", "100", "2"))),
            (std::vector<std::string>{"9990000", "20261217000000001"}));
  // The store is a local of this test, so the engine must let go of the pointer before the store
  // is destroyed.
  m_engine->SetUserDic(nullptr);
}

// --------------------------------------------------------- full set

TEST(MultiWordFullSetTest, ThreeWordPhraseReturnsItsNotes) {
  const auto folder = FullDebianSet();
  // An empty path means there is no full set to search, so the test is skipped and doesn't fail.
  if (folder.empty()) GTEST_SKIP() << "no full set (list not installed, or a sanitizer build)";
  bool ok = false;
  auto engine = LoadSet(folder, "DE", &ok);
  ASSERT_TRUE(ok) << engine->GetFirstError();

  std::string reply, head;
  engine->SearchMW(Request("Geld und Gut"), reply, 1);
  std::vector<Line> lines;
  ASSERT_TRUE(ParseReply(reply, head, lines)) << reply.substr(0, 200);
  const CEntryCoder coder(engine->GetEntryCodeTable(), engine->GetContentCipher());
  std::vector<std::string> notes;
  for (const auto& line : lines) {
    if (!IsNote(line)) continue;
    std::string headword, translation;
    ASSERT_TRUE(coder.DecodeStoredText(line.stored, headword, translation));
    notes.push_back(headword);
  }
  // The phrase note and one for each of the three words; shorter forms may add more.
  ASSERT_GE(notes.size(), 4u);
  EXPECT_EQ(lines[0].id, "9990000");
  EXPECT_NE(notes[0].find("Exact match of 'Geld und Gut' found"), std::string::npos) << notes[0];
  for (const char* word : {"'Geld'", "'und'", "'Gut'"})
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const std::string& note) {
      return note.find(std::string("Match for part ") + word + " found") != std::string::npos;
    })) << word;
  // More lines than notes means that real entries came back as well.
  EXPECT_GT(lines.size(), notes.size());
}

}  // namespace
