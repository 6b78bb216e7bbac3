// The exact and like-pattern search on the compiled fixture set: pages in
// both directions, paging across page boundaries, like counts, base-form
// suggestions, highlight marks, the failure reply and the request limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/EntryCoder.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"

// Requests are written with designated initializers; the fields left out
// keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace fileset_test;
using namespace search_test;

namespace {

using Words = std::vector<std::string>;


class SearchTest : public search_test::SharedSetTest<SearchTest> {
 protected:
  friend SharedSetTest;  // reads kFolderName and BuildSet
  static constexpr const char* kFolderName = "search";

  // The headword of a result, decoded as the readers of replies do.
  std::string Headword(const Result& r) const {
    std::string headword, translation;
    EXPECT_TRUE(DecodeStored(*m_engine, r.translation, headword, translation)) << r.id;
    return headword;
  }

  // All search words of the index that contain `pattern` (all for none).
  Words IndexWords(const std::string& pattern = {}) const {
    Words words;
    for (int i = 0; i < m_engine->GetIndexCount(); ++i) {
      const std::string w = m_engine->GetIndexRecord(i).searchWord;
      if (w.find(pattern) != std::string::npos) words.push_back(w);
    }
    return words;
  }
};

// The page a search should give, by a plain record-by-record walk over the
// index: from the entry after (up) or before (down) the start id, or for a
// new search from the first-two-letters position of the key (the row's start
// when its second character is no capital, the index start when the first is
// none), skipping entries on the wrong side of the key and those without the
// like pattern.
Words ReferencePage(const CRVMediumMemory& engine, const Request& r) {
  const int d = r.direction == "up" ? 1 : -1;
  long long n = std::atoll(r.results.c_str());
  n = std::min<long long>(n, CRVMediumMemory::kMaxSearchResults);
  const std::string& key = r.searchWord;
  long long p = 0;
  const long long start = r.startId.empty() ? 0 : std::atoll(r.startId.c_str());
  auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (start != 0) {
    p = start + d;
  } else if (!key.empty() && capital(key[0])) {
    p = engine.GetFirstTwoLetters(key[0], key.size() > 1 && capital(key[1]) ? key[1] : 'A');
  }
  Words page;
  for (; n > 0 && p >= 0 && p < engine.GetIndexCount(); p += d) {
    const std::string word = engine.GetIndexRecord(static_cast<int>(p)).searchWord;
    const int compared = word.substr(0, key.size()).compare(key);
    if (d > 0 ? compared < 0 : compared > 0) continue;
    if (!r.likePattern.empty() && word.find(r.likePattern) == std::string::npos) continue;
    page.push_back(word);
    --n;
  }
  return page;
}

struct PageCase {
  const char* name;
  Request request;
  const char* direction;
  const char* first;  // the first search word, where the case pins it
};

TEST_F(SearchTest, Pages) {
  const std::string baum = std::to_string(FindSearchWord(*m_engine, "BAUM"));
  const PageCase cases[] = {
      {"exact up", {.searchWord = "HAUS", .results = "3"}, "up", "HAUS"},
      {"prefix up", {.searchWord = "BE", .results = "2"}, "up", "BERG"},
      // A new search going down starts at the key's two-letter position.
      {"new search down", {.searchWord = "BE", .direction = "down", .results = "3"}, "down", "BERG"},
      {"next page up", {.searchWord = "BAUM", .startId = baum, .results = "2"}, "up", nullptr},
      {"previous page down", {.searchWord = "BAUM", .direction = "down", .startId = baum, .results = "2"}, "down",
       nullptr},
      {"other case walks down", {.searchWord = "BE", .direction = "Up", .results = "1"}, "down", "BERG"},
      {"zero results", {.searchWord = "HAUS", .results = "0"}, "up", nullptr},
      {"negative results", {.searchWord = "HAUS", .results = "-3"}, "up", nullptr},
      {"results not a number", {.searchWord = "HAUS", .results = "x"}, "up", nullptr},
      {"start id beyond the index", {.searchWord = "HAUS", .startId = "4000000000"}, "up", nullptr},
      {"like pattern from the start", {.likePattern = "AUS", .typedPattern = "aus"}, "up", "HAUS"},
      {"like pattern from a key", {.searchWord = "M", .likePattern = "A", .results = "2"}, "up", "MADCHEN"},
      {"like pattern down", {.searchWord = "Z", .direction = "down", .likePattern = "AUS"}, "down", nullptr},
      // Keys whose second character is not a capital start at their first
      // letter's row: "H1" sorts before every H word, "H\xC4" after them.
      {"digit second, down", {.searchWord = "H1", .direction = "down", .results = "2"}, "down", "GUT"},
      {"umlaut second, up", {.searchWord = "H\xC4", .results = "2"}, "up", "KILOMETERPROSTUNDE"},
      {"umlaut second, down", {.searchWord = "H\xC4", .direction = "down", .results = "2"}, "down", "HAUS"},
      {"one letter", {.searchWord = "H", .results = "2"}, "up", "HAUS"},
      // A lower-case key sorts after every search word.
      {"lower case key", {.searchWord = "haus", .results = "2"}, "up", nullptr},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = RunSearch(*m_engine, c.request);
    ASSERT_TRUE(reply.parsed);
    EXPECT_EQ(reply.language, "DE");
    EXPECT_EQ(reply.direction, c.direction);
    Request reference = c.request;
    reference.direction = c.direction;
    const Words expected = ReferencePage(*m_engine, reference);
    EXPECT_EQ(SearchWords(reply), expected);
    if (c.first) {
      ASSERT_FALSE(reply.results.empty());
      EXPECT_EQ(reply.results[0].searchWord, c.first);
    }
    // The like count covers the whole index, whatever the page.
    const std::size_t likeCount = c.request.likePattern.empty() ? 0 : IndexWords(c.request.likePattern).size();
    EXPECT_EQ(reply.resultCount, std::to_string(std::min<std::size_t>(likeCount, 201)));
    for (const Result& r : reply.results) {
      EXPECT_STREQ(m_engine->GetIndexRecord(std::stoi(r.id)).searchWord, r.searchWord.c_str());
      EXPECT_EQ(r.relation, m_engine->GetIndexRecord(std::stoi(r.id)).category);
    }
  }
  // Pages that must not be empty for the cases above to mean something.
  EXPECT_EQ(ReferencePage(*m_engine, {.searchWord = "BAUM", .startId = baum, .results = "2"}).size(), 2u);
  EXPECT_EQ(ReferencePage(*m_engine, {.searchWord = "Z", .direction = "down", .likePattern = "AUS"}).size(),
            IndexWords("AUS").size());
}

// Paging as the clients page: the next page asks for the entries after the
// last one shown (with its search word as the key), the previous page for
// those before the first one shown (with its search word). Forward pages join
// up to the whole list; each page back is the page before, descending.
TEST_F(SearchTest, PagingAcrossPageBoundaries) {
  struct Case {
    std::string key, like;
    int pageSize;
  };
  const Case cases[] = {{"", "", 4}, {"B", "", 3}, {"", "E", 2}, {"G", "U", 1}, {"D", "", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "/" + c.like + "/" + std::to_string(c.pageSize));
    const Words expected =
        SearchWords(RunSearch(*m_engine, {.searchWord = c.key, .likePattern = c.like, .results = "1000"}));
    ASSERT_GE(expected.size(), 3u);

    std::vector<Reply> pages;
    Request page{.searchWord = c.key, .likePattern = c.like, .results = std::to_string(c.pageSize)};
    for (;;) {
      pages.push_back(RunSearch(*m_engine, page));
      if (pages.back().results.empty()) break;
      page.searchWord = pages.back().results.back().searchWord;
      page.startId = pages.back().results.back().id;
      ASSERT_LT(pages.size(), 100u);
    }
    Words joined;
    for (const Reply& p : pages)
      for (const std::string& w : SearchWords(p)) joined.push_back(w);
    EXPECT_EQ(joined, expected);

    for (std::size_t i = 1; i + 1 < pages.size(); ++i) {
      const Result& first = pages[i].results.front();
      Request back{.searchWord = first.searchWord, .direction = "down", .startId = first.id,
                   .likePattern = c.like, .results = std::to_string(c.pageSize)};
      Words previous = SearchWords(pages[i - 1]);
      std::reverse(previous.begin(), previous.end());
      EXPECT_EQ(SearchWords(RunSearch(*m_engine, back)), previous) << "page " << i;
    }
  }
}

TEST_F(SearchTest, BaseFormSuggestion) {
  // A form without an entry of its own whose base form has one ("gegangen",
  // from "gehen", or another such form of the list).
  std::string form;
  for (const char* candidate : {"GEGANGEN", "SCHONER", "HAUSER"}) {
    const CBaseFormRecord* base = m_engine->FindBaseForm(candidate);
    if (base && FindSearchWord(*m_engine, candidate) < 0 && m_engine->SearchWord(base->baseWord) >= 0) {
      form = candidate;
      break;
    }
  }
  ASSERT_FALSE(form.empty());
  const CBaseFormRecord* base = m_engine->FindBaseForm(form);
  Reply reply = RunSearch(*m_engine, {.searchWord = form, .results = "1"});
  EXPECT_TRUE(reply.suggestion);
  EXPECT_EQ(reply.word, base->word);
  EXPECT_EQ(reply.baseWord, base->baseWord);
  EXPECT_EQ(reply.descGerman, base->descriptionGerman);
  EXPECT_EQ(reply.descEnglish, base->descriptionEnglish);
  // M\xE4use is the plural of Maus, which has no entry.
  EXPECT_FALSE(RunSearch(*m_engine, {.searchWord = "MAUSE", .results = "1"}).suggestion);
  // An exact entry: no suggestion.
  EXPECT_FALSE(RunSearch(*m_engine, {.searchWord = "HAUS", .results = "1"}).suggestion);
  // Without the .BSF there is never a suggestion.
  TempFolder folder("no-bsf");
  for (const auto& entry : std::filesystem::directory_iterator(s_folder->Path()))
    if (entry.path().extension() != ".BSF") std::filesystem::copy_file(entry.path(), folder.Path() / entry.path().filename());
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(RunSearch(*engine, {.searchWord = form, .results = "1"}).suggestion);
}

TEST_F(SearchTest, HighlightAndLikeMarks) {
  // "Haus|aus": the walk starts at HAUS and marks "aus" in each headword.
  Reply reply = RunSearch(*m_engine, {.searchWord = "HAUS", .typedWord = "Haus|aus", .results = "1"});
  ASSERT_EQ(SearchWords(reply), (Words{"HAUS"}));
  EXPECT_EQ(Headword(reply.results[0]), "H{xaus}x {gn}g");
  EXPECT_FALSE(reply.suggestion);
  // A headword without the highlight stays unmarked.
  reply = RunSearch(*m_engine, {.typedWord = "Heinrich IV|aus", .results = "1"});
  ASSERT_EQ(SearchWords(reply), (Words{"HEINRICHVIER"}));
  EXPECT_EQ(Headword(reply.results[0]), "Heinrich IV");
  // The typed highlight marks nothing in Stra\xDF" "e; its key ASSE does.
  reply = RunSearch(*m_engine, {.typedWord = "Stra\xDF" "e|\xC4\xDF" "e", .results = "1"});
  ASSERT_EQ(SearchWords(reply), (Words{"STRASSE"}));
  EXPECT_EQ(Headword(reply.results[0]), "Str{xa\xDF" "e}x {gf}g");
  // Like patterns mark their matches (the typed one, or else its key).
  reply = RunSearch(*m_engine, {.likePattern = "AUS", .typedPattern = "aus"});
  ASSERT_EQ(reply.results.size(), IndexWords("AUS").size());
  EXPECT_EQ(Headword(reply.results[0]), "H{xaus}x {gn}g");
  // A match starts with the pattern's first letter as written: "H\xE4user" has none.
  for (const Result& r : reply.results)
    EXPECT_EQ(Headword(r).find("{x") != std::string::npos, Headword(r).find("aus") != std::string::npos) << r.searchWord;
  const int reihenhaus = FindSearchWord(*m_engine, "REIHENHAUS");
  ASSERT_GE(reihenhaus, 0);
  reply = RunSearch(*m_engine, {.startId = std::to_string(reihenhaus - 1), .likePattern = "AUS",
                                .typedPattern = "\xC4us", .results = "1"});
  ASSERT_EQ(reply.results.size(), 1u);
  EXPECT_EQ(Headword(reply.results[0]), "Reihenh{xaus}x {gn}g");
  // Unmarked entries go out as the file holds them.
  reply = RunSearch(*m_engine, {.searchWord = "HAUS", .results = "1"});
  ASSERT_EQ(reply.results.size(), 1u);
  EXPECT_EQ(reply.results[0].translation, m_engine->ReadWord(std::stoi(reply.results[0].id)));
}

// The .TRN file gone or cut short after set-up: the failure reply alone.
TEST_F(SearchTest, UnreadableEntryTextsGiveTheFailureReply) {
  TempFolder folder("trn-gone");
  for (const auto& entry : std::filesystem::directory_iterator(s_folder->Path()))
    std::filesystem::copy_file(entry.path(), folder.Path() / entry.path().filename());
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  const std::string request = BuildRequest({.searchWord = "HAUS", .results = "3"});
  std::string reply;
  engine->Search(request, reply, 0);
  ASSERT_EQ(ParseReply(reply).results.size(), 3u);  // the descriptor is held now

  const auto trn = folder.Path() / "Kelmorad2012DE.TRN";
  const auto kept = folder.Path() / "kept.TRN";
  std::filesystem::rename(trn, kept);
  engine->Search(request, reply, 0);
  EXPECT_EQ(reply, kFailedReply);

  // Cut short: the entries at the end cannot be read.
  std::filesystem::copy_file(kept, trn);
  std::filesystem::resize_file(trn, std::filesystem::file_size(trn) / 2);
  engine->Search(BuildRequest({.searchWord = "Z", .results = "3"}), reply, 0);
  EXPECT_EQ(reply, kFailedReply);

  // Back in place: searches work again.
  std::filesystem::remove(trn);
  std::filesystem::copy_file(kept, trn);
  engine->Search(request, reply, 0);
  EXPECT_EQ(ParseReply(reply).results.size(), 3u);
}

TEST_F(SearchTest, RequestsThatAreNoSearch) {
  for (const std::string request : {"", "not xml", "<other/>", "<xml><command type=\"searchmw\"/></xml>",
                                    "<xml><command type=\"Search\"><searchword>HAUS</searchword></command></xml>",
                                    "<xml><language>DE</language></xml>"}) {
    std::string reply = "untouched";
    EXPECT_TRUE(m_engine->Search(request, reply, 1));
    EXPECT_EQ(reply, "untouched") << request;
  }
  // useddics without the dictionary bit: no dictionary entries.
  EXPECT_TRUE(RunSearch(*m_engine, {.searchWord = "HAUS", .usedDics = "2"}).results.empty());
  EXPECT_EQ(RunSearch(*m_engine, {.searchWord = "HAUS", .results = "1", .usedDics = "1"}).results.size(), 1u);
}

// Start ids are read as atol reads them: leading blanks, a sign, the digits
// up to the first other character; no number at all is a new search.
TEST_F(SearchTest, StartIdsAreReadAsLeadingNumbers) {
  const auto word = [&](int position) { return std::string(m_engine->GetIndexRecord(position).searchWord); };
  const Words fromStart = {word(0), word(1)};
  struct Case {
    std::string id;
    Words page;
  };
  const Case cases[] = {
      {"12abc", {word(13), word(14)}}, {" +5", {word(6), word(7)}}, {"\t7 ", {word(8), word(9)}},
      {"1e3", {word(2), word(3)}},     {"-3", {}},                  {"99999999999", {}},
      {"", fromStart},                 {"x", fromStart},            {"0x10", fromStart},
      {" ", fromStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("startid \"" + c.id + "\"");
    EXPECT_EQ(SearchWords(RunSearch(*m_engine, {.startId = c.id, .results = "2"})), c.page);
  }
  // Going down, the page ends before the start id.
  EXPECT_EQ(SearchWords(RunSearch(*m_engine, {.direction = "down", .startId = "3z", .results = "2"})),
            (Words{word(2), word(1)}));
}

// The main path end to end: every entry of one reply, decoded the way the
// clients decode it, equals what the source list says.
TEST_F(SearchTest, ReplyDecodesToTheSourceList) {
  std::ifstream in(FixtureList(), std::ios::binary);
  const dictc::SourceList source = dictc::ReadSourceList(in, true);
  dictc::EntrySet set = dictc::BuildEntries(source, "DE");
  std::stable_sort(set.entries.begin(), set.entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  std::vector<dictc::DictEntry> selected;
  for (const auto& e : set.entries)
    if (e.selected) selected.push_back(e);

  const Reply reply = RunSearch(*m_engine, {.results = "1000"});
  ASSERT_EQ(reply.results.size(), selected.size());
  EXPECT_EQ(reply.resultCount, "0");
  EXPECT_FALSE(reply.suggestion);
  for (std::size_t i = 0; i < selected.size(); ++i) {
    SCOPED_TRACE(selected[i].key);
    const Result& r = reply.results[i];
    EXPECT_EQ(r.id, std::to_string(i));
    EXPECT_EQ(r.searchWord, selected[i].key);
    EXPECT_EQ(r.relation, selected[i].category);
    std::string headword, translation;
    ASSERT_TRUE(DecodeStored(*m_engine, r.translation, headword, translation));
    EXPECT_EQ(headword, selected[i].headword);
    EXPECT_EQ(translation, selected[i].translation);
  }
}

TEST_F(SearchTest, SearchWordAndSearchParams) {
  EXPECT_EQ(m_engine->SearchWord("Haus"), FindSearchWord(*m_engine, "HAUS"));
  EXPECT_EQ(m_engine->SearchWord("Ba"), FindSearchWord(*m_engine, "BACH"));
  EXPECT_EQ(m_engine->SearchWord("Maus"), -1);
  EXPECT_EQ(m_engine->SearchWord("Zzz"), -1);

  std::vector<CSearchResultRecord> records;
  int likeCount = -1;
  ASSERT_TRUE(m_engine->SearchParams("Haus", "", "up", 0, "", 2, likeCount, 1, 0, records, ""));
  EXPECT_EQ(likeCount, 0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, std::to_string(FindSearchWord(*m_engine, "HAUS")));
  EXPECT_EQ(records[0].headword, "Haus {gn}g");
  EXPECT_EQ(records[0].translation, "house");
  EXPECT_EQ(records[0].category, "Substantiv - noun");
  EXPECT_EQ(records[1].id, std::to_string(FindSearchWord(*m_engine, "HAUS") + 1));

  // "gegangen" has no entry; its base form "gehen" has one: a note follows.
  records.clear();
  ASSERT_TRUE(m_engine->SearchParams("gegangen", "", "up", 0, "", 1, likeCount, 1, 0, records, ""));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].searchWord, "GEHEN");
  EXPECT_EQ(records[1].id, "9999999");
  EXPECT_EQ(records[1].headword, "gegangen");
  EXPECT_EQ(records[1].category, "Partizip Perfekt von - past participle of");
  EXPECT_EQ(records[1].translation, "gehen");
  // The same when the word is also to be marked, as the desktop client asks.
  records.clear();
  ASSERT_TRUE(m_engine->SearchParams("gegangen|gegangen", "", "up", 0, "", 1, likeCount, 1, 0, records, ""));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].id, "9999999");
  EXPECT_EQ(records[1].translation, "gehen");

  records.clear();
  ASSERT_TRUE(m_engine->SearchParams("", "aus", "up", 0, "", 1000, likeCount, 1, 0, records, ""));
  EXPECT_EQ(likeCount, static_cast<int>(IndexWords("AUS").size()));
  ASSERT_EQ(records.size(), IndexWords("AUS").size());
  EXPECT_EQ(records[0].headword, "H{xaus}x {gn}g");
}

