// The connection-tag rewrite of DictHost.xml and KelmoradAccessor.xml: only
// the tag changes, every other byte stays; files that are not what the
// readers take are left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "console/ConnectionFile.h"
#include "platform/fs/AtomicFile.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;

// The file as the server setup writes it: CR LF lines, none after the last.
const std::string kSetupFile =
    "<xml>\r\n<connection>\r\n<type port=\"46048\" server=\"dictserver\">socket</type>\r\n</connection>\r\n"
    "<server>\r\n<appname>KELMORAD 2012 Netzwerk</appname>\r\n</server>\r\n<userdic file=\"userdeen.txt\">\r\nDEEN"
    "\r\n</userdic>\r\n</xml>";

// Each row is compared as a whole text, so a changed line end, a lost comment or a missing final
// newline fails as surely as a wrong tag. The rows also fix which tag counts: a direct child of
// the first connection. A type inside server, in a comment or in a second connection stays as it
// was.
TEST(ConnectionFile, OnlyTheConnectionTagChanges) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // with port 47000 and server "10.0.0.7"
  };
  // The form the rewrite gives the tag: port before server, double quotes, single spaces, no other
  // attribute. The self-closing row can't use this string, since it ends in a plain ">", and
  // spells out its own tag.
  const std::string tag = "<type port=\"47000\" server=\"10.0.0.7\">";
  const Case cases[] = {
      {"setup file with CR LF", kSetupFile,
       "<xml>\r\n<connection>\r\n" + tag +
           "socket</type>\r\n</connection>\r\n<server>\r\n<appname>KELMORAD 2012 "
           "Netzwerk</appname>\r\n</server>\r\n<userdic file=\"userdeen.txt\">\r\nDEEN\r\n</userdic>\r\n</xml>"},
      {"further attributes are dropped",
       "<xml><connection><type port=\"702\" server=\"a\" maxretry=\"5\">socket</type></connection></xml>\n",
       "<xml><connection>" + tag + "socket</type></connection></xml>\n"},
      {"comments, a prolog and look-alikes stay",
       "<?xml version=\"1.0\"?>\n<!-- <type port=\"1\" server=\"old\"> -->\n<xml>\n  <typeface>x</typeface>\n"
       "  <server><type>not this one</type></server>\n  <connection>\n    <!-- the port -->\n"
       "    <type\tport='1' server=\"a>b\">socket</type>\n  </connection>\n</xml>\n",
       "<?xml version=\"1.0\"?>\n<!-- <type port=\"1\" server=\"old\"> -->\n<xml>\n  <typeface>x</typeface>\n"
       "  <server><type>not this one</type></server>\n  <connection>\n    <!-- the port -->\n"
       "    " +
           tag + "socket</type>\n  </connection>\n</xml>\n"},
      {"a self-closing tag stays one",
       "<xml><connection><type port=\"1\" server=\"x\"/></connection><language id=\"DE\">a</language></xml>",
       "<xml><connection><type port=\"47000\" server=\"10.0.0.7\"/></connection><language "
       "id=\"DE\">a</language></xml>"},
      {"only the first connection counts",
       "<xml><connection><x/><type port=\"1\">s</type></connection><connection><type port=\"2\">s</type>"
       "</connection></xml>",
       "<xml><connection><x/>" + tag + "s</type></connection><connection><type port=\"2\">s</type></connection></xml>"},
  };
  for (const Case& c : cases) {
    std::string out;
    // ASSERT leaves the test at the first refused row, as `out` would then hold nothing worth
    // comparing; a mere difference in the text lets the remaining rows run.
    ASSERT_TRUE(RewriteConnectionTag(c.before, "47000", "10.0.0.7", out)) << c.name;
    EXPECT_EQ(out, c.after) << c.name;
  }
}

// A refusal has two parts: the result is false and the output is emptied. Several rows do hold a
// well-formed type tag, so finding the tag is not enough: its place under xml and connection must
// be right, and the text must be well formed to its end.
TEST(ConnectionFile, TextsWithoutAReadableTagAreRefused) {
  const char* const cases[] = {
      "",
      "<xml><server><appname>x</appname></server></xml>",                          // no connection
      "<xml><connection></connection></xml>",                                      // no tag
      "<xml><connection/><type port=\"1\">s</type></xml>",                         // tag outside the connection
      "<xml><connection><a><type port=\"1\">s</type></a></connection></xml>",      // one level too deep
      "<root><connection><type port=\"1\">s</type></connection></root>",           // not the system's root
      "<xml><connection><type port=\"1\">s</type></connection>",                   // root never ends
      "<xml><connection><type port=\"1\" server=\"x>s</type></connection></xml>",  // open quote
      "<xml><!-- <connection><type port=\"1\">s</type></connection> --></xml>",    // only in a comment
      "<xml><connection><type port=\"1\">s</typo></connection></xml>",             // mismatched end tag
  };
  for (const char* text : cases) {
    // Filled beforehand, so that the empty string expected below shows that the call cleared it
    // and did not just leave it alone.
    std::string out = "unchanged";
    EXPECT_FALSE(RewriteConnectionTag(text, "47000", "host", out)) << text;
    EXPECT_EQ(out, "") << text;
  }
}

