/*
 * Writes zip archives and reads them back, in memory and through files, and exchanges them with
 * the system's zip and unzip where those are installed. BuildArchive supplies a fixed set of four
 * entries, and SampleData makes contents that can be generated again for comparison. Writer and
 * reader report errors as text, so an empty string means success; AddEntry and GetEntryInfo return
 * a bool instead. Files go into a temporary folder of each test, which the fixture creates and
 * removes.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/AtomicFile.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Bytes that compress well and some that do not.
std::string SampleData(std::size_t size) {
  std::string data;
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    // The unsigned arithmetic wraps at 32 bits and starts from a fixed value, so the same size
    // gives the same bytes on every call. Tests rely on this when they call SampleData again for
    // the expected contents.
    x = x * 1103515245 + 12345;
    // Every third byte is the top byte of x, which varies better than its low bits; the others run
    // through 'a' to 'g'. Index 1 gives 'b', index 2 'c', and index 3 takes from x again.
    data.push_back(i % 3 == 0 ? static_cast<char>(x >> 24) : static_cast<char>('a' + i % 7));
  }
  return data;
}

// An empty password leaves the entry unencrypted. The mode is octal, as on the command line of
// chmod.
ZipEntryOptions Options(ZipMethod method, const std::string& password = {}, std::uint32_t mode = 0644) {
  ZipEntryOptions options;
  options.method = method;
  options.password = password;
  options.unixMode = mode;
  return options;
}

// A password made at run time, so no literal secret sits in the sources.
std::string TestPassword() { return "pw-" + std::to_string(::getpid() % 1000) + "-test"; }

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the folder, so two tests running at once do not delete each other's
    // files.
    m_dir = fs::temp_directory_path() / ("kelmorad-zip-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // An archive with a stored, a deflated and two encrypted entries.
  std::string BuildArchive(const std::string& password) {
    // The order of the calls fixes the indexes 0 to 3 that the tests use. EXPECT is needed here,
    // as ASSERT works only in functions returning void.
    ZipWriter writer;
    EXPECT_TRUE(writer.AddEntry("plain.txt", "plain text", Options(ZipMethod::Stored)));
    EXPECT_TRUE(writer.AddEntry("data/deflated.bin", SampleData(100000)));
    EXPECT_TRUE(writer.AddEntry("secret.bin", SampleData(5000), Options(ZipMethod::Deflated, password)));
    EXPECT_TRUE(writer.AddEntry("secret-stored.bin", "stored secret",
                                Options(ZipMethod::Stored, password, 0755)));
    std::string bytes;
    EXPECT_EQ(writer.WriteToMemory(bytes), "");
    return bytes;
  }

  fs::path m_dir;
};

TEST_F(ZipTest, RoundTripsStoredDeflatedAndEncryptedEntries) {
  const std::string password = TestPassword();
  const std::string bytes = BuildArchive(password);
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(bytes), "");
  ASSERT_EQ(reader.GetEntryCount(), 4u);

  ZipEntryInfo info;
  ASSERT_TRUE(reader.GetEntryInfo(0, info));
  EXPECT_EQ(info.name, "plain.txt");
  EXPECT_EQ(info.size, 10u);
  EXPECT_FALSE(info.encrypted);
  EXPECT_EQ(info.unixMode, 0644u);
  ASSERT_TRUE(reader.GetEntryInfo(1, info));
  EXPECT_LT(info.compressedSize, info.size);  // really deflated
  ASSERT_TRUE(reader.GetEntryInfo(3, info));
  EXPECT_TRUE(info.encrypted);
  EXPECT_EQ(info.unixMode, 0755u);
  // Four entries have the indexes 0 to 3, so 4 is the first one out of range.
  EXPECT_FALSE(reader.GetEntryInfo(4, info));

  std::string out;
  EXPECT_EQ(reader.ReadEntry(0, out), "");
  EXPECT_EQ(out, "plain text");
  // Entries can be read by index or by name; both ways are used here on the same reader.
  EXPECT_EQ(reader.ReadEntry("data/deflated.bin", out), "");
  EXPECT_EQ(out, SampleData(100000));
  EXPECT_EQ(reader.ReadEntry("secret.bin", out, password), "");
  EXPECT_EQ(out, SampleData(5000));
  EXPECT_EQ(reader.ReadEntry(3, out, password), "");
  EXPECT_EQ(out, "stored secret");
  EXPECT_EQ(reader.FindEntry("secret.bin"), std::optional<std::size_t>(2));
  // Unlike resource type names, entry names are matched with regard to case.
  EXPECT_EQ(reader.FindEntry("SECRET.BIN"), std::nullopt);
}

// Names are Windows-1252 bytes inside the system; they come back unchanged.
TEST_F(ZipTest, EntryNamesKeepTheirBytes) {
  const std::string name = "W\xF6rter/\xC4nderung.txt";
  ZipWriter writer;
  // One letter of content is enough, since only the name matters here. It holds bytes above 0x7F
  // that are not valid UTF-8, so treating it as UTF-8 would alter or refuse it.
  ASSERT_TRUE(writer.AddEntry(name, "x"));
  std::string bytes;
  ASSERT_EQ(writer.WriteToMemory(bytes), "");
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(bytes), "");
  ZipEntryInfo info;
  ASSERT_TRUE(reader.GetEntryInfo(0, info));
  EXPECT_EQ(info.name, name);
  EXPECT_EQ(reader.FindEntry(name), std::optional<std::size_t>(0));
}

TEST_F(ZipTest, WrongOrMissingPasswordFailsCleanly) {
  const std::string bytes = BuildArchive(TestPassword());
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(bytes), "");
  // Filled beforehand, so that the empty string found after a failed read shows that the read
  // cleared it.
  std::string out = "old";
  // An empty password, an unrelated one, the right one with a letter added, and a single letter.
  for (const std::string& wrong : {std::string(), std::string("wrong"), TestPassword() + "x", std::string("P")}) {
    EXPECT_NE(reader.ReadEntry("secret.bin", out, wrong), "") << wrong;
    EXPECT_EQ(out, "");
    // A stored entry has no compressed stream that could fail to unpack, so a bad password has to
    // be noticed in another way than for a deflated one.
    EXPECT_NE(reader.ReadEntry("secret-stored.bin", out, wrong), "") << wrong;
    EXPECT_EQ(out, "");
  }
  // The reader is still usable afterwards.
  EXPECT_EQ(reader.ReadEntry("secret.bin", out, TestPassword()), "");
}

TEST_F(ZipTest, DamagedArchivesFailCleanly) {
  const std::string good = BuildArchive(TestPassword());
  ZipReader reader;
  // Not an archive at all, an empty buffer, a cut-off archive.
  EXPECT_NE(reader.OpenMemory("this is not a zip archive"), "");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_NE(reader.OpenMemory(""), "");
  // The directory of a zip archive stands at its end, so half an archive has lost it. Even one
  // missing byte must be noticed.
  EXPECT_NE(reader.OpenMemory(std::string_view(good).substr(0, good.size() / 2)), "");
  EXPECT_NE(reader.OpenMemory(std::string_view(good).substr(0, good.size() - 1)), "");

  // Damaged compressed data behind an intact directory: the read fails
  // instead of giving wrong bytes.
  ZipWriter writer;
  ASSERT_TRUE(writer.AddEntry("big.bin", SampleData(50000)));
  std::string bytes;
  ASSERT_EQ(writer.WriteToMemory(bytes), "");
  // Both positions fall within the compressed data, behind the entry's header and before the
  // directory. That is why opening succeeds and only the read fails.
  for (std::size_t offset : {std::size_t{100}, bytes.size() / 2}) {
    std::string damaged = bytes;
    // XOR with a value other than zero changes the byte whatever it was, so the damage is certain.
    damaged[offset] = static_cast<char>(damaged[offset] ^ 0x55);
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(damaged), "");  // the directory is intact
    std::string out = "old";
    EXPECT_NE(r.ReadEntry(0, out), "") << offset;
    EXPECT_EQ(out, "");
  }

  // A missing file, an empty file, a cut-off file.
  EXPECT_NE(reader.OpenFile(m_dir / "missing.zip"), "");
  ASSERT_EQ(WriteFileAtomically(m_dir / "empty.zip", ""), "");
  EXPECT_NE(reader.OpenFile(m_dir / "empty.zip"), "");
  // Ten bytes less cut into the record that closes the archive, this time on the way through a
  // file.
  ASSERT_EQ(WriteFileAtomically(m_dir / "cut.zip", good.substr(0, good.size() - 10)), "");
  EXPECT_NE(reader.OpenFile(m_dir / "cut.zip"), "");
  // After the failed opens the reader reports no entries instead of parts of a broken archive.
  EXPECT_EQ(reader.GetEntryCount(), 0u);
}

TEST_F(ZipTest, RefusesEntriesAboveTheSizeLimit) {
  ZipWriter writer;
  ASSERT_TRUE(writer.AddEntry("a", std::string(1000, 'a')));
  std::string bytes;
  ASSERT_EQ(writer.WriteToMemory(bytes), "");
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(bytes), "");
  std::string out;
  // The limit is inclusive and counts unpacked bytes: 1000 bytes pass with 1000 and fail with 999,
  // though a thousand equal letters pack into far fewer. The refusal does not spoil the reader for
  // the next call.
  EXPECT_NE(reader.ReadEntry(0, out, {}, 999), "");
  EXPECT_EQ(reader.ReadEntry(0, out, {}, 1000), "");
}

TEST_F(ZipTest, WritesAndReadsFiles) {
  ZipWriter writer;
  ASSERT_TRUE(writer.AddEntry("x.txt", "file contents"));
  const fs::path file = m_dir / "out.zip";
  ASSERT_EQ(writer.WriteToFile(file), "");
  ZipReader reader;
  ASSERT_EQ(reader.OpenFile(file), "");
  std::string out;
  EXPECT_EQ(reader.ReadEntry("x.txt", out), "");
  EXPECT_EQ(out, "file contents");
  EXPECT_EQ(ZipWriter().WriteToFile(m_dir / "empty.zip").empty(), false);  // no entries
}

TEST_F(ZipTest, WriterRefusesUnsafeAndDuplicateNames) {
  ZipWriter writer;
  EXPECT_TRUE(writer.AddEntry("a/b.txt", "x"));
  // The name alone decides, so other contents do not make a duplicate acceptable.
  EXPECT_FALSE(writer.AddEntry("a/b.txt", "y"));
  EXPECT_FALSE(writer.AddEntry("../b.txt", "y"));
  EXPECT_FALSE(writer.AddEntry("/etc/b.txt", "y"));
}

TEST(ZipNames, SafeEntryNames) {
  struct Case { std::string name; bool safe; };
  // ".." is refused only as a whole part of the path, so "a..b" and "..dots" pass. Backslashes
  // separate parts as slashes do, and a drive letter is refused even without a separator after it.
  // The last name needs its length of 3 spelled out, as a plain literal would end at the zero
  // byte.
  const Case cases[] = {
      {"file.txt", true},         {"dir/sub/file.txt", true}, {"dir/", true},
      {"a..b", true},             {"..dots", true},           {"", false},
      {"..", false},              {"../x", false},            {"a/../x", false},
      {"a/..", false},            {"a\\..\\x", false},        {"/abs", false},
      {"\\abs", false},           {"C:\\x", false},           {"c:x", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

// The system's unzip must list and extract what the writer made, with the
// password for the encrypted entries.
TEST_F(ZipTest, SystemUnzipReadsOurArchives) {
  // The shell returns a nonzero status when it cannot find the program, and the test is then
  // skipped instead of failing.
  if (std::system("unzip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  const std::string password = TestPassword();
  const fs::path archive = m_dir / "made.zip";
  ASSERT_EQ(WriteFileAtomically(archive, BuildArchive(password)), "");
  const fs::path out = m_dir / "out";
  // TestPassword yields only letters, digits and hyphens, so single quotes are enough to pass it
  // through the shell.
  const std::string command = "unzip -qq -P '" + password + "' '" + archive.string() + "' -d '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string back;
  ASSERT_TRUE(ReadWholeFile(out / "plain.txt", back));
  EXPECT_EQ(back, "plain text");
  ASSERT_TRUE(ReadWholeFile(out / "data" / "deflated.bin", back));
  EXPECT_EQ(back, SampleData(100000));
  ASSERT_TRUE(ReadWholeFile(out / "secret.bin", back));
  EXPECT_EQ(back, SampleData(5000));
  ASSERT_TRUE(ReadWholeFile(out / "secret-stored.bin", back));
  EXPECT_EQ(back, "stored secret");
  // unzip's own test of every entry, CRCs included.
  const std::string test = "unzip -tqq -P '" + password + "' '" + archive.string() + "' >/dev/null";
  EXPECT_EQ(std::system(test.c_str()), 0);
  // If the entries were not really encrypted, unzip would accept any password and the checks above
  // would pass all the same. This one would not.
  const std::string wrong = "unzip -tqq -P 'not-it' '" + archive.string() + "' >/dev/null 2>&1";
  EXPECT_NE(std::system(wrong.c_str()), 0);
}

// And the reader reads what the system's zip made.
TEST_F(ZipTest, ReadsArchivesOfTheSystemZip) {
  if (std::system("zip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  const std::string password = TestPassword();
  ASSERT_EQ(WriteFileAtomically(m_dir / "one.txt", SampleData(3000)), "");
  ASSERT_EQ(WriteFileAtomically(m_dir / "two.txt", "two"), "");
  // Changing into the folder first keeps the entry names bare, as "one.txt". Their order on the
  // command line gives them the indexes 0 and 1 used below.
  const std::string command = "cd '" + m_dir.string() + "' && zip -qq -P '" + password + "' made.zip one.txt two.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ZipReader reader;
  ASSERT_EQ(reader.OpenFile(m_dir / "made.zip"), "");
  ASSERT_EQ(reader.GetEntryCount(), 2u);
  std::string out;
  EXPECT_EQ(reader.ReadEntry("one.txt", out, password), "");
  EXPECT_EQ(out, SampleData(3000));
  EXPECT_EQ(reader.ReadEntry(1, out, password), "");
  EXPECT_EQ(out, "two");
  EXPECT_NE(reader.ReadEntry(1, out, "wrong"), "");
}

TEST_F(ZipTest, TellsSymbolicLinksFromFilesAndFolders) {
  if (std::system("zip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  // The executable option turns up as mode 0755 once zip has recorded the file.
  ASSERT_EQ(WriteFileAtomically(m_dir / "file.txt", "file", {.executable = true}), "");
  fs::create_directory(m_dir / "folder");
  fs::create_symlink("/etc/passwd", m_dir / "link");
  // With -y zip stores the link itself; without it the entry would hold the contents of the file
  // the link points to. The order of the names gives the indexes 0 to 2.
  const std::string command = "cd '" + m_dir.string() + "' && zip -qq -y made.zip file.txt folder link";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ZipReader reader;
  ASSERT_EQ(reader.OpenFile(m_dir / "made.zip"), "");
  ASSERT_EQ(reader.GetEntryCount(), 3u);
  ZipEntryInfo info;
  ASSERT_TRUE(reader.GetEntryInfo(0, info));
  EXPECT_FALSE(info.isSymlink);
  EXPECT_EQ(info.unixMode, 0755u);
  ASSERT_TRUE(reader.GetEntryInfo(1, info));
  EXPECT_TRUE(info.isDirectory);
  EXPECT_FALSE(info.isSymlink);
  ASSERT_TRUE(reader.GetEntryInfo(2, info));
  EXPECT_EQ(info.name, "link");
  EXPECT_TRUE(info.isSymlink);
}

}  // namespace
}  // namespace platform
