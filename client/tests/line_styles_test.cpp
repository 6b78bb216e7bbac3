// The line styles of Kelmorad.xml.
#include <gtest/gtest.h>

#include <fstream>

#include "client/LineStyles.h"
#include "testing/ServerSupport.h"

namespace {

// Parses small linestyle texts into CLineStyles and compares the resulting height, flags and
// colour with fixed values. Parsed wraps the inner elements in one named entry, runs it through a
// new CLineStyles and reads the style back by the index of the same name, so no case sees
// another's values. The last test does the same from the file on disk.
CLineStyle Parsed(const std::string& inner, const char* name = "word") {
  CLineStyles styles;
  styles.ParseLineStyles("<xml><linestyle name=\"" + std::string(name) + "\">" + inner + "</linestyle></xml>");
  return styles.Get(CLineStyles::IndexOf(name));
}

TEST(LineStyles, BuiltInValues) {
  const CLineStyles s;
  EXPECT_EQ(s.Get(STYLE_WORD), (CLineStyle{200, true, false, false, 0}));
  EXPECT_EQ(s.Get(STYLE_LINK), (CLineStyle{200, false, false, true, 128 * 256}));
  EXPECT_EQ(s.Get(STYLE_ABBREVIATION).color, 192u * 65536);
  EXPECT_EQ(s.Get(STYLE_SEPARATOR).height, 20);
  EXPECT_EQ(s.Get(STYLE_RESULTDESCRIPTION), (CLineStyle{200, true, false, true, 64 + 64 * 256 + 64 * 65536}));
}

TEST(LineStyles, FileEntries) {
  // Heights are stored times 20, so 12 becomes 240 and a missing or unusable one falls back to 10,
  // giving 200. Colours are written red first but stored with red in the lowest byte: 00FF80
  // becomes 0x80FF00. 4294967296 is 2 to the power of 32, which would count as 0 if cut to 32
  // bits, yet must still mean bold.
  const struct {
    const char* inner;
    CLineStyle expected;
  } cases[] = {
      {"<height>12</height><color>FF0000</color>", {240, false, false, false, 0x0000FF}},
      {"<color>FF0000</color><height>12</height>", {240, false, false, false, 0x0000FF}},  // any order
      {"<bold>1</bold><italic>2</italic><underline>0</underline>", {200, true, true, false, 0}},
      {"<bold>4294967296</bold><italic>-1</italic>", {200, true, true, false, 0}},  // any number but 0
      {"<color>FF</color>", {200, false, false, false, 0}},   // too short: black
      {"<color>00FF80</color>", {200, false, false, false, 0x80FF00}},
      {"<height>abc</height>", {200, false, false, false, 0}},    // no number: the default 10
      {"<height>0</height>", {200, false, false, false, 0}},
      {"<height>99999999999</height>", {200, false, false, false, 0}},
      {"", {200, false, false, false, 0}},  // every child missing: the defaults, not the built-in style
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.inner), c.expected) << c.inner;
}

TEST(LineStyles, UnknownNamesAreSkippedAndTheLaterEntryWins) {
  CLineStyles s;
  // "Word" is skipped for its capital letter and the second entry for its missing name. Of the two
  // link entries the later one holds, 13 times 20 being 260, and text that is no XML changes
  // nothing.
  s.ParseLineStyles(
      "<xml><linestyle name=\"Word\"><height>20</height></linestyle>"
      "<linestyle><height>20</height></linestyle>"
      "<linestyle name=\"link\"><height>11</height></linestyle>"
      "<other/><linestyle name=\"link\"><height>13</height></linestyle></xml>");
  EXPECT_EQ(s.Get(STYLE_WORD), CLineStyles().Get(STYLE_WORD));
  EXPECT_EQ(s.Get(STYLE_LINK).height, 260);
  s.ParseLineStyles("not xml");
  EXPECT_EQ(s.Get(STYLE_LINK).height, 260);
}

TEST(LineStyles, TheShippedFileGivesTheBuiltInStyles) {
  server_test::TempFolder folder("client-linestyles");
  CLineStyles fromFile;
  fromFile.LoadFile(std::string(KELMORAD_SOURCE_DIR) + "/client/app");
  const CLineStyles builtIn;
  for (int i = 0; i < STYLE_COUNT; ++i) {
    EXPECT_EQ(fromFile.Get(static_cast<LineStyleIndex>(i)), builtIn.Get(static_cast<LineStyleIndex>(i))) << i;
  }
  // The build puts the file next to the client.
  EXPECT_TRUE(std::ifstream(std::string(KELMORAD_BINARY_DIR) + "/client/Kelmorad.xml").good());
  // A missing file leaves the styles as they are.
  CLineStyles missing;
  missing.LoadFile(folder.Path().string());
  EXPECT_EQ(missing.Get(STYLE_WORD), builtIn.Get(STYLE_WORD));
}

}  // namespace
