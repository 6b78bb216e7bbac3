/*
 * Checks how a byte stream is cut into messages at NUL bytes, and how long a failed connection may
 * be retried. The framer tests feed chunks in various splits and compare what is delivered,
 * dropped and still held back, then try its size limit and its strict mode. Once either of these
 * has stopped a framer, it takes nothing more. The retry tests use a clock moved by hand, so the
 * time limits are checked without waiting.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ConnectRetryPolicy.h"
#include "foundation/MessageFramer.h"

namespace {

using namespace std::string_literals;

TEST(MessageFramerTest, CutsTheStreamAtEachNul) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> messages;
    // Counts pieces that a NUL ended but that hold no end tag.
    std::size_t dropped;
    // Bytes held back because their NUL has not come: "<xml>a</xml>" alone leaves 12.
    std::size_t pending;
  };
  // The s suffix matters: built from a plain literal, a string would stop at its first NUL and the
  // cases would lose their separators.
  const Case cases[] = {
      {"one message", {"<xml>a</xml>\0"s}, {"<xml>a</xml>"}, 0, 0},
      {"two in one read", {"<xml>1</xml>\0<xml>2</xml>\0"s}, {"<xml>1</xml>", "<xml>2</xml>"}, 0, 0},
      {"split inside the end tag", {"<xml>a</x", "ml>", "\0"s}, {"<xml>a</xml>"}, 0, 0},
      {"NUL in the next read with the next message",
       {"<xml>1</xml>", "\0<xml>2</xml>\0"s},
       {"<xml>1</xml>", "<xml>2</xml>"},
       0,
       0},
      {"end tag but no NUL yet", {"<xml>a</xml>"}, {}, 0, 12},
      {"no end tag before the NUL is dropped",
       {"garbage\0<xml>ok</xml>\0"s},
       {"<xml>ok</xml>"},
       1,
       0},
      {"empty frames are dropped", {"\0\0<xml/></xml>\0"s}, {"<xml/></xml>"}, 2, 0},
      {"end tag anywhere counts", {"<xml></xml>trailing\0"s}, {"<xml></xml>trailing"}, 0, 0},
      {"a started message waits", {"<xml>1</xml>\0<xml>"s}, {"<xml>1</xml>"}, 0, 5},
  };
  for (const Case& c : cases) {
    CMessageFramer framer(1000);
    std::vector<std::string> messages;
    // Feed adds to the vector and does not clear it, so messages gather over the chunks of a case.
    for (const std::string& chunk : c.chunks) EXPECT_TRUE(framer.Feed(chunk, messages)) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
    EXPECT_EQ(framer.GetDroppedCount(), c.dropped) << c.what;
    EXPECT_EQ(framer.GetPendingSize(), c.pending) << c.what;
  }
}

TEST(MessageFramerTest, ByteByByteGivesOneMessage) {
  const std::string wire = "<xml><command type=\"search\"/></xml>\0"s;
  CMessageFramer framer(1000);
  std::vector<std::string> messages;
  for (char c : wire) ASSERT_TRUE(framer.Feed(std::string_view(&c, 1), messages));
  // The delivered message is the wire text without its closing NUL.
  EXPECT_EQ(messages, std::vector<std::string>{wire.substr(0, wire.size() - 1)});
}

TEST(MessageFramerTest, SizeLimit) {
  const std::string atLimit = "<xml>" + std::string(4, 'x') + "</xml>";  // 15 bytes
  ASSERT_EQ(atLimit.size(), 15u);
  {
    CMessageFramer framer(15);
    std::vector<std::string> messages;
    // The NUL is not counted, so 15 bytes of text pass a limit of 15.
    EXPECT_TRUE(framer.Feed(atLimit + '\0', messages));
    EXPECT_EQ(messages.size(), 1u);
  }
  {
    // One byte more, arriving in pieces: refused as soon as it is too long,
    // also before its NUL comes, and nothing is taken afterwards.
    CMessageFramer framer(15);
    std::vector<std::string> messages;
    EXPECT_TRUE(framer.Feed(atLimit.substr(0, 10), messages));
    // Ten bytes are already held, and the other five plus "x" make 16, one over the limit.
    EXPECT_FALSE(framer.Feed(atLimit.substr(10) + "x", messages));
    EXPECT_TRUE(framer.HasOverflowed());
    EXPECT_FALSE(framer.Feed("<xml></xml>\0"s, messages));
    EXPECT_TRUE(messages.empty());
    // The refused bytes are let go, so a stopped framer holds no data.
    EXPECT_EQ(framer.GetPendingSize(), 0u);
  }
  {
    // Messages before the long one in the same read are still delivered.
    CMessageFramer framer(15);
    std::vector<std::string> messages;
    EXPECT_FALSE(framer.Feed("<xml>1</xml>\0"s + std::string(20, 'y'), messages));
    EXPECT_EQ(messages, std::vector<std::string>{"<xml>1</xml>"});
  }
  {
    // A raised limit applies to the message under way.
    CMessageFramer framer(15);
    std::vector<std::string> messages;
    framer.SetMaxMessageSize(100);
    // The message is 50 + 6 = 56 bytes, too long for the first limit but within the raised one.
    EXPECT_TRUE(framer.Feed(std::string(50, 'z') + "</xml>\0"s, messages));
    EXPECT_EQ(messages.size(), 1u);
  }
}

TEST(MessageFramerTest, TextThatIsNoMessageEndsTheStreamWhenAsked) {
  CMessageFramer framer(1000);
  // Without this setting, a piece without an end tag is only counted as dropped and the stream
  // goes on, as the table in the first test shows.
  framer.SetStopAtNonMessage(true);
  std::vector<std::string> messages;
  EXPECT_TRUE(framer.Feed("<xml>1</xml>\0"s, messages));
  // Messages before it still count; nothing after it is taken.
  EXPECT_FALSE(framer.Feed("<xml>2</xml>\0junk\0<xml>3</xml>\0"s, messages));
  // The flag is set for this stop too, so it means that the stream has ended and not only that a
  // message was too long.
  EXPECT_TRUE(framer.HasOverflowed());
  EXPECT_FALSE(framer.Feed("<xml>4</xml>\0"s, messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"<xml>1</xml>", "<xml>2</xml>"}));
  // Only the junk is counted. What came after it was refused without being looked at as a message.
  EXPECT_EQ(framer.GetDroppedCount(), 1u);
}

// A clock the test moves by hand.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  CConnectRetryPolicy::Clock Get() {
    // The function keeps a pointer to this clock, so the clock has to outlive the policy. The
    // tests ensure this by declaring it first.
    return [this] { return now; };
  }
};

TEST(ConnectRetryPolicyTest, CountsRetries) {
  struct Case {
    int retries;
    int attempts;
  };
  // The number given counts retries after the first attempt, so 5 allows 6 attempts. A negative
  // number acts like 0.
  for (const Case c : {Case{5, 6}, Case{2, 3}, Case{0, 1}, Case{-3, 1}}) {
    FakeClock clock;
    CConnectRetryPolicy policy(c.retries, clock.Get());
    // The first attempt needs no permission, so counting starts at 1.
    int attempts = 1;
    while (policy.RetryAfterFailure()) ++attempts;
    EXPECT_EQ(attempts, c.attempts) << c.retries;
  }
}

TEST(ConnectRetryPolicyTest, StopsAfterTenSeconds) {
  using std::chrono::milliseconds;
  FakeClock clock;
  // With 100 retries allowed, only the time limit can end this run.
  CConnectRetryPolicy policy(100, clock.Get());
  // One attempt gets at most 5 seconds, even though the full 10 are left.
  EXPECT_EQ(policy.AttemptTimeout(), milliseconds(5000));
  clock.now += milliseconds(7000);
  // After 7 of the 10 seconds, the remaining 3 are less than the usual 5.
  EXPECT_EQ(policy.AttemptTimeout(), milliseconds(3000));
  EXPECT_TRUE(policy.RetryAfterFailure());
  // The clock is now at 9.5 seconds, so the half second left is raised to the minimum.
  clock.now += milliseconds(2500);
  EXPECT_EQ(policy.AttemptTimeout(), milliseconds(1000));  // never below a second
  clock.now += milliseconds(500);
  EXPECT_TRUE(policy.RetryAfterFailure());  // exactly 10 s: still within
  clock.now += milliseconds(1);
  EXPECT_FALSE(policy.RetryAfterFailure());
  // A minute later counts as a minute, not as "zero seconds past the minute".
  FakeClock later;
  CConnectRetryPolicy minute(5, later.Get());
  later.now += milliseconds(61000);
  EXPECT_FALSE(minute.RetryAfterFailure());
}

}  // namespace
