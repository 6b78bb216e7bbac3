/*
 * Checks path helpers, unique names, the log file, folder scans, config reading and file masks
 * against real files. The fixture makes a new temporary folder and points the drive root at it, so
 * a path such as C:\a ends up in the subfolder drive-c and nothing outside is touched. Tests plant
 * files there, call the code with Windows or native paths, and look at the result through
 * std::filesystem. The scan tests extend the fixture with a small tree of files, folders and a
 * link.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileHelpers.h"
#include "foundation/FileRecord.h"
#include "foundation/LogFile.h"

namespace {

namespace fs = std::filesystem;

// A fresh temporary folder, also used as the drive root so that "C:\..."
// paths land in it.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes that run side by side out of each other's
    // folders.
    m_dir = fs::temp_directory_path() / ("kelmorad-files-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended early may have left a folder of the same name, and its files would upset
    // the counts and numbered names.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    ::setenv("KELMORAD_DRIVE_ROOT", m_dir.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KELMORAD_DRIVE_ROOT");
    fs::remove_all(m_dir);
  }
  // The test folder as a Windows-1252 path text with "/" appended.
  std::string Dir() const { return m_dir.string() + "/"; }
  static void Write(const fs::path& file, const std::string& bytes) {
    // Creating the parents lets a test plant a deeply nested file in one call.
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the test goes on. Binary mode keeps line ends as given.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a text
    // mismatch.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path m_dir;
};

TEST(PathTextTest, SplitsAndJoins) {
  EXPECT_EQ(ExtractFolder("C:\\a\\b.txt"), "C:\\a");
  // The second argument asks for forward slashes in the result, the third for a separator at its
  // end.
  EXPECT_EQ(ExtractFolder("C:\\a\\b.txt", false, true), "C:\\a\\");
  EXPECT_EQ(ExtractFolder("C:\\a/b.txt", true, true), "C:/a/");
  EXPECT_EQ(ExtractFolder("b.txt"), "");
  // Without a folder there is no separator either, since a lone backslash would turn a relative
  // name into one at the root.
  EXPECT_EQ(ExtractFolder("b.txt", false, true), "");
  EXPECT_EQ(ExtractFileName("C:/a\\b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("C:\\a\\"), "");
  // Separators on both sides of the seam shrink to one: here one at the end of the folder and two
  // before the name.
  EXPECT_EQ(JoinPath("C:\\a\\", "\\\\b.txt"), "C:\\a\\b.txt");
  EXPECT_EQ(JoinPath("C:\\a", "b.txt"), "C:\\a\\b.txt");
  EXPECT_EQ(JoinPath("C:\\a", "\\b.txt"), "C:\\a\\b.txt");
  EXPECT_EQ(JoinPath("/tmp/a", "b/c.txt", true), "/tmp/a/b/c.txt");
  EXPECT_EQ(JoinPath("/tmp/a/", "//c.txt", true), "/tmp/a/c.txt");
  // An empty folder adds no separator, so the name stays relative.
  EXPECT_EQ(JoinPath("", "trace"), "trace");
}

TEST(DateTest, FormatsLocalTime) {
  const char* oldTz = ::getenv("TZ");
  // The text is copied because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string saved = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  // With the zone fixed to UTC, 1336136829 is 15464 whole days plus 47229 seconds, which is
  // 13:07:09. The space at the end of the format is kept.
  EXPECT_EQ(FormatLocalTime(1336136829, "%Y-%m-%d %H:%M:%S "), "2012-05-04 13:07:09 ");
  if (oldTz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(FilesTest, CreateDirectoryChainMakesEveryFolder) {
  EXPECT_TRUE(CreateDirectoryChain("C:/a/b/"));
  // The drive letter becomes the folder drive-c below the root set by the fixture.
  EXPECT_TRUE(fs::is_directory(m_dir / "drive-c" / "a" / "b"));
  EXPECT_TRUE(CreateDirectoryChain("C:\\a\\b\\c"));
  EXPECT_TRUE(fs::is_directory(m_dir / "drive-c" / "a" / "b" / "c"));
  // Existing folders are fine, and another case reuses them.
  EXPECT_TRUE(CreateDirectoryChain("C:\\A\\B"));
  // On a case-sensitive file system a literal reading of the path would have left a second folder
  // A beside a.
  EXPECT_FALSE(fs::exists(m_dir / "drive-c" / "A"));
  EXPECT_TRUE(CreateDirectoryChain(Dir() + "x\\y"));
  EXPECT_TRUE(fs::is_directory(m_dir / "x" / "y"));
  // An empty path asks for no folder, so it counts as success.
  EXPECT_TRUE(CreateDirectoryChain(""));
  // A file in the way is a failure, not a success.
  Write(m_dir / "file", "x");
  EXPECT_FALSE(CreateDirectoryChain(Dir() + "file\\sub"));
}

TEST_F(FilesTest, ExistenceTests) {
  Write(m_dir / "drive-c" / "Data" / "SortWord.Ini", "x");
  // The name on disk is SortWord.Ini, so the lookup has to ignore case.
  EXPECT_TRUE(FileExists("C:\\Data\\Sortword.ini"));
  EXPECT_TRUE(FileExists("C:\\data"));  // folders exist too
  EXPECT_FALSE(FileExists("C:\\Data\\none.ini"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(DirectoryExists("c:\\DATA\\"));
  EXPECT_FALSE(DirectoryExists("C:\\Data\\SortWord.Ini"));
}

TEST_F(FilesTest, MakeUniquePathNumbersNamesAndFolders) {
  const std::string logs = Dir() + "Logs";
  // The last argument is the number of entries at which a folder counts as full. The name is free
  // here, so it comes back without a number.
  EXPECT_EQ(MakeUniquePath(logs, "trace", 1000), JoinPath(logs, "trace"));
  EXPECT_TRUE(fs::is_directory(m_dir / "Logs"));  // a missing folder is created
  Write(m_dir / "Logs" / "trace", "");
  Write(m_dir / "Logs" / "trace-2", "");
  // Numbering starts at 2, and with trace and trace-2 taken the next free name is trace-3.
  EXPECT_EQ(MakeUniquePath(logs, "trace", 1000), JoinPath(logs, "trace-3"));
  // This is the third entry in Logs, which makes the folder full for the limit of 3 used further
  // down.
  Write(m_dir / "Logs" / "a.b.log", "");
  // The number goes before the last dot, so a.b.log becomes a.b-2.log, and a separator at the end
  // of the folder is not doubled.
  EXPECT_EQ(MakeUniquePath(logs + "\\", "a.b.log", 1000), JoinPath(logs, "a.b-2.log"));
  // A folder holding the maximum moves on to folder-2 (created) and folder-3.
  EXPECT_EQ(MakeUniquePath(logs, "x.log", 3), JoinPath(logs + "-2", "x.log"));
  EXPECT_TRUE(fs::is_directory(m_dir / "Logs-2"));
  // Three files bring Logs-2 to the limit as well, so the search has to move on once more.
  for (const char* name : {"1", "2", "3"}) Write(m_dir / "Logs-2" / name, "");
  EXPECT_EQ(MakeUniquePath(logs, "x.log", 3), JoinPath(logs + "-3", "x.log"));
  // Drive C is the subfolder drive-c, which has no Logs folder here, so the name is free and comes
  // back unchanged.
  EXPECT_EQ(MakeUniqueFileName("C:\\Logs\\trace.log"), "C:\\Logs\\trace.log");
}

TEST_F(FilesTest, LogLinesWithAndWithoutTimestamps) {
  CLogFile log;
  log.WriteLine("nothing");  // no path: nothing happens
  EXPECT_TRUE(fs::is_empty(m_dir));

  log.SetPath("C:\\Logs\\Sub\\Kelmorad2012.log");
  // Setting the path already creates the folders, before a line is written.
  EXPECT_TRUE(fs::is_directory(m_dir / "drive-c" / "Logs" / "Sub"));
  log.WriteLine("plain");
  // The call gives 0 and not the new setting, which GetTimestamps then reports as 1.
  EXPECT_EQ(log.SetTimestamps(1), 0u);
  EXPECT_EQ(log.GetTimestamps(), 1u);
  log.WriteLine("stamped");
  log.SetTimestamps(0);
  // This stamps a single line while timestamps are off. The unstamped line after it shows that the
  // setting was not changed.
  log.WriteTimestamped("once");
  log.WriteLine("\xE4\xF6\xFC");  // Windows-1252 bytes go out unchanged

  // The log object still exists here, so the lines must reach the file without waiting for its
  // destructor.
  const std::string text = Read(m_dir / "drive-c" / "Logs" / "Sub" / "Kelmorad2012.log");
  const std::regex expected(
      "plain\r\n"
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} stamped\r\n"
      "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} once\r\n"
      "\xE4\xF6\xFC\r\n");
  // The time of writing is not known, so stamps are checked by pattern. regex_match has to cover
  // the whole text, so an extra line or a missing \r\n fails too.
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(FilesTest, ANoFollowLogWritesOnlyARegularFileInItsPlace) {
  struct Case {
    const char* name;
    // Puts something in the log's place before the log is opened. The victim is a separate file
    // that has to keep its content in each case.
    std::function<void(const fs::path& log, const fs::path& victim)> plant;
    bool written;
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, true},
      {"a file there", [](const fs::path& log, const fs::path&) { Write(log, "before\r\n"); }, true},
      {"a link to another file", [](const fs::path& log, const fs::path& victim) { fs::create_symlink(victim, log); },
       false},
      {"a FIFO nobody reads", [](const fs::path& log, const fs::path&) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case keeps a planted link or FIFO from getting in the way of the next one.
    const fs::path folder = m_dir / c.name;
    fs::create_directories(folder);
    const fs::path victim = m_dir / (std::string(c.name) + " victim");
    Write(victim, "precious");
    c.plant(folder / "install.log", victim);
    // symlink_status looks at the entry itself, so a link to a regular file does not count as one.
    // The answer is taken before the log writes, because afterwards a newly made log would look
    // the same as an old one.
    const bool existed = fs::is_regular_file(fs::symlink_status(folder / "install.log"));
    CLogFile log;
    log.SetNoFollow(true);
    log.SetPath(folder.string() + "/install.log");
    log.WriteLine("line");  // returns at once, also for the FIFO
    // Following the planted link would have added the line to this file.
    EXPECT_EQ(Read(victim), "precious");
    if (c.written) {
      EXPECT_EQ(Read(folder / "install.log"), existed ? "before\r\nline\r\n" : "line\r\n");
    } else {
      // Refusing to write also means that the link or FIFO was not replaced by a regular file.
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(folder / "install.log")));
    }
  }
}

TEST_F(FilesTest, LogRollsOverPastTheLimit) {
  CLogFile log;
  log.SetRollOverSize(10);
  log.SetPath(Dir() + "trace.log");
  log.WriteLine("1234");    // 6 bytes
  log.WriteLine("5678");    // 12 bytes: at most 10 before the write, so still here
  log.WriteLine("next");    // the file is past 10 bytes: this goes to trace-2.log
  log.WriteLine("more");    // and later lines follow it
  EXPECT_EQ(Read(m_dir / "trace.log"), "1234\r\n5678\r\n");
  EXPECT_EQ(Read(m_dir / "trace-2.log"), "next\r\nmore\r\n");
  // The log takes over the new name as its path, which is why "more" followed "next" without
  // another search for a name.
  EXPECT_EQ(ExtractFileName(log.GetPath()), "trace-2.log");
}

TEST_F(FilesTest, LogRollsOverAtTheRealLimit) {
  // Sparse files: the product limit without writing a gigabyte.
  for (const std::uint64_t size : {CLogFile::kDefaultRollOverSize, CLogFile::kDefaultRollOverSize + 1}) {
    // The folder is emptied for each size, or big-2.log from one pass could be mistaken for a
    // result of the next.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "big.log").close();
    fs::resize_file(m_dir / "big.log", size);
    CLogFile log;
    log.SetPath(Dir() + "big.log");
    log.WriteLine("x");
    // The limit itself is still allowed: a file of exactly that size takes the line, and one byte
    // more sends it to big-2.log.
    const bool rolled = size > CLogFile::kDefaultRollOverSize;
    // The 3 bytes are "x" and its \r\n. A file that was rolled over keeps its old size.
    EXPECT_EQ(fs::file_size(m_dir / "big.log"), rolled ? size : size + 3) << size;
    EXPECT_EQ(fs::exists(m_dir / "big-2.log"), rolled) << size;
  }
}

// Adds a tree whose six files differ in size, so orders by size are predictable. One extension is
// in capitals to test matching without regard to case, and the link to Sub would make its files
// appear twice if it were followed.
class ScanTest : public FilesTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because it creates the folder the files go into.
    FilesTest::SetUp();
    Write(m_dir / "b.TXT", "12");
    Write(m_dir / "a.txt", "1234");
    Write(m_dir / "c.dat", "1");
    Write(m_dir / "noext", "123");
    Write(m_dir / "Sub" / "d.txt", "123456");
    Write(m_dir / "Sub" / "Deep" / "e.txt", "");
    fs::create_directory_symlink(m_dir / "Sub", m_dir / "loop");
  }
  static std::vector<std::string> Names(const CFileRecordList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i) names.push_back(list.GetAt(i).GetFileName());
    return names;
  }
};

TEST_F(ScanTest, FolderFirstThenMatchingFilesInNameOrder) {
  CFileRecordList list;
  // The result is the number of records added. The mask ignores case, so b.TXT counts, while d.txt
  // in Sub stays out because the scan does not recurse.
  EXPECT_EQ(list.ScanFolder(m_dir.string(), "*.txt", false, 0, false, nullptr, nullptr), 2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.txt", "b.TXT"}));
  EXPECT_EQ(list.GetAt(0).m_path, Dir() + "a.txt");
  EXPECT_EQ(list.GetAt(0).GetFolder(), Dir());
  EXPECT_EQ(list.GetAt(0).m_size, 4u);
  EXPECT_EQ(list.GetAt(0).m_attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_GT(list.GetAt(0).m_lastWriteTime, 0);

  CFileRecordList all;
  // The six are two folders and four files. Folders come first, each group is sorted without
  // regard to case, and "*.*" also takes noext, which has no dot.
  EXPECT_EQ(all.ScanFolder(m_dir.string(), "*.*", false, 0, true, nullptr, nullptr), 6);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"loop", "Sub", "a.txt", "b.TXT", "c.dat", "noext"}));
  EXPECT_NE(all.GetAt(1).m_attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(ScanTest, RecursesWithoutFollowingLinks) {
  CFileRecordList list;
  std::atomic<long> counter{0};
  // The seven are three entries below Sub, two matching files at the top, and the folders loop and
  // Sub. Folders are listed although their names do not fit the mask.
  EXPECT_EQ(list.ScanFolder(m_dir.string() + "\\", "*.txt", true, CFileRecordList::ORDER_PATH_UP, true, nullptr,
                            &counter),
            7);
  // The shared counter ends at the same number as the return value.
  EXPECT_EQ(counter.load(), 7);
  std::vector<std::string> paths;
  for (int i = 0; i < list.GetSize(); ++i) paths.push_back(list.GetAt(i).m_path);
  // Path order ignores case; sub-folder paths use the folder's separator; the
  // link to Sub is listed but not descended into.
  const std::string d = m_dir.string() + "\\";
  EXPECT_EQ(paths, (std::vector<std::string>{d + "a.txt", d + "b.TXT", d + "loop", d + "Sub", d + "Sub\\d.txt",
                                             d + "Sub\\Deep", d + "Sub\\Deep\\e.txt"}));
}

TEST_F(ScanTest, SortOrdersPutNewRecordsBeforeTheirEquals) {
  struct Case {
    int order;
    std::vector<std::string> names;
  };
  Write(m_dir / "same.txt", "1234");  // as large as a.txt
  // Files arrive in name order, and one that ties with an earlier record is placed before it. So
  // same.txt precedes a.txt, both 4 bytes, whether sizes go up or down. The unknown order 9 acts
  // like ORDER_NONE.
  const Case cases[] = {
      {CFileRecordList::ORDER_NONE, {"a.txt", "b.TXT", "same.txt"}},
      {CFileRecordList::ORDER_SIZE_UP, {"b.TXT", "same.txt", "a.txt"}},
      {CFileRecordList::ORDER_SIZE_DOWN, {"same.txt", "a.txt", "b.TXT"}},
      {CFileRecordList::ORDER_PATH_UP, {"a.txt", "b.TXT", "same.txt"}},
      {CFileRecordList::ORDER_PATH_DOWN, {"same.txt", "b.TXT", "a.txt"}},
      {9, {"a.txt", "b.TXT", "same.txt"}},
  };
  for (const Case& c : cases) {
    CFileRecordList list;
    list.ScanFolder(m_dir.string(), "*.txt", false, c.order, false, nullptr, nullptr);
    EXPECT_EQ(Names(list), c.names) << c.order;
  }
}

TEST_F(ScanTest, AbortAndMissingFolder) {
  CFileRecordList list;
  // The flag is set from the start, so the scan has to stop before it adds a single record.
  const std::atomic<int> abort{1};
  EXPECT_EQ(list.ScanFolder(m_dir.string(), "*", true, 0, true, &abort, nullptr), 0);
  EXPECT_EQ(list.ScanFolder(Dir() + "none", "*", true, 0, true, nullptr, nullptr), 0);
  EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(FilesTest, ConfigFileLinesAreTrimmedAndJoined) {
  // Lines lose blanks and tabs at both ends, empty ones vanish, and the rest are joined with
  // nothing between them. Spaces inside a line stay, as the two in "t  u" show, but words on
  // separate lines would run together.
  Write(m_dir / "c.xml", "  <xml>\r\n\t<a x=\"1 2\">t  u</a> \n\n   \n<b/>\t\r\n</xml>");
  EXPECT_EQ(ReadConfigFile((m_dir / "c.xml").string()), "<xml><a x=\"1 2\">t  u</a><b/></xml>");
  EXPECT_EQ(ReadConfigFile((m_dir / "missing.xml").string()), "");
}

TEST(FileMaskTest, WindowsWildcards) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // "*.*" fits a name without a dot, "?" needs exactly one character, and an empty mask fits no
  // name here. The bytes C4 and E4 are the capital and small form of one Windows-1252 letter, so
  // ignoring case goes beyond ASCII.
  const Case cases[] = {
      {"noext", "*.*", true},   {"a.TXT", "*.txt", true},  {"a.txt.bak", "*.txt", false},
      {"abc", "a?c", true},     {"ac", "a?c", false},      {"Sortword.ini", "SORT*.INI", true},
      {"x", "", false},         {"\xC4rger.txt", "\xE4*", true},  {"aXbXc", "a*b*c", true},
      {"aXbXd", "a*b*c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace
