#include "platform/ui/ShellOpen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ShellOpenTest : public ::testing::Test {
 protected:
  // Process id and test name keep parallel runs apart. A folder left behind under the same name is
  // removed first, so each test starts with just Index.htm and an empty subfolder.
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("kelmorad-shellopen-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "folder");
    std::ofstream(m_dir / "Index.htm") << "<html></html>";
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(ShellOpenTest, OnlyWebAddressesAndExistingFilesAreOpened) {
  const std::string file = (m_dir / "Index.htm").string();
  struct Case {
    std::string target;
    std::optional<std::string> argument;
  };
  // Accepted addresses come back normalised: scheme and host in lower case, a space as %20. The
  // byte FC is read as Windows-1252 "ü", which is C3 BC in UTF-8 and so becomes %C3%BC.
  const Case cases[] = {
      {"http://www.example.org/update", "http://www.example.org/update"},
      {"HTTPS://Example.org/a b", "https://example.org/a%20b"},
      {"http://example.org/\xFC", "http://example.org/%C3%BC"},
      {file, file},
      {"file://" + file, file},
      {"http://", std::nullopt},                 // no host
      {"http:///etc/passwd", std::nullopt},
      {"mailto:admin@example.org", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ftp://example.org/x", std::nullopt},
      {"--help", std::nullopt},                  // no such file, and never an option
      {"", std::nullopt},
      {(m_dir / "folder").string(), std::nullopt},
      {(m_dir / "missing.htm").string(), std::nullopt},
      {"http://example.org/\nx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ShellOpenArgument(c.target), c.argument) << c.target;
}

TEST_F(ShellOpenTest, ARelativeOrWindowsStylePathBecomesAbsolute) {
  const fs::path cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before TearDown deletes
  // the folder. The checks between are EXPECTs, which let the test run on to that line.
  fs::current_path(m_dir);
  EXPECT_EQ(platform::ShellOpenArgument("Index.htm"), (m_dir / "Index.htm").string());
  EXPECT_EQ(platform::ShellOpenArgument(".\\index.HTM"), (m_dir / "Index.htm").string());  // case as on disk
  fs::current_path(cwd);
}

TEST_F(ShellOpenTest, TheOpenerGetsTheTargetAsItsOnlyArgument) {
  const fs::path script = m_dir / "opener.sh";
  const fs::path out = m_dir / "args.txt";
  // The script writes the argument count and then each argument on its own line. It writes to
  // args.tmp and renames that at the end, so args.txt is complete as soon as it exists.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (m_dir / "args.tmp").string()
                        << "\"\nmv \"" << (m_dir / "args.tmp").string() << "\" \"" << out.string() << "\"\n";
  fs::permissions(script, fs::perms::owner_all);
  const std::string before = platform::SetShellOpenProgram(script.string());
  // The "&" and "$(id)" would be altered if a shell interpreted the address on its way.
  EXPECT_TRUE(platform::ShellOpen("https://example.org/x?a=1&b=$(id)"));
  EXPECT_FALSE(platform::ShellOpen("mailto:x@example.org"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(out); }, 30000));
  std::stringstream args;
  args << std::ifstream(out).rdbuf();
  EXPECT_EQ(args.str(), "1\nhttps://example.org/x?a=1&b=$(id)\n");
  platform::SetShellOpenProgram(before);
}

}  // namespace
