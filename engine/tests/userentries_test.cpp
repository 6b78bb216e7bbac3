// User entries merged into search pages, and the getuserwords and
// changeuserwords commands, on engines loaded from the compiled fixture set
// with a user-dictionary store in a temporary folder.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"

using namespace fileset_test;
namespace fs = std::filesystem;

namespace {

// The tests drive two engines, one for German and one for English, that share a single
// user-dictionary store, and compare exact replies, merged page lines and the rows saved on disk.
// Requests are built as XML text with hex-coded words, go through the engine's change, get and
// search calls, and come back as XML that small helpers reduce to short tokens or rows. A fixed
// time source makes new entry ids predictable, so expected values can be written out in full. The
// compiled dictionary set is built once and shared, while the store and its file belong to one
// test. Saved state is read back through a second, newly loaded store, so a change that stayed in
// memory cannot pass for a saved one.
const char* const kOk = "<xml><system type=\"userchanges\"></system></xml>";
// The message bytes are single-byte characters, C4 and FC for the two umlauts, not UTF-8. The
// literal is split after "\xFChren|Could not " only for length; the h after FC is no hex digit, so
// the escape ends where it should.
const char* const kFailed =
    "<xml><system type=\"userchanges\" error=\"Konnte \xC4nderungen nicht durchf\xFChren|Could not "
    "save changes\" errorno=\"-4\"></system></xml>";
const char* const kEmptyUserWords = "<xml><userwords></userwords></xml>";
// Twelve digits that the engines receive as the current time. A new entry's id is this text plus a
// four-digit number, so a test can foretell it.
const char* const kIdTime = "160219153000";

// Gives the id that the n-th insert of a command on an empty store gets: Id(1) is
// 1602191530000001, 16 characters. That length matters, because the page helpers tell user entries
// from dictionary lines by an id of more than 10 characters.
std::string Id(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", n);
  return std::string(kIdTime) + text;
}

// One <userword> item; a null id or status leaves the child out.
std::string Item(const std::string& type, const char* id, const char* status, const std::string& word,
                 const std::string& cat, const std::string& word2, const std::string& cat2) {
  // Type, id and status go in as they are, without escaping, while the four texts are hex-coded. A
  // test can therefore pass an id such as "1602191530&lt;0001" and have the engine see the decoded
  // character.
  std::string item = "<userword type=\"" + type + "\">";
  if (id != nullptr) item += "<id>" + std::string(id) + "</id>";
  if (status != nullptr) item += "<status>" + std::string(status) + "</status>";
  return item + "<word>" + HexEncode(word) + "</word><cat>" + HexEncode(cat) + "</cat><word2>" +
         HexEncode(word2) + "</word2><cat2>" + HexEncode(cat2) + "</cat2></userword>";
}

// The user element stands before the command, which matters: a request with the user after the
// command gets no reply from getuserwords. The language stays DE even when the English engine is
// asked; the side on which a word lands still follows the engine.
std::string ChangeRequest(const std::string& items, const std::string& user = {}) {
  return "<xml>" + user + "<command type=\"changeuserwords\"><language>DE</language>" + items +
         "</command></xml>";
}

std::string GetRequest(const std::string& user = {}) {
  return "<xml>" + user + "<command type=\"getuserwords\"><language>DE</language>\n</command></xml>";
}

// Builds one entry as a getuserwords reply shows it. It differs from a request item in having no
// type attribute and in always carrying id and status. The id is not escaped here, so it suits
// plain ids only.
std::string UserWordXml(const std::string& id, int status, const std::string& w, const std::string& c,
                        const std::string& w2, const std::string& c2) {
  return "<userword><id>" + id + "</id><status>" + std::to_string(status) + "</status><word>" + HexEncode(w) +
         "</word><cat>" + HexEncode(c) + "</cat><word2>" + HexEncode(w2) + "</word2><cat2>" + HexEncode(c2) +
         "</cat2></userword>";
}

// The compiled fixture set, shared by every test of this file.
class FixtureSet {
 public:
  // The function-local static compiles the set on the first call and keeps it until the program
  // ends, so the reference stays valid for every test. Tests must treat the folder as read-only,
  // since a change would reach the tests that run after it.
  static const fs::path& Folder() {
    static FixtureSet set;
    return set.m_folder.Path();
  }

 private:
  FixtureSet() : m_folder("userentries-set") {
    // A constructor cannot hold a fatal gtest assertion, so a failed compile is recorded with
    // EXPECT against the test that came first. Later tests would then stop at their own load check
    // in SetUp.
    const auto compiled = CompileFixture(m_folder.Path());
    EXPECT_TRUE(compiled.ok) << compiled.error;
  }
  TempFolder m_folder;
};

class UserEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bool ok = false;
    m_de = LoadSet(FixtureSet::Folder(), "DE", &ok);
    ASSERT_TRUE(ok) << m_de->GetFirstError();
    m_en = LoadSet(FixtureSet::Folder(), "EN", &ok);
    ASSERT_TRUE(ok) << m_en->GetFirstError();
    // The path has to be set before OpenStore, which hands it to the store. No file exists there
    // yet, so loading a missing file must count as success and give an empty store.
    m_file = m_folder.Path() / "userdeen.txt";
    m_store = OpenStore();
    // Both engines hold the same raw store pointer, so an entry added through one is seen by the
    // other from its own side. The fixed time source goes to both for the same reason: ids must
    // not depend on which engine made them.
    for (CRVMediumMemory* engine : {m_de.get(), m_en.get()}) {
      engine->SetUserDic(m_store.get());
      engine->SetIdTimeSource([] { return std::string(kIdTime); });
    }
  }

  // Uses the fixed side order DE, then EN, so GetWord is the German text and GetWord2 the English
  // one whichever engine made the change. A load problem is recorded but the store is still
  // returned.
  std::unique_ptr<CUserDicStore> OpenStore() {
    auto store = std::make_unique<CUserDicStore>();
    store->SetFile(m_file, "DE", "EN");
    EXPECT_TRUE(store->Load()) << store->LastProblem();
    return store;
  }

  // The store file as a fresh store reads it, as "id|word|cat|word2|cat2|status" rows.
  std::vector<std::string> SavedRows() {
    // Reading through a new store is what makes this a check of the file. Asking m_store instead
    // would also show entries that were changed in memory but not saved, as happens after a failed
    // or a held save.
    auto store = OpenStore();
    std::vector<std::string> rows;
    for (int i = 0; i < store->GetCount(); ++i) {
      rows.push_back(store->GetId(i) + "|" + store->GetWord(i) + "|" + store->GetCat(i) + "|" +
                     store->GetWord2(i) + "|" + store->GetCat2(i) + "|" + std::to_string(store->GetStatus(i)));
    }
    return rows;
  }

  // Sends the items through the German engine and checks the returned flag on the spot. The reply
  // text is handed back so that the caller can compare it too, because flag and reply must agree.
  std::string Change(const std::string& items, bool expectOk = true) {
    std::string reply;
    EXPECT_EQ(m_de->ChangeUserWords(ChangeRequest(items), reply), expectOk);
    return reply;
  }

  std::string UserWords(CRVMediumMemory& engine, const std::string& user = {}) {
    std::string reply;
    EXPECT_TRUE(engine.GetUserWords(GetRequest(user), reply));
    return reply;
  }

  // The order of these members matters at the end of a test, because they are destroyed in
  // reverse: first the engines, which keep a raw pointer to the store, then the store, and the
  // folder with its file last.
  TempFolder m_folder{"userentries"};
  fs::path m_file;
  std::unique_ptr<CUserDicStore> m_store;
  std::unique_ptr<CRVMediumMemory> m_de;
  std::unique_ptr<CRVMediumMemory> m_en;
};

