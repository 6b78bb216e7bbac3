// The result forms of CCOMConnection for macros and web pages: the macro
// document, the JavaScript forms of search and user-words replies, the
// marker conversion and the change records of web callers.
//
// Every text taken from a reply is escaped for where it goes: XML-escaped in
// the macro document, made inert for a quoted JavaScript text (and the HTML
// it ends up in) in the web forms, with the engine writers' own helpers.
#include <array>
#include <cstdlib>
#include <string_view>

#include "accessor/COMConnection.h"
#include "accessor/LocalBackend.h"
#include "engine/CompTexts.h"
#include "engine/DictionaryKeys.h"
#include "engine/EntryCoder.h"
#include "engine/ResultWriters.h"
#include "foundation/Blowfish.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr std::size_t kMaxWord = 1023;         // the decoding buffers' sizes less the NUL
constexpr std::size_t kMaxTranslation = 5999;

constexpr std::string_view kAbbreviationDE = "Abk\xFCrzung - abbreviation";
constexpr std::string_view kAbbreviationEN = "abbreviation - Abk\xFCrzung";

struct Replacement {
  std::string_view from;
  std::string_view to;
};

constexpr std::array<Replacement, 10> kWebMarkers = {{
    {"{bGB}b", "{1GB}1"},
    {"{bUS}b", "{1US}1"},
    {"{gm}g", "{2m}2"},
    {"{gf}g", "{2f}2"},
    {"{gn}g", "{2n}2"},
    {"{gpl}g", "{2pl}2"},
    {"{gmpl}g", "{2mpl}2"},
    {"{gfpl}g", "{2fpl}2"},
    {"{gnpl}g", "{2npl}2"},
    {"{bobs.}b", "{3obs.}3"},
}};
constexpr std::array<Replacement, 4> kWebSpans = {{{"{f", "{4"}, {"}f", "}4"}, {"{u", "{5"}, {"}u", "}5"}}};

// Dropped from the parts of a line in the macro form, in this order.
constexpr std::array<std::string_view, 13> kMacroPartMarkers = {
    " {bGB}b", " {bUS}b", "{b GB}b", "{b US}b", " {gm}g", " {gf}g", " {gn}g",
    " {gpl}g", " {gmpl}g", " {gfpl}g", " {gnpl}g", " {bobs.}b", "{b obs.}b"};
// Dropped from the whole macro document at the end.
constexpr std::array<std::string_view, 8> kMacroDelimiters = {"{b", "}b", "{u", "}u", "{f", "}f", "{g", "}g"};

std::string Child(CXmlDoc& doc, std::string_view name) {
  doc.ResetChildPos();
  return doc.FindChildElem(name) ? doc.GetChildData() : std::string();
}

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

// A status as the web forms write it: decimal, 0 when no number, cut to 16 bits.
int Status16(const std::string& text) {
  return static_cast<int>(static_cast<std::uint16_t>(std::strtol(text.c_str(), nullptr, 10)));
}

}  // namespace

struct CCOMConnection::DecodedResult {
  std::string id;
  std::string searchWord;
  std::string relation;
  std::string translation;  // as read, then decoded
  std::string word;
};

std::string CCOMConnection::GetResultKey() const {
  std::string key = CLocalBackend::SharedContentKey();
  if (!key.empty()) return key;
  // Network editions: the key file of the dictionaries is installed beside
  // the accessor.
  CDictionaryKeys keys;
  if (keys.Load(platform::PathForReading(m_programFolder + CDictionaryKeys::kKeyFileName))) return keys.ContentKey();
  return std::string();
}

bool CCOMConnection::DecodeResult(const std::string& language, DecodedResult& result) const {
  if (result.id.empty() || result.searchWord.empty() || result.translation.empty()) return false;
  std::string word, translation;
  if (result.id.size() > 10) {
    const std::size_t bar = result.translation.find('|');
    if (bar == std::string::npos) return false;
    word = HexDecode(std::string_view(result.translation).substr(0, bar));
    translation = HexDecode(std::string_view(result.translation).substr(bar + 1));
    result.relation = HexDecode(result.relation);
  } else {
    CBlowfish cipher;
    cipher.SetKey(GetResultKey());
    const CEntryCoder coder(language == "DE" ? m_codeTableDE : m_codeTableOther, cipher);
    if (!coder.DecodeStoredText(result.translation, word, translation)) return false;
  }
  if (word.size() > kMaxWord) word.resize(kMaxWord);
  if (translation.size() > kMaxTranslation) translation.resize(kMaxTranslation);
  const std::size_t wordEnd = word.find('\0');
  if (wordEnd != std::string::npos) word.resize(wordEnd);
  const std::size_t transEnd = translation.find('\0');
  if (transEnd != std::string::npos) translation.resize(transEnd);
  if (word.empty() || translation.empty()) return false;
  result.word = std::move(word);
  result.translation = std::move(translation);
  return true;
}

