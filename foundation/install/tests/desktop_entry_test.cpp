/*
 * Checks the two text layers of a desktop entry, the quoting of an Exec line and the escaping of
 * string values, and then reading, replacing and formatting whole entries. Expected texts are
 * written out in full, and the two layers are also run there and back.
 */
#include "foundation/install/DesktopEntry.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// A lone percent sign would start a field code, so "/opt/100%" must come out as "/opt/100%%" in
// quotes. An empty argument has to appear as a pair of quotes, or it would vanish when the line is
// read.
TEST(DesktopEntryTest, ExecLinesQuoteWhatWouldBeReadOtherwise) {
  const struct {
    std::vector<std::string> argv;
    const char* line;  // before string escaping
  } cases[] = {
      {{"/opt/Kelmorad2012/Server/AdminDesk", "-RUN", "MINIMIZED"}, "/opt/Kelmorad2012/Server/AdminDesk -RUN MINIMIZED"},
      {{"/opt/With Space/Tool"}, "\"/opt/With Space/Tool\""},
      {{"/opt/a$HOME/b"}, "\"/opt/a\\$HOME/b\""},
      {{"/opt/\"q\"/`c`"}, "\"/opt/\\\"q\\\"/\\`c\\`\""},
      {{"/opt/back\\slash"}, "\"/opt/back\\\\slash\""},
      {{"/opt/100%", "%f"}, "\"/opt/100%%\" \"%%f\""},
      {{"xdg-open", "http://h/?a=1&b=%41"}, "xdg-open \"http://h/?a=1&b=%%41\""},
      {{"/opt/x", ""}, "/opt/x \"\""},
      {{"/opt/new\nline"}, "\"/opt/new\nline\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatExecLine(c.argv), c.line);
    std::vector<std::string> back;
    ASSERT_TRUE(ParseExecLine(FormatExecLine(c.argv), back)) << c.line;
    EXPECT_EQ(back, c.argv) << c.line;
    // Through the file's string escaping and back.
    ASSERT_TRUE(ParseExecLine(UnescapeDesktopString(EscapeDesktopString(FormatExecLine(c.argv))), back));
    // The vector still held the arguments of the first parse, so equality also shows that
    // ParseExecLine replaces its contents instead of appending.
    EXPECT_EQ(back, c.argv) << c.line;
  }
  std::vector<std::string> argv;
  EXPECT_FALSE(ParseExecLine("\"open quote", argv));
  // Blanks alone name no program, so this is a failure and not an empty list.
  EXPECT_FALSE(ParseExecLine("   ", argv));
}

TEST(DesktopEntryTest, StringValuesCannotStartANewLine) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"two\nlines", "two\\nlines"},
      {"cr\rtab\t", "cr\\rtab\\t"},
      {"back\\slash", "back\\\\slash"},
      {" leading", "\\sleading"},
      {"bell\x07", "bell"},
      {"[Desktop Entry]\nExec=/bin/evil", "[Desktop Entry]\\nExec=/bin/evil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeDesktopString(c.text), c.escaped);
    // The bell character is dropped by escaping and cannot come back, so that case is left out of
    // the round trip.
    if (std::string(c.text).find('\x07') == std::string::npos) {
      EXPECT_EQ(UnescapeDesktopString(EscapeDesktopString(c.text)), c.text);
    }
  }
}

TEST(DesktopEntryTest, ValuesAreReadFromTheEntryGroupOnly) {
  // The text sets three traps: a translated Name before the plain one, blanks around an equals
  // sign, and a second group that repeats Name and Exec.
  const std::string text =
      "# comment\n[Desktop Entry]\nName[de]=Deutsch\nName = Plain\nExec=/bin/a\nActions=X;\n\n"
      "[Desktop Action X]\nName=Action\nExec=/bin/b\n";
  std::string value;
  ASSERT_TRUE(GetDesktopEntryValue(text, "Name", value));
  EXPECT_EQ(value, "Plain");
  ASSERT_TRUE(GetDesktopEntryValue(text, "Exec", value));
  EXPECT_EQ(value, "/bin/a");
  EXPECT_FALSE(GetDesktopEntryValue(text, "Comment", value));
  EXPECT_FALSE(GetDesktopEntryValue("[Other]\nName=x\n", "Name", value));

  std::string out;
  ASSERT_TRUE(ReplaceDesktopEntryValue(text, "Exec", "/bin/new", out));
  EXPECT_EQ(out,
            "# comment\n[Desktop Entry]\nName[de]=Deutsch\nName = Plain\nExec=/bin/new\nActions=X;\n\n"
            "[Desktop Action X]\nName=Action\nExec=/bin/b\n");
  ASSERT_TRUE(ReplaceDesktopEntryValue(text, "Comment", "line\nbreak", out));
  // A missing key goes after the last line of the entry group, before the blank line that
  // separates the next group, and its line break is escaped.
  EXPECT_EQ(out,
            "# comment\n[Desktop Entry]\nName[de]=Deutsch\nName = Plain\nExec=/bin/a\nActions=X;\nComment=line\\nbreak\n\n"
            "[Desktop Action X]\nName=Action\nExec=/bin/b\n");
  EXPECT_FALSE(ReplaceDesktopEntryValue("no group\n", "Exec", "x", out));
  // The string still held the result of the previous call, so a failure has to empty it.
  EXPECT_EQ(out, "");
}

TEST(DesktopEntryTest, FileTextHasTheKeysLaunchersNeed) {
  CDesktopEntry entry;
  entry.m_name = "KELMORAD Quick Search";
  entry.m_exec = {"/opt/Kelmorad2012/Client/KelmoradQuickSearch"};
  EXPECT_EQ(FormatDesktopEntry(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=KELMORAD Quick Search\n"
            "Exec=/opt/Kelmorad2012/Client/KelmoradQuickSearch\nTerminal=false\n");
  // A menu entry in its categories, one that needs pkexec to show.
  entry.m_exec = {"pkexec", "/opt/Kelmorad2012/Server/Uninstall"};
  entry.m_tryExec = "pkexec";
  entry.m_categories = {"Office", "Dictionary", "not;plain", ""};
  // The category with a semicolon is left out because that character separates the list; the empty
  // one is left out too.
  EXPECT_EQ(FormatDesktopEntry(entry),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=KELMORAD Quick Search\nTryExec=pkexec\n"
            "Exec=pkexec /opt/Kelmorad2012/Server/Uninstall\nTerminal=false\nCategories=Office;Dictionary;\n");
}

}  // namespace