// The user document passes account and user ids as values only.
TEST(UserDocumentTest, IdsCannotAddMarkup) {
  struct Case {
    std::string account, user;
  };
  const Case cases[] = {{"acme", "joe"},
                        {"a</accountid><userid>root", "x"},
                        {"&lt;b&gt;", "&amp;amp;"},
                        {"", "</user></xml><xml>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account + "/" + c.user);
    // The request carries the values escaped once more, as senders write them.
    CXmlDoc request;
    ASSERT_TRUE(request.SetDoc("<xml><user><accountid>" + XmlEscape(XmlEscape(c.account)) +
                               "</accountid><userid>" + XmlEscape(XmlEscape(c.user)) +
                               "</userid></user><command type=\"search\"/></xml>"));
    ASSERT_TRUE(request.FindElem("xml"));
    const std::string document = CRVMediumMemory::ReadUserDocument(request);
    EXPECT_TRUE(request.FindChildElem("command"));  // still found after the user element

    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(document));
    ASSERT_TRUE(doc.FindElem("xml"));
    ASSERT_TRUE(doc.FindChildElem("user"));
    ASSERT_TRUE(doc.IntoElem());
    EXPECT_EQ(GetChildValue(doc, "accountid", "?", false), c.account);
    EXPECT_EQ(GetChildValue(doc, "userid", "?", false), c.user);
    doc.ResetChildPos();
    int children = 0;
    while (doc.FindChildElem()) ++children;
    EXPECT_EQ(children, 2);
  }
  CXmlDoc none;
  ASSERT_TRUE(none.SetDoc("<xml><command type=\"search\"/></xml>"));
  ASSERT_TRUE(none.FindElem("xml"));
  EXPECT_EQ(CRVMediumMemory::ReadUserDocument(none), "");
  EXPECT_TRUE(none.FindChildElem("command"));
}

