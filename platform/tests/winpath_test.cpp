/*
 * Maps Windows paths to native ones below a drive root and checks the spelling that reading and
 * writing choose when names differ in case. The fixture creates a temporary drive root for each
 * test and announces it through KELMORAD_DRIVE_ROOT. Tests place files with Touch and then compare
 * the paths returned. Several of them need a file system that tells upper from lower case.
 */
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/WinPath.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Points the drive root at a fresh temporary folder and restores the
// environment afterwards.
class WinPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart, even when they run in parallel
    // processes.
    m_dir = fs::temp_directory_path() / ("kelmorad-winpath-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    if (const char* old = ::getenv("KELMORAD_DRIVE_ROOT")) {
      // The flag separates a variable that was set to an empty text from one that was not set, so
      // TearDown can restore either state.
      m_hadOld = true;
      m_old = old;
    }
    ::setenv("KELMORAD_DRIVE_ROOT", m_dir.c_str(), 1);
  }
  void TearDown() override {
    if (m_hadOld) {
      ::setenv("KELMORAD_DRIVE_ROOT", m_old.c_str(), 1);
    } else {
      ::unsetenv("KELMORAD_DRIVE_ROOT");
    }
    fs::remove_all(m_dir);
  }
  static void Touch(const fs::path& file) {
    // The parent folders must exist first, since ofstream creates the file but no folders.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  fs::path m_dir;
  bool m_hadOld = false;
  std::string m_old;
};

TEST_F(WinPathTest, MapsSeparatorsAndDrives) {
  struct Case {
    std::string in;
    std::string out;  // "<root>" stands for the drive root
  };
  // Only a drive letter leads below the drive root, in a folder with a lower-case letter.
  // "\\tmp\\x.ini" has none and becomes an absolute native path, and "C:file.txt" is taken from
  // the top of the drive.
  const Case cases[] = {
      {"C:\\Kelmorad2012.log", "<root>/drive-c/Kelmorad2012.log"},
      {"c:/a\\b\\", "<root>/drive-c/a/b/"},
      {"D:\\Data\\UserDict.ses", "<root>/drive-d/Data/UserDict.ses"},
      {"C:", "<root>/drive-c"},
      {"C:file.txt", "<root>/drive-c/file.txt"},
      {"\\tmp\\x.ini", "/tmp/x.ini"},
      {"Help\\Client\\Index.htm", "Help/Client/Index.htm"},
      {"/tmp/already/linux", "/tmp/already/linux"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string expected = c.out;
    // "<root>" is six characters long, so substr(6) keeps the rest from the slash on.
    if (expected.rfind("<root>", 0) == 0) expected = m_dir.string() + expected.substr(6);
    // Compared as strings, because path equality would overlook doubled separators.
    EXPECT_EQ(MapWindowsPath(c.in).string(), expected) << c.in;
  }
}

TEST_F(WinPathTest, ConvertsWindows1252NamesToUtf8AndBack) {
  const fs::path mapped = MapWindowsPath("C:\\W\xF6rter\\\x80.txt");
  // \xF6 becomes the two bytes C3 B6 and \x80 the three bytes E2 82 AC.
  EXPECT_EQ(mapped.string(), m_dir.string() + "/drive-c/W\xC3\xB6rter/\xE2\x82\xAC.txt");
  EXPECT_EQ(NativeTo1252(mapped.filename()), "\x80.txt");
}

TEST_F(WinPathTest, DriveRootDefaultsToUserDataFolder) {
  ::unsetenv("KELMORAD_DRIVE_ROOT");
  // Remembered before the change, so the variable can be set back or removed below. TearDown takes
  // care of KELMORAD_DRIVE_ROOT only.
  const char* oldXdg = ::getenv("XDG_DATA_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(DriveRoot().string(), "/data/home/kelmorad");
  EXPECT_EQ(MapWindowsPath("C:\\x").string(), "/data/home/kelmorad/drive-c/x");
  if (oldXdg) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST_F(WinPathTest, ReadingFindsNamesOfAnotherCase) {
  Touch(m_dir / "drive-c" / "Program" / "Data" / "SortWord.Ini");
  EXPECT_EQ(PathForReading("C:\\Program\\Data\\Sortword.ini"),
            m_dir / "drive-c" / "Program" / "Data" / "SortWord.Ini");
  EXPECT_EQ(PathForReading("c:\\PROGRAM\\data\\SORTWORD.INI"),
            m_dir / "drive-c" / "Program" / "Data" / "SortWord.Ini");
  // Non-ASCII names fold with the Windows-1252 table.
  Touch(m_dir / "drive-c" / "\xC3\x84nderung.txt");  // "Änderung.txt" in UTF-8
  // \xE4 and \xC4 are the small and capital letter of one pair; the capital is C3 84 in UTF-8.
  EXPECT_EQ(PathForReading("C:\\\xE4NDERUNG.TXT"), m_dir / "drive-c" / "\xC3\x84nderung.txt");
}

TEST_F(WinPathTest, ExactNameWinsAndMissingNamesStayAsGiven) {
  Touch(m_dir / "drive-c" / "a.txt");
  Touch(m_dir / "drive-c" / "A.txt");
  Touch(m_dir / "drive-c" / "B.TXT");
  EXPECT_EQ(PathForReading("C:\\a.txt"), m_dir / "drive-c" / "a.txt");
  EXPECT_EQ(PathForReading("C:\\A.txt"), m_dir / "drive-c" / "A.txt");
  // Two case-insensitive matches: the first in byte order.
  EXPECT_EQ(PathForReading("C:\\a.TXT"), m_dir / "drive-c" / "A.txt");
  // B.TXT lies one folder higher and must not be picked up: once a folder is not found, the
  // remaining names stay as given.
  EXPECT_EQ(PathForReading("C:\\Missing\\b.txt"), m_dir / "drive-c" / "Missing" / "b.txt");
}

TEST_F(WinPathTest, WritingReusesExistingNamesAndKeepsNewOnes) {
  Touch(m_dir / "drive-c" / "Kelmorad" / "SortWord.Ini");
  EXPECT_EQ(PathForWriting("C:\\KELMORAD\\Sortword.ini"), m_dir / "drive-c" / "Kelmorad" / "SortWord.Ini");
  // The existing folder takes its spelling from the disk, while the part from "New" on keeps the
  // caller's.
  EXPECT_EQ(PathForWriting("C:\\kelmorad\\New\\File.Log"), m_dir / "drive-c" / "Kelmorad" / "New" / "File.Log");
  // Nothing was created or renamed on the way.
  EXPECT_FALSE(fs::exists(m_dir / "drive-c" / "Kelmorad" / "New"));
  EXPECT_FALSE(fs::exists(m_dir / "drive-c" / "kelmorad"));
}

TEST_F(WinPathTest, RelativePathsResolveInTheWorkingFolder) {
  Touch(m_dir / "Help" / "Client" / "Index.htm");
  // The working folder belongs to the whole process. It is set back before TearDown deletes m_dir,
  // and the check between is an EXPECT, which does not leave the test early.
  const fs::path old = fs::current_path();
  fs::current_path(m_dir);
  // A relative request gives a relative result, with only the case corrected.
  EXPECT_EQ(PathForReading("help\\client\\index.HTM"), fs::path("Help/Client/Index.htm"));
  fs::current_path(old);
}

}  // namespace
}  // namespace platform
