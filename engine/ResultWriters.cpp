// The result writers of CRVMediumMemory: JavaScript rows of search and
// user-words replies, the plain XML form of a search reply, and the marker
// conversion of the JavaScript forms.
#include "engine/ResultWriters.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "engine/EntryCoder.h"
#include "engine/RVMediumMemory.h"
#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

// The byte \xFC is the u-umlaut in a single-byte Latin code page. IsAbbreviationRelation compares
// byte for byte, so a relation in another encoding, such as UTF-8, would not match.
constexpr std::string_view kAbbreviationDE = "Abk\xFCrzung - abbreviation";
constexpr std::string_view kAbbreviationEN = "abbreviation - Abk\xFCrzung";

struct Replacement {
  std::string_view from;
  std::string_view to;
};

// Named apart from the table so that ConvertMarkersForJs can recognise this one step and leave it
// out when the participle is not wanted.
constexpr std::string_view kParticipleMarker = "{gpart}g";

// Steps of the marker conversion, in order (after the character escapes).
constexpr std::array<Replacement, 11> kMarkerForms = {{
    {"{bGB}b", "{1GB}1"},
    {"{bUS}b", "{1US}1"},
    {"{gm}g", "{2m}2"},
    {"{gf}g", "{2f}2"},
    {"{gn}g", "{2n}2"},
    {"{gpl}g", "{2pl}2"},
    {"{gmpl}g", "{2mpl}2"},
    {"{gfpl}g", "{2fpl}2"},
    {"{gnpl}g", "{2npl}2"},
    {kParticipleMarker, "{2part}2"},
    {"{bobs.}b", "{3obs.}3"},
}};
// These run last in ConvertMarkersForJs: MarkUnitForms searches for "}u", which the final entry
// here turns into "}5".
constexpr std::array<Replacement, 4> kSpanForms = {{{"{f", "{4"}, {"}f", "}4"}, {"{u", "{5"}, {"}u", "}5"}}};

// Markers the XML form drops from a line's parts, in order.
constexpr std::array<std::string_view, 13> kPartMarkers = {
    " {bGB}b", " {bUS}b", "{b GB}b", "{b US}b", " {gm}g", " {gf}g", " {gn}g",
    " {gpl}g", " {gmpl}g", " {gfpl}g", " {gnpl}g", " {bobs.}b", "{b obs.}b"};
// Span delimiters the XML form drops at the end.
constexpr std::array<std::string_view, 8> kXmlDelimiters = {"{b", "}b", "{u", "}u", "{f", "}f", "{g", "}g"};

// The row head "new Array('%s',%d,%d,'%s','%s',%d,new Array(".
void AppendRowHead(std::string& out, std::string_view id, int status, int user, std::string_view headword,
                   std::string_view relation, int flag) {
  // Sixteen bytes hold the longest 32-bit value, "-2147483648", with its terminator. The strings
  // go in as they are, so callers escape them first, and callers also close the two parentheses
  // that the head leaves open.
  char number[16];
  out += "new Array('";
  out += id;
  out += "',";
  std::snprintf(number, sizeof number, "%d", status);
  out += number;
  out += ',';
  std::snprintf(number, sizeof number, "%d", user);
  out += number;
  out += ",'";
  out += headword;
  out += "','";
  out += relation;
  out += "',";
  std::snprintf(number, sizeof number, "%d", flag);
  out += number;
  out += ",new Array(";
}

}  // namespace

// Resetting the child position first lets callers ask for the children in any sequence. A missing
// child and an empty one both give an empty string.
std::string ReplyChild(CXmlDoc& doc, std::string_view name) {
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string();
}

// "DE" stands only when the language element is missing; one that is present but empty replaces it
// with an empty string. The child position has moved afterwards, so callers reset it before
// walking the results.
std::string ReplyLanguage(CXmlDoc& doc) {
  std::string language = "DE";
  doc.ResetChildPos();
  if (doc.FindChildElem("search") && doc.IntoElem()) {
    doc.ResetChildPos();
    if (doc.FindChildElem("language")) language = doc.GetChildData();
    doc.OutOfElem();
  }
  return language;
}

