// The layout of the source tree: the rules, and the tree itself.
#include "tools/layout/Layout.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a missing file shows only
// in what the caller makes of the text.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kRules = R"(
kit base
kit widgets base
kit base/admin base  # a kit inside a lower one
kit install base widgets
kit store base       # listed after the widgets and the install kit, but not on them
program server
program console
program setup/client/deploy
program dataholder
program accessor
free bench
test-support testing
allow dataholder accessor
allow-tests console server
)";

TEST(LayoutTest, WhatMayIncludeWhat) {
  CLayout layout;
  std::string error;
  // Without accepted rules no row below would mean anything, so this ends the test at once, while
  // the row checks go on after a failure.
  ASSERT_TRUE(layout.Parse(kRules, error)) << error;
  struct Case {
    const char* source;
    const char* included;
    bool allowed;
  };
  // Each row is one direction of one pair. Where an allowance is meant to be one-sided, the
  // reverse has a row of its own: dataholder to accessor passes, accessor to dataholder does not.
  const Case cases[] = {
      {"server/DictServer.cpp", "server/DictServer.h", true},
      {"server/DictServer.cpp", "base/admin/AdminToken.h", true},
      {"base/admin/AdminToken.cpp", "server/DictServer.h", false},  // a kit never reaches up
      {"base/admin/AdminToken.cpp", "base/Text.h", true},
      {"base/Text.cpp", "base/admin/AdminToken.h", false},  // nor into a kit inside it
      {"console/Console.cpp", "widgets/Dialog.h", true},
      {"console/Console.cpp", "server/DictServer.h", false},
      {"console/tests/console_test.cpp", "server/DictServer.h", true},  // allowed for its tests
      {"console/Console.cpp", "setup/client/deploy/Deploy.h", false},
      {"setup/client/deploy/Deploy.cpp", "console/Slots.h", false},
      {"widgets/Dialog.cpp", "base/Text.h", true},
      {"base/Text.cpp", "widgets/Dialog.h", false},  // kits only reach down
      {"install/Helper.cpp", "widgets/Dialog.h", true},
      {"store/Store.cpp", "base/Text.h", true},
      {"store/Store.cpp", "widgets/Dialog.h", false},  // only the kits it names
      {"store/Store.cpp", "install/Helper.h", false},
      {"store/tests/store_test.cpp", "widgets/Dialog.h", false},
      {"store/tests/store_test.cpp", "widgets/tests/dialog_support.h", true},
      {"widgets/Dialog.cpp", "install/Helper.h", false},
      {"dataholder/DataHolder.cpp", "accessor/AccessorApp.h", true},
      {"accessor/AccessorApp.cpp", "dataholder/DataHolder.h", false},  // an allowance goes one way
      {"server/tests/server_test.cpp", "accessor/tests/accessor_support.h", true},
      {"server/tests/server_test.cpp", "accessor/AccessorApp.h", false},
      {"console/tests/console_test.cpp", "testing/ServerSupport.h", true},  // shared test helpers
      {"base/tests/text_test.cpp", "testing/ServerSupport.h", true},
      {"bench/server/bench.cpp", "testing/ServerSupport.h", true},
      {"console/Console.cpp", "testing/ServerSupport.h", false},  // but only for tests
      {"base/Text.cpp", "testing/ServerSupport.h", false},
      {"testing/AccessorSupport.h", "accessor/AccessorApp.h", true},  // they reach every program
      {"testing/AccessorSupport.h", "testing/ServerSupport.h", true},
      {"testing/ServerSupport.cpp", "server/DictServer.h", true},
      {"testing/ServerSupport.cpp", "elsewhere/Y.h", false},
      {"bench/server/bench.cpp", "console/Console.h", true},
      {"server/DictServer.cpp", "bench/support.h", false},
      {"elsewhere/X.cpp", "base/Text.h", false},
      {"server/X.cpp", "elsewhere/Y.h", false},
  };
  for (const Case& c : cases) {
    // The one string carries the verdict and the reason: empty means allowed, anything else is
    // printed when the row fails.
    const std::string why = layout.Check(c.source, c.included);
    EXPECT_EQ(why.empty(), c.allowed) << c.source << " -> " << c.included << ": " << why;
  }
  // This path lies in both base and base/admin, and the longer folder has to win, or the nested
  // kit would get the rights of the outer one.
  EXPECT_EQ(layout.FolderOf("base/admin/AdminToken.h"), "base/admin");
  EXPECT_EQ(layout.FolderOf("server/DictServer.h"), "server");
  // A folder matches only at a slash: "serverside" starts with "server" but is not inside it, so
  // no folder is found.
  EXPECT_EQ(layout.FolderOf("serverside/X.h"), "");
  // The table only looks at whether a reason is empty, so the wording for test-support folders is
  // pinned here.
  EXPECT_EQ(layout.Check("console/Console.cpp", "testing/ServerSupport.h"),
            "includes testing/ServerSupport.h of the test-support folder testing, which only tests may include");
}

