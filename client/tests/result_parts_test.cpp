// The result pages' parts alone: the reader of the replies with its key,
// the view with its page size, and the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/ClientMainView.h"
#include "client/ReplyDecoder.h"
#include "client/ResultPageLayout.h"
#include "client/StatusLine.h"
#include "client/tests/client_support.h"
#include "platform/testing/TempFolder.h"

namespace {

using client_test::DictResult;
using client_test::Reply;
using client_test::UserResult;

// Returns an empty list both for a refused reply and for one without records, so callers check the
// size before they index. One record object is reused for each call of Next and copied into the
// list.
std::vector<CResultRecord> ReadAll(CReplyDecoder& decoder, const std::string& reply) {
  std::vector<CResultRecord> records;
  if (!decoder.SetReply(reply)) return records;
  CResultRecord record;
  while (decoder.Next(record)) records.push_back(record);
  return records;
}

TEST(ReplyDecoderTest, TheKeyGivenDecodesTheDictionaries) {
  platform::testing::TempFolder folder("decoder-key");
  CReplyDecoder decoder(folder.Path().string() + "/", client_test::kTestKey);
  EXPECT_EQ(decoder.Header().direction, "up");  // no reply yet
  CResultRecord record;
  // Asking for a record before any reply was set must end cleanly with false.
  EXPECT_FALSE(decoder.Next(record));
  const auto records = ReadAll(decoder, Reply("down", 2,
                                              {DictResult("25", "HAUS", "", "Haus", "house"),
                                               UserResult("1234567890123", "ZAUBER", "m", "Zauber", "magic")}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].word, "Haus");
  EXPECT_EQ(records[1].word, "Zauber");
  EXPECT_EQ(decoder.Header().direction, "down");
  EXPECT_EQ(decoder.Header().resultCount, 2);
  std::string keyFile;
  // The key came in through the constructor, so decoding a dictionary row leaves no report behind,
  // although the folder holds no key file.
  EXPECT_FALSE(decoder.TakeMissingKeyReport(keyFile));
  EXPECT_FALSE(decoder.SetReply("no reply"));
}

// Without a key file the dictionaries' rows are told once, naming the file;
// a key file put there later is read at the next reply.
TEST(ReplyDecoderTest, AMissingKeyIsToldOnceAndLookedForAgain) {
  platform::testing::TempFolder folder("decoder-nokey");
  const std::filesystem::path client = folder.Path() / "Client";
  std::filesystem::create_directories(client);
  std::filesystem::create_directories(folder.Path() / "Server");
  CReplyDecoder decoder(client.string() + "/", "");
  std::string keyFile;
  // The user entry has to come before any dictionary row: the report is given only once, so after
  // one had been taken this check would pass for the wrong reason.
  ReadAll(decoder, Reply("up", 1, {UserResult("1234567890123", "ZAUBER", "m", "Zauber", "magic")}));
  EXPECT_FALSE(decoder.TakeMissingKeyReport(keyFile));  // user entries need no key

  const std::string reply = Reply("up", 1, {DictResult("25", "HAUS", "", "Haus", "house")});
  // The row is still delivered when its key is missing; only the report tells the caller about it.
  ASSERT_EQ(ReadAll(decoder, reply).size(), 1u);
  ASSERT_TRUE(decoder.TakeMissingKeyReport(keyFile));
  // The file named is the one in the client's own folder, even though a Server folder exists
  // beside it.
  EXPECT_EQ(keyFile, (client / "Kelmorad.key").string());
  ReadAll(decoder, reply);
  EXPECT_FALSE(decoder.TakeMissingKeyReport(keyFile));

  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the decoder looks for it.
  std::ofstream(client / "Kelmorad.key", std::ios::binary)
      << "ArchivePassword=x\nContentKey=" << client_test::kTestKey << "\nCheckConstant=00000000\n";
  const auto records = ReadAll(decoder, reply);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].word, "Haus");
}