// ---------------------------------------------------------------------------
// Merging into result pages

// A page as tokens: "d:KEY" for a dictionary line, "u:word/word2" for a user line.
std::vector<std::string> PageTokens(const std::vector<std::string_view>& keys, const std::vector<std::string>& lines) {
  std::vector<std::string> tokens;
  EXPECT_EQ(keys.size(), lines.size());
  for (const std::string& line : lines) {
    CXmlDoc doc;
    EXPECT_TRUE(doc.SetDoc(line)) << line;
    doc.FindElem("result");
    const std::string id = GetChildValue(doc, "id", "", false);
    const std::string translation = GetChildValue(doc, "translation", "", false);
    // A dictionary id is an index position printed from an int, so it has at most 10 digits, as in
    // 2147483647. The ids of user entries used here are longer, 16 characters as a rule, which
    // makes the length enough to tell the two apart.
    if (id.size() > 10) {
      // A user line carries both words in its translation, each hex-coded and joined by a bar. The
      // bar is no hex digit, so the first one found is the separator.
      const std::size_t bar = translation.find('|');
      tokens.push_back("u:" + HexDecode(translation.substr(0, bar)) + "/" + HexDecode(translation.substr(bar + 1)));
    } else {
      tokens.push_back("d:" + GetChildValue(doc, "searchword", "", false));
    }
  }
  return tokens;
}

// Dictionary result lines for `keys` (search words of the loaded set), as a search writes them.
void DictionaryPage(CRVMediumMemory& engine, const std::vector<std::string>& searchWords,
                    std::vector<std::string_view>& keys, std::vector<std::string>& lines) {
  for (const std::string& word : searchWords) {
    const int p = FindSearchWord(engine, word);
    // A fatal assertion in a helper leaves only the helper. After a missing word the calling test
    // goes on with a shorter page and fails at its comparison, under the word printed here.
    ASSERT_GE(p, 0) << word;
    const CIndexRecord& record = engine.GetIndexRecord(p);
    // The list holds views, not copies, so the text behind each key must outlive the page. Taking
    // the record by reference from the engine keeps the view on the engine's own data and not on a
    // local.
    keys.push_back(record.searchWord);
    lines.push_back("<result><id>" + std::to_string(p) + "</id><searchword>" + record.searchWord +
                    "</searchword><relation>" + record.category + "</relation><translation>" +
                    engine.ReadWord(p) + "</translation></result>");
  }
}

// One call of the merge with its expected outcome. Either key and typed are set, for a search by
// beginning, or like and typedLike, for a pattern inside the word. Direction is +1 for an
// ascending page and -1 for a descending one, and the dictionary part must be given in that same
// order.
struct MergeCase {
  const char* name;
  const char* key;
  const char* typed;
  const char* like;
  const char* typedLike;
  int direction;
  std::string startId;  // the last user entry shown
  // Limits the user entries merged in, not the length of the page. With 3, the first case gets
  // three user lines beside its three dictionary lines, six in all.
  long count;
  std::vector<std::string> dictionary;  // the dictionary's part of the page
  std::vector<std::string> expected;
  // The expected value of the engine's flag for an exact match among the user entries. It starts
  // at 0 in each case and becomes 1 when a merged entry's key equals the search key, so HAUS sets
  // it and HAUSB, which only begins Hausboot, does not.
  int found;
};

// Store order (side A): Baum, Haus/house, Haus/home, Hausboot, Zugbahn.
void FillMergeStore(CUserDicStore& store) {
  // Two entries share the word Haus, so the cases can check the order among equal keys. The ids do
  // not follow the alphabet, Baum has number 4 and still comes first, which shows that the order
  // comes from the words and not from the ids.
  store.AddEntry(Id(1), 0, "Haus", "n", "house (own)", "n");
  store.AddEntry(Id(2), 1, "Haus", "n", "home", "");
  store.AddEntry(Id(3), 0, "Hausboot", "n", "houseboat", "n");
  store.AddEntry(Id(4), 0, "Baum", "", "tree (own)", "");
  store.AddEntry(Id(5), 0, "Zugbahn", "", "railway", "");
}

TEST_F(UserEntriesTest, UserEntriesGoToTheirPlaceInThePage) {
  FillMergeStore(*m_store);
  const std::string gone = std::string(kIdTime) + "9999";
  // The first descending case shows the rules together. Without a start id the walk begins at the
  // last entry whose key starts with HAUS, which is Hausboot, so Zugbahn is left out. With count 2
  // it takes Hausboot and Haus/home and stops before Haus/house (own). Both stand before the
  // dictionary's HAUS, the mirror image of the ascending page, where the equal dictionary key
  // comes first. With count 3 the remaining Haus follows.
  const MergeCase cases[] = {
      {"up: after the dictionary's equal key, in store order", "HAUS", "Haus", "", "", +1, "", 3,
       {"HAUS", "HEINRICHVIER", "KILOMETERPROSTUNDE"},
       {"d:HAUS", "u:Haus/house (own)", "u:Haus/home", "u:Hausboot/houseboat", "d:HEINRICHVIER",
        "d:KILOMETERPROSTUNDE"},
       1},
      {"down: before the dictionary's equal key in the descending list", "HAUS", "Haus", "", "", -1, "", 2,
       {"HAUS", "GUT"}, {"u:Hausboot/houseboat", "u:Haus/home", "d:HAUS", "d:GUT"}, 1},
      {"down: equal user keys read backwards keep store order", "HAUS", "Haus", "", "", -1, "", 3,
       {"HAUS", "GUT"}, {"u:Hausboot/houseboat", "u:Haus/home", "u:Haus/house (own)", "d:HAUS", "d:GUT"}, 1},
      {"up, next page: after the last user entry shown", "HAUS", "Haus", "", "", +1, Id(2), 2,
       {"HEINRICHVIER", "LUDWIGXIV"},
       {"u:Hausboot/houseboat", "d:HEINRICHVIER", "d:LUDWIGXIV", "u:Zugbahn/railway"}, 0},
      {"down, previous page: before the last user entry shown", "HAUS", "Haus", "", "", -1, Id(2), 5,
       {"GUT", "GROSSE"}, {"u:Haus/house (own)", "d:GUT", "d:GROSSE", "u:Baum/tree (own)"}, 1},
      {"a start id that is gone merges nothing", "HAUS", "Haus", "", "", +1, gone, 5, {"HAUS"},
       {"d:HAUS"}, 0},
      {"count 0 merges nothing", "HAUS", "Haus", "", "", +1, "", 0, {}, {}, 0},
      {"no exact key: found stays 0", "HAUSB", "Hausb", "", "", +1, "", 1, {}, {"u:Hausboot/houseboat"}, 0},
      {"like pattern: only matching entries, marked, found untouched", "", "", "BOOT", "boot", +1, "", 10, {},
       {"u:Haus{xboot}x/houseboat"}, 0},
      {"like pattern marks with its sort key when the typed one marks nothing", "", "", "BOOT", "xyz", +1, "",
       10, {}, {"u:Haus{xboot}x/houseboat"}, 0},
      {"highlight: the typed highlight is marked", "HAUS|BOOT", "Haus|Boot", "", "", +1, "", 3, {"HAUS"},
       {"d:HAUS", "u:Haus/house (own)", "u:Haus/home", "u:Haus{xboot}x/houseboat"}, 1},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> keys;
    std::vector<std::string> lines;
    DictionaryPage(*m_de, c.dictionary, keys, lines);
    int counter = 0, found = 0;
    // The merge works in place on the page prepared above, so both lists go in filled and come out
    // longer. It must run before the tokens are made, and counter and found are passed by
    // reference and start from zero for each case.
    m_de->AddUserEntries(keys, lines, c.key, c.typed, c.like, c.typedLike, c.direction, c.startId, c.count,
                         counter, found, nullptr, "");
    EXPECT_EQ(PageTokens(keys, lines), c.expected);
    EXPECT_EQ(found, c.found);
  }
}

