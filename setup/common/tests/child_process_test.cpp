// Starting programs from argument lists: waits with limits, daemons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "setup/common/RunPrograms.h"
#include "setup/common/tests/setup_support.h"

using setup_test::TempFolder;

namespace {

TEST(RunAndWaitTest, ExitCodesLimitsAndMissingPrograms) {
  TempFolder temp("wait");
  const auto exit3 = setup_test::WriteScript(temp.Path() / "exit3.sh", "exit 3\n");
  // exec replaces the shell and keeps its process id, so the number in the file is that of the
  // sleep itself.
  const auto hang = setup_test::WriteScript(temp.Path() / "hang.sh", "echo $$ > pid\nexec sleep 60\n");
  EXPECT_EQ(setup::RunAndWaitArgv({exit3.string()}, 60), 3);
  int cycles = 0;
  // The limit is one second against a sleep of sixty. The relative file name pid lands in the
  // temporary folder because that is passed as the working folder.
  EXPECT_EQ(setup::RunAndWaitArgv({hang.string()}, 1, temp.Path(), [&] { ++cycles; }), setup::kStillActive);
  EXPECT_GE(cycles, 1);
  const int pid = std::atoi(setup_test::ReadFile(temp.Path() / "pid").c_str());
  // Reaching the limit must also end the program, not just stop the waiting.
  EXPECT_FALSE(setup_test::ProcessAlive(pid));
  // A program that cannot be started gives the same result as one that ran out of time.
  EXPECT_EQ(setup::RunAndWaitArgv({(temp.Path() / "missing").string()}, 60), setup::kStillActive);
  EXPECT_EQ(setup::RunAndWaitArgv({"sh", "-c", "exit 0"}, 60), setup::kStillActive);  // never from PATH
  // No time at all: a program that has not ended at once is still active.
  const auto slow = setup_test::WriteScript(temp.Path() / "slow.sh", "exec sleep 30\n");
  EXPECT_EQ(setup::RunAndWaitArgv({slow.string()}, 0), setup::kStillActive);
}

TEST(StartDaemonTest, TheDaemonIsNoChildAndRunsInItsFolder) {
  TempFolder temp("daemon");
  const auto script = setup_test::WriteScript(temp.Path() / "d.sh", "pwd > where\necho fail >&2\nexec sleep 60\n");
  std::string error;
  const std::optional<pid_t> pid = setup::StartDaemon({script.string()}, temp.Path(), temp.Path() / "err.log", &error);
  ASSERT_TRUE(pid.has_value()) << error;
  EXPECT_TRUE(setup_test::ProcessAlive(*pid));
  // waitpid fails with ECHILD for a process that is not the caller's child; a plain fork would
  // give 0 here while the program runs.
  EXPECT_EQ(::waitpid(*pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The script runs on its own time, so its output is waited for. It writes where before this
  // line, so that file is complete by the next check.
  EXPECT_TRUE(setup_test::WaitUntil([&] { return setup_test::ReadFile(temp.Path() / "err.log") == "fail\n"; }));
  EXPECT_EQ(setup_test::ReadFile(temp.Path() / "where"), temp.Path().string() + "\n");
  ::kill(*pid, SIGKILL);
  EXPECT_TRUE(setup_test::WaitUntil([&] { return !setup_test::ProcessAlive(*pid); }));

  EXPECT_FALSE(setup::StartDaemon({(temp.Path() / "missing").string()}, temp.Path(), {}, &error).has_value());
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(ShellWordTest, QuotesOnlyWhatAShellWouldSplitOrExpand) {
  // Inside single quotes a shell expands nothing, so only the quote itself needs care: it's
  // becomes 'it'\''s', which closes the quotes, adds an escaped quote and opens them again. An
  // empty text needs '' to remain a word at all.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/Kelmorad2012/Server/Uninstall", "/opt/Kelmorad2012/Server/Uninstall"},
      {"/media/Setup CD/KelmoradNWEPSetup", "'/media/Setup CD/KelmoradNWEPSetup'"},
      {"/tmp/it's", "'/tmp/it'\\''s'"},
      {"/tmp/$HOME", "'/tmp/$HOME'"},
      {"", "''"},
  };
  for (const auto& [text, word] : cases) EXPECT_EQ(setup::ShellWord(text), word) << text;
}

}  // namespace
