// A macro's view: kelmorad-autocall keeps one object for a whole script and
// calls its members by name (any letter case), with texts for numbers and
// Sleep between the polls, against an accessor that uses DictHost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "accessor/tests/process_support.h"

namespace {

TEST(AccessorScript, MacroCallsMembersByName) {
  accessor_test::NetworkSetup setup("script");
  ASSERT_TRUE(setup.Start()) << setup.host.ErrorOutput();
  ASSERT_EQ(accessor_test::RunProgram((setup.Program() / "KelmoradAccessor").string(), {"-RegServer"}), 0);
  const std::string script =
      "# a macro looking up a word\n"
      "Login Macro\n"
      "Sleep 1000\n"
      "loginfinished\n"
      "IsConnected\n"
      "Search DE Haus \"\" up \"\" \"\" 10\n"
      "Sleep 1000\n"
      "SearchFinished\n"
      "GetSearchResult macro\n"
      "SearchMW DE \"Haus Baum\" \"\" up \"\" \"\" 10\n"
      "Sleep 1000\n"
      "SEARCHFINISHED\n"
      "HasErrors\n"
      "SAName = \"Ada Admin\"\n"
      "SAName\n"
      "GetSession anna \"line one\\nline two\"\n"
      "GetUserSessionCount anna\n"
      "NoSuchMember\n"
      "Logout\n"
      "IsConnected\n";
  const std::string output = accessor_test::RunWithInput(KELMORAD_AUTOCALL,
                                                         {"KelmoradAccessor2012.COMConnection2012", "-"}, script);
  const std::vector<std::string> answers = accessor_test::ParseAnswers(output);
  ASSERT_EQ(answers.size(), 19u) << output;
  EXPECT_EQ(answers[0], "");   // Login
  EXPECT_EQ(answers[2], "1");  // LoginFinished
  EXPECT_EQ(answers[3], "1");  // IsConnected
  EXPECT_EQ(answers[4], "");   // Search
  EXPECT_EQ(answers[6], "1");  // SearchFinished
  EXPECT_EQ(answers[7].rfind("<xml><sessionid></sessionid><searchid></searchid><result><word>Haus n</word>", 0), 0u)
      << answers[7];
  EXPECT_EQ(answers[8], "");    // SearchMW
  EXPECT_EQ(answers[10], "1");  // SearchFinished
  EXPECT_EQ(answers[11], "0");  // HasErrors
  EXPECT_EQ(answers[13], "Ada Admin");
  EXPECT_EQ(answers[14].size(), 32u);
  EXPECT_EQ(answers[15], "1");
  EXPECT_EQ(answers[16].rfind("ERR 0x80020006", 0), 0u) << answers[16];
  EXPECT_EQ(answers[18], "0");  // IsConnected after Logout
}

}  // namespace