// With usedDics left empty a search uses the dictionary and the user entries; "1" restricts it to
// the dictionary and "2" to the user entries.
search_test::Request SearchFor(const std::string& key, const std::string& typed, const std::string& results,
                               const std::string& usedDics = {}) {
  search_test::Request request;
  request.searchWord = key;
  request.typedWord = typed;
  request.results = results;
  request.usedDics = usedDics;
  return request;
}

// A search command with a user start id, run with the user dictionary allowed.
search_test::Reply SearchWithUserWords(CRVMediumMemory& engine, const search_test::Request& request,
                                       const std::string& userStartId, int mergeUserEntries = 1) {
  std::string text = search_test::BuildRequest(request);
  // The start id of the user entries is a second position beside the dictionary's own start id,
  // because the two lists are paged independently. It goes in front of the last closing command
  // tag so that it becomes a child of the command.
  if (!userStartId.empty())
    text.insert(text.rfind("</command>"), "<userstartid>" + userStartId + "</userstartid>");
  std::string reply;
  EXPECT_TRUE(engine.Search(text, reply, mergeUserEntries));
  return search_test::ParseReply(reply);
}

// Pages of a search as "KEY" for dictionary results and "KEY.:word" for user entries.
std::vector<std::string> ReplyTokens(const search_test::Reply& reply) {
  std::vector<std::string> tokens;
  for (const auto& r : reply.results) {
    // Same length rule as in PageTokens. The search word of a user result ends in a dot, which is
    // why the expected tokens read "HAUS.:Haus" with the dot before the colon.
    const bool user = r.id.size() > 10;
    tokens.push_back(user ? r.searchWord + ":" + HexDecode(r.translation.substr(0, r.translation.find('|')))
                          : r.searchWord);
  }
  return tokens;
}

TEST_F(UserEntriesTest, SearchPagesCarryTheUserEntries) {
  FillMergeStore(*m_store);
  // The result count applies to each source separately. Asking for 2 gives two dictionary results
  // and two user entries, so the page has four lines.
  search_test::Request request = SearchFor("HAUS", "Haus", "2");
  auto page = SearchWithUserWords(*m_de, request, "");
  ASSERT_TRUE(page.parsed);
  EXPECT_EQ(ReplyTokens(page),
            (std::vector<std::string>{"HAUS", "HAUS.:Haus", "HAUS.:Haus", "HAUSER"}));

  // The next page continues after the last dictionary and the last user entry shown.
  request.startId = page.results[3].id;
  // Result 3 is HAUSER, the last dictionary line, and result 2 is the second Haus, the last user
  // line. Each list goes on behind its own mark, so nothing is shown twice: Hausboot and Zugbahn
  // follow for the user, HEINRICHVIER and KILOMETERPROSTUNDE for the dictionary.
  page = SearchWithUserWords(*m_de, request, page.results[2].id);
  EXPECT_EQ(ReplyTokens(page), (std::vector<std::string>{"HAUSBOOT.:Hausboot", "HEINRICHVIER", "KILOMETERPROSTUNDE",
                                                         "ZUGBAHN.:Zugbahn"}));

  // And back: going down from the first entries of that page (keys above the
  // search key are passed over; HAUSER begins with it).
  request.direction = "down";
  // Going back uses the first entries of the page just shown: result 1 is HEINRICHVIER, its first
  // dictionary line, and result 0 is Hausboot, its first user line. The answer is the first page
  // in reverse order.
  request.startId = page.results[1].id;
  page = SearchWithUserWords(*m_de, request, page.results[0].id);
  EXPECT_EQ(ReplyTokens(page),
            (std::vector<std::string>{"HAUSER", "HAUS.:Haus", "HAUS.:Haus", "HAUS"}));

  // Only when the host allows the user dictionary and the command asks for it.
  request = SearchFor("HAUS", "Haus", "2");
  // The last argument is the host's permission. With 0 no user entry appears although the command
  // itself does not exclude them; in the next request the host allows them and the command's "1"
  // keeps them out.
  EXPECT_EQ(ReplyTokens(SearchWithUserWords(*m_de, request, "", 0)), (std::vector<std::string>{"HAUS", "HAUSER"}));
  request.usedDics = "1";
  EXPECT_EQ(ReplyTokens(SearchWithUserWords(*m_de, request, "")), (std::vector<std::string>{"HAUS", "HAUSER"}));
  request.usedDics = "2";
  EXPECT_EQ(ReplyTokens(SearchWithUserWords(*m_de, request, "")),
            (std::vector<std::string>{"HAUS.:Haus", "HAUS.:Haus"}));

  // A user entry alone counts as an exact match: no base-form suggestion.
  request = SearchFor("HAUSBOOT", "Hausboot", "5", "2");
  EXPECT_FALSE(SearchWithUserWords(*m_de, request, "").suggestion);

  // The search with split parameters hands the user entries back as records.
  std::vector<CSearchResultRecord> records;
  int likeCount = 0;
  ASSERT_TRUE(m_de->SearchParams("Hausboot", "", "up", 0, "", 1, likeCount, 3, 1, records, ""));
  // The dictionary's own record comes first and the user entry second. In a record the fields are
  // plain: the search word has no dot at its end, the texts are not hex-coded, and the translation
  // holds only the other language's word.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].id, Id(3));
  EXPECT_EQ(records[1].headword, "Hausboot");
  EXPECT_EQ(records[1].searchWord, "HAUSBOOT");
  EXPECT_EQ(records[1].category, "n - n");
  EXPECT_EQ(records[1].translation, "houseboat");
}

