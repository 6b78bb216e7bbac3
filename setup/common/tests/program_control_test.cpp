// Ending the system's programs on a machine below a platform root: only the
// copies whose program file lies below that root end; a copy of the same
// program elsewhere (the real machine's) keeps running.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "setup/common/ProgramControl.h"
#include "setup/common/RunPrograms.h"
#include "setup/common/tests/setup_support.h"

namespace setup_test {
namespace {

namespace fs = std::filesystem;

TEST(SystemProgramControl, EndsOnlyTheCopiesBelowThePlatformRoot) {
  TempFolder temp("program-control");
  const fs::path root = temp.Path() / "root";
  const fs::path inside = root / "opt/Kelmorad2012/Server/ProgramControlProbe";
  const fs::path outside = temp.Path() / "elsewhere/ProgramControlProbe";
  for (const fs::path& program : {inside, outside}) {
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/sleep", program);
  }
  ScopedEnv platformRoot("KELMORAD_PLATFORM_ROOT", root.string());
  const std::optional<pid_t> in = setup::StartDaemon({inside.string(), "60"}, temp.Path(), {});
  const std::optional<pid_t> out = setup::StartDaemon({outside.string(), "60"}, temp.Path(), {});
  ASSERT_TRUE(in && out);
  // Both run their program file before the ending starts.
  ASSERT_TRUE(WaitUntil([&] {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(*in) + "/exe", ec) == inside &&
           fs::read_symlink("/proc/" + std::to_string(*out) + "/exe", ec) == outside;
  }));

  CSystemProgramControl control;
  EXPECT_EQ(control.EndPrograms({"ProgramControlProbe.exe"}), 1);
  EXPECT_TRUE(WaitUntil([&] { return !setup::IsProcessRunning(*in); }));
  EXPECT_TRUE(setup::IsProcessRunning(*out));
  ::kill(*out, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return !setup::IsProcessRunning(*out); }));
}

}  // namespace
}  // namespace setup_test