TEST(LayoutTest, BadRulesAreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"kit a\nprogram a\n", "line 2: a is listed twice"},
      {"kit a\nshelf b\n", "line 2: unknown word shelf"},
      {"program a\nallow a b\n", "line 2: b is not listed"},
      {"kit\n", "line 1: kit takes a folder and the kits it may include"},
      {"program a b\n", "line 1: program takes one folder"},
      {"test-support a b\n", "line 1: test-support takes one folder"},
      {"test-support t\nkit a t\n", "line 2: t is not a kit"},
      {"kit a\nkit b\nallow a\n", "line 3: allow takes two folders"},
      {"kit a b\n", "line 1: b is not listed"},
      {"kit a b\nprogram b\n", "line 1: b is not a kit"},
      {"kit a\nkit b a c\nkit c b\n", "line 2: b may include itself through the kits it names"},
      {"kit a a\n", "line 1: a may include itself through the kits it names"},
  };
  for (const auto& [text, expected] : cases) {
    // A new layout for each text keeps folders read before one fault from counting as listed twice
    // in the next.
    CLayout layout;
    std::string error;
    EXPECT_FALSE(layout.Parse(text, error)) << text;
    EXPECT_EQ(error, expected) << text;
  }
}

TEST(LayoutTest, ATreeWithAProgramLeaningOnAnotherOneFails) {
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string, and the
  // root is taken from it only after the call.
  std::string pattern = (fs::temp_directory_path() / "layout-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // Creates missing parent folders first, since a stream cannot. The temporary stream closes at
  // the end of its statement, so the text is on disk before the tree is read.
  const auto put = [&](const char* path, const char* text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  };
  put("base/Text.h", "#pragma once\n");
  // Gives no fault: base is a kit, and neither <vector> nor "Local.h" is a file of this tree, so
  // both are passed over.
  put("server/DictServer.h", "#pragma once\n#include \"base/Text.h\"\n#include <vector>\n#include \"Local.h\"\n");
  // Only the first include is a fault. The second has blanks around the "#", which the
  // preprocessor accepts, and names a kit that a program may use.
  put("console/Console.cpp", "#include \"server/DictServer.h\"\n  #  include \"base/Text.h\"\n");
  // The same include that fails in Console.cpp passes here, through the allow-tests line for
  // console and server.
  put("console/tests/console_test.cpp", "#include \"server/DictServer.h\"\n");
  // The other form of the same include, and a kit that reaches sideways.
  put("console/ConsoleDlg.cpp", "#include <vector>\n#include <server/DictServer.h>\n");
  put("widgets/Dialog.h", "#pragma once\n");
  // The kit store names base alone, so the first include passes and the second is reported.
  put("store/Store.cpp", "#include \"base/Text.h\"\n#include \"widgets/Dialog.h\"\n");
  // A source without a single include is still a fault when no listed folder holds it.
  put("stray/Stray.cpp", "\n");
  // Paths the compiler resolves beside the including file: one that climbs
  // into another program, one that stays in its own folder, and a name found
  // beside the file before the root's file of that name.
  put("console/ConsoleMain.cpp", "#include \"../server/DictServer.h\"\n#include \"./tests/../Console.cpp\"\n");
  // From server/tests these resolve to server/DictServer.h and base/Text.h, the program's own
  // folder and a kit, so neither is reported.
  put("server/tests/server_test.cpp", "#include \"../DictServer.h\"\n#include \"../../base/Text.h\"\n");
  put("console/session/server/DictServer.h", "#pragma once\n");
  // The quoted name finds the header put beside this file one line up, which belongs to console,
  // so it passes. Looked up from the root first, it would be a forbidden include of server. The
  // bracketed name is looked for from the root only, where ".." leads out of the tree.
  put("console/session/Session.cpp", "#include \"server/DictServer.h\"\n#include <../server/DictServer.h>\n");
  // Neither this file nor the hidden one lies in a listed folder, so walking into either place
  // would add faults to the list below.
  put("build/dev/generated/Anything.cpp", "#include \"server/DictServer.h\"\n");
  put(".hidden/Anything.cpp", "#include \"server/DictServer.h\"\n");
  CLayout layout;
  std::string error;
  ASSERT_TRUE(layout.Parse(kRules, error)) << error;
  // The match is exact in number and order, so a fault too many fails as well. The order is that
  // of the paths, not of the calls above.
  EXPECT_THAT(layout.CheckTree(root),
              ::testing::ElementsAre(
                  "console/Console.cpp: includes server/DictServer.h of the program folder server",
                  "console/ConsoleDlg.cpp: includes server/DictServer.h of the program folder server",
                  "console/ConsoleMain.cpp: includes server/DictServer.h of the program folder server (written "
                  "\"../server/DictServer.h\")",
                  "store/Store.cpp: includes widgets/Dialog.h of the kit widgets, which the kit store may not include",
                  "stray/Stray.cpp: lies in no folder of the layout"));
  // The check above does not stop the test when it fails, so the folder is removed then too.
  fs::remove_all(root);
}

// Runs the real rules over the real sources, so a new folder has to be listed in layout.txt before
// its sources pass here.
TEST(LayoutTest, TheSourceTreeKeepsItsLayout) {
  CLayout layout;
  std::string error;
  ASSERT_TRUE(layout.Parse(ReadFile(fs::path(KELMORAD_SOURCE_DIR) / "tools/layout/layout.txt"), error)) << error;
  const std::vector<std::string> faults = layout.CheckTree(KELMORAD_SOURCE_DIR);
  std::string list;
  // All faults are joined into one message, so a single run shows everything there is to mend.
  for (const std::string& fault : faults) list += "  " + fault + "\n";
  EXPECT_TRUE(faults.empty()) << "Sources that break the layout (tools/layout/layout.txt):\n" << list;
}

}  // namespace
