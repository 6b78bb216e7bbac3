#pragma once
// The line styles of the rich-text result view, read from "Kelmorad.xml" in
// the program folder at start-up:
//
//   <xml>
//     <linestyle name="word">
//       <height>10</height>          points (1-500), default 10; kept in twips
//       <bold>1</bold>               decimal, non-zero = on, default 0
//       <italic>0</italic>
//       <underline>0</underline>
//       <color>000000</color>        RRGGBB, default black
//     </linestyle>
//     ...
//   </xml>
//
// Names (case-sensitive): "word", "relation", "translation", "gbus", "mfn",
// "obs", "link", "abbreviation", "userword", "resultdescription". Children
// may come in any order; a linestyle without a known name is skipped, a later
// one of the same name wins, anything else in the file is ignored, and a
// missing or damaged file leaves the built-in styles. The eleventh style,
// the separator between records, has no name and keeps its built-in value.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One style: height in twips, bold, italic, underline, colour (red in the
// low byte: red + green * 256 + blue * 65536).
struct CLineStyle {
  std::int32_t height = 200;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint32_t color = 0;

  bool operator==(const CLineStyle&) const = default;
};

enum LineStyleIndex {
  STYLE_WORD = 0,
  STYLE_RELATION,
  STYLE_TRANSLATION,
  STYLE_GBUS,
  STYLE_MFN,
  STYLE_OBS,
  STYLE_LINK,
  STYLE_ABBREVIATION,
  STYLE_SEPARATOR,
  STYLE_USERWORD,
  STYLE_RESULTDESCRIPTION,
  STYLE_COUNT
};

class CLineStyles {
 public:
  // The built-in styles.
  CLineStyles();

  // Applies the style file's text (its lines trimmed and joined).
  void ParseLineStyles(const std::string& text);
  // Reads "Kelmorad.xml" from `programFolder` and applies it.
  void LoadFile(const std::string& programFolder);

  const CLineStyle& Get(LineStyleIndex index) const { return m_styles[index]; }
  CLineStyle& Get(LineStyleIndex index) { return m_styles[index]; }
  // The style of a file name; STYLE_COUNT for an unknown name.
  static LineStyleIndex IndexOf(std::string_view name);

 private:
  std::array<CLineStyle, STYLE_COUNT> m_styles;
};

// The style file's name in the program folder.
inline constexpr const char* kLineStyleFileName = "Kelmorad.xml";