bool IsAbbreviationRelation(std::string_view relation) {
  return relation == kAbbreviationDE || relation == kAbbreviationEN;
}

// Braces, bars and slashes pass through untouched, so the markers and separators can still be
// found afterwards. Quotes and backslashes become HTML entities, which keeps the text inside its
// single-quoted literal; the only backslashes in the output are those of \r and \n.
std::string EscapeForJs(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\'': out += "&#39;"; break;
      case '\\': out += "&#92;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        // Without the cast, a signed char would make bytes from 0x80 up negative and drop them,
        // for example 0xFC. Control characters other than tab, CR and LF are left out.
        if ((static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) || c == '\t') out += c;
    }
  }
  return out;
}

// A bar at the end adds no empty line, but one in the middle does: "a|b|" gives "a" and "b", while
// "a||b" gives "a", "" and "b". Empty input gives no lines.
std::vector<std::string> SplitTranslationLines(std::string_view translation) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < translation.size()) {
    const std::size_t bar = translation.find('|', start);
    if (bar == std::string_view::npos) {
      lines.emplace_back(translation.substr(start));
      break;
    }
    lines.emplace_back(translation.substr(start, bar - start));
    start = bar + 1;
  }
  return lines;
}

// Splitting begins at the first "/" after the last "}u"; slashes before that are plain text.
// Without such a slash the whole line is the single part, even when it is empty. A blank after a
// slash announces a unit with its own slash: "{ux}u m/ km/h/mi" gives "{ux}u m", "km/h" and "mi".
std::vector<std::string> SplitUnitParts(std::string_view line) {
  std::vector<std::string> parts;
  const std::size_t unit = line.rfind("}u");
  const std::size_t slash = unit == std::string_view::npos ? unit : line.find('/', unit);
  if (slash == std::string_view::npos) {
    parts.emplace_back(line);
    return parts;
  }
  parts.emplace_back(line.substr(0, slash));
  std::string_view rest = line.substr(slash + 1);
  while (!rest.empty()) {
    if (rest.front() == ' ') {
      // " m/s/km": a unit written with a "/" of its own runs to the second "/".
      const std::size_t a = rest.find('/');
      const std::size_t b = a == std::string_view::npos ? a : rest.find('/', a + 1);
      if (b == std::string_view::npos) {
        parts.emplace_back(rest.substr(1));
        rest = {};
      } else {
        // Starting at 1 drops the leading blank, and b - 1 characters reach up to the second
        // slash. For " km/h/mi", b is 5, so the part is "km/h" and "mi" remains.
        parts.emplace_back(rest.substr(1, b - 1));
        rest = rest.substr(b + 1);
      }
    } else {
      const std::size_t a = rest.find('/');
      if (a == std::string_view::npos) {
        parts.emplace_back(rest);
        rest = {};
      } else {
        parts.emplace_back(rest.substr(0, a));
        rest = rest.substr(a + 1);
      }
    }
  }
  return parts;
}

// Run this once per text: a second pass would escape the backslash of an already written \r or \n.
// With withParticiple false, "{gpart}g" stays in the text unchanged, because no later step touches
// it.
void ConvertMarkersForJs(std::string& text, bool withParticiple) {
  text = EscapeForJs(text);
  for (const Replacement& r : kMarkerForms) {
    if (withParticiple || r.from != kParticipleMarker) ReplaceAll(text, r.from, r.to);
  }
  // This has to come before the span forms, while the "}u" it looks for still exists.
  MarkUnitForms(text);
  for (const Replacement& r : kSpanForms) ReplaceAll(text, r.from, r.to);
}

