#pragma once
// What one item of the dictionary list (CFlagComboBox, control 1040) draws.
// An item's text has parts separated by "|": source language code, target
// language code, language name, label, and further data of the window
// ("GER|ENG|Deutsch|Deutsch -> Englisch"). The item is drawn as the source
// language's flag, a short black dash, the target language's flag and the
// label; an item of fewer than four parts draws only its background.
//
// Geometry within the item's rectangle (pixels): flags of 13 x 9 at
// (left + 3, top + 3) and (left + 21, top + 3), the dash from
// (left + 17, top + 8) to (left + 20, top + 8), the label from x = 40 as one
// vertically centred line. Selected items use the selection colours.
#include <string>
#include <string_view>

struct CFlagItem {
  static constexpr int kFlagWidth = 13;
  static constexpr int kFlagHeight = 9;
  static constexpr int kLeftFlagX = 3;
  static constexpr int kRightFlagX = 21;
  static constexpr int kFlagY = 3;
  static constexpr int kDashX1 = 17;
  static constexpr int kDashX2 = 20;
  static constexpr int kDashY = 8;
  static constexpr int kLabelX = 40;

  bool m_bDrawn = false;         // four parts or more: flags, dash and label
  std::string m_strLeftFlag;     // bitmap of part 0: "FLAG_GER", "FLAG_ENG", "FLAG_FRA", or "" (no flag)
  std::string m_strRightFlag;    // bitmap of part 1
  std::string m_strLabel;        // part 3
};

// The bitmap name of a language code ("GER" -> "FLAG_GER"); "" for a code
// without a flag.
std::string FlagBitmapName(std::string_view code);

// What the item with text `text` draws (split with SplitToArray, empty parts kept).
CFlagItem LayoutFlagItem(std::string_view text);
