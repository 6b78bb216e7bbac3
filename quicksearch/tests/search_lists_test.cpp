// The lists' texts, the markup removal, the history and the dictionary items.
#include <gtest/gtest.h>

#include "quicksearch/FlagItem.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/SearchLists.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

// The letter after the brace, repeated behind the closing one, names the kind of markup. Kinds b
// and g are labels: their text stays in the list and goes from the pasted word. Text marked u, f
// or x is part of the entry and stays in both.
TEST(StripMarkup, ListsKeepLabelsAsTextThePasteBackDropsThem) {
  struct Case {
    std::string text;
    std::string listed;
    std::string pasted;
  };
  // A g label takes the space before it along ("Haus {gn}g" pastes "Haus"), a b label leaves it
  // ("house {bGB}b" pastes "house ").
  const Case cases[] = {
      {"house {bGB}b", "house GB", "house "},
      {"Haus {gn}g", "Haus n", "Haus"},
      {"{ugo}u/went/gone", "go/went/gone", "go/went/gone"},
      {"colour {b GB}b, color {b US}b", "colour  GB, color  US", "colour , color "},
      {"Rad {gpl}g {bobs.}b", "Rad pl obs.", "Rad"},
      {"{fx}f {xy}x", "x y", "x y"},
      {"plain", "plain", "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripMarkup(c.text, false), c.listed) << c.text;
    EXPECT_EQ(StripMarkup(c.text, true), c.pasted) << c.text;
  }
  CResultEntry entry;
  entry.m_strWord = "Haus";
  EXPECT_EQ(HitItemText(entry), "Haus");
  // The relation's markup goes too, and its text follows in brackets after three spaces; an empty
  // relation, as above, adds nothing.
  entry.m_strRelation = "{bn}b";
  EXPECT_EQ(HitItemText(entry), "Haus   (n)");
}

std::vector<std::string> StoredHistory() {
  std::vector<std::string> values;
  // The default "?" tells a value never written from one stored empty.
  for (int i = 0; i < kHistorySize; ++i) values.push_back(ToolValue("Search\\", HistoryValueName(i)).ReadString("?"));
  return values;
}

TEST(History, KeepsTwentyWordsMostRecentFirstWithoutRepeats) {
  qs_test::PrivateHome home("history");
  std::vector<std::string> list;
  SaveHistory("Haus", list);
  SaveHistory("Baum", list);
  SaveHistory("Haus", list);
  // Words are compared by case: "haus" joins "Haus", whereas the second "Haus" only moved to the
  // front.
  SaveHistory("haus", list);
  EXPECT_EQ(list, (std::vector<std::string>{"haus", "Haus", "Baum"}));
  std::vector<std::string> stored = StoredHistory();
  EXPECT_EQ(stored[0], "haus");
  EXPECT_EQ(stored[2], "Baum");
  // Unused places are written as empty texts; a missing value would read "?".
  EXPECT_EQ(stored[3], "");
  SaveHistory("", list);
  EXPECT_EQ(list.size(), 3u);

  // The 3 words present and 17 new ones fill the 20 places exactly, so nothing drops out yet.
  for (int i = 0; i < 17; ++i) SaveHistory("w" + std::to_string(i), list);
  EXPECT_EQ(list.size(), 20u);
  EXPECT_EQ(list.back(), "Baum");
  SaveHistory("w17", list);
  EXPECT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front(), "w17");
  EXPECT_EQ(list.back(), "Haus");  // the 21st word, "Baum", is gone
  stored = StoredHistory();
  EXPECT_EQ(stored[19], "Haus");
  EXPECT_EQ(LoadHistory(), list);
}

TEST(FlagItem, DrawsFlagsAndLabelOnlyForFourParts) {
  const CFlagItem english = LayoutFlagItem("ENG|GER|Englisch|Englisch -> Deutsch");
  EXPECT_TRUE(english.m_bDrawn);
  EXPECT_EQ(english.m_strLeftFlag, "FLAG_ENG");
  EXPECT_EQ(english.m_strRightFlag, "FLAG_GER");
  EXPECT_EQ(english.m_strLabel, "Englisch -> Deutsch");
  EXPECT_FALSE(LayoutFlagItem("GER|ENG|Deutsch").m_bDrawn);
  // The empty third part still counts. Were it skipped, the fourth part, which gives the label,
  // would be "42" instead of "Italienisch". A code without a flag gives an empty name.
  const CFlagItem other = LayoutFlagItem("ITA|FRA||Italienisch|42");
  EXPECT_EQ(other.m_strLeftFlag, "");
  EXPECT_EQ(other.m_strRightFlag, "FLAG_FRA");
  EXPECT_EQ(other.m_strLabel, "Italienisch");
}

}  // namespace
