// The tool's small operations: GUID texts, splitting, temporary names, the
// deletion guard and the trace log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/fs/WinPath.h"
#include "quicksearch/TraceLog.h"
#include "quicksearch/ToolUtilities.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace fs = std::filesystem;

namespace {

// The third group is the 13th to 16th digit; the 12 before it and the 16 after it are in upper
// case.
TEST(GuidText, HasThirtyTwoHexDigitsWithTheThirdGroupInLowerCase) {
  const std::string first = MakeGuidText();
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{12}[0-9a-f]{4}[0-9A-F]{16}"))) << first;
  EXPECT_NE(MakeGuidText(), first);
  const std::array<std::uint8_t, 16> bytes = {0x12, 0x34, 0xAB, 0xCD, 0xEF, 0x01, 0xAB, 0xCD,
                                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  // The bytes come out in the order given, none swapped: 0x12, 0x34 gives "1234", and bytes 7 and
  // 8, 0xAB and 0xCD, give the lower-case "abcd".
  EXPECT_EQ(MakeGuidText(bytes), "1234ABCDEF01abcd0123456789ABCDEF");
}

TEST(GuidText, TheNullGuidGivesTwentyLettersAndDigits) {
  const std::string text = MakeGuidText(std::array<std::uint8_t, 16>{});
  EXPECT_TRUE(std::regex_match(text, std::regex("[A-Z0-9]{20}"))) << text;
}

TEST(SplitToArray, CutsTrimsAndSkipsAsAsked) {
  struct Case {
    std::string text;
    bool skipEmpty;
    std::vector<std::string> parts;
  };
  // Parts are trimmed in both modes. An empty part in the middle stays unless skipping is asked
  // for, but nothing follows a separator at the end: "a|b|" has two parts even without skipping.
  // An empty text has none.
  const Case cases[] = {
      {"GER|ENG|Deutsch|Deutsch -> Englisch", false, {"GER", "ENG", "Deutsch", "Deutsch -> Englisch"}},
      {"a||b", false, {"a", "", "b"}},
      {"a||b", true, {"a", "b"}},
      {" a | b ", false, {"a", "b"}},
      {"a|b|", false, {"a", "b"}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // The old entry shows that the array is replaced and not added to.
    std::vector<std::string> parts = {"old"};
    EXPECT_EQ(SplitToArray(c.text, parts, "|", c.skipEmpty), static_cast<int>(c.parts.size())) << c.text;
    EXPECT_EQ(parts, c.parts) << c.text;
  }
}

TEST(SplitFirstToken, TakesThePartBeforeTheSeparatorOrTheWholeText) {
  std::string text = "ab::cd::ef";
  EXPECT_EQ(SplitFirstToken(text, "::"), "ab");
  // The token and its separator are taken out of the caller's text, so repeated calls walk through
  // the parts: "cd" would come next.
  EXPECT_EQ(text, "cd::ef");
  std::string single = "abc";
  EXPECT_EQ(SplitFirstToken(single, "|"), "abc");
  // Without a separator the whole text is the token and nothing is left.
  EXPECT_EQ(single, "");
  std::string suffixed = "C:\\Temp";
  EnsureSuffix(suffixed, "\\");
  // The second call finds the suffix in place and adds nothing.
  EnsureSuffix(suffixed, "\\");
  EXPECT_EQ(suffixed, "C:\\Temp\\");
}

TEST(TempFileName, LiesInTheTemporaryFolderWithAGuidName) {
  qs_test::PrivateHome home("tempname");
  const std::string name = MakeTempFileName();
  EXPECT_TRUE(std::regex_match(name, std::regex(".*\\\\QX[0-9A-Fa-f]{32}\\.tmp"))) << name;
  // The name is in Windows form, with backslashes only, so it must be mapped before the file
  // system can use it.
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  // Only a name is made, no file.
  EXPECT_FALSE(fs::exists(platform::MapWindowsPath(name)));
  EXPECT_EQ(platform::MapWindowsPath(name).parent_path(), home.Path() / "tmp");
}

// The list of locations and the refusal handler belong to the process and not to the fixture, so
// each test sets them up anew and clears them afterwards.
class DeletionGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDeletableLocations();
    SetDeletionRefusalHandler([this](const std::string& message) { m_refusals.push_back(message); });
    fs::create_directories(m_home.Path() / "inst" / "sub");
    // This folder begins with the same letters as the registered one, so a plain comparison of
    // beginnings would let its files through.
    fs::create_directories(m_home.Path() / "inst-evil");
    AddDeletableLocation((m_home.Path() / "inst").string());
  }
  void TearDown() override {
    ClearDeletableLocations();
    // The handler holds a pointer to this fixture and must go before the fixture does.
    SetDeletionRefusalHandler(nullptr);
  }
  // The folder must exist already, as opening the stream doesn't create it.
  std::string Make(const fs::path& relative) {
    const fs::path file = m_home.Path() / relative;
    std::ofstream(file) << "x";
    return file.string();
  }
  qs_test::PrivateHome m_home{"guard"};
  std::vector<std::string> m_refusals;
};

TEST_F(DeletionGuard, DeletesOnlyBelowARegisteredLocation) {
  const std::string inside = Make("inst/sub/a.txt");
  ::chmod(inside.c_str(), 0444);
  // The file is read-only at this point and goes all the same. The result is nonzero when the file
  // was deleted and 0 when it was refused.
  EXPECT_NE(ForceDeleteFile(inside), 0);
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(m_refusals.empty());

  struct Case {
    std::string path;
    const char* why;
  };
  const std::string outside = Make("inst-evil/b.txt");
  const std::string climbing = Make("inst-evil/c.txt");
  const Case refused[] = {
      {outside, "a folder whose name merely begins like the location"},
      {(m_home.Path() / "inst" / ".." / "inst-evil" / "c.txt").string(), "a path climbing out with .."},
      {"/a/b", "a path of five characters"},
      {(m_home.Path() / "inst").string(), "the location itself"},
  };
  for (const Case& c : refused) {
    // Emptied for each row, so that the count below shows exactly one message for each refusal.
    m_refusals.clear();
    EXPECT_EQ(ForceDeleteFile(c.path), 0) << c.why;
    ASSERT_EQ(m_refusals.size(), 1u) << c.why;
    EXPECT_NE(m_refusals[0].find("Die Datei " + c.path + " konnte nicht entfernt werden!"), std::string::npos);
  }
  // The refusals were more than a return value: both files are still there, also the one reached
  // through "..".
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(climbing));
}