TEST(ResultPageLayoutTest, ViewsAndTheirPageSizes) {
  CResultPageLayout layout;
  EXPECT_EQ(layout.View(), -1);
  EXPECT_EQ(layout.PageSize(), 100);
  EXPECT_EQ(layout.AreaWidth(), 790);
  struct Case {
    int asked;
    int before;
    int chosen;
  };
  // Asking for -1 switches to the other view, or to rich text when none was chosen; the unknown 7
  // after HTML also gives rich text.
  const Case cases[] = {{VIEW_HTML, -1, VIEW_HTML},         {-1, VIEW_HTML, VIEW_RICHTEXT},
                        {-1, VIEW_RICHTEXT, VIEW_HTML},     {-1, -1, VIEW_RICHTEXT},
                        {7, VIEW_HTML, VIEW_RICHTEXT},      {VIEW_RICHTEXT, VIEW_HTML, VIEW_RICHTEXT}};
  for (const Case& c : cases) {
    CResultPageLayout l;
    // A starting view of -1 means a fresh layout. Passing it to SetView would already choose rich
    // text.
    if (c.before != -1) l.SetView(c.before);
    EXPECT_EQ(l.SetView(c.asked), c.chosen) << c.asked << " after " << c.before;
    EXPECT_EQ(l.View(), c.chosen);
  }
  layout.UpdatePageSize(240);
  EXPECT_EQ(layout.PageSize(), 100);  // no view yet
  layout.SetView(VIEW_HTML);
  layout.UpdatePageSize(240);
  EXPECT_EQ(layout.PageSize(), 60);
  layout.SetView(VIEW_RICHTEXT);
  // The rich text size depends on these metrics, so they are set before the update: (1040 - 140) /
  // 16 gives 56 whole lines.
  layout.SetScreenMetrics(1040, 96);
  layout.UpdatePageSize(240);  // 16 pixels a line
  EXPECT_EQ(layout.PageSize(), (1040 - 140) / 16);
  layout.SetAreaWidth(500);
  EXPECT_EQ(layout.AreaWidth(), 500);
}

TEST(ResultPageLayoutTest, RichPageSize) {
  struct Case {
    int height, dpi, twips, size;
  };
  // At 96 dpi, 240 twips are 240 * 96 / 1440 = 16 pixels. A height of 300 expects 11, not the 10
  // that (300 - 140) / 16 gives; a height or dpi of zero gives the default of 100; 1 twip counts
  // as a full pixel, hence 800 - 140 = 660.
  const Case cases[] = {{1040, 96, 240, 56}, {300, 96, 240, 11}, {0, 96, 240, 100},
                        {800, 0, 240, 100},  {800, 96, 1, 660}};
  for (const Case& c : cases)
    EXPECT_EQ(CResultPageLayout::RichPageSize(c.height, c.dpi, c.twips), c.size) << c.height << " " << c.twips;
}

TEST(StatusLineTest, TextsAndNumberWrittenAndFitted) {
  CStatusLine line;
  EXPECT_EQ(line.Text(), "");
  // Nothing is left to shorten here, so fitting must end even though the measure refuses every
  // text.
  EXPECT_EQ(line.Fitted([](const std::string&) { return false; }), "");
  line.Set("Ready", {}, 0);
  EXPECT_EQ(line.Text(), "Ready");
  line.Set("From \"%s\"", {"Haus"}, 0);
  EXPECT_EQ(line.Text(), "From \"Haus\"");
  line.Set("\"%s\" from \"%s\": %d", {"*haus*", "Hausmeisterwohnung"}, 42);
  EXPECT_EQ(line.Text(), "\"*haus*\" from \"Hausmeisterwohnung\": 42");
  EXPECT_EQ(line.Fitted([](const std::string&) { return true; }), line.Text());
  // The full text has 38 characters, so this limit of 30 forces shortening. The byte 0x85 looked
  // for below is the ellipsis in code page 1252, and the number at the end must survive.
  const std::string fitted = line.Fitted([](const std::string& text) { return text.size() <= 30; });
  EXPECT_LE(fitted.size(), 30u);
  EXPECT_NE(fitted.find('\x85'), std::string::npos) << fitted;
  EXPECT_EQ(fitted.substr(fitted.size() - 4), ": 42") << fitted;
  // Fitting returns a shortened copy and leaves the stored text whole, so a later call with more
  // room can show all of it.
  EXPECT_EQ(line.Text(), "\"*haus*\" from \"Hausmeisterwohnung\": 42");
}

}  // namespace
