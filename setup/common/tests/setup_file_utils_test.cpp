// The guarded folder deletion, the sorted list, the text helper and the
// captured runs of the setups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "setup/common/SetupFileUtils.h"
#include "setup/common/tests/setup_support.h"

namespace fs = std::filesystem;
using setup_test::TempFolder;
using setup_test::WriteFile;
using setup_test::WriteScript;
using ::testing::ElementsAre;

namespace {

// Every test starts with one registered folder, opt/Kelmorad2012 below its own temporary folder,
// and with refusal messages collected in m_refusals. The list of deletable locations and the
// refusal handler are reached through free functions and outlive a test, so they are reset on both
// sides: SetUp drops what an earlier test registered, TearDown leaves nothing for the next.
class RegisteredPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDeletableLocations();
    // The lambda holds this fixture's address, so TearDown has to take the handler out again
    // before the fixture is destroyed.
    SetDeletionRefusalHandler([this](const std::string& message) { m_refusals.push_back(message); });
    m_install = m_temp.Path() / "opt/Kelmorad2012";
    fs::create_directories(m_install);
    RegisterPath(m_install.string());
  }
  void TearDown() override {
    ClearDeletableLocations();
    SetDeletionRefusalHandler(nullptr);
  }

  TempFolder m_temp{"registered"};
  fs::path m_install;
  std::vector<std::string> m_refusals;
};

TEST(RegisterPathTest, SlashesAndBackslashesGiveOneEntry) {
  ClearDeletableLocations();
  RegisterPath("/opt/Kelmorad2012/Intranet");
  // The literal stands for \opt\Kelmorad2012\Intranet. Entries are kept with backslashes, so the
  // spelling with slashes before it turns into the same text and adds no second entry.
  RegisterPath("\\opt\\Kelmorad2012\\Intranet");
  RegisterPath("/opt/Kelmorad2012/intranet");  // another text: case counts
  EXPECT_THAT(GetDeletableLocations(),
              ElementsAre("\\opt\\Kelmorad2012\\Intranet", "\\opt\\Kelmorad2012\\intranet"));
  ClearDeletableLocations();
}

TEST_F(RegisteredPathTest, OnlyPathsReallyBelowARegisteredFolderCount) {
  fs::create_directories(m_temp.Path() / "opt/Kelmorad2012-other");
  fs::create_directories(m_temp.Path() / "elsewhere");
  fs::create_directory_symlink(m_temp.Path() / "elsewhere", m_install / "link");
  const std::string base = m_install.string();
  struct Case {
    std::string path;
    bool below;
  };
  // The first two paths count although no Data folder is ever made, so the answer may not depend
  // on the file existing. Kelmorad2012-other begins with the registered folder's name, which a
  // plain comparison of beginnings would accept. In the sixth case the three ".." climb from Data
  // over Kelmorad2012 and opt to the temporary folder, so the path ends in its elsewhere folder.
  const Case cases[] = {
      {base + "/Data/x.txt", true},
      {base + "\\Data\\x.txt", true},
      {base, false},  // the folder itself
      {base + "/../Kelmorad2012-other/x.txt", false},
      {(m_temp.Path() / "opt/Kelmorad2012-other/x.txt").string(), false},
      {base + "/Data/../../../elsewhere/x.txt", false},
      {base + "/link/x.txt", false},  // a link out of the folder
      {"/a/b", false},                // too short
  };
  for (const Case& c : cases) EXPECT_EQ(IsRegisteredPath(c.path), c.below) << c.path;
}

TEST_F(RegisteredPathTest, DeletionKeepsExcludedFilesWithTheirFoldersAndNeverLeavesTheInstallation) {
  WriteFile(m_install / "GER_ENG/Old12/a.TRN", "a");
  WriteFile(m_install / "GER_ENG/Old12/sub/b.IDS", "b");
  WriteFile(m_install / "GER_ENG/Keep12/deep/keep.txt", "keep");
  WriteFile(m_install / "GER_ENG/Keep12/other.txt", "other");
  WriteFile(m_install / "GER_ENG/top.txt", "top");
  WriteFile(m_temp.Path() / "elsewhere/precious.txt", "precious");
  fs::create_directory_symlink(m_temp.Path() / "elsewhere", m_install / "GER_ENG/escape");
  ::chmod((m_install / "GER_ENG/top.txt").c_str(), 0444);  // read-only goes too

  // The file on disk is keep.txt two folders down: an exclusion is matched by file name without
  // its folder, and without regard to case.
  const std::vector<std::string> exclusions{"keep.TXT"};
  std::vector<std::string> notDeleted;
  // The result is true although keep.txt stays: a file kept by an exclusion is listed in
  // notDeleted but is no failure.
  EXPECT_TRUE(DeleteFolderContents((m_install / "GER_ENG").string(), &exclusions, &notDeleted));

  // Only the contents go; the folder that was passed in remains.
  EXPECT_TRUE(fs::exists(m_install / "GER_ENG"));
  EXPECT_FALSE(fs::exists(m_install / "GER_ENG/Old12"));
  EXPECT_FALSE(fs::exists(m_install / "GER_ENG/top.txt"));
  EXPECT_FALSE(fs::exists(m_install / "GER_ENG/Keep12/other.txt"));
  EXPECT_TRUE(fs::exists(m_install / "GER_ENG/Keep12/deep/keep.txt"));
  // The link is removed as a link; what it pointed to stays.
  EXPECT_FALSE(fs::exists(fs::symlink_status(m_install / "GER_ENG/escape")));
  EXPECT_EQ(setup_test::ReadFile(m_temp.Path() / "elsewhere/precious.txt"), "precious");
  EXPECT_THAT(notDeleted, ElementsAre((m_install / "GER_ENG/Keep12/deep/keep.txt").string()));
}

