/*
 * Turns the bytes of a search reply into a CSearchReply. ParseSearchReply first converts them to
 * Windows-1252, then walks the XML with the single forward-moving position of CXmlDoc, entering
 * and leaving one element at a time. An error element ends the reading; otherwise the ids and the
 * results follow. ErrorReplyMessage and IsAuthenticationErrorCode then serve callers that handle
 * an error reply.
 */
#include "quicksearch/SearchReply.h"

#include <QUtf8StringView>
#include <cstdint>

#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/text/Cp1252.h"

namespace {

// A search id as the page writes it: XML white space, a sign, the digits;
// beyond the int range, its bound.
constexpr NumberRule kSearchIdRule{NumberRule::Blanks::kXmlSpace, NumberRule::Sign::kPlusMinus};

// The data of the next child `name` after the current child; false (child
// position unchanged) when there is none.
bool ReadChild(CXmlDoc& doc, std::string_view name, std::string& text) {
  if (!doc.FindChildElem(name)) return false;
  text = doc.GetChildData();
  // The document is Windows-1252 by now, one byte per character, so this cut cannot split a
  // character.
  if (text.size() > kMaxReplyText) text.resize(kMaxReplyText);
  return true;
}

// The value of the parameter "charset" of a Content-Type header, lower case
// and without quotes; "" when there is none.
std::string CharsetOf(std::string_view contentType) {
  const std::string type = ToLowerUmlauts(contentType);
  // In "text/xml; x-charset=a; charset=utf-8" the first match follows "-" and is passed over; the
  // second follows ";" and yields "utf-8".
  for (std::size_t at = type.find("charset"); at != std::string::npos; at = type.find("charset", at + 1)) {
    // Only a parameter of that name: after ";" (and blanks), followed by "=".
    std::size_t before = at;
    while (before > 0 && (type[before - 1] == ' ' || type[before - 1] == '\t')) --before;
    if (before == 0 || type[before - 1] != ';') continue;
    std::size_t i = at + 7;
    while (i < type.size() && type[i] == ' ') ++i;
    if (i >= type.size() || type[i] != '=') continue;
    ++i;
    while (i < type.size() && type[i] == ' ') ++i;
    const bool quoted = i < type.size() && type[i] == '"';
    if (quoted) ++i;
    // An unquoted value ends at ";", blank or tab; a quoted one ends at its closing quote, or at
    // the end of the header when that is absent.
    const std::size_t end = type.find_first_of(quoted ? "\"" : "; \t", i);
    return type.substr(i, end == std::string::npos ? std::string::npos : end - i);
  }
  return {};
}

// The encoding an XML declaration at the start of `text` names, lower case;
// "" when there is none.
std::string DeclaredXmlEncoding(std::string_view text) {
  if (text.rfind("<?xml", 0) != 0) return {};
  const std::string declaration = ToLowerUmlauts(text.substr(0, text.find("?>")));
  const std::size_t at = declaration.find("encoding");
  if (at == std::string::npos) return {};
  std::size_t i = declaration.find_first_not_of(" \t\r\n", at + 8);
  if (i == std::string::npos || declaration[i] != '=') return {};
  i = declaration.find_first_not_of(" \t\r\n", i + 1);
  if (i == std::string::npos || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  // The closing quote must be the same character as the opening one, single or double.
  const std::size_t end = declaration.find(declaration[i], i + 1);
  if (end == std::string::npos) return {};
  return declaration.substr(i + 1, end - i - 1);
}

enum class Encoding { Utf8, Windows1252, Latin9, Unknown };

Encoding EncodingNamed(const std::string& name) {
  if (name == "utf-8" || name == "utf8") return Encoding::Utf8;
  if (name == "windows-1252" || name == "cp1252" || name == "x-cp1252" || name == "iso-8859-1" ||
      name == "iso_8859-1" || name == "latin1" || name == "l1" || name == "us-ascii" || name == "ascii") {
    // ISO-8859-1 differs from Windows-1252 only at 0x80 to 0x9F, where it has control codes, and
    // ASCII is a subset of both, so one case covers them.
    return Encoding::Windows1252;
  }
  if (name == "iso-8859-15" || name == "iso_8859-15" || name == "latin-9" || name == "latin9") {
    return Encoding::Latin9;
  }
  // Also the result for an empty name; it makes ReplyTextAs1252 try its next source.
  return Encoding::Unknown;
}

// The eight characters in which ISO-8859-15 differs from ISO-8859-1, as
// Windows-1252 bytes.
std::string Latin9To1252(std::string text) {
  for (char& c : text) {
    // Without the cast a signed char holding 0xA4 would be negative and match no case.
    switch (static_cast<unsigned char>(c)) {
      case 0xA4: c = '\x80'; break;  // euro sign
      case 0xA6: c = '\x8A'; break;  // S with caron
      case 0xA8: c = '\x9A'; break;
      case 0xB4: c = '\x8E'; break;  // Z with caron
      case 0xB8: c = '\x9E'; break;
      case 0xBC: c = '\x8C'; break;  // OE
      case 0xBD: c = '\x9C'; break;
      case 0xBE: c = '\x9F'; break;  // Y with diaeresis
      default: break;
    }
  }
  return text;
}

void ReadError(CXmlDoc& doc, CSearchReply& reply) {
  // These calls must keep the document order, since ReadChild looks only forward. An absent
  // element leaves the position alone, so the ones after it are still found.
  reply.m_bHasErrorCode = ReadChild(doc, "errorcode", reply.m_strErrorCode);
  reply.m_bHasErrorText = ReadChild(doc, "errortext", reply.m_strErrorText);
  reply.m_bHasErrorDesc = ReadChild(doc, "errordesc", reply.m_strErrorDesc);
  ReadChild(doc, "saname", reply.m_strSAName);
  ReadChild(doc, "saemail", reply.m_strSAEmail);
  ReadChild(doc, "saphone", reply.m_strSAPhone);
}

// Reads the current result element; false when it has no `word`.
bool ReadResult(CXmlDoc& doc, CResultEntry& entry) {
  if (!ReadChild(doc, "word", entry.m_strWord)) return false;
  ReadChild(doc, "relation", entry.m_strRelation);
  while (doc.FindChildElem("trans")) {
    if (!doc.IntoElem()) break;
    std::string text;
    // A translation without a line adds only its part, and the reverse, so equal indexes in
    // m_arrLines and m_arrParts need not belong to the same translation.
    if (ReadChild(doc, "line", text) && entry.m_arrLines.size() < kMaxTranslations) {
      entry.m_arrLines.push_back(std::move(text));
    }
    if (ReadChild(doc, "part", text) && entry.m_arrParts.size() < kMaxTranslations) {
      entry.m_arrParts.push_back(std::move(text));
    }
    // Pairs with IntoElem; without it the next search for "trans" would run among the children of
    // this one.
    doc.OutOfElem();
  }
  return true;
}

}  // namespace

std::string ReplyTextAs1252(std::string text, std::string_view contentType) {
  const bool utf8Mark = text.rfind("\xEF\xBB\xBF", 0) == 0;
  // The mark has to go before DeclaredXmlEncoding runs, which expects "<?xml" at position 0.
  if (utf8Mark) text.erase(0, 3);
  Encoding encoding = EncodingNamed(CharsetOf(contentType));
  // The header wins: with charset=iso-8859-15 there, a declared utf-8 is not even looked at.
  if (encoding == Encoding::Unknown) encoding = EncodingNamed(DeclaredXmlEncoding(text));
  if (encoding == Encoding::Unknown) {
    // Plain ASCII passes as UTF-8 and converts unchanged. A Windows-1252 u umlaut, the byte 0xFC,
    // never occurs in valid UTF-8, so such a text falls to Windows-1252.
    const bool utf8 =
        utf8Mark || QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
    encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
  }
  switch (encoding) {
    case Encoding::Utf8: return platform::Utf8To1252(text);
    case Encoding::Latin9: return Latin9To1252(std::move(text));
    default: return text;
  }
}

bool ParseSearchReply(std::string text, std::string_view contentType, CSearchReply& reply) {
  reply = CSearchReply();
  text = ReplyTextAs1252(std::move(text), contentType);
  CXmlDoc doc;
  if (!doc.SetDoc(std::move(text)) || !doc.FindElem("xml")) return false;
  reply.m_bXml = true;
  // Returns true for an error reply too, with ids and results left unread, so callers must test
  // m_bError. When there is no error element the position has not moved, and searchid is still
  // ahead.
  if (doc.FindChildElem("error")) {
    reply.m_bError = true;
    if (doc.IntoElem()) {
      ReadError(doc, reply);
      doc.OutOfElem();
    }
    return true;
  }
  std::string number;
  if (ReadChild(doc, "searchid", number)) {
    // Tells an absent id from a real 0, as m_nSearchId is 0 in both cases.
    reply.m_bHasSearchId = true;
    reply.m_nSearchId = static_cast<int>(LeadingNumber(number, INT32_MAX, kSearchIdRule));
  }
  reply.m_bHasSessionId = ReadChild(doc, "sessionid", reply.m_strSessionId);
  // The size is tested first, so reading stops at the limit. Results dropped for lacking a word do
  // not count towards it.
  while (reply.m_arrResults.size() < kMaxReplyEntries && doc.FindChildElem("result")) {
    if (!doc.IntoElem()) break;
    CResultEntry entry;
    if (ReadResult(doc, entry)) reply.m_arrResults.push_back(std::move(entry));
    doc.OutOfElem();
  }
  return true;
}

std::string ErrorReplyMessage(const CSearchReply& reply) {
  std::string text;
  if (reply.m_bHasErrorCode) text += reply.m_strErrorCode + "\n";
  if (reply.m_bHasErrorText) text += reply.m_strErrorText + "\n";
  if (reply.m_bHasErrorDesc) text += " (" + reply.m_strErrorDesc + ")";
  // The flags decide, not the texts: an errorcode element that is present but empty gives "\n",
  // not "undefined".
  if (!reply.m_bHasErrorCode && !reply.m_bHasErrorText && !reply.m_bHasErrorDesc) text = "undefined";
  return text;
}

bool IsAuthenticationErrorCode(std::string_view code) {
  for (const char* prefix : {"ERROR_010", "ERROR_008", "ERROR_011", "ERROR_012"}) {
    // rfind from position 0 can match only at the start, so this is a prefix test: "ERROR_0105"
    // matches "ERROR_010".
    if (code.rfind(prefix, 0) == 0) return true;
  }
  return false;
}