TEST_F(UserEntriesTest, UserResultLineHasTheReplyForm) {
  // A status of -1 is shown as 65535, its value as an unsigned 16-bit number, while 7 stays 7. The
  // second entry has no category on either side, which leaves the relation empty instead of
  // showing the bare " - " separator.
  m_store->AddEntry(Id(1), -1, "Haus", "n", "house", "n");
  m_store->AddEntry(Id(2), 7, "Hausboot", "", "houseboat", "");
  std::vector<std::string_view> keys;
    std::vector<std::string> lines;
  int counter = 0, found = 0;
  m_de->AddUserEntries(keys, lines, "HAUS", "Haus", "", "", +1, "", 5, counter, found, nullptr, "");
  const std::vector<std::string> expected = {
      "<result><id>" + Id(1) + "</id><status>65535</status><searchword>HAUS.</searchword><relation>" +
          HexEncode("n - n") + "</relation><translation>" + HexEncode("Haus") + "|" + HexEncode("house") +
          "</translation></result>",
      "<result><id>" + Id(2) + "</id><status>7</status><searchword>HAUSBOOT.</searchword><relation>" +
          "</relation><translation>" + HexEncode("Hausboot") + "|" + HexEncode("houseboat") +
          "</translation></result>"};
  EXPECT_EQ(lines, expected);
  // The merged keys lack the dot that the search word in the line carries. They are what the page
  // is ordered by, so they must compare directly with the dictionary's keys.
  EXPECT_EQ(keys, (std::vector<std::string_view>{"HAUS", "HAUSBOOT"}));
  EXPECT_EQ(counter, 0);  // no like pattern, no count

  // The English engine sees the English side as the word.
  keys.clear();
  lines.clear();
  // The same store seen from the other side: the English words give the keys and the order, and
  // the German ones become the translation.
  m_en->AddUserEntries(keys, lines, "HOUSE", "house", "", "", +1, "", 5, counter, found, nullptr, "");
  EXPECT_EQ(PageTokens(keys, lines), (std::vector<std::string>{"u:house/Haus", "u:houseboat/Hausboot"}));
  EXPECT_EQ(keys, (std::vector<std::string_view>{"HOUSE", "HOUSEBOAT"}));
}

TEST_F(UserEntriesTest, LikeMatchCountStopsAfter201) {
  // Adding 100000 keeps the running number at six digits, so every id has 10 + 6 = 16 characters.
  // The second group uses another prefix, 1602191531, so its ids do not collide with the first.
  for (int i = 0; i < 500; ++i) m_store->AddEntry("1602191530" + std::to_string(100000 + i), 0,
                                                  "Boot" + std::to_string(i), "", "boat", "");
  for (int i = 0; i < 37; ++i) m_store->AddEntry("1602191531" + std::to_string(100000 + i), 0,
                                                 "Kahn" + std::to_string(i), "", "barge", "");
  struct {
    const char* like;
    int before;
    int after;
  } cases[] = {{"BOOT", 0, 201}, {"BOOT", 150, 201}, {"BOOT", 250, 250}, {"KAHN", 0, 37}, {"KAHN", 10, 47}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.like) + " from " + std::to_string(c.before));
    std::vector<std::string_view> keys;
    std::vector<std::string> lines;
    int counter = c.before, found = 0;
    m_de->AddUserEntries(keys, lines, "", "", c.like, "", +1, "", 3, counter, found, nullptr, "");
    EXPECT_EQ(counter, c.after);
    // Counting and showing are separate: the page gets its three lines in every case, even when
    // the counter came in above the limit and nothing more is counted.
    EXPECT_EQ(lines.size(), 3u);
  }
}

// ---------------------------------------------------------------------------
// changeuserwords

TEST_F(UserEntriesTest, EveryActionAndItsReply) {
  // Inserts: ids from the command's time, numbered from 1; no status means 0.
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Haus", "n", "house", "n") +
                   Item("insert", nullptr, "5", "Baum", "", "tree", "")),
            kOk);
  // Rows come in the order of the German words, so Baum with Id(2) stands before Haus with Id(1),
  // although Haus was inserted first.
  EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(2) + "|Baum||tree||5", Id(1) + "|Haus|n|house|n|0"}));

  // Update replaces the entry under its id; an unknown id adds it; delete
  // removes; an unknown id or type is no failure.
  const std::string unknown = std::string(kIdTime) + "7777";
  EXPECT_EQ(Change(Item("update", Id(1).c_str(), "3", "Haus", "n", "home", "") +
                   Item("update", unknown.c_str(), nullptr, "Zug", "m", "train", "n") +
                   Item("delete", Id(2).c_str(), nullptr, "", "", "", "") +
                   Item("delete", "1602191530008888", nullptr, "", "", "", "") +
                   Item("delete", nullptr, nullptr, "", "", "", "") +
                   Item("rename", Id(1).c_str(), nullptr, "x", "", "y", "")),
            kOk);
  // Baum is gone, Haus keeps its id with the new translation, and Zug was added under the id the
  // update named. Its status is 0 because the item had none, the same rule as for an insert.
  EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(1) + "|Haus|n|home||3", unknown + "|Zug|m|train|n|0"}));

  // The same pair twice in one command is stored once; a new command in the
  // same second still gets a fresh id.
  EXPECT_EQ(Change(Item("insert", nullptr, "0", "Dach", "n", "roof", "") +
                   Item("insert", nullptr, "0", "Dach", "n", "roof", "")),
            kOk);
  const auto rows = SavedRows();
  ASSERT_EQ(rows.size(), 3u);
  // Dach sorts before Haus and Zug, so it is row 0. Only the time part of its id and its
  // difference from the earlier ids are checked; the number that the engine picks is left open.
  EXPECT_EQ(rows[0].substr(rows[0].find('|')), "|Dach|n|roof||0");
  EXPECT_EQ(rows[0].substr(0, 12), kIdTime);
  EXPECT_NE(rows[0].substr(0, 16), Id(1));
  EXPECT_NE(rows[0].substr(0, 16), Id(2));

  // A command without items, or of another type, changes nothing and succeeds.
  std::string reply;
  EXPECT_TRUE(m_de->ChangeUserWords(ChangeRequest(""), reply));
  EXPECT_EQ(reply, kOk);
  // The request holds a different command, yet the call returns true and the usual success reply.
  // An engine that treated the missing changes as an error would break this.
  EXPECT_TRUE(m_de->ChangeUserWords("<xml><command type=\"getuserwords\"></command></xml>", reply));
  EXPECT_EQ(reply, kOk);
  EXPECT_EQ(SavedRows().size(), 3u);
}

