// How one connection's bytes become messages: cut at each NUL across reads,
// bounded in length as the bytes come, held back while a reply is deferred.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/MessageReader.h"

namespace {

using namespace std::string_literals;

// Feeds `bytes` and returns the texts of the messages handed on that are
// messages to serve (hold "</xml>").
std::vector<std::string> FeedAll(CMessageReader& reader, const std::string& bytes, bool* fits = nullptr) {
  std::vector<std::string> served;
  const bool fitted = reader.Feed(bytes.data(), bytes.size(), [&served](CMessageReader::Ended& message) {
    if (message.IsXml()) served.push_back(message.Take());
    return true;
  });
  if (fits) *fits = fitted;
  return served;
}

TEST(MessageReaderTest, CutsTheBytesIntoMessagesAcrossReads) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<std::string> served;
    std::string unfinished;
    std::uint64_t ended;
  };
  const Case cases[] = {
      {"one message", {"<xml>a</xml>\0"s}, {"<xml>a</xml>"}, "", 1},
      {"two in one read", {"<xml>1</xml>\0<xml>2</xml>\0"s}, {"<xml>1</xml>", "<xml>2</xml>"}, "", 2},
      {"split inside the end tag", {"<xml>a</x", "ml>", "\0"s}, {"<xml>a</xml>"}, "", 1},
      {"the NUL with the next message", {"<xml>1</xml>", "\0<xml>2"s}, {"<xml>1</xml>"}, "<xml>2", 1},
      {"no end tag: ended, not served", {"junk\0<xml/></xml>\0"s}, {"<xml/></xml>"}, "", 2},
      {"empty ones end too", {"\0\0"s}, {}, "", 2},
      {"the end tag anywhere", {"</xml>trailing\0"s}, {"</xml>trailing"}, "", 1},
  };
  for (const Case& c : cases) {
    CMessageReader reader(1000);
    std::vector<std::string> served;
    for (const std::string& read : c.reads) {
      for (std::string& text : FeedAll(reader, read)) served.push_back(std::move(text));
    }
    EXPECT_EQ(served, c.served) << c.what;
    EXPECT_EQ(reader.GetUnfinished(), c.unfinished) << c.what;
    EXPECT_EQ(reader.GetUnfinishedNumber(), c.ended) << c.what;
  }
}

TEST(MessageReaderTest, AMessagePastTheLimitFailsAsItsBytesCome) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    bool fits;
  };
  const Case cases[] = {
      {"at the limit", {"<xml>1234</xml>\0"s}, true},
      {"one byte more", {"<xml>12345</xml>\0"s}, false},
      {"one more, no NUL yet", {"<xml>12345</xml>"}, false},
      {"one more over two reads", {"<xml>123", "45</xml>"}, false},
      {"each message on its own", {"<xml>1234</xml>\0<xml>1234</xml>\0"s, "<xml>1234</xml>"}, true},
  };
  for (const Case& c : cases) {
    CMessageReader reader(15);
    bool fits = true;
    for (const std::string& read : c.reads) {
      FeedAll(reader, read, &fits);
      if (!fits) break;
    }
    EXPECT_EQ(fits, c.fits) << c.what;
  }

  // A handler may raise the limit (an administrator logged in): the bytes
  // after that message are measured by the new one.
  CMessageReader reader(15);
  const std::string bytes = "<xml>1</xml>\0<xml>a longer message</xml>\0"s;
  std::vector<std::string> served;
  EXPECT_TRUE(reader.Feed(bytes.data(), bytes.size(), [&](CMessageReader::Ended& message) {
    served.push_back(message.Take());
    reader.SetLimit(100);
    return true;
  }));
  EXPECT_EQ(served.size(), 2u);
}

