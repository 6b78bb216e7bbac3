/*
 * Checks how CResourceUnzipper fills placeholders in extracted bytes and puts the result in place
 * as a file. The scan tests work on strings alone, comparing the replacement with worked cases and
 * with a plain reference loop. The others extract either an archive built in memory or a resource
 * carried by number, then look at the target's contents and mode. Replacements stay in the object
 * from one extraction to the next until they are cleared, and a failed extraction must leave an
 * existing target as it was.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ResourceUnzipper.h"
#include "platform/fs/AtomicFile.h"
#include "platform/zip/ZipWriter.h"

namespace {

namespace fs = std::filesystem;

const std::string kSlot = "WOSWOSWOSserverserverserverserverserverserverserverserverserverserverserverserverserverserverWOSWOSWOS";

// Builds a one-entry zip in memory; mode 0 stands for an entry without a recorded mode. Failures
// use EXPECT because ASSERT cannot be used in a function that returns a value.
std::string Archive(const std::string& data, std::uint32_t mode = 0644, const std::string& password = {},
                    const std::string& name = "carried.bin") {
  platform::ZipWriter writer;
  platform::ZipEntryOptions options;
  options.password = password;
  options.unixMode = mode;
  EXPECT_TRUE(writer.AddEntry(name, data, options));
  std::string bytes;
  EXPECT_EQ(writer.WriteToMemory(bytes), "");
  return bytes;
}

mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 0777;
}

std::string Contents(const fs::path& file) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(file, bytes)) << file;
  return bytes;
}

class ResourceUnzipperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; removing the folder first clears what an
    // aborted run with the same id left.
    m_dir = fs::temp_directory_path() / ("kelmorad-unzip-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST(ResourceUnzipperScan, ReplacesEveryOccurrenceIncludingFirstAndLastBytes) {
  struct Case {
    std::string data;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::string expected;
  };
  // Values are padded with blanks to the placeholder's length, so the data never changes size. For
  // "XAAY", offset 0 turns XA into AB, giving "ABAY", and offset 1 then turns BA into "C ", giving
  // "AC Y". For "AAAAA", offset 0 leaves "A AAA", offset 1 sees a blank and an A, and offset 2
  // matches again.
  const Case cases[] = {
      // At the first byte, in the middle and ending at the last byte.
      {"SLOTxxSLOTyySLOT", {{"SLOT", "ab"}}, "ab  xxab  yyab  "},
      {"SLOT", {{"SLOT", "full"}}, "full"},
      // A placeholder cut off by the end of the data stays.
      {"xxSLO", {{"SLOT", "ab"}}, "xxSLO"},
      // A replacement is seen by the placeholders tried after it.
      {"AAAA", {{"AAAA", "BBBB"}, {"BBBB", "CC"}}, "CC  "},
      // ... but not by those tried before it at the same offset.
      {"AAAA", {{"BBBB", "CC"}, {"AAAA", "BBBB"}}, "BBBB"},
      // A replacement can make a placeholder that starts inside it.
      {"XAAY", {{"XA", "AB"}, {"BA", "C"}}, "AC Y"},
      // Overlapping occurrences: the next offset sees the replaced bytes.
      {"AAAAA", {{"AA", "A"}}, "A A A"},
      // No replacements: unchanged.
      {std::string("bytes\0\xFF", 7), {}, std::string("bytes\0\xFF", 7)},
  };
  for (const Case& c : cases) {
    CResourceUnzipper unzipper;
    for (const auto& [placeholder, value] : c.replacements) ASSERT_TRUE(unzipper.AddReplacement(placeholder, value));
    std::string data = c.data;
    unzipper.ApplyReplacements(data);
    EXPECT_EQ(data, c.expected) << c.data;
  }
}

// Trying every placeholder, in order, at every offset: what the scan must equal.
std::string ReplacedAtEveryOffset(std::string data, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (std::size_t p = 0; p < data.size(); ++p) {
    for (const auto& [placeholder, value] : pairs) {
      // At the end of the data compare sees only what is left, so a cut-off placeholder cannot
      // match. The loop goes on after a hit, so later pairs see the padded value at the same
      // offset.
      if (data.compare(p, placeholder.size(), placeholder) == 0 && placeholder.size() <= data.size() - p) {
        std::string padded = value;
        padded.resize(placeholder.size(), ' ');
        data.replace(p, placeholder.size(), padded);
      }
    }
  }
  return data;
}

TEST(ResourceUnzipperScan, EqualsTryingEveryPlaceholderAtEveryOffset) {
  // The fixed seed gives the same rounds on each run, so a failure can be repeated from its round
  // number.
  std::mt19937 random(20121217);
  // Three characters make matches and overlaps frequent, and the blank among them lets padding
  // become part of a later match.
  const auto text = [&](std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += "AB "[random() % 3];
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const int count = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
      // The value gets 0 to length characters, so it is never longer than its placeholder and
      // AddReplacement must accept it.
      const std::size_t length = 1 + random() % 3;
      pairs.emplace_back(text(length), text(random() % (length + 1)));
    }
    const std::string data = text(random() % 24);
    CResourceUnzipper unzipper;
    for (const auto& [placeholder, value] : pairs) ASSERT_TRUE(unzipper.AddReplacement(placeholder, value));
    std::string scanned = data;
    unzipper.ApplyReplacements(scanned);
    ASSERT_EQ(scanned, ReplacedAtEveryOffset(data, pairs)) << "data \"" << data << "\", round " << round;
  }
}

TEST_F(ResourceUnzipperTest, FillsTheSlotsOfACarriedResource) {
  CResourceUnzipper unzipper;
  ASSERT_TRUE(unzipper.AddReplacement(kSlot, "srv1/path"));
  const fs::path target = m_dir / "ClientDeploy.exe";
  ASSERT_TRUE(unzipper.Extract(900, target.string())) << unzipper.GetLastErrorText();
  // The slot has 102 characters: 9 of value and 93 blanks. Both slots must be filled and the text
  // between them kept.
  const std::string value = "srv1/path" + std::string(93, ' ');
  EXPECT_EQ(Contents(target), value + "\nbetween the slots\n" + value);
  EXPECT_EQ(ModeOf(target), 0644u);

  // Without replacements the entry is written unchanged.
  unzipper.ClearReplacements();
  ASSERT_TRUE(unzipper.Extract(900, target.string()));
  EXPECT_EQ(Contents(target), kSlot + "\nbetween the slots\n" + kSlot);
}

TEST_F(ResourceUnzipperTest, RefusesAValueLongerThanItsSlot) {
  CResourceUnzipper unzipper;
  const fs::path target = m_dir / "ClientDeploy.exe";
  ASSERT_EQ(platform::WriteFileAtomically(target, "old"), "");
  // A refusal is remembered by the object: Extract fails until ClearReplacements is called.
  EXPECT_FALSE(unzipper.AddReplacement(kSlot, std::string(120, 'v')));
  EXPECT_FALSE(unzipper.AddReplacement("", ""));
  // Even a caller that ignores the refusal writes no file with an unfilled slot.
  EXPECT_FALSE(unzipper.Extract(900, target.string()));
  EXPECT_EQ(Contents(target), "old");
  // A value of exactly the slot's length fits.
  unzipper.ClearReplacements();
  ASSERT_TRUE(unzipper.AddReplacement(kSlot, std::string(102, 'v')));
  ASSERT_TRUE(unzipper.Extract(900, target.string()));
  EXPECT_EQ(Contents(target), std::string(102, 'v') + "\nbetween the slots\n" + std::string(102, 'v'));
}

TEST_F(ResourceUnzipperTest, CreatesTheTargetFoldersWithEitherSeparator) {
  CResourceUnzipper unzipper;
  // On this platform a backslash is an ordinary file-name character, so the class itself must
  // treat it as a separator to reach a/b/c.exe.
  const std::string target = m_dir.string() + "\\a\\b/c.exe";
  ASSERT_TRUE(unzipper.ExtractFromArchive(Archive("data"), target));
  EXPECT_EQ(Contents(m_dir / "a" / "b" / "c.exe"), "data");
  EXPECT_TRUE(unzipper.CreateDirectories(m_dir.string() + "/x/y/z"));
  EXPECT_TRUE(fs::is_directory(m_dir / "x" / "y" / "z"));
  EXPECT_TRUE(unzipper.CreateDirectories(m_dir.string() + "/x/y/z"));  // already there
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "file", "x"), "");
  // A regular file stands in the path, so no folder can be made below it.
  EXPECT_FALSE(unzipper.CreateDirectories((m_dir / "file" / "sub").string()));
}

TEST_F(ResourceUnzipperTest, ExtractsAPasswordProtectedProgramIntoPlace) {
  const std::string password = "test-" + std::to_string(::getpid());
  const std::string program = "#!/bin/sh\necho '" + std::string("SLOTSLOTSLOT") + "'\n";
  const std::string archive = Archive(program, 0755, password);
  const fs::path target = m_dir / "bin" / "tool";
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "old", "x"), "");
  fs::create_directories(m_dir / "bin");
  ASSERT_EQ(platform::WriteFileAtomically(target, "previous version"), "");

  CResourceUnzipper unzipper;
  ASSERT_TRUE(unzipper.AddReplacement("SLOTSLOTSLOT", "value"));
  // A wrong or missing password writes nothing and keeps the old file.
  EXPECT_FALSE(unzipper.ExtractFromArchive(archive, target.string(), "wrong"));
  EXPECT_FALSE(unzipper.ExtractFromArchive(archive, target.string()));
  EXPECT_EQ(Contents(target), "previous version");

  ASSERT_TRUE(unzipper.ExtractFromArchive(archive, target.string(), password)) << unzipper.GetLastErrorText();
  // The 12-character slot holds 5 characters of value and 7 blanks.
  EXPECT_EQ(Contents(target), "#!/bin/sh\necho 'value       '\n");
  EXPECT_EQ(ModeOf(target), 0755u);
  // Nothing but the target is left in its folder (no temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "bin"), fs::directory_iterator()), 1);
}

TEST_F(ResourceUnzipperTest, ModeFollowsTheEntryOrTheContent) {
  struct Case { std::string data; std::uint32_t mode; mode_t expected; };
  const Case cases[] = {
      {"plain", 0644, 0644}, {"plain", 0755, 0755}, {"#!/bin/sh\n", 0644, 0644},
      // Entries without a recorded mode: programs are recognised by their start.
      {"#!/bin/sh\n", 0, 0755}, {"\x7F" "ELF....", 0, 0755}, {"plain", 0, 0644},
  };
  for (const Case& c : cases) {
    CResourceUnzipper unzipper;
    // Every row writes the same target, so a mode left over from the row before, such as 0755
    // before 0644, would show.
    const fs::path target = m_dir / "out";
    ASSERT_TRUE(unzipper.ExtractFromArchive(Archive(c.data, c.mode), target.string()));
    EXPECT_EQ(ModeOf(target), c.expected) << c.data << " " << c.mode;
  }
}

TEST_F(ResourceUnzipperTest, FailsCleanlyOnBadArchivesAndTargets) {
  CResourceUnzipper unzipper;
  const fs::path target = m_dir / "target";
  ASSERT_EQ(platform::WriteFileAtomically(target, "old"), "");
  EXPECT_FALSE(unzipper.Extract(12345, target.string()));  // not carried
  EXPECT_FALSE(unzipper.ExtractFromArchive("not an archive at all, just text", target.string()));
  std::string damaged = Archive(std::string(5000, 'z') + "tail");
  // The header's 30 fixed bytes and the 11-byte name end before offset 60, so the change lands
  // beyond them, and XOR with a nonzero number is sure to alter the byte.
  damaged[60] = static_cast<char>(damaged[60] ^ 0x3C);
  EXPECT_FALSE(unzipper.ExtractFromArchive(damaged, target.string()));
  EXPECT_EQ(Contents(target), "old");
  // A target that cannot be written.
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "file", "x"), "");
  EXPECT_FALSE(unzipper.ExtractFromArchive(Archive("data"), (m_dir / "file" / "target").string()));
  EXPECT_FALSE(unzipper.GetLastErrorText().empty());
}

TEST_F(ResourceUnzipperTest, RefusesEntriesNamedOutsideTheirFolder) {
  // The writer refuses such names, so rename a safe one in the finished bytes.
  for (const std::string bad : {"../evil", "/x/evil"}) {
    std::string archive = Archive("data", 0644, {}, "AB/evil");
    const std::string from = "AB/evil";
    const std::string to = bad.size() == from.size() ? bad : bad.substr(0, from.size());
    ASSERT_EQ(to.size(), from.size());
    // A zip names each entry in its local header and again in the central directory, so all
    // occurrences are changed. The new name must have the same length, 7 bytes here, because the
    // archive stores name lengths and offsets.
    for (std::size_t at = archive.find(from); at != std::string::npos; at = archive.find(from, at + 1)) {
      archive.replace(at, from.size(), to);
    }
    CResourceUnzipper unzipper;
    EXPECT_FALSE(unzipper.ExtractFromArchive(archive, (m_dir / "out").string())) << bad;
    // Checking the text makes sure that the name was the reason for the refusal, not an archive
    // broken by the renaming.
    EXPECT_NE(unzipper.GetLastErrorText().find("unsafe"), std::string::npos) << unzipper.GetLastErrorText();
    EXPECT_FALSE(fs::exists(m_dir / "out"));
  }
}

// The whole chain with a real program: built, zipped into this test program,
// written out with its slot filled, and run.
TEST_F(ResourceUnzipperTest, ExtractedProgramRunsAndReadsItsSlot) {
  CResourceUnzipper unzipper;
  // The slot has 36 characters and the value 31, so 5 blanks are added, which the program strips
  // before printing.
  ASSERT_TRUE(unzipper.AddReplacement("PROBESLOTPROBESLOTPROBESLOTPROBESLOT", "http://server.test/Kelmorad2012"));
  const fs::path program = m_dir / "deploy" / "probe";
  ASSERT_TRUE(unzipper.Extract(901, program.string())) << unzipper.GetLastErrorText();
  // The execute bits are checked first, since the shell that popen starts could not run the file
  // without them.
  EXPECT_EQ(ModeOf(program), 0755u);
  FILE* pipe = ::popen(program.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  // fgets keeps the newline, so the expected text ends with one. pclose then waits for the program
  // and gives its exit status.
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(std::string(line), "http://server.test/Kelmorad2012\n");
}

}  // namespace