std::string CCOMConnection::GetSearchResult(const std::string& format) {
  if (format.empty() || format == "book") return m_searchReply;
  if (format == "macro") return SearchResultToMacro();
  if (format == "web") return SearchResultToJs();
  return std::string();
}

std::string CCOMConnection::SearchResultToMacro() {
  CXmlDoc doc;
  doc.SetDoc(m_searchReply);
  if (!doc.FindElem("xml")) return std::string();
  std::string s = "<sessionid>" + XmlEscape(m_currentSession) + "</sessionid><searchid>" +
                  XmlEscape(m_currentSearchNumber) + "</searchid>";
  const std::string language = ReplyLanguage(doc);
  doc.ResetChildPos();
  while (doc.FindChildElem("result")) {
    if (!doc.IntoElem()) break;
    DecodedResult r;
    r.id = Child(doc, "id");
    r.searchWord = Child(doc, "searchword");
    r.relation = Child(doc, "relation");
    r.translation = Child(doc, "translation");
    doc.OutOfElem();
    if (!DecodeResult(language, r)) continue;
    s += "<result><word>" + XmlEscape(r.word) + "</word><relation>" + XmlEscape(r.relation) + "</relation>";
    for (const std::string& line : SplitTranslationLines(r.translation)) {
      s += "<trans><line>" + XmlEscape(line) + "</line>";
      std::string parts;
      for (const std::string& part : SplitUnitParts(line)) parts += "<part>" + XmlEscape(part) + "</part>";
      for (std::string_view marker : kMacroPartMarkers) ReplaceAll(parts, marker, "");
      s += parts + "</trans>";
    }
    s += "</result>";
  }
  s = "<xml>" + s + "</xml>";
  for (std::string_view delimiter : kMacroDelimiters) ReplaceAll(s, delimiter, "");
  return s;
}

void CCOMConnection::ConvertMarkersForWeb(std::string& text) {
  text = EscapeForJs(text);
  for (const Replacement& r : kWebMarkers) ReplaceAll(text, r.from, r.to);
  const std::size_t unit = text.rfind("}u");
  const std::size_t slash = unit == std::string::npos ? unit : text.find('/', unit);
  if (slash != std::string::npos) {
    std::string tail = text.substr(slash + 1);
    std::string rest;
    std::size_t brace = tail.find('{');
    if (brace != std::string::npos) {
      if (brace > 0 && tail[brace - 1] == ' ') --brace;
      rest = tail.substr(brace);
      tail.resize(brace);
    }
    text = text.substr(0, slash + 1) + "{4" + tail + "}4" + rest;
  }
  for (const Replacement& r : kWebSpans) ReplaceAll(text, r.from, r.to);
}

