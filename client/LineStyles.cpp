/*
 * Holds the display styles of the result view and overrides them from an XML text. The constructor
 * sets every style, so the table is complete before anything is read. LoadFile fetches the file's
 * text and ParseLineStyles replaces, one by one, the styles whose names IndexOf knows.
 */
#include "client/LineStyles.h"

#include <cstdint>

#include "foundation/FileHelpers.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"

namespace {

// The position of a name is its LineStyleIndex, so both lists must change together. The empty
// string holds the place of STYLE_SEPARATOR.
constexpr std::array<std::string_view, STYLE_COUNT> kNames = {
    "word", "relation", "translation", "gbus", "mfn", "obs", "link", "abbreviation", "", "userword",
    "resultdescription"};

// Heights are in twips, 20 to a point, so the default 200 is 10 points. Green 128 alone gives the
// colour 128 * 256 = 32768.
constexpr CLineStyle Style(bool bold, bool italic, bool underline, int red, int green, int blue, int height = 200) {
  CLineStyle s;
  s.height = height;
  s.bold = bold;
  s.italic = italic;
  s.underline = underline;
  s.color = static_cast<std::uint32_t>(red + green * 256 + blue * 65536);
  return s;
}

// Restarting at the first child lets the children come in any order. The default applies only when
// the child is missing, not when it is present but empty.
std::string ChildText(CXmlDoc& doc, const char* name, const char* defaultValue) {
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string(defaultValue);
}

}  // namespace

CLineStyles::CLineStyles() {
  m_styles[STYLE_WORD] = Style(true, false, false, 0, 0, 0);
  m_styles[STYLE_RELATION] = Style(false, true, false, 0, 0, 0);
  m_styles[STYLE_TRANSLATION] = Style(false, false, false, 0, 0, 0);
  m_styles[STYLE_GBUS] = Style(true, false, false, 128, 128, 128);
  m_styles[STYLE_MFN] = Style(false, true, false, 0, 0, 0);
  m_styles[STYLE_OBS] = Style(true, false, false, 128, 128, 128);
  m_styles[STYLE_LINK] = Style(false, false, true, 0, 128, 0);
  m_styles[STYLE_ABBREVIATION] = Style(false, false, true, 0, 0, 192);
  m_styles[STYLE_SEPARATOR] = Style(false, false, false, 0, 0, 0, 20);
  m_styles[STYLE_USERWORD] = Style(true, false, false, 128, 0, 0);
  m_styles[STYLE_RESULTDESCRIPTION] = Style(true, false, true, 64, 64, 64);
}

LineStyleIndex CLineStyles::IndexOf(std::string_view name) {
  // Without this test an empty name would match the separator's empty entry and overwrite its
  // style.
  if (name.empty()) return STYLE_COUNT;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<LineStyleIndex>(i);
  }
  return STYLE_COUNT;
}

void CLineStyles::ParseLineStyles(const std::string& text) {
  CXmlDoc doc;
  if (!doc.SetDoc(text) || !doc.FindElem("xml")) return;
  doc.ResetChildPos();
  while (doc.FindChildElem("linestyle")) {
    const LineStyleIndex index = IndexOf(doc.GetChildAttrib("name"));
    // The element is entered only for a known name, so skipping here needs no OutOfElem.
    if (index == STYLE_COUNT || !doc.IntoElem()) continue;
    // Starts from plain defaults, not from the current style: a "userword" entry without a color
    // child turns black and loses its built-in red.
    CLineStyle style;
    // A height that is no sensible point size keeps the default; it divides
    // the page size and sizes every line.
    const std::int64_t points = LeadingNumber(ChildText(doc, "height", "10"), INT32_MAX, NumberRule::kAtol);
    // 12 points become 240 twips, while 0 or 501 fall back to 10 points, which is 200.
    style.height = static_cast<std::int32_t>((points >= 1 && points <= 500 ? points : 10) * 20);
    // Any number but 0 switches a flag on, however large.
    const auto flag = [&doc](const char* name) {
      return LeadingNumber(ChildText(doc, name, "0"), INT32_MAX, NumberRule::kAtol) != 0;
    };
    style.bold = flag("bold");
    style.italic = flag("italic");
    style.underline = flag("underline");
    const std::string rgb = HexDecode(ChildText(doc, "color", "000000"));
    // "FF8000" gives 255 + 128 * 256 + 0 = 33023. Fewer than three bytes mean black. The casts to
    // unsigned char keep bytes from 128 up from turning negative.
    style.color = rgb.size() < 3 ? 0
                                 : static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[0])) +
                                       static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[1])) * 256 +
                                       static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[2])) * 65536;
    m_styles[index] = style;
    // Returns to the level of the linestyle elements, where the loop's next search continues.
    doc.OutOfElem();
  }
}

void CLineStyles::LoadFile(const std::string& programFolder) {
  // The server's reader of its configuration file: lines trimmed and joined.
  ParseLineStyles(ReadConfigFile(platform::PathForReading(JoinPath(programFolder, kLineStyleFileName, true)).string()));
}