// A set of 1100 generated words ("Ha" and three letters), larger than one
// page can be.
class BigSetTest : public search_test::SharedSetTest<BigSetTest> {
 protected:
  friend SharedSetTest;  // reads kFolderName and BuildSet
  static constexpr const char* kFolderName = "search-big";
  static void BuildSet(const std::filesystem::path& folder) {
    {
      std::ofstream list(folder / "list.txt");
      for (int i = 0; i < 1100; ++i) {
        std::string word = "Ha";
        for (int k = i, d = 0; d < 3; ++d, k /= 26) word += static_cast<char>('a' + k % 26);
        list << word << " {n} :: thing\n";
      }
    }
    dictc::CompileOptions options;
    options.source = folder / "list.txt";
    options.outFolder = folder;
    ASSERT_TRUE(dictc::Compile(options).ok);
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SharedSetTest::SetUp());
    ASSERT_EQ(m_engine->GetIndexCount(), 1100);
  }
};

// One request never gets more than the cap; the like count stops at 201.
TEST_F(BigSetTest, CountsAreCapped) {
  for (const std::string results : {"100000", "4294967297", "99999999999999999999"}) {
    SCOPED_TRACE(results);
    const Reply reply = RunSearch(*m_engine, {.searchWord = "HA", .results = results});
    EXPECT_EQ(reply.results.size(), static_cast<std::size_t>(CRVMediumMemory::kMaxSearchResults));
  }
  const Reply like = RunSearch(*m_engine, {.likePattern = "HA", .results = "5"});
  EXPECT_EQ(like.resultCount, "201");
  EXPECT_EQ(like.results.size(), 5u);
}