TEST_F(UserEntriesTest, ChangesFromTheEnglishEngineLandOnTheRightSide) {
  std::string reply;
  // The item's first word is English here, because word means the asking engine's own language.
  // The saved row still has the German text first, as the file's sides are fixed, and the reply to
  // the English engine turns it round again.
  ASSERT_TRUE(m_en->ChangeUserWords(ChangeRequest(Item("insert", nullptr, nullptr, "house", "n", "Haus", "n")),
                                    reply));
  EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(1) + "|Haus|n|house|n|0"}));
  EXPECT_EQ(UserWords(*m_en), "<xml><userwords>" + UserWordXml(Id(1), 0, "house", "n", "Haus", "n") +
                                  "</userwords></xml>");
}

TEST_F(UserEntriesTest, ARefusedItemFailsTheCommandAndTheOthersAreTaken) {
  // The update in the middle is refused for its five-character id. The inserts around it are kept
  // and numbered 1 and 2, so the refused item uses up no number, and the command as a whole still
  // answers with a failure.
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Haus", "n", "house", "n") +
                       Item("update", "12345", nullptr, "Baum", "", "tree", "") +
                       Item("insert", nullptr, nullptr, "Zug", "", "train", ""),
                   false),
            kFailed);
  EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(1) + "|Haus|n|house|n|0", Id(2) + "|Zug||train||0"}));
}

// An item whose four texts are given as they travel (hex or not).
std::string RawItem(const std::string& type, const char* id, const std::string& word, const std::string& cat,
                    const std::string& word2, const std::string& cat2) {
  // Sends the texts without coding them, so that broken hex can reach the engine. There is no
  // status child, which is why the expected rows of accepted items end in 0.
  std::string item = "<userword type=\"" + type + "\">";
  if (id != nullptr) item += "<id>" + std::string(id) + "</id>";
  return item + "<word>" + word + "</word><cat>" + cat + "</cat><word2>" + word2 + "</word2><cat2>" + cat2 +
         "</cat2></userword>";
}

TEST_F(UserEntriesTest, ItemsThatCannotBeStoredAsSentAreRefusedAndChangeNothing) {
  m_store->AddEntry(Id(1), 0, "Haus", "n", "house", "n");
  // The starting entry has to be on disk, because the rows before and after each case are read
  // from the file.
  ASSERT_TRUE(m_store->Save());
  const std::vector<std::string> before = SavedRows();
  // The two lengths sit on either side of the limit: 299 bytes are stored, 300 are refused. The
  // limit counts the decoded bytes, not the 598 or 600 hex digits that travel.
  const std::string longest(299, 'w');
  const std::string tooLong(300, 'w');
  struct Case {
    const char* what;
    std::string item;
    bool taken;
    std::string row;  // the stored row when taken (id left out)
  };
  // The hex of each raw item can be followed by hand: 6a61 is "ja", 6E is "n" and 6a is "j", so
  // lower-case digits are as good as upper-case ones. In the same way 4109 is "A" and a tab, which
  // is kept, while 610D0A62 has a CR and LF between "a" and "b" and is refused.
  const std::vector<Case> cases = {
      {"299 bytes", Item("insert", nullptr, nullptr, longest, "", "x", ""), true, "|" + longest + "||x||0"},
      {"lower-case hex", RawItem("insert", nullptr, "6a61", "6E", "6a", ""), true, "|ja|n|j||0"},
      {"no category", Item("insert", nullptr, nullptr, "Dach", "", "roof", ""), true, "|Dach||roof||0"},
      {"word of 300 bytes", Item("insert", nullptr, nullptr, tooLong, "", "x", ""), false, ""},
      {"category of 300 bytes", Item("insert", nullptr, nullptr, "a", tooLong, "b", ""), false, ""},
      {"word2 of 300 bytes", Item("insert", nullptr, nullptr, "a", "", tooLong, ""), false, ""},
      {"category2 of 300 bytes", Item("insert", nullptr, nullptr, "a", "", "b", tooLong), false, ""},
      {"not hex", RawItem("insert", nullptr, "ZZ", "", "6162", ""), false, ""},
      {"odd digits", RawItem("insert", nullptr, "414", "", "6162", ""), false, ""},
      {"hex with a blank", RawItem("insert", nullptr, "41 42", "", "6162", ""), false, ""},
      {"category not hex", RawItem("insert", nullptr, "41", "nn", "6162", ""), false, ""},
      {"empty word", Item("insert", nullptr, nullptr, "", "n", "house", ""), false, ""},
      {"no word at all", "<userword type=\"insert\"><word2>" + HexEncode("b") + "</word2></userword>", false, ""},
      {"empty word2", Item("insert", nullptr, nullptr, "Haus", "n", "", ""), false, ""},
      {"a word of blanks only is a word", Item("insert", nullptr, nullptr, " ", "", "blank", ""), true, "| ||blank||0"},
      // No line of the file holds a line break or a zero byte: stored, the
      // text would differ from what was sent.
      {"zero byte in the word", RawItem("insert", nullptr, "4100", "", "6162", ""), false, ""},
      {"zero byte alone", RawItem("insert", nullptr, "00", "", "6162", ""), false, ""},
      {"CR LF in word2", RawItem("insert", nullptr, "41", "", "610D0A62", ""), false, ""},
      {"LF in the category", RawItem("insert", nullptr, "41", "6E0A", "62", ""), false, ""},
      {"CR in category2", RawItem("insert", nullptr, "41", "", "62", "0D"), false, ""},
      {"tab and other controls are kept", RawItem("insert", nullptr, "4109", "", "621F", ""), true, "|A\t||b\x1F||0"},
      {"update with a line break", RawItem("update", Id(1).c_str(), "48610A7573", "", "6162", ""), false, ""},
      // A refused update leaves the entry it names alone.
      {"update too long", Item("update", Id(1).c_str(), nullptr, tooLong, "", "x", ""), false, ""},
      {"update not hex", RawItem("update", Id(1).c_str(), "ZZ", "", "6162", ""), false, ""},
      {"update emptied", Item("update", Id(1).c_str(), nullptr, "", "", "", ""), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Between two items that are taken either way.
    const std::string first = Item("insert", nullptr, nullptr, "Erster", "", "first", "");
    const std::string last = Item("insert", nullptr, nullptr, "Letzter", "", "last", "");
    // One item of good form stands before and one after the item under test. Both must be stored
    // even when the middle one is refused, which shows that a refusal neither stops the command
    // nor undoes what came before it.
    EXPECT_EQ(Change(first + c.item + last, c.taken), c.taken ? kOk : kFailed);
    std::vector<std::string> rows = SavedRows();
    std::vector<std::string> texts;
    // Ids are cut off because the number an item gets depends on what was stored before. The full
    // rows are kept as well, since the clean-up below needs the ids.
    for (const std::string& row : rows) texts.push_back(row.substr(row.find('|')));
    std::vector<std::string> expected;
    for (const std::string& row : before) expected.push_back(row.substr(row.find('|')));
    expected.insert(expected.end(), {"|Erster||first||0", "|Letzter||last||0"});
    if (c.taken) expected.push_back(c.row);
    // Where a row stands depends on its word, so both lists are sorted before comparing. The test
    // asks which rows exist, not in which order.
    std::sort(texts.begin(), texts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    // Back to where the case began.
    for (const std::string& row : rows) {
      // Each row that was not there at the start is deleted by its id, through the engine, so that
      // the store in memory and the file both return to the starting state.
      if (std::find(before.begin(), before.end(), row) == before.end()) {
        const std::string id = row.substr(0, row.find('|'));
        ASSERT_EQ(Change("<userword type=\"delete\"><id>" + id + "</id></userword>"), kOk);
      }
    }
    // Fatal on purpose: a leftover entry would make the cases that follow fail for a reason that
    // is not theirs.
    ASSERT_EQ(SavedRows(), before);
  }
}

TEST_F(UserEntriesTest, ChangesThatWouldPassABoundAreRefusedWhole) {
  const std::string a = Item("insert", nullptr, "1", "Apfel", "m", "apple", "n");
  const std::string b = Item("insert", nullptr, "1", "Birne", "f", "pear", "n");
  const std::string c = Item("insert", nullptr, "1", "Kirsche", "f", "cherry", "n");
  // Apfel gets Id(1) and Birne Id(2). The cases below name the entries by these ids and count on
  // exactly two of them.
  ASSERT_EQ(Change(a + b), kOk);
  const uint64_t bytesBefore = fs::file_size(m_file);
  const std::string del = "<userword type=\"delete\"><id>" + Id(1) + "</id></userword>";
  const std::string upd = Item("update", Id(2).c_str(), "1", "Birnen", "f", "pears", "n");

  struct Case {
    const char* what;
    userdic_format::Bounds bounds;
    std::string items;
    bool ok;
  };
  // In contrast to an item with bad content, a passed bound refuses the whole command. With 3
  // entries allowed and 2 stored, Kirsche alone would fit, but Pflaume would be the fourth, so
  // neither is taken. The bound on items counts what was sent: three equal inserts are over a
  // limit of 2 although they would make one entry. A delete followed by an insert is judged by its
  // result, 2 - 1 + 1 = 2, and passes.
  const std::vector<Case> cases = {
      {"items per command", {.maxItemsPerCommand = 2, .maxEntries = 100, .maxFileBytes = 1 << 20}, c + c + c, false},
      {"entries", {.maxItemsPerCommand = 10, .maxEntries = 2, .maxFileBytes = 1 << 20}, c, false},
      {"entries, the first item fits", {.maxItemsPerCommand = 10, .maxEntries = 3, .maxFileBytes = 1 << 20},
       c + Item("insert", nullptr, "1", "Pflaume", "f", "plum", "n"), false},
      {"bytes", {.maxItemsPerCommand = 10, .maxEntries = 100, .maxFileBytes = bytesBefore + 10}, c, false},
      {"an update at the entry bound", {.maxItemsPerCommand = 10, .maxEntries = 2, .maxFileBytes = 1 << 20}, upd,
       true},
      {"a delete and an insert at the bound", {.maxItemsPerCommand = 10, .maxEntries = 2, .maxFileBytes = 1 << 20},
       del + c, true},
  };
  // The order of the cases matters. The refused ones come first and leave the store alone; the
  // last two change it, the update renames Birne and the final case replaces Apfel by Kirsche.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const std::vector<std::string> rows = SavedRows();
    m_de->SetUserDicBounds(t.bounds);
    EXPECT_EQ(Change(t.items, t.ok), t.ok ? kOk : kFailed);
    if (!t.ok) {
      EXPECT_EQ(SavedRows(), rows);  // nothing changed, nothing saved
    }
    // Holds for accepted cases too, because an update adds nothing and the delete makes room for
    // the insert.
    EXPECT_EQ(m_store->GetCount(), 2);
  }
  // Kirsche gets Id(3) although it was already sent in several refused commands, so those attempts
  // left no numbers used up.
  EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(2) + "|Birnen|f|pears|n|1", Id(3) + "|Kirsche|f|cherry|n|1"}));
  // A store above its bounds (a file from elsewhere) may still shrink.
  m_de->SetUserDicBounds({.maxItemsPerCommand = 10, .maxEntries = 1, .maxFileBytes = 1 << 20});
  EXPECT_EQ(Change("<userword type=\"delete\"><id>" + Id(2) + "</id></userword>"), kOk);
  EXPECT_EQ(m_store->GetCount(), 1);
}