std::string CCOMConnection::SearchResultToJs() {
  if (m_currentSession.empty()) return SessionInvalidText();
  if (m_currentSearchNumber.empty()) {
    return FormatErrorXml(kErrorSearchSessionInvalid,
                          "Die \xFC" "bergebene Such-Session ist ung\xFCltig!|Searchsession invalid!|Session de recherche "
                          "invalide!");
  }
  std::string j;
  CXmlDoc doc;
  doc.SetDoc(m_searchReply);
  if (doc.FindElem("xml")) {
    const std::string language = ReplyLanguage(doc);
    doc.ResetChildPos();
    if (doc.FindChildElem("search") && doc.IntoElem()) {
      doc.ResetChildPos();
      if (doc.FindChildElem("noexactmatch") && doc.IntoElem()) {
        const std::string word = Child(doc, "word"), baseWord = Child(doc, "baseword");
        const std::string german = Child(doc, "descger"), english = Child(doc, "desceng");
        doc.OutOfElem();
        j = "new Array('9999999',0,0,'" + EscapeForJs(word) + "','" + EscapeForJs(german + " - " + english) +
            "',1,new Array('" + EscapeForJs(baseWord) + "'))";
      }
      doc.OutOfElem();
    }
    doc.ResetChildPos();
    while (doc.FindChildElem("result")) {
      if (!doc.IntoElem()) break;
      DecodedResult r;
      r.id = Child(doc, "id");
      const int status = Status16(Child(doc, "status"));
      r.searchWord = Child(doc, "searchword");
      r.relation = Child(doc, "relation");
      r.translation = Child(doc, "translation");
      doc.OutOfElem();
      const bool user = r.id.size() > 10;
      if (user && m_usedDics == 3 && status != 1) continue;
      if (!DecodeResult(language, r)) continue;
      int abbreviation = 0;
      if (r.relation == kAbbreviationDE || r.relation == kAbbreviationEN) {
        abbreviation = 1;
        r.relation.clear();
      }
      ConvertMarkersForWeb(r.word);
      ConvertMarkersForWeb(r.relation);
      if (!j.empty()) j += ",\r\n";
      j += "new Array('" + EscapeForJs(r.id) + "'," + std::to_string(status) + "," + (user ? "1" : "0") + ",'" +
           r.word + "','" + r.relation + "'," + std::to_string(abbreviation) + ",new Array(";
      bool first = true;
      for (std::string& line : SplitTranslationLines(r.translation)) {
        ConvertMarkersForWeb(line);
        if (!first) j += ',';
        first = false;
        j += "'" + line + "'";
      }
      j += "))";
    }
  }
  // Each accepted search number gives one web result.
  m_currentSearchNumber.clear();
  return "new Array(\r\n" + j + "\r\n);";
}

std::string CCOMConnection::UserWordsToJs() {
  std::string rows;
  CXmlDoc doc;
  doc.SetDoc(m_userWordsReply);
  if (doc.FindElem("xml") && doc.FindChildElem("userwords") && doc.IntoElem()) {
    doc.ResetChildPos();
    bool first = true;
    while (doc.FindChildElem("userword")) {
      if (!doc.IntoElem()) break;
      const std::string id = EscapeForJs(Child(doc, "id"));
      const int status = Status16(Child(doc, "status"));
      std::string texts[4] = {HexDecode(Child(doc, "word")), HexDecode(Child(doc, "cat")),
                              HexDecode(Child(doc, "word2")), HexDecode(Child(doc, "cat2"))};
      doc.OutOfElem();
      for (std::string& text : texts) ConvertMarkersForWeb(text);
      if (!first) rows += ',';
      first = false;
      rows += "new Array('" + id + "', " + std::to_string(status) + ", '" + texts[0] + "', '" + texts[1] + "', '" +
              texts[2] + "', '" + texts[3] + "')\r\n";
    }
  }
  return "new Array(" + rows + ")";
}

std::string CCOMConnection::ActionsToXml(const std::string& changes) {
  std::string rest = changes;
  std::string items;
  for (;;) {
    const int type = static_cast<int>(std::strtol(TakeToken(rest, '|').c_str(), nullptr, 10));
    if (type < 1 || type > 3) break;
    const std::string id = TakeToken(rest, '|');
    const std::string status = TakeToken(rest, '|');
    const std::string word = TakeToken(rest, '|');
    const std::string cat = TakeToken(rest, '|');
    const std::string word2 = TakeToken(rest, '|');
    const std::string cat2 = TakeToken(rest, '|');
    const std::string texts = "</status><word>" + HexEncode(word) + "</word><cat>" + HexEncode(cat) +
                              "</cat><word2>" + HexEncode(word2) + "</word2><cat2>" + HexEncode(cat2) +
                              "</cat2></userword>";
    if (type == 1) {
      items += "<userword type=\"insert\"><status>" + XmlEscape(status) + texts;
    } else if (type == 2) {
      items += "<userword type=\"update\"><id>" + XmlEscape(id) + "</id><status>" + XmlEscape(status) + texts;
    } else {
      items += "<userword type=\"delete\"><id>" + XmlEscape(id) + "</id></userword>";
    }
  }
  return "<language>DE</language>" + items;
}