TEST_F(DeletionGuard, RemovesALinkItselfNeverItsTarget) {
  const std::string target = Make("inst-evil/target.txt");
  const fs::path link = m_home.Path() / "inst" / "sub" / "link.txt";
  fs::create_symlink(target, link);
  EXPECT_NE(DeleteFileByValue(link.string()), 0);
  // symlink_status looks at the link itself, where exists on the path would follow it to the
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_TRUE(fs::exists(target));
}

TEST(TraceLog, WritesTimeStampedPrivateLinesAndNothingWithoutAPath) {
  qs_test::PrivateHome home("trace");
  CTraceLog log;
  // Without a path the line is dropped and not kept for later: the match of the whole file below
  // has no room for it.
  log.WriteTimestamped("lost");
  const fs::path file = home.Path() / "logs" / "deep" / "trace.log";
  log.SetPath(file.string());
  // SetPath creates the missing folders, both levels of them, before any line is written.
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  log.WriteTimestamped("first line");
  log.WriteLine("second");
  // Binary mode, so that the "\r\n" at the end of each line can be checked as written.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole file must match: WriteTimestamped puts date and time in front, WriteLine writes the
  // text alone.
  EXPECT_TRUE(std::regex_match(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d first line\r\nsecond\r\n")))
      << text;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Only the owner may read and write the log.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A link planted where the log goes is not followed.
  const fs::path victim = home.Path() / "victim.txt";
  std::ofstream(victim) << "keep";
  const fs::path planted = home.Path() / "logs" / "planted.log";
  fs::create_symlink(victim, planted);
  CTraceLog other;
  other.SetPath(planted.string());
  other.WriteLine("secret");
  std::ifstream victimIn(victim);
  std::string kept;
  std::getline(victimIn, kept);
  // The victim's text has no line end, so a line appended to it would show here as "keepsecret".
  EXPECT_EQ(kept, "keep");
}

}  // namespace
