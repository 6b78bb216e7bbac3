// A macro's view: kelmorad-autocall keeps one object for a whole script and
// calls its members by name (any letter case), with texts for numbers and
// Sleep between the polls, against an accessor that uses DictHost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/ProcessSupport.h"

namespace {

TEST(AccessorScript, MacroCallsMembersByName) {
  accessor_test::NetworkSetup setup("script");
  ASSERT_TRUE(setup.Start()) << setup.host.ErrorOutput();
  ASSERT_EQ(accessor_test::RunProgram((setup.Program() / "KelmoradAccessor").string(), {"-RegServer"}), 0);
  // The macro polls, with Sleep between, until the work it started is done.
  accessor_test::ScriptSession macro(KELMORAD_AUTOCALL, {"KelmoradAccessor2012.COMConnection2012", "-"});
  EXPECT_EQ(macro.Ask("# a macro looking up a word"), "");
  EXPECT_EQ(macro.Ask("Login Macro"), "");
  EXPECT_TRUE(macro.PollUntil("loginfinished", "1"));
  EXPECT_EQ(macro.Ask("IsConnected"), "1");
  EXPECT_EQ(macro.Ask("Search DE Haus \"\" up \"\" \"\" 10"), "");
  EXPECT_TRUE(macro.PollUntil("SearchFinished", "1"));
  const std::string result = macro.Ask("GetSearchResult macro");
  EXPECT_EQ(result.rfind("<xml><sessionid></sessionid><searchid></searchid><result><word>Haus n</word>", 0), 0u)
      << result;
  EXPECT_EQ(macro.Ask("SearchMW DE \"Haus Baum\" \"\" up \"\" \"\" 10"), "");
  EXPECT_TRUE(macro.PollUntil("SEARCHFINISHED", "1"));
  EXPECT_EQ(macro.Ask("HasErrors"), "0");
  EXPECT_EQ(macro.Ask("SAName = \"Ada Admin\""), "");
  EXPECT_EQ(macro.Ask("SAName"), "Ada Admin");
  EXPECT_EQ(macro.Ask("GetSession anna \"line one\\nline two\"").size(), 32u);
  EXPECT_EQ(macro.Ask("GetUserSessionCount anna"), "1");
  const std::string unknown = macro.Ask("NoSuchMember");
  EXPECT_EQ(unknown.rfind("ERR 0x80020006", 0), 0u) << unknown;
  EXPECT_EQ(macro.Ask("Logout"), "");
  EXPECT_EQ(macro.Ask("IsConnected"), "0");
}

}  // namespace
