/*
 * Runs ParseIniSection on small INI texts and compares the lines it returns for one section, then
 * checks the two functions beside it: JoinIniSectionLines, which packs such lines into a
 * NUL-separated buffer, and ReadIniSection, which takes its text from a file. Text is in
 * single-byte characters, so \xE4 stands for one letter.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/ini/IniReader.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

TEST(IniReaderTest, ReadsOneSectionsLines) {
  const std::string text =
      "; leading comment\r\n"
      "[Other]\r\n"
      "a=1\r\n"
      "[Rules] ; comment after the head\r\n"
      "first=1\r\n"
      "; a comment line\r\n"
      ";120=MAL\r\n"
      "\r\n"
      "  key  =  value with  blanks  \r\n"
      "no equals sign\r\n"
      "x=\"\xE4 \xDF\"\r\n"
      "[Next]\r\n"
      "b=2\r\n";
  // Comments and empty lines vanish, blanks around key and value go, and blanks inside the value
  // stay. Quotes are kept, and a line without an equals sign passes through.
  EXPECT_EQ(ParseIniSection(text, "Rules"),
            (Lines{"first=1", "key=value with  blanks", "no equals sign", "x=\"\xE4 \xDF\""}));
  EXPECT_EQ(ParseIniSection(text, "next"), (Lines{"b=2"}));
  EXPECT_EQ(ParseIniSection(text, "OTHER"), (Lines{"a=1"}));
  EXPECT_TRUE(ParseIniSection(text, "Missing").empty());
}

TEST(IniReaderTest, LineEndsAndSectionNames) {
  EXPECT_EQ(ParseIniSection("[s]\na=1\nb=2", "S"), (Lines{"a=1", "b=2"}));
  EXPECT_EQ(ParseIniSection("[s]\r\na=1\r\nb=2\r\n", "s"), (Lines{"a=1", "b=2"}));
  // Blanks inside the brackets are trimmed, and case folding reaches beyond ASCII: \xE4 matches
  // \xC4.
  EXPECT_EQ(ParseIniSection("[ Sp\xE4t ]\na=1\n", "SP\xC4T"), (Lines{"a=1"}));
  // The first section of a name is the one read.
  EXPECT_EQ(ParseIniSection("[s]\na=1\n[S]\nb=2\n", "s"), (Lines{"a=1"}));
}

TEST(IniReaderTest, KeepsWithinTheBufferWithoutCuttingALine) {
  const std::string text = "[s]\r\naaaa=1\r\nbbbb=2\r\ncc=3\r\n";
  // "aaaa=1\0" and "bbbb=2\0" take 14 bytes, plus the final NUL: 15.
  EXPECT_EQ(ParseIniSection(text, "s", 15), (Lines{"aaaa=1", "bbbb=2"}));
  // One byte less has no room for the final NUL, so the second line is dropped whole.
  EXPECT_EQ(ParseIniSection(text, "s", 14), (Lines{"aaaa=1"}));
  // "cc=3\0" adds 5 bytes: 7 + 7 + 5 + 1 = 20, an exact fit.
  EXPECT_EQ(ParseIniSection(text, "s", 20), (Lines{"aaaa=1", "bbbb=2", "cc=3"}));
}

TEST(IniReaderTest, SectionBufferForm) {
  EXPECT_EQ(JoinIniSectionLines({"a=1", "b"}), std::string("a=1\0b\0\0", 7));
  EXPECT_EQ(JoinIniSectionLines({}), std::string("\0", 1));
}

TEST(IniReaderTest, ReadsFilesAndReportsUnreadableOnes) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kelmorad-ini-" + std::to_string(::getpid()) + ".ini");
  {
    std::ofstream out(file, std::ios::binary);
    out << "[CharReplacers]\r\n228=ae\r\n246 = oe\r\n";
  }
  const auto lines = ReadIniSection(file, "charreplacers");
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, (Lines{"228=ae", "246=oe"}));
  std::filesystem::remove(file);
  // An unreadable file gives no value at all, which differs from an empty list of lines.
  EXPECT_FALSE(ReadIniSection(file, "CharReplacers").has_value());
}

}  // namespace
}  // namespace platform