// Puts what follows the first "/" after the last "}u" into a "{4" span that ends before the next
// marker. "{ux}u/ab {2f}2" becomes "{ux}u/{4ab}4 {2f}2". Text without such a slash stays as it is,
// and a slash at the very end gets an empty span.
void MarkUnitForms(std::string& text) {
  const std::size_t unit = text.rfind("}u");
  const std::size_t slash = unit == std::string::npos ? unit : text.find('/', unit);
  if (slash == std::string::npos) return;
  std::string tail = text.substr(slash + 1);
  std::string rest;
  std::size_t brace = tail.find('{');
  if (brace != std::string::npos) {
    // One blank before the marker goes with the rest, so it lands after the closing "}4" and not
    // inside the span.
    if (brace > 0 && tail[brace - 1] == ' ') --brace;
    rest = tail.substr(brace);
    tail.resize(brace);
  }
  text = text.substr(0, slash + 1) + "{4" + tail + "}4" + rest;
}

void CRVMediumMemory::ConvertMarkersForOutput(std::string& text) { ConvertMarkersForJs(text, true); }

// Each line is written twice: whole in the line element, and split into parts without the listed
// markers. The line element keeps its markers until DropXmlDelimiters strips the braces, so "Hund
// {gm}g" ends up as the line "Hund m" and the part "Hund".
std::string XmlResultElement(std::string_view headword, std::string_view relation, std::string_view translation) {
  std::string out = "<result><word>" + XmlEscape(headword) + "</word><relation>" +
                    XmlEscape(relation) + "</relation>";
  for (const std::string& line : SplitTranslationLines(translation)) {
    out += "<trans><line>" + XmlEscape(line) + "</line>";
    std::string parts;
    for (const std::string& part : SplitUnitParts(line)) parts += "<part>" + XmlEscape(part) + "</part>";
    for (std::string_view marker : kPartMarkers) ReplaceAll(parts, marker, "");
    out += parts;
    out += "</trans>";
  }
  out += "</result>";
  return out;
}

// Must follow the marker removal in XmlResultElement, since a marker that has lost its delimiters
// no longer matches. It can run over finished XML because the tags hold no braces.
void DropXmlDelimiters(std::string& xml) {
  for (std::string_view delimiter : kXmlDelimiters) ReplaceAll(xml, delimiter, "");
}

const CCodeTable& CRVMediumMemory::CodeTableFor(const std::string& language) const {
  return m_codeTables.ForLanguage(language);
}

bool CRVMediumMemory::DecodeReplyText(const std::string& language, const std::string& stored,
                                      std::string& headword, std::string& translation) const {
  const CEntryCoder coder(CodeTableFor(language), m_contentCipher);
  return coder.DecodeStoredText(stored, headword, translation);
}

namespace {

// A status as the rows write it: decimal, 0 when no number, cut to 16 bits.
int Status16(const std::string& text) {
  // The result lies between 0 and 65535; a status of 65537 becomes 1.
  return static_cast<int>(static_cast<std::uint16_t>(LeadingNumber(text, INT64_MAX, NumberRule::kAtol)));
}

// Cuts `text` at its first NUL and to `max` bytes.
void CutText(std::string& text, std::size_t max) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  if (text.size() > max) text.resize(max);
}

}  // namespace

// Yields one row in the search layout, with the base word as its only translation line: new
// Array('9999999',0,0,'w','g - e',1,new Array('b')). The document must stand on the xml element
// and is brought back there. An empty result means the reply has no such notice, and the caller
// then adds no row.
std::string NoExactMatchJsRow(CXmlDoc& doc) {
  std::string row;
  doc.ResetChildPos();
  if (doc.FindChildElem("search") && doc.IntoElem()) {
    doc.ResetChildPos();
    if (doc.FindChildElem("noexactmatch") && doc.IntoElem()) {
      const std::string word = ReplyChild(doc, "word"), baseWord = ReplyChild(doc, "baseword");
      const std::string german = ReplyChild(doc, "descger"), english = ReplyChild(doc, "desceng");
      doc.OutOfElem();
      AppendRowHead(row, "9999999", 0, 0, EscapeForJs(word), EscapeForJs(german + " - " + english), 1);
      row += "'" + EscapeForJs(baseWord) + "'))";
    }
    doc.OutOfElem();
  }
  return row;
}