TEST_F(UserEntriesTest, IdsThatArriveInCommandsAreChecked) {
  m_store->AddEntry(Id(1), 0, "Haus", "n", "house", "n");
  ASSERT_TRUE(m_store->Save());
  struct {
    const char* type;
    // The ids are written as XML text and judged after decoding. For example "1602191530&amp;01"
    // becomes 13 characters, longer than a dictionary id can be, so it is the character and not
    // the length that has it refused. The deletes show that a forbidden character or too great a
    // length is refused there as well.
    std::string id;
  } bad[] = {
      {"update", ""},                          // no id: the entry could never be named again
      {"update", "12345"},                     // too short: readers would take it for a dictionary line
      {"update", "16021915300000012345"},      // longer than the store keeps
      {"update", "1602191530&lt;b&gt;1"},     // markup (after decoding)
      {"update", "1602191530&amp;01"},         // "&" (after decoding)
      {"update", "1602191530'0001"},           // quote for the JavaScript results
      {"update", "16021915300|001"},           // the reply separator
      {"update", "1602191530\\0001"},          //
      {"update", "1602191530\t0001"},          // control character
      {"update", "1602191530 0001"},           // blank
      {"delete", "1602191530&lt;0001"},        //
      {"delete", "1602191530000012345678"},    //
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(std::string(b.type) + " " + b.id);
    EXPECT_EQ(Change(Item(b.type, b.id.c_str(), nullptr, "Baum", "", "tree", ""), false), kFailed);
    EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(1) + "|Haus|n|house|n|0"}));
  }
  // Short ids from older files can still be deleted.
  m_store->AddEntry("12345", 0, "Alt", "", "old", "");
  EXPECT_EQ(Change(Item("delete", "12345", nullptr, "", "", "", "")), kOk);
  EXPECT_EQ(SavedRows().size(), 1u);
}

