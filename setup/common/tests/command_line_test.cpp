// The uninstallers' and the quick-search installer's command line.
#include <gtest/gtest.h>

#include <vector>

#include "setup/common/SetupCommandLineInfo.h"

namespace {

// Switches are matched without regard to case and with either "-" or "/"; the last one is reported
// in capitals without its prefix.
TEST(SetupCommandLineInfoTest, SwitchesAndTheirNumbers) {
  struct Case {
    std::vector<const char*> args;
    int silent;
    int install;
    const char* lastSwitch;
  };
  // Only leading digits count, so 12abc gives 12 and x gives 0. A number too large for an int
  // stops at 2147483647 instead of wrapping round.
  const Case cases[] = {
      {{}, 0, 0, ""},
      {{"-SILENT", "1"}, 1, 0, "SILENT"},
      {{"/silent", "1"}, 1, 0, "SILENT"},
      {{"-Silent", "0"}, 0, 0, "SILENT"},
      {{"-SILENT", "2", "-INSTALL", "7"}, 2, 7, "INSTALL"},
      {{"-SILENT", "1", "-SILENT", "0"}, 0, 0, "SILENT"},  // the later one wins
      {{"-SILENT"}, 0, 0, "SILENT"},                       // no number
      {{"-SILENT", "x"}, 0, 0, "SILENT"},
      {{"-SILENT", "12abc"}, 12, 0, "SILENT"},
      {{"1", "-OTHER", "5"}, 0, 0, "OTHER"},  // numbers of other switches are ignored
      {{"-SILENT", "99999999999"}, 2147483647, 0, "SILENT"},
  };
  for (const Case& c : cases) {
    // The first element stands for the program's name, as in main, so a row without arguments is
    // parsed with a count of 1.
    std::vector<const char*> argv{"Uninstall"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CSetupCommandLineInfo info;
    info.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(info.GetSilent(), c.silent) << argv.size();
    EXPECT_EQ(info.IsSilent(), c.silent != 0);
    EXPECT_EQ(info.GetInstall(), c.install);
    EXPECT_EQ(info.GetLastSwitch(), c.lastSwitch);
  }
}

}  // namespace