// Each result is read, decoded, cut to the form's limits, converted and written as one row;
// entries that lack a headword or text are dropped. A reply without an xml element still gives a
// valid array expression, just without rows.
std::string SearchReplyToJs(const std::string& reply, const CJsSearchForm& form) {
  std::vector<std::string> rows;
  CXmlDoc doc;
  doc.SetDoc(reply);
  if (doc.FindElem("xml")) {
    const std::string language = ReplyLanguage(doc);
    if (std::string row = NoExactMatchJsRow(doc); !row.empty()) rows.push_back(std::move(row));
    // The language and notice lookups have moved the child position, so the walk over the results
    // must start again from the front.
    doc.ResetChildPos();
    while (doc.FindChildElem("result")) {
      if (!doc.IntoElem()) break;
      const std::string id = ReplyChild(doc, "id");
      const int status = Status16(ReplyChild(doc, "status"));
      const std::string searchWord = ReplyChild(doc, "searchword");
      std::string relation = ReplyChild(doc, "relation");
      const std::string translation = ReplyChild(doc, "translation");
      // Leaving the element before any of the skips below matters: a continue from inside it would
      // make the loop search the children of this result for the next one.
      doc.OutOfElem();
      // The length of the id tells the two kinds of entry apart: 11 characters or more is a user
      // entry, stored as hex, and up to 10 is an entry for the form's decoder.
      const bool user = id.size() > 10;
      if (user && form.skipUserEntry && form.skipUserEntry(status)) continue;
      std::string headword, text;
      if (!id.empty() && !searchWord.empty() && !translation.empty()) {
        if (user) {
          // The bar is searched before decoding, because the decoded translation uses bars of its
          // own between lines. "4162|6162" gives the headword "Ab" and the text "ab"; without a
          // bar both stay empty and the entry is dropped.
          const std::size_t bar = translation.find('|');
          if (bar != std::string::npos) {
            headword = HexDecode(std::string_view(translation).substr(0, bar));
            text = HexDecode(std::string_view(translation).substr(bar + 1));
            relation = HexDecode(relation);
          }
        } else if (form.decode && !form.decode(language, translation, headword, text)) {
          // An empty headword makes the check below drop the entry, whatever the failed decoder
          // left in the strings. With no decoder set, both strings are still empty and the result
          // is the same.
          headword.clear();
        }
      }
      // A limit of 0 means no cut at all. The limits count bytes before escaping and marker
      // conversion, so the written text can be longer.
      if (form.maxHeadword != 0) CutText(headword, form.maxHeadword);
      if (form.maxTranslation != 0) CutText(text, form.maxTranslation);
      if (headword.empty() || text.empty()) continue;
      int flag = 0;
      // The comparison needs the decoded relation, as a user entry carries it in hex until then. A
      // match is reported through the flag and the relation field goes out empty.
      if (IsAbbreviationRelation(relation)) {
        relation.clear();
        flag = 1;
      }
      ConvertMarkersForJs(headword, form.withParticiple);
      ConvertMarkersForJs(relation, form.withParticiple);
      std::string row;
      AppendRowHead(row, EscapeForJs(id), status, user ? 1 : 0, headword, relation, flag);
      bool first = true;
      // Lines are split before conversion because MarkUnitForms handles only the last unit of the
      // text it gets; converting the whole translation at once would miss units in earlier lines.
      for (std::string& part : SplitTranslationLines(text)) {
        ConvertMarkersForJs(part, form.withParticiple);
        if (!first) row += ',';
        first = false;
        row += '\'';
        row += part;
        row += '\'';
      }
      row += "))";
      rows.push_back(std::move(row));
    }
  }
  std::string out = "new Array(\r\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ",\r\n";
    out += rows[i];
  }
  out += "\r\n);";
  return out;
}

