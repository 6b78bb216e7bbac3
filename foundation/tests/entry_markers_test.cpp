#include "foundation/EntryMarkers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EntryMarkers, LabelsGoWholeAndSpansKeepTheirText) {
  struct Case {
    const char* text;
    const char* withLabels;
    const char* withoutLabels;
  };
  const Case cases[] = {
      {"house {bGB}b", "house ", "house GB"},  // a region label keeps the blank before it
      {"colour {b GB}b, color {b US}b", "colour , color ", "colour  GB, color  US"},
      {"Haus {gn}g", "Haus", "Haus n"},  // a gender label takes its blank along
      {"Rad {gpl}g {bobs.}b", "Rad", "Rad pl obs."},
      {"Eltern {gmpl}g {gfpl}g {gnpl}g", "Eltern", "Eltern mpl fpl npl"},
      {"{uHaus}u {gn}g {bGB}b {xa}x", "Haus  a", "Haus n GB a"},
      {"{ugo}u/went/gone", "go/went/gone", "go/went/gone"},
      {"{fabbr.}f {ix}i", "abbr. {ix}i", "abbr. {ix}i"},  // italics are no entry marker
      {"{gm}g", "m", "m"},                               // a gender label without its blank is a span
      {" {b{bGB}bGB}b", "", " GBGB"},  // the blank form takes what a removal joined
      {"plain", "plain", "plain"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string with = c.text, without = c.text;
    StripEntryMarkers(with, true);
    StripEntryMarkers(without, false);
    EXPECT_EQ(with, c.withLabels) << c.text;
    EXPECT_EQ(without, c.withoutLabels) << c.text;
  }
}

}  // namespace
