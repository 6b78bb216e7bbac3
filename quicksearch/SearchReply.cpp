#include "quicksearch/SearchReply.h"

#include <climits>

#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/text/Cp1252.h"

namespace {

// The data of the next child `name` after the current child; false (child
// position unchanged) when there is none.
bool ReadChild(CXmlDoc& doc, std::string_view name, std::string& text) {
  if (!doc.FindChildElem(name)) return false;
  text = doc.GetChildData();
  if (text.size() > kMaxReplyText) text.resize(kMaxReplyText);
  return true;
}

bool DeclaresUtf8(const std::string& text, std::string_view contentType) {
  const std::string type = ToLowerUmlauts(contentType);
  if (type.find("charset=utf-8") != std::string::npos || type.find("charset=\"utf-8\"") != std::string::npos) {
    return true;
  }
  if (text.rfind("<?xml", 0) != 0) return false;
  const std::size_t end = text.find("?>");
  const std::string declaration = ToLowerUmlauts(std::string_view(text).substr(0, end));
  return declaration.find("encoding=\"utf-8\"") != std::string::npos ||
         declaration.find("encoding='utf-8'") != std::string::npos;
}

void ReadError(CXmlDoc& doc, CSearchReply& reply) {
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
    if (ReadChild(doc, "line", text) && entry.m_arrLines.size() < kMaxTranslations) {
      entry.m_arrLines.push_back(std::move(text));
    }
    if (ReadChild(doc, "part", text) && entry.m_arrParts.size() < kMaxTranslations) {
      entry.m_arrParts.push_back(std::move(text));
    }
    doc.OutOfElem();
  }
  return true;
}

}  // namespace

bool ParseSearchReply(std::string text, std::string_view contentType, CSearchReply& reply) {
  reply = CSearchReply();
  if (DeclaresUtf8(text, contentType)) text = platform::Utf8To1252(text);
  CXmlDoc doc;
  if (!doc.SetDoc(std::move(text)) || !doc.FindElem("xml")) return false;
  reply.m_bXml = true;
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
    reply.m_bHasSearchId = true;
    reply.m_nSearchId = ReadLeadingNumber(number);
  }
  reply.m_bHasSessionId = ReadChild(doc, "sessionid", reply.m_strSessionId);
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
  if (!reply.m_bHasErrorCode && !reply.m_bHasErrorText && !reply.m_bHasErrorDesc) text = "undefined";
  return text;
}

bool IsAuthenticationErrorCode(std::string_view code) {
  for (const char* prefix : {"ERROR_010", "ERROR_008", "ERROR_011", "ERROR_012"}) {
    if (code.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

int ReadLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