// Writes one inner array per user word, and a reply without user words gives "new Array()". Unlike
// search rows, an entry with empty fields is kept.
std::string UserWordsReplyToJs(const std::string& reply, bool withParticiple) {
  std::string lines;
  CXmlDoc doc;
  doc.SetDoc(reply);
  if (doc.FindElem("xml")) {
    doc.ResetChildPos();
    if (doc.FindChildElem("userwords") && doc.IntoElem()) {
      doc.ResetChildPos();
      bool first = true;
      while (doc.FindChildElem("userword")) {
        if (!doc.IntoElem()) break;
        const std::string id = EscapeForJs(ReplyChild(doc, "id"));
        const int status = Status16(ReplyChild(doc, "status"));
        // All four fields arrive in hex and must be decoded before the conversion, which could not
        // see markers in the hex digits.
        std::string texts[4] = {HexDecode(ReplyChild(doc, "word")), HexDecode(ReplyChild(doc, "cat")),
                                HexDecode(ReplyChild(doc, "word2")), HexDecode(ReplyChild(doc, "cat2"))};
        doc.OutOfElem();
        for (std::string& text : texts) ConvertMarkersForJs(text, withParticiple);
        if (!first) lines += ',';
        first = false;
        lines += "new Array('" + id + "', " + std::to_string(status) + ", '" + texts[0] + "', '" + texts[1] +
                 "', '" + texts[2] + "', '" + texts[3] + "')\r\n";
      }
    }
  }
  return "new Array(" + lines + ")";
}

std::string CRVMediumMemory::SearchResultToJs(const std::string& reply, int mode) {
  // The filter applies to user entries alone: in mode 3 status 2 is skipped and status 3 is shown,
  // while entries with short ids pass regardless. Other modes leave the filter unset.
  CJsSearchForm form;
  // Mode 3 shows only the user entries whose status has bit 0 set.
  if (mode == 3) form.skipUserEntry = [](int status) { return (status & 1) == 0; };
  form.decode = [this](const std::string& language, const std::string& stored, std::string& headword,
                       std::string& translation) { return DecodeReplyText(language, stored, headword, translation); };
  return SearchReplyToJs(reply, form);
}

std::string CRVMediumMemory::UserWordsToJs(const std::string& reply) { return UserWordsReplyToJs(reply, true); }

// A reply without an xml element returns an empty string, while one without usable results returns
// "<xml></xml>". Entries are told apart by id length and decoded as in SearchReplyToJs, but there
// is no status filter, length limit or notice row.
std::string CRVMediumMemory::SearchResultToXml(const std::string& reply) {
  CXmlDoc doc;
  doc.SetDoc(reply);
  if (!doc.FindElem("xml")) return {};
  const std::string language = ReplyLanguage(doc);
  std::string out = "<xml>";
  doc.ResetChildPos();
  while (doc.FindChildElem("result")) {
    if (!doc.IntoElem()) break;
    const std::string id = ReplyChild(doc, "id");
    const std::string searchWord = ReplyChild(doc, "searchword");
    std::string relation = ReplyChild(doc, "relation");
    const std::string translation = ReplyChild(doc, "translation");
    doc.OutOfElem();
    std::string headword, text;
    if (!id.empty() && !searchWord.empty() && !translation.empty()) {
      if (id.size() > 10) {
        const std::size_t bar = translation.find('|');
        if (bar != std::string::npos) {
          headword = HexDecode(std::string_view(translation).substr(0, bar));
          text = HexDecode(std::string_view(translation).substr(bar + 1));
          relation = HexDecode(relation);
        }
      } else {
        DecodeReplyText(language, translation, headword, text);
      }
    }
    if (headword.empty() || text.empty()) continue;
    out += XmlResultElement(headword, relation, text);
  }
  out += "</xml>";
  DropXmlDelimiters(out);
  return out;
}
