// The writer of the client setup's slots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "setup/common/SlotPatcher.h"
#include "setup/common/tests/setup_support.h"

namespace fs = std::filesystem;
using setup_test::ReadFile;
using setup_test::TempFolder;
using setup_test::WriteFile;

namespace {

// resize would also cut a value longer than `width`, so callers pass widths that hold the whole
// value.
std::string Padded(std::string value, std::size_t width) {
  value.resize(width, ' ');
  return value;
}

class SlotPatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type record with port and server stands twice, once after "head" and once before "tail",
    // so that a writer which stops at the first occurrence is noticed.
    m_template = "head<type port=" KELMORAD_SLOT_PORT " server=" KELMORAD_SLOT_SERVER ">"
                 "|" KELMORAD_SLOT_VERSION "|" KELMORAD_SLOT_INSTALLOFFICE "|" KELMORAD_SLOT_APPNAME
                 "|" KELMORAD_SLOT_FULLAPPNAME "|" KELMORAD_SLOT_DICNAME "|" KELMORAD_SLOT_LANGUAGE
                 "|" KELMORAD_SLOT_INSTALLPATH "|<type port=" KELMORAD_SLOT_PORT " server=" KELMORAD_SLOT_SERVER
                 ">tail";
    WriteFile(m_temp.Path() / "Server/ClientDeploy.wtm", m_template, 0755);
  }

  // The template is named with a backslash and the output with a slash, so each test also relies
  // on both spellings being accepted. The fixed 2 and 0 go to the version and install office
  // slots, and the last, empty argument to the install path.
  int Patch(const std::string& server, int port, const std::string& appname = "KELMORAD 2012 Netzwerk") {
    return m_patcher.Patch((m_temp.Path() / "Server\\ClientDeploy.wtm").string(),
                           (m_temp.Path() / "Server/ClientDeploy").string(), server, port, 2, 0, appname,
                           "A & B V. 5.02|A & B V. 5.02", "DE|EN", "EN", "");
  }

  TempFolder m_temp{"slots"};
  std::string m_template;
  CSlotPatcher m_patcher;
};

TEST_F(SlotPatcherTest, EverySlotIsWrittenPaddedAndTheFileKeepsItsLengthAndMode) {
  ASSERT_EQ(Patch("db.example.org", 46048), 1);
  const std::string out = ReadFile(m_temp.Path() / "Server/ClientDeploy");
  ASSERT_EQ(out.size(), m_template.size());
  EXPECT_EQ(out.find("CDCDCDCD"), std::string::npos);
  // Port and server are written with their quotes, which count towards the widths of 20 and 124;
  // the padding follows the closing quote.
  const std::string type =
      "<type port=" + Padded("\"46048\"", 20) + " server=" + Padded("\"db.example.org\"", 124) + ">";
  // Offset 4 is the length of "head".
  EXPECT_EQ(out.find(type), 4u);
  EXPECT_NE(out.rfind(type), 4u);  // both occurrences
  // The other values stand without quotes. "&" becomes "&amp;" before the padding, so the longer
  // text has to fit the 126 characters. The empty install path leaves 104 spaces.
  EXPECT_NE(out.find("|" + Padded("2", 23) + "|" + Padded("0", 29) + "|" + Padded("KELMORAD 2012 Netzwerk", 100) +
                     "|" + Padded("A &amp; B V. 5.02|A &amp; B V. 5.02", 126) + "|" + Padded("DE|EN", 296) + "|" +
                     Padded("EN", 24) + "|" + std::string(104, ' ') + "|"),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((m_temp.Path() / "Server/ClientDeploy").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // A written output has no slots left: patching it again copies it as it is.
  ASSERT_EQ(m_patcher.Patch((m_temp.Path() / "Server/ClientDeploy").string(), (m_temp.Path() / "again").string(),
                            "other", 1, 1, 1, "x", "y", "z", "DE", "/opt"),
            1);
  EXPECT_EQ(ReadFile(m_temp.Path() / "again"), out);
}

TEST_F(SlotPatcherTest, AValueThatDoesNotFitIsRefusedAndNothingIsWritten) {
  // 123 characters and two quotes make 125, one more than the server slot holds; the error text
  // names the slot.
  EXPECT_EQ(Patch(std::string(123, 's'), 1), 0);
  EXPECT_NE(m_patcher.GetLastErrorText().find("server"), std::string::npos);
  EXPECT_EQ(Patch("ok", 1, std::string(101, 'a')), 0);
  // This has to be checked before the next call, which succeeds and creates the file.
  EXPECT_FALSE(fs::exists(m_temp.Path() / "Server/ClientDeploy"));
  // 122 characters and two quotes fill the 124 of the server slot, and 100 fill the application
  // name's.
  EXPECT_EQ(Patch(std::string(122, 's'), 1, std::string(100, 'a')), 1);  // exactly full
}

// SetUp has already written the template, so it is removed first; the result is 0 as for a value
// that does not fit, and no empty output is left behind.
TEST_F(SlotPatcherTest, AMissingTemplateWritesNothing) {
  fs::remove(m_temp.Path() / "Server/ClientDeploy.wtm");
  EXPECT_EQ(Patch("localhost", 46049), 0);
  EXPECT_FALSE(fs::exists(m_temp.Path() / "Server/ClientDeploy"));
}

}  // namespace
