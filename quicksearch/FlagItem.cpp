/*
 * Turns the "|"-separated text of a list item into flag names and a label.
 */
#include "quicksearch/FlagItem.h"

#include <vector>

#include "quicksearch/ToolUtilities.h"

std::string FlagBitmapName(std::string_view code) {
  if (code == "GER" || code == "ENG" || code == "FRA") return "FLAG_" + std::string(code);
  return std::string();
}

CFlagItem LayoutFlagItem(std::string_view text) {
  CFlagItem item;
  std::vector<std::string> parts;
  // The label is part 3, so "GER|ENG|Deutsch" with its three parts leaves the item undrawn.
  if (SplitToArray(text, parts, "|", false) < 4) return item;
  item.m_bDrawn = true;
  item.m_strLeftFlag = FlagBitmapName(parts[0]);
  item.m_strRightFlag = FlagBitmapName(parts[1]);
  item.m_strLabel = parts[3];
  return item;
}
