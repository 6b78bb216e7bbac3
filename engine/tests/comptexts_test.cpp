// Replacement texts: the file's pairs, their use on result lines and records,
// and the user and machine switch that turns them on for searches.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/CompTexts.h"
#include "engine/EntryCoder.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace fileset_test;

namespace {

constexpr const char* kProductKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

// Builds a fresh accessor for the same value under the given root, so the tests can set the user's
// and the machine's switch separately.
CRegValue Switch(platform::RegRoot root) {
  return CRegValue(root, kProductKey, CRegValue::KEY_ALL_ACCESS, "Settings\\", "ReplaceCompTexts");
}

TEST(CompLineTest, Pairs) {
  struct Case {
    const char* line;
    bool kept;
    std::string from, to;
  };
  // A left side becomes one character only as a plain decimal number. 228 gives the byte E4, -5
  // wraps to 251 (FB) and 256 wraps to a NUL. "0228", "+5" and the oversized 99999999999 stay
  // literal text. Blanks around the "=" go, the first "=" splits the line, and a "|" on either
  // side or no "=" at all rejects it.
  const Case cases[] = {
      {"228=ae", true, "\xE4", "ae"},
      {"228 = ae", true, "\xE4", "ae"},
      {"0228=ae", true, "0228", "ae"},
      {"+5=x", true, "+5", "x"},
      {"-5=x", true, "\xFB", "x"},
      {"256=x", true, std::string(1, '\0'), "x"},
      {"99999999999=x", true, "99999999999", "x"},
      {"Strasse=Str.", true, "Strasse", "Str."},
      {"a=b=c", true, "a", "b=c"},
      {"a|b=c", false, "", ""},
      {"a=b|c", false, "", ""},
      {"abc", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string from, to;
    EXPECT_EQ(ParseCompLine(c.line, from, to), c.kept) << c.line;
    // For a rejected line only the return value counts; the two output strings are left unchecked.
    if (!c.kept) continue;
    EXPECT_EQ(from, c.from) << c.line;
    EXPECT_EQ(to, c.to) << c.line;
  }
}

// The new text "aa" contains the searched "a", so a search that went back over its own output
// would not end. Each of the three original letters is doubled once.
TEST(CompLineTest, ReplaceAllDoesNotRescan) {
  std::string text = "banana";
  ReplaceAll(text, "a", "aa");
  EXPECT_EQ(text, "baanaanaa");
  // An empty search text would match at every position, so it has to leave the text alone.
  ReplaceAll(text, "", "x");
  EXPECT_EQ(text, "baanaanaa");
}

class CompTextsTest : public search_test::SharedSetTest<CompTextsTest> {
 protected:
  friend SharedSetTest;  // reads kFolderName and BuildSet
  static constexpr const char* kFolderName = "comptexts";
  // Adds the replacement file to the compiled set. No test calls ReadCompFile on m_engine, so the
  // file has to be in the folder before the engine loads the set.
  static void BuildSet(const std::filesystem::path& folder) {
    ASSERT_NO_FATAL_FAILURE(SharedSetTest::BuildSet(folder));
    std::ofstream comp(folder / kCompFileName, std::ios::binary);
    // Only the [CharReplacers] section may count: the 223=x under [Other] would otherwise compete
    // with 223=ss. The qq and zz pairs form a chain, in that order, and "<n>&" brings in
    // characters that a result line must escape.
    comp << "; replacement texts\r\n[Other]\r\n223=x\r\n[CharReplacers]\r\n223=ss\r\n228 = ae\r\n"
            "0228=never\r\na|b=c\r\nnoun=<n>&\r\nqq=zz\r\nzz=yy\r\n";
  }
  // Registry values outlive a test, so both switches are removed before and after each one; a
  // leftover user value would decide the cases that expect none.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SharedSetTest::SetUp());
    Switch(HKEY_CURRENT_USER).DeleteValue();
    Switch(HKEY_LOCAL_MACHINE).DeleteValue();
  }
  void TearDown() override {
    Switch(HKEY_CURRENT_USER).DeleteValue();
    Switch(HKEY_LOCAL_MACHINE).DeleteValue();
  }

  // Headword and relation of the first result of a search for `key`.
  std::pair<std::string, std::string> First(const std::string& key) {
    const auto reply = search_test::RunSearch(*m_engine, {.searchWord = key, .results = "1"});
    EXPECT_EQ(reply.results.size(), 1u);
    // EXPECT_EQ does not leave the function, and ASSERT cannot be used where a value is returned,
    // so this check guards the access to results[0].
    if (reply.results.empty()) return {};
    std::string headword, translation;
    EXPECT_TRUE(DecodeStored(*m_engine, reply.results[0].translation, headword, translation));
    EXPECT_EQ(reply.results[0].searchWord, key);
    return {headword, reply.results[0].relation};
  }
};

TEST_F(CompTextsTest, FileIsRead) {
  // 223 and 228 arrive as single bytes, "0228" as text, and a|b=c is dropped. The lists run in
  // file order, and equal positions in both make up a pair.
  EXPECT_EQ(m_engine->GetCompFromTexts(), (std::vector<std::string>{"\xDF", "\xE4", "0228", "noun", "qq", "zz"}));
  EXPECT_EQ(m_engine->GetCompToTexts(), (std::vector<std::string>{"ss", "ae", "never", "<n>&", "zz", "yy"}));
  std::string text = "qq \xE4 \xDF";
  m_engine->ApplyCharReplacers(text);
  EXPECT_EQ(text, "yy ae ss");  // later pairs see what earlier ones wrote
}

// The switch: the user's value, else the machine's; off when neither has one.
TEST_F(CompTextsTest, SwitchOnAndOff) {
  struct Case {
    int user, machine;  // -1: no value
    bool on;
  };
  // A user value of 0 beats a machine value of 1, and any number but 0 turns the switch on, as the
  // 2 shows.
  const Case cases[] = {{-1, -1, false}, {1, -1, true}, {0, -1, false}, {-1, 1, true}, {0, 1, false}, {2, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + "/" + std::to_string(c.machine));
    Switch(HKEY_CURRENT_USER).DeleteValue();
    Switch(HKEY_LOCAL_MACHINE).DeleteValue();
    if (c.user >= 0) {
      ASSERT_TRUE(Switch(HKEY_CURRENT_USER).WriteDWord(static_cast<std::uint32_t>(c.user)));
    }
    if (c.machine >= 0) {
      ASSERT_TRUE(Switch(HKEY_LOCAL_MACHINE).WriteDWord(static_cast<std::uint32_t>(c.machine)));
    }
    // One engine serves all cases, so a changed switch must take effect at the next search without
    // loading the set again.
    EXPECT_EQ(CRVMediumMemory::IsReplaceCompTextsOn(), c.on);
    const auto [headword, relation] = First("STRASSE");
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and "e" is one.
    EXPECT_EQ(headword, c.on ? "Strasse {gf}g" : "Stra\xDF" "e {gf}g");
    // The rebuilt line escapes what the replacement brought in.
    EXPECT_EQ(relation, c.on ? "Substantiv - <n>&" : "Substantiv - noun");
  }
  ASSERT_TRUE(Switch(HKEY_CURRENT_USER).WriteDWord(1));
  EXPECT_EQ(First("MADCHEN").first, "Maedchen {gn}g");
}

// Both switch values are deleted by SetUp, yet ReplaceCompTexts replaces: it does not look at the
// switch, so that is up to its caller.
TEST_F(CompTextsTest, ResultLines) {
  const CEntryCoder coder(m_engine->GetEntryCodeTable(), m_engine->GetContentCipher());
  std::string stored;
  ASSERT_TRUE(coder.EncodeWordTrans("Stra\xDF" "e", "street|qq", stored));
  const std::string userId = "1602191530000001";
  // The first line carries its translation in the set's own encoding and its relation as plain
  // text. The second, a user entry, has both in hex, with headword and translation encoded apart
  // and joined by a bare "|".
  std::vector<std::string> lines = {
      "<result><id>3</id><searchword>STRASSE</searchword><relation>noun</relation><translation>" + stored +
          "</translation></result>",
      "<result><id>" + userId + "</id><status>1</status><searchword>MADCHEN.</searchword><relation>" +
          HexEncode("noun") + "</relation><translation>" + HexEncode("M\xE4" "dchen") + "|" + HexEncode("qq") +
          "</translation></result>",
      "<result><id>4</id><searchword>X</searchword></result>",
      "not a line",
      "<result><id>9</id><searchword>X</searchword><relation>qq</relation><translation>!!</translation></result>",
  };
  // Starts at the third line, so untouched[0] belongs to lines[2] and untouched[1] to lines[3].
  const std::vector<std::string> untouched(lines.begin() + 2, lines.end());
  EXPECT_TRUE(m_engine->ReplaceCompTexts(lines));

  search_test::Reply reply = search_test::ParseReply("<xml><search></search>" + lines[0] + lines[1] + "</xml>");
  ASSERT_EQ(reply.results.size(), 2u);
  EXPECT_EQ(reply.results[0].relation, "<n>&");
  std::string headword, translation;
  ASSERT_TRUE(coder.DecodeStoredText(reply.results[0].translation, headword, translation));
  EXPECT_EQ(headword, "Strasse");
  // The "|" inside the translation survives decoding, replacing and encoding; qq becomes zz and
  // then yy.
  EXPECT_EQ(translation, "street|yy");
  EXPECT_EQ(reply.results[1].id, userId);
  EXPECT_EQ(reply.results[1].status, "1");
  EXPECT_EQ(reply.results[1].searchWord, "MADCHEN.");
  EXPECT_EQ(HexDecode(reply.results[1].relation), "<n>&");
  EXPECT_EQ(reply.results[1].translation, HexEncode("Maedchen") + "|" + HexEncode("yy"));
  // Lines that lack a child or do not parse stay; a text that does not
  // decode keeps its stored form.
  EXPECT_EQ(lines[2], untouched[0]);
  EXPECT_EQ(lines[3], untouched[1]);
  // Only the translation "!!" fails to decode here; the relation of the same line is still
  // replaced.
  reply = search_test::ParseReply("<xml><search></search>" + lines[4] + "</xml>");
  ASSERT_EQ(reply.results.size(), 1u);
  EXPECT_EQ(reply.results[0].relation, "yy");
  EXPECT_EQ(reply.results[0].translation, "!!");
}

TEST_F(CompTextsTest, Records) {
  std::vector<CSearchResultRecord> records(1);
  // The search word holds a DF byte as well, which 223=ss would change if the key were not left
  // out.
  records[0] = {"3", 0, "Stra\xDF" "e", "STRA\xDF" "E", "noun", "qq"};
  EXPECT_TRUE(m_engine->ApplyCharReplacersToUserEntries(records));
  EXPECT_EQ(records[0].headword, "Strasse");
  EXPECT_EQ(records[0].searchWord, "STRA\xDF" "E");  // the key stays
  EXPECT_EQ(records[0].category, "<n>&");
  EXPECT_EQ(records[0].translation, "yy");
}

TEST(CompFileTest, MissingFileGivesNoPairs) {
  TempFolder folder("comp-missing");
  ASSERT_TRUE(CompileFixture(folder.Path()).ok);
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(engine->GetCompFromTexts().empty());
  // A file that does not exist counts as read without pairs, not as a failure.
  EXPECT_TRUE(engine->ReadCompFile((folder.Path() / "none.txt").string()));
  std::string text = "Stra\xDF" "e";
  engine->ApplyCharReplacers(text);
  EXPECT_EQ(text, "Stra\xDF" "e");
}

}  // namespace
