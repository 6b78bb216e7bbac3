// CSlotPatcher on the client-setup stand-in: the stand-in carries every slot
// as ClientDeploySlots.h declares it, so a patched copy that runs and prints
// its values shows that each slot was found and is read back as written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/deployslots/SlotPatcher.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testing/ProgramSupport.h"
#include "platform/testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using clientdeploy::Slot;
using clientdeploy::SlotWidth;

std::string ReadAll(const fs::path& file) {
  std::string bytes;
  platform::ReadWholeFile(file, bytes);
  return bytes;
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// What the stand-in printed: its name=value lines and its templates by id.
struct StandInReport {
  std::map<std::string, std::string> values;
  std::map<int, std::string> templates;
};

StandInReport RunStandIn(const fs::path& program) {
  const std::string output = platform::testing::RunAndCapture(program.string(), {}).output;
  StandInReport report;
  std::size_t at = 0;
  int templateId = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? output.size() : end + 1;
    if (line.rfind("--- ", 0) == 0) {
      templateId = std::stoi(line.substr(4));
      report.templates[templateId];
    } else if (templateId != 0) {
      report.templates[templateId] += line;
    } else {
      const std::size_t eq = line.find('=');
      report.values[line.substr(0, eq)] = line.substr(eq + 1, line.size() - eq - 2);
    }
  }
  return report;
}

class SlotPatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::make_unique<platform::testing::TempFolder>(
        std::string("slots-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    m_template = m_folder->Path() / "ClientDeploy.wtm";
    fs::copy_file(KELMORAD_CLIENTDEPLOY_STANDIN, m_template);
    m_output = m_folder->Path() / "out" / "ClientDeploy";
  }

  // Patches the stand-in with ordinary values and `overrides` for one slot.
  int PatchWith(std::map<Slot, std::string> values = {}, int port = 46048) {
    auto value = [&](Slot slot, const char* fallback) {
      const auto it = values.find(slot);
      return it == values.end() ? std::string(fallback) : it->second;
    };
    return m_patcher.Patch(m_template.string(), m_output.string(), value(Slot::Server, "dict.example.org"), port, 2, 0,
                           value(Slot::AppName, "KELMORAD 2012 Netzwerk"),
                           value(Slot::FullAppName, "KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02"),
                           value(Slot::DicName, ""), value(Slot::Language, "EN"),
                           value(Slot::InstallPath, "/srv/apps/Kelmorad2012"));
  }

  std::unique_ptr<platform::testing::TempFolder> m_folder;
  fs::path m_template;
  fs::path m_output;
  CSlotPatcher m_patcher;
};

