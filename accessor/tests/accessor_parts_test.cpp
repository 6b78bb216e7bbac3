// The parts of the accessor's object on their own: the state of its
// requests, the installation's names and contact, the features the server
// switches.
#include <gtest/gtest.h>

#include "accessor/InstallationInfo.h"
#include "accessor/RequestStates.h"
#include "accessor/ServerFeatures.h"
#include "foundation/RegValue.h"
#include "testing/AccessorSupport.h"

namespace {

using Kind = CRequestStates::Kind;
using Contact = CInstallationInfo::Contact;

// Used to check the starting state of each kind and to begin all of them at once.
constexpr Kind kKinds[] = {Kind::kLogin, Kind::kSearch, Kind::kUserWords, Kind::kUserChanges};

TEST(RequestStatesTest, EachRequestFromBeginToFinish) {
  CRequestStates states;
  for (Kind kind : kKinds) {
    EXPECT_EQ(states.Finished(kind), 0);
    EXPECT_FALSE(states.Pending(kind));
  }
  // Finishing without a Begin is allowed and sets the state to 1. This gives the following Begin
  // something to reset, so the 0 expected after it is not just the starting value.
  states.Finish(Kind::kSearch);
  EXPECT_EQ(states.Finished(Kind::kSearch), 1);
  states.Begin(Kind::kSearch);
  states.Sent(Kind::kSearch);
  EXPECT_EQ(states.Finished(Kind::kSearch), 0);
  EXPECT_TRUE(states.Pending(Kind::kSearch));
  EXPECT_FALSE(states.Pending(Kind::kLogin));
  states.Finish(Kind::kSearch);
  EXPECT_EQ(states.Finished(Kind::kSearch), 1);
  EXPECT_FALSE(states.Pending(Kind::kSearch));
  // A request that could not be sent stays unfinished.
  states.Begin(Kind::kLogin);
  states.Sent(Kind::kLogin);
  // Withdraws the waiting mark that Sent has set, without counting the request as finished.
  states.NotSent(Kind::kLogin);
  EXPECT_EQ(states.Finished(Kind::kLogin), 0);
  EXPECT_FALSE(states.Pending(Kind::kLogin));
}

// A lost connection finishes what waits and nothing else; forgetting what
// waits finishes nothing.
TEST(RequestStatesTest, WaitingRequestsEndTogether) {
  CRequestStates states;
  // With nothing waiting the call reports false.
  EXPECT_FALSE(states.FinishPending());
  // All four kinds are begun but only two are sent below, so FinishPending has to tell a begun
  // request from a waiting one.
  for (Kind kind : kKinds) states.Begin(kind);
  states.Sent(Kind::kLogin);
  states.Sent(Kind::kUserWords);
  EXPECT_TRUE(states.FinishPending());
  EXPECT_EQ(states.Finished(Kind::kLogin), 1);
  EXPECT_EQ(states.Finished(Kind::kSearch), 0);
  EXPECT_EQ(states.Finished(Kind::kUserWords), 1);
  EXPECT_EQ(states.Finished(Kind::kUserChanges), 0);
  // The first call has used up the waiting marks, so a second one finds nothing to finish.
  EXPECT_FALSE(states.FinishPending());

  states.Begin(Kind::kUserChanges);
  states.Sent(Kind::kUserChanges);
  // Unlike FinishPending, this clears the waiting mark and leaves the finished state at 0.
  states.ForgetPending();
  EXPECT_FALSE(states.Pending(Kind::kUserChanges));
  EXPECT_EQ(states.Finished(Kind::kUserChanges), 0);
  EXPECT_FALSE(states.FinishPending());
}

const char* const kClientKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\";
const char* const kServerKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";

// A value under the client key of the current user. The tests both prepare and check the registry
// through this helper, so they see what CInstallationInfo really stored and not just what it
// remembers.
CRegValue UserValue(const char* name) {
  return CRegValue(HKEY_CURRENT_USER, kClientKey, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name);
}

// The counterpart under the server key of the machine, which lets the contact test tell the two
// places apart.
CRegValue MachineValue(const char* name) {
  return CRegValue(HKEY_LOCAL_MACHINE, kServerKey, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", name);
}

TEST(InstallationInfoTest, NamesAsToldOrStoredForTheUser) {
  accessor_test::Environment env("info-names");
  ASSERT_TRUE(UserValue("appname").WriteString("Stored App"));
  ASSERT_TRUE(UserValue("dicname").WriteString("Stored Dic"));
  // This object has not been told any name yet, so both lookups must fall back to the stored
  // values.
  CInstallationInfo info;
  EXPECT_EQ(info.AppName(), "Stored App");
  EXPECT_EQ(info.DicName(), "Stored Dic");
  // A told name replaces the one already read and is also written to the user's registry values,
  // as the checks below show.
  info.TakeAppName("Told App");
  info.TakeDicName("Told Dic");
  EXPECT_EQ(info.AppName(), "Told App");
  EXPECT_EQ(UserValue("appname").ReadString(""), "Told App");
  EXPECT_EQ(UserValue("dicname").ReadString(""), "Told Dic");
  // A name known is not read again.
  ASSERT_TRUE(UserValue("dicname").WriteString("Later"));
  EXPECT_EQ(info.DicName(), "Told Dic");
  // A new object reads the changed value, so the remembered name belongs to the single object and
  // is not shared.
  EXPECT_EQ(CInstallationInfo().DicName(), "Later");
}

TEST(InstallationInfoTest, ContactOfTheMachineTheUserAndTheServer) {
  accessor_test::Environment env("info-contact");
  ASSERT_TRUE(MachineValue("saname").WriteString("Machine Admin"));
  // Written as an empty text and not left out, so the fallback to the user's phone must treat an
  // empty machine value as none.
  ASSERT_TRUE(MachineValue("saphone").WriteString(""));
  ASSERT_TRUE(UserValue("saphone").WriteString("123"));
  CInstallationInfo info;
  info.ReadMachineContact();
  EXPECT_EQ(info.GetContact(Contact::kName), "Machine Admin");
  EXPECT_EQ(info.GetContact(Contact::kPhone), "123");  // none for the machine: the user's

  // A taken contact is stored for the user only: reading the machine's value still gives the
  // default "none".
  info.TakeContact(Contact::kEmail, "admin@example.invalid");
  EXPECT_EQ(info.GetContact(Contact::kEmail), "admin@example.invalid");
  EXPECT_EQ(UserValue("saemail").ReadString(""), "admin@example.invalid");
  EXPECT_EQ(MachineValue("saemail").ReadString("none"), "none");

  // The opposite direction: a put contact goes to the machine's values and is used by this object
  // at once, while the user's value does not receive it.
  info.PutContact(Contact::kName, "New Admin");
  EXPECT_EQ(MachineValue("saname").ReadString(""), "New Admin");
  EXPECT_EQ(info.GetContact(Contact::kName), "New Admin");
  EXPECT_NE(UserValue("saname").ReadString(""), "New Admin");
}

TEST(ServerFeaturesTest, SwitchedByName) {
  CServerFeatures features;
  EXPECT_EQ(features.UserDicEnabled(), 1);
  EXPECT_EQ(features.MacrosEnabled(), 1);
  EXPECT_EQ(features.BookEnabled(), 1);
  struct Case {
    const char* type;
    bool feature;
  };
  // "Book" shows that case matters, and "login" and the empty text stand for names that are no
  // feature.
  const Case cases[] = {{"userdict", true}, {"macros", true}, {"book", true},
                        {"login", false},   {"Book", false},  {"", false}};
  for (const Case& c : cases) EXPECT_EQ(CServerFeatures::IsFeature(c.type), c.feature) << c.type;
  // After each group of switches the other flags are checked as well, so a name wired to the wrong
  // flag would show.
  features.Switch("macros", false);
  EXPECT_EQ(features.MacrosEnabled(), 0);
  EXPECT_EQ(features.UserDicEnabled(), 1);
  features.Switch("userdict", false);
  features.Switch("book", false);
  // Not a feature, so this must change nothing; the two flags just switched off have to stay 0.
  features.Switch("login", true);
  EXPECT_EQ(features.UserDicEnabled(), 0);
  EXPECT_EQ(features.BookEnabled(), 0);
  features.Switch("book", true);
  EXPECT_EQ(features.BookEnabled(), 1);
  EXPECT_EQ(features.MacrosEnabled(), 0);
}

}  // namespace