// A tag without attributes gains both. The server value holds the four characters that need
// escaping in a double-quoted attribute here: a&b"<c> is written as a&amp;b&quot;&lt;c&gt;, and
// ReadConnectionTag turns it back into the entered text.
TEST(ConnectionFile, ValuesAreEscapedAndReadBack) {
  std::string out;
  ASSERT_TRUE(RewriteConnectionTag("<xml><connection><type>s</type></connection></xml>", "1", "a&b\"<c>", out));
  EXPECT_EQ(out, "<xml><connection><type port=\"1\" server=\"a&amp;b&quot;&lt;c&gt;\">s</type></connection></xml>");
  const CConnectionTag tag = ReadConnectionTag(out);
  EXPECT_TRUE(tag.found);
  EXPECT_EQ(tag.server, "a&b\"<c>");
}

// This lookup goes by text, not by structure: a port attribute on an element before the connection
// wins. The second argument, 46048, is returned only when no port attribute is there at all. An
// empty value gives 0, not the default, and digits count up to the first other character, so "80x"
// gives 80.
TEST(ConnectionFile, ThePortTheConsoleFinds) {
  struct Case {
    const char* text;
    int port;
  };
  const Case cases[] = {
      {"<xml><connection><type port=\"47011\" server=\"x\">s</type></connection></xml>", 47011},
      {"<xml><a port=\"1\"/><connection><type port=\"2\"/></connection></xml>", 1},  // the first port=" of the text
      {"<xml><connection><type server=\"x\">s</type></connection></xml>", 46048},
      {"<xml><connection><type port=\"\">s</type></connection></xml>", 0},
      {"<xml><connection><type port=\"80x\">s</type></connection></xml>", 80},
      {"", 46048},
  };
  for (const Case& c : cases) EXPECT_EQ(FindConfiguredPort(c.text, 46048), c.port) << c.text;
}

// Gives each test a folder of its own, named after the running test, with helpers that write and
// read files byte for byte.
class ConnectionFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::make_unique<server_test::TempFolder>(
        std::string("connfile-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // The stream is a temporary and closes at the end of its statement, so the bytes are in the file
  // before its mode is set. The mode is set by chmod because the process's umask would cut down
  // the bits given at creation but has no effect on chmod.
  fs::path Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    const fs::path file = m_folder->Path() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(file.c_str(), mode);
    return file;
  }
  static std::string Read(const fs::path& file) {
    std::string bytes;
    platform::ReadWholeFile(file, bytes);
    return bytes;
  }
  std::unique_ptr<server_test::TempFolder> m_folder;
};

// The mode 0640 differs from the helper's default of 0644, so a replacement file that merely got
// common permissions would be noticed.
TEST_F(ConnectionFileOnDisk, TheFileIsReplacedWithItsModeAndNothingElseChanges) {
  const fs::path file = Write("DictHost.xml", kSetupFile, 0640);
  std::string reason;
  ASSERT_TRUE(RewriteConnectionFile(file, "47000", "10.0.0.7", false, reason)) << reason;
  // The expected text comes from the in-memory rewrite, whose exact output
  // OnlyTheConnectionTagChanges checks; here it only matters that the same bytes reach the disk.
  std::string expected;
  ASSERT_TRUE(RewriteConnectionTag(kSetupFile, "47000", "10.0.0.7", expected));
  EXPECT_EQ(Read(file), expected);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // st_mode also carries the file type; the mask keeps the nine permission bits, so 0100640 for a
  // regular file becomes 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640);
  // No temporary file is left behind (the lock file is the only companion).
  for (const auto& entry : fs::directory_iterator(m_folder->Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "DictHost.xml" || name == "DictHost.xml.lock") << name;
  }
}

// The fourth argument decides what a file without text means. With false, a missing file is a
// failure; with true, a missing or empty file counts as success and nothing is written.
TEST_F(ConnectionFileOnDisk, ADamagedOrMissingFileIsLeftUntouched) {
  // The type element is complete, but connection and xml are never closed, so the refusal comes
  // from the unfinished document and not from the tag.
  const std::string damaged = "<xml>\r\n<connection>\r\n<type port=\"46048\" server=\"dictserver\">socket</type>";
  const fs::path file = Write("DictHost.xml", damaged);
  std::string reason;
  EXPECT_FALSE(RewriteConnectionFile(file, "47000", "x", false, reason));
  EXPECT_NE(reason, "");
  EXPECT_EQ(Read(file), damaged);

  const fs::path missing = m_folder->Path() / "missing.xml";
  EXPECT_FALSE(RewriteConnectionFile(missing, "47000", "x", false, reason));
  // The accessor's file is rewritten only when it holds text.
  EXPECT_TRUE(RewriteConnectionFile(missing, "47000", "localhost", true, reason)) << reason;
  // Success must not come from creating the file: it is still missing after the call.
  EXPECT_FALSE(fs::exists(missing));
  const fs::path empty = Write("KelmoradAccessor.xml", "");
  EXPECT_TRUE(RewriteConnectionFile(empty, "47000", "localhost", true, reason)) << reason;
  EXPECT_EQ(Read(empty), "");
}

// The port comes back as the text of the attribute, not as a number, and a text without a
// connection is reported through `found`.
TEST(ConnectionFile, TheTagAsReadersSeeIt) {
  EXPECT_FALSE(ReadConnectionTag("<xml><server/></xml>").found);
  const CConnectionTag tag = ReadConnectionTag(kSetupFile);
  EXPECT_TRUE(tag.found);
  EXPECT_EQ(tag.port, "46048");
  EXPECT_EQ(tag.server, "dictserver");
}

}  // namespace