TEST_F(UserEntriesTest, FailedSaveIsReportedAndTheChangesWaitForTheNextSave) {
  // The writer reports trouble through the string it returns. This one writes nothing, so the save
  // fails without a file being created.
  m_store->SetFileWriter([](const fs::path&, std::string_view) { return std::string("disk full"); });
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Haus", "n", "house", "n"), false), kFailed);
  EXPECT_FALSE(fs::exists(m_file));
  // The failed command has still changed the store in memory, so the entry is listed although no
  // file exists. A caller that gets the failure reply must not conclude that the entry is absent.
  EXPECT_EQ(UserWords(*m_de), "<xml><userwords>" + UserWordXml(Id(1), 0, "Haus", "n", "house", "n") +
                                  "</userwords></xml>");

  m_store->SetFileWriter([](const fs::path& f, std::string_view b) { return platform::WriteFileAtomically(f, b); });
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Baum", "", "tree", "")), kOk);
  // Two rows, although the last command inserted one: the successful save also wrote the entry
  // left over from the failed one.
  EXPECT_EQ(SavedRows().size(), 2u);
}

TEST_F(UserEntriesTest, NoStoreIsAFailureForChangesOnly) {
  m_de->SetUserDic(nullptr);
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Haus", "n", "house", "n"), false), kFailed);
  // Without items there is nothing to store, so the missing store does not matter and the command
  // succeeds. Reading is not a failure either: it gives an empty list, and a page stays as it was.
  EXPECT_EQ(Change(""), kOk);
  EXPECT_EQ(UserWords(*m_de), kEmptyUserWords);
  std::vector<std::string_view> keys;
    std::vector<std::string> lines;
  int counter = 0, found = 0;
  m_de->AddUserEntries(keys, lines, "HAUS", "Haus", "", "", +1, "", 5, counter, found, nullptr, "");
  EXPECT_TRUE(lines.empty());
}

TEST_F(UserEntriesTest, LockHeldByAnotherProcessIsAFailure) {
  m_store->AddEntry(Id(1), 0, "Haus", "n", "house", "n");
  ASSERT_TRUE(m_store->Save());
  const std::string before = SavedRows()[0];

  // Two pipes keep the processes in step: the child tells through the first that it holds the
  // lock, and waits on the second until the parent lets it go. Without them the parent could test
  // before the lock is taken or after it is gone.
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child locks the same path that the engine's store uses, and waits up to five seconds to
    // get it. The lock lives in this block, so it is held while the child blocks in the read
    // below.
    platform::FileLock lock(m_file, std::chrono::milliseconds(5000));
    const char ok = lock.Locked() ? '1' : '0';
    char c = 0;
    // Leaving with _exit ends the child at once, without destructors or the exit handlers it
    // inherited from the test program, so the tests do not continue or report twice. The lock goes
    // when the process ends.
    if (::write(locked[1], &ok, 1) != 1 || ::read(release[0], &c, 1) < 0) ::_exit(2);
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has reported. Only after a '1' is it certain that the lock is held and
  // that the refusals below are due to it.
  ASSERT_EQ(::read(locked[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');

  // A short wait, since every access below runs into the lock and has to sit out this time before
  // giving up.
  m_de->SetUserDicLockTimeout(100);
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Baum", "", "tree", ""), false), kFailed);
  // The store in memory has an entry, yet the list is empty: reading needs the lock as well. The
  // XML form still returns true with an empty list, whereas the array form below reports the
  // failure in its return value.
  EXPECT_EQ(UserWords(*m_de), kEmptyUserWords);
  std::vector<CRVMediumMemory::CUserWordRecord> records;
  EXPECT_FALSE(m_de->GetUserWordsArray(records, ""));
  std::vector<std::string_view> keys;
    std::vector<std::string> lines;
  int counter = 0, found = 0;
  m_de->AddUserEntries(keys, lines, "HAUS", "Haus", "", "", +1, "", 5, counter, found, nullptr, "");
  EXPECT_TRUE(lines.empty());

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  // The parent waits for the child's end before touching the store again, because the lock is only
  // sure to be free then. The exit status also shows that the child got through its pipe calls.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);

  // Nothing changed, and the store works again once the lock is free.
  EXPECT_EQ(SavedRows(), std::vector<std::string>{before});
  EXPECT_EQ(m_store->GetCount(), 1);
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Baum", "", "tree", "")), kOk);
  EXPECT_EQ(SavedRows().size(), 2u);
}

TEST_F(UserEntriesTest, HeldSavesWaitUntilTheFlagIsCleared) {
  // While the flag is set, a change is taken into the store and answered with success, but the
  // file is not written. Clearing the flag does the outstanding save by itself, with no further
  // command.
  m_de->SetUserDicEnabled(1);
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, "Haus", "n", "house", "n")), kOk);
  EXPECT_FALSE(fs::exists(m_file));
  m_de->SetUserDicEnabled(0);
  EXPECT_EQ(SavedRows(), (std::vector<std::string>{Id(1) + "|Haus|n|house|n|0"}));
}

// ---------------------------------------------------------------------------
// getuserwords

TEST_F(UserEntriesTest, UserWordsReplyShapes) {
  EXPECT_EQ(UserWords(*m_de), kEmptyUserWords);
  // The three words are chosen so that the two sides sort differently: Baum, Haus, Zug in German,
  // but house, railway, tree in English. The status of -1 comes back as 65535 in the XML and in
  // the records.
  m_store->AddEntry(Id(1), -1, "Haus", "n", "house", "n");
  m_store->AddEntry(Id(2), 2, "Baum", "", "tree", "");
  m_store->AddEntry(Id(3), 0, "Zug", "m", "railway", "");
  // Each engine lists its own side in its own order.
  EXPECT_EQ(UserWords(*m_de), "<xml><userwords>" + UserWordXml(Id(2), 2, "Baum", "", "tree", "") +
                                  UserWordXml(Id(1), 65535, "Haus", "n", "house", "n") +
                                  UserWordXml(Id(3), 0, "Zug", "m", "railway", "") + "</userwords></xml>");
  EXPECT_EQ(UserWords(*m_en), "<xml><userwords>" + UserWordXml(Id(1), 65535, "house", "n", "Haus", "n") +
                                  UserWordXml(Id(3), 0, "railway", "", "Zug", "m") +
                                  UserWordXml(Id(2), 2, "tree", "", "Baum", "") + "</userwords></xml>");

  std::vector<CRVMediumMemory::CUserWordRecord> records;
  ASSERT_TRUE(m_en->GetUserWordsArray(records, ""));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].id, Id(1));
  EXPECT_EQ(records[0].status, 65535);
  EXPECT_EQ(records[0].word, "house");
  EXPECT_EQ(records[0].category2, "n");

  // No <xml>, another command, or a <user> after the command: no reply.
  for (const std::string& request : {std::string("<getuserwords/>"),
                                    std::string("<xml><command type=\"search\"></command></xml>"),
                                    std::string("<xml><command type=\"getuserwords\"></command>"
                                                "<user><accountid>a</accountid></user></xml>")}) {
    // The marker text shows that the reply is left alone and not just emptied. The return value is
    // true all the same, so a caller has to look at the reply to learn that the request was not
    // answered.
    std::string reply = "untouched";
    EXPECT_TRUE(m_de->GetUserWords(request, reply));
    EXPECT_EQ(reply, "untouched") << request;
  }
  // Without a store: the empty list.
  m_de->SetUserDic(nullptr);
  EXPECT_EQ(UserWords(*m_de), kEmptyUserWords);
}

