// The parts of the console's main model, each alone: the queue of error
// messages, the record of the last login and what the server told of itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/AdminErrorQueue.h"
#include "console/AdminLoginRecord.h"
#include "console/AdminServerState.h"
#include "console/ConsoleStrings.h"
#include "console/tests/console_support.h"
#include "foundation/XmlDoc.h"

namespace {

using console_test::ConsoleEnvironment;

// An error counts as a duplicate only while one with the same text and the same title is waiting.
// When the queue is full, the new error is dropped and counted; those already waiting keep their
// places.
TEST(AdminErrorQueue, KeepsEachErrorOnceInOrderAndCountsThoseBeyondItsBound) {
  CAdminErrorQueue queue;
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_FALSE(queue.TakeNext());
  queue.Add("Platte voll", "Fehler");
  queue.Add("Platte voll", "Fehler");    // waits already
  queue.Add("Platte voll", "Hinweis");   // another title: another message
  EXPECT_EQ(queue.QueuedCount(), 2u);
  // Two errors wait already, so the loop adds kMaxQueued + 1 more. Of these kMaxQueued - 2 fit and
  // 3 are dropped. The number in the text keeps them from being taken for duplicates.
  for (std::size_t i = queue.QueuedCount(); i < CAdminErrorQueue::kMaxQueued + 3; ++i) {
    queue.Add("error " + std::to_string(i), "Fehler");
  }
  EXPECT_EQ(queue.QueuedCount(), CAdminErrorQueue::kMaxQueued);
  EXPECT_EQ(queue.DroppedCount(), 3u);
  EXPECT_EQ(queue.TakeNext(), (CAdminErrorQueue::Error{"Platte voll", "Fehler"}));
  EXPECT_EQ(queue.TakeNext(), (CAdminErrorQueue::Error{"Platte voll", "Hinweis"}));
  // One taken: the same text may wait again.
  queue.Add("Platte voll", "Fehler");
  // Two were taken and one was added, hence one below the bound.
  EXPECT_EQ(queue.QueuedCount(), CAdminErrorQueue::kMaxQueued - 1);
  // Reading the count this way also resets it, so the same losses are not reported twice.
  EXPECT_EQ(queue.TakeDropped(), 3u);
  EXPECT_EQ(queue.TakeDropped(), 0u);
  queue.Clear();
  EXPECT_TRUE(queue.IsEmpty());
}

// A login record starts out as a failure to reach the server, whatever the token's state. The
// token's own failure is worked out separately and becomes the record's failure once SetFailure is
// called with it.
TEST(AdminLoginRecord, TheFailureOfEachTokenStateAndItsMessage) {
  ConsoleEnvironment env("login-record");
  struct Case {
    CLoginToken::State state;
    int error;
    AdminLoginFailure failure;
    const char* language;
    // A part of the expected message; null for the usable token, which has no failure text to
    // check.
    const char* says;
  };
  const Case cases[] = {
      {CLoginToken::State::Ok, 0, AdminLoginFailure::None, "DE", nullptr},
      {CLoginToken::State::Missing, ENOENT, AdminLoginFailure::TokenMissing, "EN", "administration token /run/T is missing"},
      {CLoginToken::State::Unreadable, EACCES, AdminLoginFailure::TokenUnreadable, "DE",
       "Verwaltungsschl\xFCssel /run/T nicht lesen (Zugriff verweigert)"},
      {CLoginToken::State::Unreadable, EACCES, AdminLoginFailure::TokenUnreadable, "EN",
       "administration token /run/T (Permission denied)"},
      {CLoginToken::State::Unreadable, EIO, AdminLoginFailure::TokenUnreadable, "DE", "(Ein-/Ausgabefehler)"},
      {CLoginToken::State::Invalid, 0, AdminLoginFailure::TokenInvalid, "EN", "/run/T is unusable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(static_cast<int>(c.failure)));
    // The environment is shared by the cases, so the language is set anew for each.
    env.app.SetLanguage(c.language);
    CLoginToken token;
    token.state = c.state;
    token.path = "/run/T";
    token.error = c.error;
    // A marker that must not reach the user: the message has to word the cause from the error
    // number in the console's language, EACCES being Zugriff verweigert or Permission denied.
    token.reason = "English words";
    CAdminLoginRecord record;
    record.Begin(token, 47011);
    // Until the server answered: no server.
    EXPECT_EQ(record.Failure(), AdminLoginFailure::NoServer);
    EXPECT_EQ(record.FailureText(env.app, "anna"), env.app.Text(console::IDS_NO_CONNECTION));
    EXPECT_EQ(record.FailureOfToken(), c.failure);
    record.SetFailure(record.FailureOfToken());
    if (c.says == nullptr) continue;
    const std::string text = record.FailureText(env.app, "anna");
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_NE(text.find("47011"), std::string::npos) << text;
    EXPECT_EQ(text.find("English words"), std::string::npos) << text;
  }
}

// Both switches are on until a push says otherwise. TakeSysLogin and TakeSwitch return whether
// anything changed, not whether the input was understood.
TEST(AdminServerState, NamesFromTheLoginReplyAndSwitchesFromPushes) {
  CAdminServerState state;
  EXPECT_TRUE(state.IsUserDicEnabled());
  EXPECT_TRUE(state.IsMacrosEnabled());
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc("<xml><system type=\"syslogin\"><fullappname>Full V. 2012</fullappname><appname>Short"
                         "</appname></system></xml>"));
  ASSERT_TRUE(doc.FindElem("xml") && doc.FindChildElem("system"));
  EXPECT_TRUE(state.TakeSysLogin(doc));
  EXPECT_EQ(state.FullAppName(), "Full V. 2012");
  EXPECT_EQ(state.AppName(), "Short");
  // TakeSysLogin reads from the document's current position, so the document is rewound and the
  // system element looked up again before the second call.
  doc.ResetPos();
  ASSERT_TRUE(doc.FindElem("xml") && doc.FindChildElem("system"));
  EXPECT_FALSE(state.TakeSysLogin(doc));  // the same names again

  struct Case {
    const char* type;
    const char* enabled;
    bool changed, userDic, macros;
  };
  // The rows run in order on one state, so each expectation builds on the rows before it. A
  // repeated value reports no change, the value x switches macros off just as 0 would, and the
  // unknown type book leaves both switches alone.
  const Case cases[] = {
      {"userdict", "0", true, false, true}, {"userdict", "0", false, false, true},
      {"macros", "x", true, false, false},  {"book", "1", false, false, false},
      {"userdict", "1", true, true, false}, {"macros", "1", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "=" + c.enabled);
    EXPECT_EQ(state.TakeSwitch(c.type, c.enabled), c.changed);
    EXPECT_EQ(state.IsUserDicEnabled(), c.userDic);
    EXPECT_EQ(state.IsMacrosEnabled(), c.macros);
  }
}

}  // namespace