TEST_F(SlotPatcherTest, EverySlotOfTheStandInIsWrittenAndTheCopyReportsTheValues) {
  // Every slot the stand-in declares is found: five data slots, server and
  // port twice (templates 132 and 135), fullappname and dicname once.
  std::string bytes = ReadAll(m_template);
  CSlotPatcher::SlotValues values;
  std::string reason;
  ASSERT_TRUE(CSlotPatcher::PrepareSlotValues("s", 1, 2, 0, "a", "f", "d", "EN", "p", values, reason)) << reason;
  EXPECT_EQ(CSlotPatcher::ReplaceSlots(bytes, values), 11);

  ASSERT_EQ(PatchWith({{Slot::DicName, "Fach & Technik"}}), 1) << m_patcher.GetLastErrorText();
  EXPECT_EQ(fs::file_size(m_output), fs::file_size(m_template));
  struct stat info {};
  ASSERT_EQ(::stat(m_output.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755);  // the template's mode

  const StandInReport report = RunStandIn(m_output);
  const std::map<std::string, std::string> expected = {
      {"version", "2"},
      {"installoffice", "0"},
      {"appname", "KELMORAD 2012 Netzwerk"},
      {"language", "EN"},
      {"installpath", "/srv/apps/Kelmorad2012"},
      {"written", "version,installoffice,appname,language,installpath"}};
  EXPECT_EQ(report.values, expected);

  // The connection templates read as their files will be read.
  for (const int id : {clientdeploy::kClientTemplateResource, clientdeploy::kAccessorTemplateResource}) {
    const std::string& text = report.templates.at(id);
    const std::string port = "port=\"46048\"" + std::string(13, ' ') + " server=\"dict.example.org\"";
    EXPECT_NE(text.find(port), std::string::npos) << text;
    // As the programs' communicator reads its connection.
    CXmlDoc connection;
    ASSERT_TRUE(connection.SetDoc(text));
    ASSERT_TRUE(connection.FindElem("xml") && connection.FindChildElem("connection") && connection.IntoElem());
    ASSERT_TRUE(connection.FindChildElem("type"));
    EXPECT_EQ(connection.GetChildAttrib("port"), "46048");
    EXPECT_EQ(connection.GetChildAttrib("server"), "dict.example.org");
  }
  CXmlDoc workstation;
  ASSERT_TRUE(workstation.SetDoc(report.templates.at(clientdeploy::kWorkstationTemplateResource)));
  ASSERT_TRUE(workstation.FindElem("xml") && workstation.FindChildElem("server") && workstation.IntoElem());
  ASSERT_TRUE(workstation.FindChildElem("fullappname"));
  const std::string fullAppName = "KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02";
  EXPECT_EQ(workstation.GetChildData(), fullAppName + std::string(126 - fullAppName.size(), ' '));
  ASSERT_TRUE(workstation.FindChildElem("dicname"));
  // Escaped on the way in, so the file stays well-formed and reads back.
  EXPECT_EQ(workstation.GetChildData(), "Fach & Technik" + std::string(296 - 18, ' '));
}

TEST_F(SlotPatcherTest, AnUnwrittenCopyReportsItsDefaults) {
  const StandInReport report = RunStandIn(m_template);
  const std::map<std::string, std::string> defaults = {
      {"version", "0"},     {"installoffice", "unwritten"}, {"appname", "KELMORAD 2012"},
      {"language", "DE"},   {"installpath", "(default)"},   {"written", ""}};
  EXPECT_EQ(report.values, defaults);
  EXPECT_NE(report.templates.at(clientdeploy::kAccessorTemplateResource).find(KELMORAD_SLOT_SERVER), std::string::npos);
}

TEST_F(SlotPatcherTest, AnEmptyInstallPathAndTheLongestValuesThatFit) {
  const std::string appName(100, 'A');
  const std::string server(122, 's');
  ASSERT_EQ(PatchWith({{Slot::AppName, appName}, {Slot::Server, server}, {Slot::InstallPath, ""}}), 1)
      << m_patcher.GetLastErrorText();
  const StandInReport report = RunStandIn(m_output);
  EXPECT_EQ(report.values.at("appname"), appName);
  EXPECT_EQ(report.values.at("installpath"), "(default)");  // 104 blanks: the client's default folder
  EXPECT_NE(report.templates.at(clientdeploy::kAccessorTemplateResource).find("server=\"" + server + "\">socket"),
            std::string::npos);
}

TEST_F(SlotPatcherTest, AValueLongerThanItsSlotIsRefusedAndNothingIsWritten) {
  struct Case {
    Slot slot;
    std::string value;
  };
  const Case cases[] = {
      {Slot::Server, std::string(123, 's')},           // 125 with its quotes
      {Slot::Server, "a\"b" + std::string(118, 's')},  // fits raw, not escaped
      {Slot::AppName, std::string(101, 'A')},
      {Slot::FullAppName, std::string(120, 'F') + "&<"},  // 122 raw, 129 escaped
      {Slot::DicName, std::string(297, 'D')},
      {Slot::Language, std::string(25, 'L')},
      {Slot::InstallPath, "/opt/" + std::string(100, 'p')},
      {Slot::AppName, std::string("KELMORAD\0 2012", 14)},  // would cut the text for its reader
  };
  fs::create_directories(m_output.parent_path());
  WriteAll(m_output, "the old setup");
  for (const Case& c : cases) {
    EXPECT_EQ(PatchWith({{c.slot, c.value}}), 0) << c.value;
    EXPECT_NE(m_patcher.GetLastErrorText(), "");
    EXPECT_EQ(ReadAll(m_output), "the old setup");
  }
}

TEST_F(SlotPatcherTest, PatchingAgainGivesTheSameFileAndAWrittenFileHasNoSlotsLeft) {
  ASSERT_EQ(PatchWith(), 1);
  const std::string first = ReadAll(m_output);
  ASSERT_EQ(PatchWith(), 1);
  EXPECT_EQ(ReadAll(m_output), first);

  // The written file as template: nothing is found, the copy is the same.
  const fs::path again = m_folder->Path() / "again";
  ASSERT_EQ(m_patcher.Patch(m_output.string(), again.string(), "other", 1, 3, 1, "x", "y", "z", "DE", "/w"), 1);
  EXPECT_EQ(ReadAll(again), first);
}

TEST_F(SlotPatcherTest, SmallTemplatesAndTemplatesWithoutSlots) {
  const std::string port = KELMORAD_SLOT_PORT;
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"no slot in here at all, only text", "no slot in here at all, only text"},
      {"CDCDCDCDport", "CDCDCDCDport"},
      // A slot that ends at the last byte is found too.
      {port, "\"46048\"" + std::string(13, ' ')},
      {"x" + port, "x\"46048\"" + std::string(13, ' ')},
      // A value that holds a slot text is not taken for a slot.
      {port + port, "\"46048\"" + std::string(13, ' ') + "\"46048\"" + std::string(13, ' ')},
  };
  for (const Case& c : cases) {
    WriteAll(m_template, c.bytes);
    ASSERT_EQ(PatchWith(), 1) << c.bytes;
    EXPECT_EQ(ReadAll(m_output), c.expected) << c.bytes;
  }
  // A value holding a slot's text stays as written.
  WriteAll(m_template, std::string(KELMORAD_SLOT_APPNAME) + KELMORAD_SLOT_PORT);
  ASSERT_EQ(PatchWith({{Slot::AppName, port}}), 1);
  EXPECT_EQ(ReadAll(m_output), port + std::string(100 - 20, ' ') + "\"46048\"" + std::string(13, ' '));
}

TEST_F(SlotPatcherTest, AMissingTemplateWritesNothing) {
  fs::remove(m_template);
  EXPECT_EQ(PatchWith(), 0);
  EXPECT_NE(m_patcher.GetLastErrorText().find("ClientDeploy.wtm"), std::string::npos);
  EXPECT_FALSE(fs::exists(m_output.parent_path()));
}

TEST_F(SlotPatcherTest, TheOutputReplacesARunningProgramWithoutDisturbingIt) {
  ASSERT_EQ(PatchWith(), 1);
  // A running copy keeps its file; the new one takes the name.
  fs::copy_file("/bin/sleep", m_output, fs::copy_options::overwrite_existing);
  platform::testing::ChildProcess busy(m_output.string(), {"5"});
  ASSERT_EQ(PatchWith(), 1) << m_patcher.GetLastErrorText();
  EXPECT_EQ(RunStandIn(m_output).values.at("language"), "EN");
}

}  // namespace