// ---------------------------------------------------------------------------
// Hostile input

TEST_F(UserEntriesTest, HostileTextsTravelHexCoded) {
  // Each text would break the XML if it were put in as it is: a closing tag with a second id, a
  // CDATA section, quotes and a byte above 7F. As hex digits they contain nothing that a parser
  // would act on.
  const std::string word = "</word><id>1</id>&amp;\xE4";
  const std::string cat = "<![CDATA[x]]>";
  const std::string word2 = "it's \"quoted\" & <next>";
  EXPECT_EQ(Change(Item("insert", nullptr, nullptr, word, cat, word2, "\\")), kOk);
  const std::string reply = UserWords(*m_de);
  EXPECT_EQ(reply, "<xml><userwords>" + UserWordXml(Id(1), 0, word, cat, word2, "\\") +
                       "</userwords></xml>");
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc(reply));
  ASSERT_TRUE(doc.FindElem("xml"));
  ASSERT_TRUE(doc.FindChildElem("userwords"));
  ASSERT_TRUE(doc.IntoElem());
  ASSERT_TRUE(doc.FindChildElem("userword"));
  ASSERT_TRUE(doc.IntoElem());
  // The last argument of true has the hex decoded, so the value is compared with the text as it
  // was first sent.
  EXPECT_EQ(GetChildValue(doc, "word", "", true), word);
  EXPECT_EQ(GetChildValue(doc, "cat", "", true), cat);

  std::vector<std::string_view> keys;
    std::vector<std::string> lines;
  int counter = 0, found = 0;
  // An empty key with no pattern and no start id merges from the beginning of the store, so the
  // single entry appears whatever its word is.
  m_de->AddUserEntries(keys, lines, "", "", "", "", +1, "", 5, counter, found, nullptr, "");
  ASSERT_EQ(lines.size(), 1u);
  CXmlDoc line;
  ASSERT_TRUE(line.SetDoc(lines[0]));
  ASSERT_TRUE(line.FindElem("result"));
  int children = 0;
  while (line.FindChildElem()) ++children;
  EXPECT_EQ(children, 5);  // id, status, searchword, relation, translation
}

TEST_F(UserEntriesTest, StoredIdsAndKeysAreEscapedInReplies) {
  // An id as an older file or another writer may have left it.
  const std::string id = "16021915<b>&'01";
  m_store->AddEntry(id, 0, "a<b>&c", "", "x", "");
  const std::string reply = UserWords(*m_de);
  // The word travels as hex, so a tag found in this reply could only come from the id. In the page
  // line the search word is plain text too, which is why both are checked there, and in capitals
  // as well, since keys are upper-case.
  EXPECT_EQ(reply.find("<b>"), std::string::npos);
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc(reply));
  doc.FindElem("xml");
  doc.FindChildElem("userwords");
  doc.IntoElem();
  doc.FindChildElem("userword");
  doc.IntoElem();
  // A search among the children goes on from the current position, so the position is reset before
  // each one to find the child wherever it stands.
  doc.ResetChildPos();
  ASSERT_TRUE(doc.FindChildElem("id"));
  EXPECT_EQ(doc.GetChildData(), id);

  std::vector<std::string_view> keys;
    std::vector<std::string> lines;
  int counter = 0, found = 0;
  m_de->AddUserEntries(keys, lines, "", "", "", "", +1, "", 5, counter, found, nullptr, "");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("<b>"), std::string::npos);
  EXPECT_EQ(lines[0].find("<B>"), std::string::npos);
  CXmlDoc line;
  ASSERT_TRUE(line.SetDoc(lines[0]));
  line.FindElem("result");
  line.ResetChildPos();
  ASSERT_TRUE(line.FindChildElem("id"));
  EXPECT_EQ(line.GetChildData(), id);
  line.ResetChildPos();
  ASSERT_TRUE(line.FindChildElem("searchword"));
  // The key in the list is the raw text and the line holds it escaped with a dot added. After
  // parsing, the two must agree again, which shows that escaping lost nothing.
  EXPECT_EQ(line.GetChildData(), std::string(keys[0]) + ".");
}

// A store that records the user documents it is asked about.
class RecordingStore : public CUserDicStore {
 public:
  // Returns itself, so the engine carries on with a working store while the document it built for
  // the user is kept for inspection. The list grows by one for each call.
  CUserDicBase* GetUserStore(const std::string& userDocument) override {
    documents.push_back(userDocument);
    return this;
  }
  std::vector<std::string> documents;
};

TEST_F(UserEntriesTest, UserDocumentCannotGainElements) {
  RecordingStore store;
  store.SetFile(m_folder.Path() / "recorded.txt", "DE", "EN");
  m_de->SetUserDic(&store);
  // Escaped twice, so the values read from the request hold markup.
  const std::string account = "a&amp;lt;/accountid&amp;gt;&amp;lt;accountid&amp;gt;b";
  const std::string user = "u&amp;lt;x/&amp;gt;";
  const std::string userElement =
      "<user><accountid>" + account + "</accountid><userid>" + user + "</userid></user>";
  std::string reply;
  m_de->GetUserWords(GetRequest(userElement), reply);
  m_de->ChangeUserWords(ChangeRequest(Item("insert", nullptr, nullptr, "Haus", "n", "house", "n"), userElement),
                        reply);
  EXPECT_EQ(reply, kOk);
  // One document for the read and one for the change, so both commands are shown to build it in
  // the same careful way.
  ASSERT_EQ(store.documents.size(), 2u);
  for (const std::string& document : store.documents) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(document)) << document;
    ASSERT_TRUE(doc.FindElem("xml"));
    ASSERT_TRUE(doc.FindChildElem("user"));
    EXPECT_FALSE(doc.FindChildElem());  // nothing after <user>
    ASSERT_TRUE(doc.IntoElem());
    std::vector<std::string> names;
    doc.ResetChildPos();
    while (doc.FindChildElem()) names.push_back(doc.GetTagNameAt(doc.GetChildPos()));
    // A value that broke out would show here as a third name, a second accountid. The two values
    // are then compared in full, so dropping the markup would not pass either.
    EXPECT_EQ(names, (std::vector<std::string>{"accountid", "userid"}));
    // Stores read the values as every request value is read.
    EXPECT_EQ(GetChildValue(doc, "accountid", "?", false), "a</accountid><accountid>b");
    EXPECT_EQ(GetChildValue(doc, "userid", "?", false), "u<x/>");
  }
  // Without a <user> element the document is empty.
  store.documents.clear();
  m_de->GetUserWords(GetRequest(), reply);
  EXPECT_EQ(store.documents, std::vector<std::string>{""});
  // The recording store is a local and ends with this function, while the engine lives on until
  // the fixture is destroyed. Setting the fixture's store back keeps the engine from holding a
  // pointer to a store that is gone.
  m_de->SetUserDic(m_store.get());
}

}  // namespace
