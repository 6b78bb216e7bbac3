// Reading search replies: the <search> part, dictionary entries deciphered
// with the content key, user entries hex-decoded, and replies that are
// damaged or hostile.
#include <gtest/gtest.h>

#include "client/SearchReply.h"
#include "client/tests/client_support.h"
#include "engine/DictionaryKeys.h"
#include "foundation/HexCodec.h"

namespace {

using client_test::DictResult;
using client_test::kTestKey;
using client_test::Reply;
using client_test::UserResult;

// Reads until the reader refuses, so the result holds only the records before the first one it
// could not complete.
std::vector<CResultRecord> ReadAll(CSearchReplyReader& reader) {
  std::vector<CResultRecord> out;
  CResultRecord r;
  while (reader.ReadNextResult(r)) out.push_back(r);
  return out;
}

// The length of the id decides how a result is decoded: the ids of ten and two characters are
// dictionary entries, the one of fourteen is a user entry. The order of the reply is kept.
TEST(SearchReply, HeaderNoteAndEntries) {
  CSearchReplyReader reader(kTestKey);
  const std::string reply =
      Reply("up", 3,
            {DictResult("1234567890", "HAUS", "", "Haus {gn}g", "house|building"),
             UserResult("20120304123456", "ZWERG", "m", "Zwerg", "dwarf"),
             DictResult("17", "FRAGE", "", "Frage lclclcquestionmarklclclc", "question")},
            "M\xE4use|Maus|Plural von|plural of");
  ASSERT_TRUE(reader.SetReply(reply));
  const CSearchReplyHeader& h = reader.Header();
  EXPECT_EQ(h.direction, "up");
  EXPECT_TRUE(h.hasResultCount);
  EXPECT_EQ(h.resultCount, 3);
  ASSERT_TRUE(h.hasNote);
  // The note's four parts become a record with the id 9999999: the first is the word, the second
  // the translation, and the last two are joined with " - " into the relation.
  EXPECT_EQ(h.note, (CResultRecord{"9999999", "M\xE4use", "", "Plural von - plural of", "Maus"}));
  const auto records = ReadAll(reader);
  ASSERT_EQ(records.size(), 3u);
  // Ten characters: a dictionary entry, deciphered.
  EXPECT_EQ(records[0], (CResultRecord{"1234567890", "Haus {gn}g", "HAUS", "", "house|building"}));
  // Longer ids: user entries with hex-coded texts.
  EXPECT_EQ(records[1], (CResultRecord{"20120304123456", "Zwerg", "ZWERG", "m", "dwarf"}));
  // The stored headword spells its question mark as a word between "lclclc" groups; the reader
  // turns the whole group into "?".
  EXPECT_EQ(records[2].word, "Frage ?");
}

TEST(SearchReply, DownDirectionAndNoSearchPart) {
  CSearchReplyReader reader(kTestKey);
  ASSERT_TRUE(reader.SetReply(Reply("down", 0, {})));
  EXPECT_EQ(reader.Header().direction, "down");
  // This reply has no <search> part. The direction is "up" again although the reply before said
  // "down", so SetReply must start from a fresh header and not keep old values.
  ASSERT_TRUE(reader.SetReply("<xml><result><id>1</id><searchword>A</searchword><translation>" +
                              client_test::StoredEntry("a", "b") + "</translation></result></xml>"));
  EXPECT_EQ(reader.Header().direction, "up");
  EXPECT_FALSE(reader.Header().hasResultCount);
  EXPECT_EQ(ReadAll(reader).size(), 1u);
}

// Leading blanks and a plus sign are skipped and reading stops at the first character that is no
// digit; text without a number counts as 0 but still as a count. 4294967396 is 2^32 + 100 and
// would wrap to 100, so values out of range are held at the limit. The lower limit is -INT32_MAX,
// not INT32_MIN.
TEST(SearchReply, TheResultCountIsReadAsAtolReadsItWithoutWrapping) {
  CSearchReplyReader reader(kTestKey);
  const std::pair<const char*, int> cases[] = {
      {"42", 42}, {" +42 rows", 42}, {"-3", -3}, {"x", 0}, {"4294967396", INT32_MAX}, {"-4294967396", -INT32_MAX}};
  for (const auto& [text, count] : cases) {
    ASSERT_TRUE(reader.SetReply(std::string("<xml><search><resultcount>") + text + "</resultcount></search></xml>"));
    EXPECT_TRUE(reader.Header().hasResultCount);
    EXPECT_EQ(reader.Header().resultCount, count) << text;
  }
}

// The damaged result is the third of five. The two before it are delivered, and the two good ones
// behind it are not, because reading does not skip over the gap.
TEST(SearchReply, ReadingStopsAtTheFirstIncompleteResult) {
  const struct {
    const char* name;
    std::string third;
  } cases[] = {
      {"empty translation", "<result><id>3</id><searchword>C</searchword><translation></translation></result>"},
      {"no id", "<result><searchword>C</searchword><translation>x</translation></result>"},
      {"no searchword", "<result><id>3</id><translation>x</translation></result>"},
      {"user entry without bar", "<result><id>20120304123456</id><searchword>C</searchword><translation>" +
                                     HexEncode("x") + "</translation></result>"},
  };
  for (const auto& c : cases) {
    CSearchReplyReader reader(kTestKey);
    ASSERT_TRUE(reader.SetReply(Reply("up", 5,
                                      {DictResult("1", "A", "", "a", "1"), DictResult("2", "B", "", "b", "2"), c.third,
                                       DictResult("4", "D", "", "d", "4"), DictResult("5", "E", "", "e", "5")})));
    EXPECT_EQ(ReadAll(reader).size(), 2u) << c.name;
  }
}

// After a refused reply the reader has no results to give, but it can be used again: the same
// object then accepts a well-formed reply. That reply has no results either, yet SetReply returns
// true for it.
TEST(SearchReply, EmptyOrBrokenRepliesGiveNothing) {
  CSearchReplyReader reader(kTestKey);
  for (const std::string reply : {"", "not xml", "<other/>", "<xml><search>"}) {
    EXPECT_FALSE(reader.SetReply(reply)) << reply;
    CResultRecord r;
    EXPECT_FALSE(reader.ReadNextResult(r));
  }
  ASSERT_TRUE(reader.SetReply(Reply("up", 0, {})));
  EXPECT_TRUE(ReadAll(reader).empty());
}

TEST(SearchReply, DamagedEntryTextsNeverReadOutsideTheData) {
  // Each must give a record with whatever decodes (often nothing), never a crash.
  const std::string stored = client_test::StoredEntry("Haus", "house");
  const std::string cases[] = {
      "AA==",                         // one byte: a length and no data
      "yA==",                         // a length of 200 with no data behind it
      "/////////////////////w==",     // lengths and blocks that do not fit
      "!!!!",                         // no base64 at all
      stored.substr(0, stored.size() / 2),
      stored + stored,
  };
  for (const std::string& text : cases) {
    CSearchReplyReader reader(kTestKey);
    ASSERT_TRUE(reader.SetReply("<xml><result><id>1</id><searchword>A</searchword><translation>" + text +
                                "</translation></result></xml>"));
    CResultRecord r;
    // A text that cannot be decoded still gives a record, unlike an empty <translation>, which
    // ends the reading.
    EXPECT_TRUE(reader.ReadNextResult(r)) << text;
  }
}

// The reader cannot tell that the key does not fit: the record is returned as usual and just its
// text is different. What comes out depends on the key, so the test asks only that it is not
// "house".
TEST(SearchReply, AWrongKeyGivesUnreadableTextNotAnError) {
  CSearchReplyReader reader("another key");
  ASSERT_TRUE(reader.SetReply(Reply("up", 1, {DictResult("1", "HAUS", "", "Haus", "house")})));
  CResultRecord r;
  ASSERT_TRUE(reader.ReadNextResult(r));
  EXPECT_NE(r.translation, "house");
}

TEST(SearchReply, HostileTextsArriveAsTheyAre) {
  // The reader keeps texts; the views escape them (see html_view_test).
  CSearchReplyReader reader(kTestKey);
  // The one-character id sends the first result through the deciphering and the fourteen-digit id
  // sends the second through the hex decoding, so both ways are shown to leave markup alone.
  ASSERT_TRUE(reader.SetReply(Reply(
      "up", 2,
      {DictResult("1", "X", "<script>", "<img src=x onerror=alert(1)>", "a</td></tr><a href=\"http://evil\">b</a>"),
       UserResult("20120304123456", "Y", "\"><b>", "<i>x</i>", "event:link0")})));
  const auto records = ReadAll(reader);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].word, "<img src=x onerror=alert(1)>");
  EXPECT_EQ(records[0].relation, "<script>");
  EXPECT_EQ(records[1].relation, "\"><b>");
  EXPECT_EQ(records[1].translation, "event:link0");
}

TEST(SearchReply, ContentKeyFromTheKeyFile) {
  server_test::TempFolder folder("client-keyfile");
  // A fixed seed gives the same keys on each run.
  std::mt19937_64 random(7);
  const CDictionaryKeys keys = CDictionaryKeys::Generate(random);
  // Save returns an empty text on success.
  ASSERT_EQ(keys.Save(folder.Path() / CDictionaryKeys::kKeyFileName), "");
  // The folder is accepted with and without a slash at its end, and a folder that does not exist
  // gives an empty key.
  EXPECT_EQ(LoadContentKey(folder.Path().string()), keys.ContentKey());
  EXPECT_EQ(LoadContentKey(folder.Path().string() + "/"), keys.ContentKey());
  EXPECT_EQ(LoadContentKey((folder.Path() / "missing").string()), "");
}

}  // namespace
