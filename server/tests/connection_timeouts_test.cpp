// When a connection's login or message is late.
#include <gtest/gtest.h>

#include "server/ConnectionTimeOuts.h"

namespace {

using std::chrono::milliseconds;

TEST(ConnectionTimeOutsTest, TheSweepComesAQuarterOfTheShorterTimeOutAfterWithinBounds) {
  struct Case {
    milliseconds login, message, sweep;
  };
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

TEST(ConnectionTimeOutsTest, ALateLoginOrAStalledMessageIsDue) {
  using Clock = CConnectionTimeOuts::Clock;
  const CConnectionTimeOuts timeOuts(milliseconds(1000), milliseconds(300));
  const Clock::time_point start{};
  CConnectionTimeOuts::Marks marks(start);
  marks.Heard(start + milliseconds(900));
  struct Case {
    const char* what;
    milliseconds at;
    bool loggedIn, messageOwed, due;
  };
  const Case cases[] = {
      {"not logged in yet", milliseconds(999), false, false, false},
      {"login late", milliseconds(1000), false, false, true},
      {"logged in", milliseconds(5000), true, false, false},
      {"a message owed, silent not long", milliseconds(1199), true, true, false},
      {"a message owed, silent too long", milliseconds(1200), true, true, true},
      {"the server keeps it waiting", milliseconds(5000), true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeOuts.IsDue(marks, start + c.at, c.loggedIn, c.messageOwed), c.due) << c.what;
  }
}

}  // namespace