TEST(MessageReaderTest, TheBytesAfterADeferredMessageWaitForItsReply) {
  for (const bool assembled : {false, true}) {
    CMessageReader reader(1000);
    const std::string first = "<xml>first</xml>";
    std::string bytes = first + "\0<xml>second</xml>\0<xml>thi"s;
    std::vector<std::string> served;
    auto deliver = [&](CMessageReader::Ended& message) {
      served.push_back(message.Take());
      if (served.size() == 1) reader.Defer();
      return true;
    };
    if (assembled) {  // the deferred message from the buffer of an earlier read
      reader.Feed(bytes.data(), 5, deliver);
      bytes.erase(0, 5);
    }
    EXPECT_TRUE(reader.Feed(bytes.data(), bytes.size(), deliver));
    ASSERT_EQ(served, std::vector<std::string>{first}) << assembled;
    EXPECT_TRUE(reader.IsDeferred());
    EXPECT_EQ(reader.GetDeferredBytes(), first.size());
    EXPECT_EQ(reader.GetDeferredNumber(), 0u);
    EXPECT_EQ(reader.GetUnfinished(), "");

    const std::string held = reader.Resume();
    EXPECT_EQ(held, "<xml>second</xml>\0<xml>thi"s);
    EXPECT_FALSE(reader.IsDeferred());
    EXPECT_EQ(reader.GetDeferredBytes(), 0u);
    EXPECT_TRUE(reader.Feed(held.data(), held.size(), deliver));
    EXPECT_EQ(served.back(), "<xml>second</xml>");
    EXPECT_EQ(reader.GetUnfinished(), "<xml>thi");
  }
}

TEST(MessageReaderTest, ReadingStopsWhenTheHandlerSaysSo) {
  CMessageReader reader(1000);
  const std::string bytes = "<xml>1</xml>\0<xml>2</xml>\0<xml>3"s;
  int handed = 0;
  EXPECT_TRUE(reader.Feed(bytes.data(), bytes.size(), [&handed](CMessageReader::Ended&) { return ++handed < 1; }));
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(reader.GetUnfinished(), "");
  EXPECT_EQ(reader.Resume(), "");
}

TEST(MessageReaderTest, BuffersOfLongMessagesGrowInOneStepAndAreGivenBack) {
  CMessageReader reader(std::size_t{64} << 20);
  const std::string piece(CMessageReader::kKeptCapacity, 'x');
  FeedAll(reader, piece);
  FeedAll(reader, piece);
  // Not doubled step by step up to the limit: one step to at least this.
  EXPECT_GE(reader.GetUnfinished().capacity(), CMessageReader::kLargeMessageStep);
  // Ended and not kept by the handler: the large buffer goes.
  FeedAll(reader, "\0"s);
  EXPECT_LE(reader.GetUnfinished().capacity(), CMessageReader::kKeptCapacity);

  // A small one's buffer, when the handler did not keep the text, stays
  // for the next message.
  FeedAll(reader, "a text long enough to leave the short string's own buffer");
  const std::size_t capacity = reader.GetUnfinished().capacity();
  FeedAll(reader, "\0"s);
  EXPECT_EQ(reader.GetUnfinished(), "");
  EXPECT_GE(reader.GetUnfinished().capacity(), capacity);
}

TEST(MessageReaderTest, BeforeLoginAllThatIsSentCountsAsOneMessage) {
  CMessageReader reader(10);
  EXPECT_EQ(reader.GetPieceBeforeLogin(65536), 11u);  // and one byte that shows it sent too much
  EXPECT_TRUE(reader.CountBeforeLogin(4));
  EXPECT_EQ(reader.GetPieceBeforeLogin(65536), 7u);
  EXPECT_EQ(reader.GetPieceBeforeLogin(3), 3u);
  EXPECT_TRUE(reader.CountBeforeLogin(6));
  EXPECT_EQ(reader.GetPieceBeforeLogin(65536), 1u);
  EXPECT_FALSE(reader.CountBeforeLogin(1));
  EXPECT_EQ(reader.GetPieceBeforeLogin(65536), 1u);
}

}  // namespace