// Like-pattern pages in both directions, sparse patterns included, equal a
// plain scan of the index.
TEST_F(BigSetTest, LikePagesMatchAPlainScan) {
  const int total = m_engine->GetIndexCount();
  std::vector<std::string> patterns = {"ZZ", "QQA", "XB", "AAB", "M", "HAZ"};
  // Whole words match once: one match on each side of the block boundaries.
  for (const int at : {0, 1, 62, 63, 64, 65, 127, 128, 1023, 1024, 1098, 1099})
    patterns.push_back(m_engine->GetIndexRecord(at).searchWord);
  for (const std::string& pattern : patterns) {
    std::vector<int> matching;
    for (int i = 0; i < total; ++i)
      if (std::string(m_engine->GetIndexRecord(i).searchWord).find(pattern) != std::string::npos)
        matching.push_back(i);
    ASSERT_FALSE(matching.empty()) << pattern;
    std::vector<int> starts = {0, 1, 63, 64, 500, 1037, 1099};
    for (const int i : matching)
      for (const int near : {i - 1, i + 1})
        if (near >= 0 && near < total && matching.size() < 5) starts.push_back(near);
    for (const int start : starts) {
      for (const int direction : {1, -1}) {
        SCOPED_TRACE(pattern + " from " + std::to_string(start) + (direction > 0 ? " up" : " down"));
        // Start id 0 is a new search: from position 0 itself.
        const int first = start == 0 ? 0 : start + direction;
        Words expected;
        if (direction > 0) {
          for (int i : matching)
            if (i >= first && expected.size() < 3) expected.push_back(m_engine->GetIndexRecord(i).searchWord);
        } else {
          for (auto i = matching.rbegin(); i != matching.rend(); ++i)
            if (*i <= first && expected.size() < 3) expected.push_back(m_engine->GetIndexRecord(*i).searchWord);
        }
        const Reply reply =
            RunSearch(*m_engine, {.direction = direction > 0 ? "up" : "down", .startId = std::to_string(start),
                                  .likePattern = pattern, .results = "3"});
        EXPECT_EQ(SearchWords(reply), expected);
        EXPECT_EQ(reply.resultCount, std::to_string(std::min<std::size_t>(matching.size(), 201)));
      }
    }
  }
}

}  // namespace
