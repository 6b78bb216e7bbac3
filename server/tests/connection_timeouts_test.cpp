// When a connection's login or message is late.
#include <gtest/gtest.h>

#include "server/ConnectionTimeOuts.h"

namespace {

using std::chrono::milliseconds;

TEST(ConnectionTimeOutsTest, TheSweepComesAQuarterOfTheShorterTimeOutAfterWithinBounds) {
  struct Case {
    milliseconds login, message, sweep;
  };
  // 30000 / 4 is 7500 ms, cut to 1000; 400 / 4 is 100 and 200 / 4 is 50, both taken as they are; 8
  // / 4 is 2, raised to 5.
  const Case cases[] = {
      {milliseconds(60000), milliseconds(30000), milliseconds(1000)},
      {milliseconds(400), milliseconds(2000), milliseconds(100)},
      {milliseconds(2000), milliseconds(200), milliseconds(50)},
      {milliseconds(8), milliseconds(1000), milliseconds(5)},
  };
  for (const Case& c : cases) {
    const CConnectionTimeOuts timeOuts(c.login, c.message);
    EXPECT_EQ(timeOuts.GetSweepInterval(), c.sweep) << c.login.count() << " " << c.message.count();
  }
  const CConnectionTimeOuts defaults;
  EXPECT_EQ(defaults.GetLogin(), CConnectionTimeOuts::kDefaultLogin);
  EXPECT_EQ(defaults.GetMessage(), CConnectionTimeOuts::kDefaultMessage);
}

// IsDue judges from the marks and the time it is given, so the test makes up its times from the
// clock's epoch and checks both sides of a limit without sleeping.
TEST(ConnectionTimeOutsTest, ALateLoginAStalledMessageOrAClientsMessageTakingTooLongIsDue) {
  using Clock = CConnectionTimeOuts::Clock;
  using Peer = CConnectionTimeOuts::Peer;
  const CConnectionTimeOuts timeOuts(milliseconds(1000), milliseconds(300));
  // A whole message may take ten times the 300 ms of silence allowed; the trickling rows and the
  // last two checks rest on these 3000 ms, hence the ASSERT.
  ASSERT_EQ(timeOuts.GetWholeMessage(), milliseconds(3000));
  const Clock::time_point start{};
  // A message begun at 500 ms; its last byte came at 900 ms.
  CConnectionTimeOuts::Marks marks(start);
  marks.Began(start + milliseconds(500));
  marks.Heard(start + milliseconds(900), 1);
  // The same, but the server kept it waiting from 1000 ms to 2000 ms.
  CConnectionTimeOuts::Marks waited = marks;
  waited.WaitBegan(start + milliseconds(1000));
  // Silence now counts from the end of the wait, not from the byte at 900 ms: 2000 + 300 is 2300
  // ms.
  waited.WaitEnded(start + milliseconds(2000));
  // Each 200 ms, one more byte: it never stays silent.
  CConnectionTimeOuts::Marks trickling = marks;
  // Gaps of 200 ms stay below the 300 allowed, which leaves the whole time, 500 + 3000, as the one
  // reason to be due at 3500 ms.
  for (int at = 1100; at <= 4500; at += 200) trickling.Heard(start + milliseconds(at), 1);
  struct Case {
    const char* what;
    // A reference, so a row sees the marks as they are when the loop runs; the bytes added to
    // `waited` further down must come after it, or they would change its rows.
    const CConnectionTimeOuts::Marks& marks;
    milliseconds at;
    Peer peer;
    bool messageOwed, due;
  };
  // The limit itself is already late: due at 1000, not at 999. A login counts from the
  // connection's start, whatever bytes came since, while a logged-in client that owes no message
  // may stay silent.
  const Case cases[] = {
      {"not logged in yet", marks, milliseconds(999), Peer::kNotLoggedIn, false, false},
      {"login late", marks, milliseconds(1000), Peer::kNotLoggedIn, false, true},
      {"logged in", marks, milliseconds(5000), Peer::kClient, false, false},
      {"a message owed, silent not long", marks, milliseconds(1199), Peer::kClient, true, false},
      {"a message owed, silent too long", marks, milliseconds(1200), Peer::kClient, true, true},
      {"the server keeps it waiting", marks, milliseconds(5000), Peer::kClient, false, false},
      {"silent since the server's wait, not long", waited, milliseconds(2299), Peer::kClient, true, false},
      {"silent since the server's wait, too long", waited, milliseconds(2300), Peer::kClient, true, true},
      {"trickling within its whole time", trickling, milliseconds(3499), Peer::kClient, true, false},
      {"trickling past its whole time", trickling, milliseconds(3500), Peer::kClient, true, true},
      {"an administrator may trickle", trickling, milliseconds(4600), Peer::kAdministrator, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeOuts.IsDue(c.marks, start + c.at, c.peer, c.messageOwed), c.due) << c.what;
  }
  // The server's wait does not count against the whole message: it began at
  // 500 ms and waited a second, so it may go on until 4500 ms.
  for (int at = 2100; at <= 4500; at += 200) waited.Heard(start + milliseconds(at), 1);
  EXPECT_FALSE(timeOuts.IsDue(waited, start + milliseconds(4499), Peer::kClient, true));
  EXPECT_TRUE(timeOuts.IsDue(waited, start + milliseconds(4500), Peer::kClient, true));
}

TEST(ConnectionTimeOutsTest, AMessageStallsWhenLessThanItsProgressCameWithinTheStallTime) {
  using Clock = CConnectionTimeOuts::Clock;
  const Clock::time_point start{};
  const auto stall = CConnectionTimeOuts::kPassStall;
  const std::size_t kilobyte = CConnectionTimeOuts::kPassProgressBytes;
  const milliseconds step = stall / 4;
  struct Case {
    const char* what;
    std::size_t bytesPerStep;  // every quarter of the stall time
    bool stalled;
  };
  // A slow line brings half the progress each step, so the full amount every two steps, within the
  // stall time of four. The row a few bytes short brings four times a quarter less one byte, at
  // least 4 bytes too few.
  const Case cases[] = {
      {"a slow line", kilobyte / 2, false},
      {"one byte at a time", 1, true},
      {"a few bytes short", kilobyte / 4 - 1, true},
      {"nothing", 0, true},
  };
  for (const Case& c : cases) {
    CConnectionTimeOuts::Marks marks(start);
    marks.Began(start);
    Clock::time_point now = start;
    bool stalled = false;
    for (int i = 1; i <= 40 && !stalled; ++i) {
      now += step;
      if (c.bytesPerStep > 0) marks.Heard(now, c.bytesPerStep);
      stalled = CConnectionTimeOuts::HasStalled(marks, now);
    }
    EXPECT_EQ(stalled, c.stalled) << c.what;
  }
  // A message begun, or a wait of the server's ended, starts it anew.
  CConnectionTimeOuts::Marks marks(start);
  EXPECT_TRUE(CConnectionTimeOuts::HasStalled(marks, start + stall));
  marks.Began(start + stall);
  EXPECT_FALSE(CConnectionTimeOuts::HasStalled(marks, start + stall + step));
  marks.WaitBegan(start + 2 * stall);
  marks.WaitEnded(start + 5 * stall);
  // The count restarts at 5 stall times, when the wait ended: 5.75 is still within, 6 is not.
  EXPECT_FALSE(CConnectionTimeOuts::HasStalled(marks, start + 6 * stall - step));
  EXPECT_TRUE(CConnectionTimeOuts::HasStalled(marks, start + 6 * stall));
}

}  // namespace