TEST_F(RegisteredPathTest, FilesOutsideTheRegisteredFoldersStay) {
  WriteFile(m_temp.Path() / "foreign/a.txt", "a");
  std::vector<std::string> notDeleted;
  // The refused a.txt keeps its folder from being empty, so the deletion as a whole reports
  // failure, unlike the run with exclusions above.
  EXPECT_FALSE(DeleteFolder((m_temp.Path() / "foreign").string(), nullptr, &notDeleted));  // not empty
  EXPECT_TRUE(fs::exists(m_temp.Path() / "foreign/a.txt"));
  EXPECT_EQ(notDeleted.size(), 1u);
  ASSERT_EQ(m_refusals.size(), 1u);  // the user is told
  EXPECT_NE(m_refusals[0].find("foreign/a.txt konnte nicht entfernt werden!"), std::string::npos);
  EXPECT_FALSE(RemoveFolder((m_temp.Path() / "foreign").string()));
}

// InsertSorted takes the value, then its key, and returns the index it used. The list grows as b1;
// a, b1; a, b2, b1; Z, a, b2, b1. The second key "b" lands at 1, in front of its equal, and "Z"
// (0x5A) comes before "a" (0x61).
TEST(SortedStringArrayTest, InsertsBeforeEqualKeysInByteOrder) {
  CSortedStringArray list;
  EXPECT_EQ(list.InsertSorted("b1", "b"), 0u);
  EXPECT_EQ(list.InsertSorted("a", "a"), 0u);
  EXPECT_EQ(list.InsertSorted("b2", "b"), 1u);
  EXPECT_EQ(list.InsertSorted("Z", "Z"), 0u);  // upper case sorts first bytewise
  std::vector<std::string> values;
  for (std::size_t i = 0; i < list.GetSize(); ++i) values.push_back(list.GetAt(i));
  EXPECT_THAT(values, ElementsAre("Z", "a", "b2", "b1"));
}

// Only the first token counts, so "a=b=c" keeps its second "=". A text without the token ends up
// empty, not unchanged.
TEST(RemoveThroughTokenTest, KeepsTheTextAfterTheFirstToken) {
  struct Case {
    std::string text, token, expected;
  };
  const Case cases[] = {
      {"a=b=c", "=", "b=c"},
      {"Output:\nsite", "Output:\n", "site"},
      {"none", "=", ""},
      {"=", "=", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    RemoveThroughToken(text, c.token);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(RunProgramCapturedTest, CollectsAllOutputInOrderAndTheExitCode) {
  TempFolder temp("captured");
  // About 250 KB, far more than a pipe holds between two looks.
  const fs::path tool = WriteScript(temp.Path() / "talk.sh",
                                    "i=0\nwhile [ $i -lt 5000 ]; do\n"
                                    "  echo \"line $i ........................................\"\n"
                                    "  i=$((i+1))\ndone\necho oops >&2\nexit 3\n");
  std::string output;
  int cycles = 0;
  // The script's own exit code 3 comes back. The folder work does not exist before the call, so
  // the run has to create it, and the callback must be called at least once while the tool runs.
  EXPECT_EQ(RunProgramCaptured({tool.string()}, temp.Path() / "work", output, 60, [&] { ++cycles; }), 3);
  EXPECT_GE(cycles, 1);
  EXPECT_TRUE(fs::is_directory(temp.Path() / "work"));
  std::size_t at = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = "line " + std::to_string(i) + " ";
    at = output.find(line, at);
    ASSERT_NE(at, std::string::npos) << i;
  }
  // This text went to standard error. It is searched from the start of the output, so its place
  // among the other lines is not tested.
  EXPECT_NE(output.find("oops\n"), std::string::npos);
}

TEST(RunProgramCapturedTest, AToolThatHangsIsKilledAtItsLimit) {
  TempFolder temp("captured-hang");
  const fs::path pidFile = temp.Path() / "pid";
  // The shell writes its own process id and then becomes sleep through exec, so the id in the file
  // is that of the process that hangs, not of a parent waiting for it.
  const fs::path tool =
      WriteScript(temp.Path() / "hang.sh", "echo $$ > " + pidFile.string() + "\necho started\nexec sleep 60\n");
  std::string output;
  // The limit is one second against a sleep of sixty; 259 is the result for a run that was ended
  // by its limit.
  EXPECT_EQ(RunProgramCaptured({tool.string()}, {}, output, 1), 259);
  EXPECT_EQ(output, "started\n");
  const int pid = std::atoi(setup_test::ReadFile(pidFile).c_str());
  // There is no waiting here: the process must already be gone when RunProgramCaptured returns.
  EXPECT_FALSE(setup_test::ProcessAlive(pid));
}

TEST(RunProgramCapturedTest, AProgramThatCannotStartGivesMinusOne) {
  std::string output;
  EXPECT_EQ(RunProgramCaptured({"/nonexistent/iisautoconf"}, {}, output, 5), kCapturedNotStarted);
  EXPECT_EQ(RunProgramCaptured({"iisautoconf"}, {}, output, 5), kCapturedNotStarted);  // never looked up on PATH
  EXPECT_EQ(output, "");
}

}  // namespace
