#include "foundation/XmlDoc.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "foundation/HexCodec.h"

namespace {

// Character classes of the tokenizer: blanks separate tokens, and the seven
// special characters form a token by themselves.
enum : unsigned char { kOther = 0, kBlank = 1, kSpecial = 2 };

constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> classes{};
  for (unsigned char c : {' ', '\t', '\n', '\r'}) classes[c] = kBlank;
  for (unsigned char c : {'<', '>', '=', '\\', '/', '?', '!'}) classes[c] = kSpecial;
  return classes;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

unsigned char ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
bool IsBlank(char c) { return ClassOf(c) == kBlank; }

// The entities the reader decodes, with what they stand for. "&#39;" is what
// XmlEscape writes for "'", so it must read back.
struct Entity {
  std::string_view code;  // without the leading "&"
  char value;
};
constexpr Entity kEntities[] = {
    {"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}, {"#39;", '\''},
};

}  // namespace

// Room for the elements of a request (8 positions and one more for every 64
// bytes, as SetDoc keeps for a document of 512 bytes), so that parsing one
// takes no second allocation.
CXmlDoc::CXmlDoc() : m_aPos(16) {}

bool CXmlDoc::SetDoc(std::string text) { return SetDoc(std::move(text), static_cast<std::size_t>(-1)); }

bool CXmlDoc::SetDoc(std::string text, std::size_t maxElements) {
  m_maxElements = maxElements;
  m_iPosFree = 1;
  ResetPos();
  m_strDoc = std::move(text);
  if (m_strDoc.size() > kXmlMaxDocSize) {
    m_strDoc.clear();
    m_strDoc.shrink_to_fit();
    m_strError = "Document too large";
  }
  const std::size_t wanted = m_strDoc.size() / 64 + 8;
  if (m_aPos.size() < wanted) m_aPos.resize(wanted);
  m_aPos[0] = ElemPos{};
  if (m_strDoc.empty()) return false;

  const int iPosRoot = ParseElem(0, 1);
  m_aPos[0] = ElemPos{};
  if (iPosRoot > 0) {
    m_aPos[0].iElemChild = iPosRoot;
    ResetPos();
    return true;
  }
  m_iPosFree = 1;
  ResetPos();
  return false;
}

void CXmlDoc::ResetPos() {
  m_iPos = 0;
  m_iPosChild = 0;
  m_nLevel = 0;
}

void CXmlDoc::GrowPositions() { m_aPos.resize(m_aPos.size() + m_aPos.size() / 2); }

int CXmlDoc::ParseError(const char* message, std::string_view tag) {
  std::string text = message;
  const std::size_t slot = text.find("%s");
  if (slot != std::string::npos) text.replace(slot, 2, tag);
  m_strError = std::move(text);
  ReleasePos();
  return -1;
}

// Parses the element that follows the parent's end-tag-open offset and links
// nothing itself (the caller does). Returns its index, 0 when an end tag came
// first (its "<" is then left in the parent's nEndL), -1 on an error.
int CXmlDoc::ParseElem(int iPosParent, int depth) {
  const int iPos = GetFreePos();
  m_aPos[iPos] = ElemPos{};
  m_aPos[iPos].nStartL = m_aPos[iPosParent].nEndL;
  m_aPos[iPos].iElemParent = iPosParent;

  Token name;
  const int found = ParseStartTag(iPos, depth, name);
  if (found <= 0) return found;
  m_aPos[iPos].nNameL = name.nL;
  m_aPos[iPos].nNameLength = name.nR - name.nL + 1;

  const int nStartR = m_aPos[iPos].nStartR;
  if (m_strDoc[nStartR - 1] == '/') {
    m_aPos[iPos].nEndL = nStartR - 1;
    m_aPos[iPos].nEndR = nStartR;
    return iPos;
  }
  m_aPos[iPos].nEndL = nStartR + 1;
  if (!ParseChildren(iPos, depth)) return -1;
  return ParseEndTag(iPos, GetToken(name));
}

// Reads up to the start tag of the element at iPos, passing over what is no
// element. Returns 1 with its name, 0 when an end tag came first (the
// position is given back), -1 on an error.
int CXmlDoc::ParseStartTag(int iPos, int depth, Token& name) {
  const int iPosParent = m_aPos[iPos].iElemParent;
  Token token;
  token.nNext = m_aPos[iPosParent].nEndL;
  for (;;) {
    const int nLT = FindChar(token.nNext, '<');
    if (nLT < 0) return ParseError("Element tag not found");
    m_aPos[iPos].nStartL = nLT;
    m_aPos[iPosParent].nEndL = nLT;

    token.nNext = nLT + 1;
    if (!FindToken(token)) return ParseError("Abrupt end within tag");
    if (token.bQuoted) return ParseError("Tag starts with quote");

    // Prolog, processing instructions, comments, CDATA and declarations are
    // skipped; an end tag ends the parent's children.
    const char first = m_strDoc[token.nL];
    const bool bMore = token.nNext < static_cast<int>(m_strDoc.size());
    const char after = bMore ? m_strDoc[token.nNext] : '\0';
    int nEnd = -1;
    bool bName = false;
    if (first == '?') {
      nEnd = FindText(token.nNext, "?>");
      if (nEnd >= 0) nEnd += 1;
    } else if (first == '!' && after == '[') {
      nEnd = FindText(token.nNext, "]]>");
      if (nEnd >= 0) nEnd += 2;
    } else if (first == '!' && after == '-') {
      nEnd = FindText(token.nNext, "-->");
      if (nEnd >= 0) nEnd += 2;
    } else if (first == '!') {
      nEnd = FindChar(token.nNext, '>');
    } else if (first == '/') {
      ReleasePos();
      return 0;
    } else {
      bName = true;
      name = token;
      if (depth > kXmlMaxDepth) return ParseError("Element %s nested too deeply", GetToken(name));
      // Its position is the number of elements so far, this one counted.
      if (static_cast<std::size_t>(iPos) > m_maxElements) return ParseError("More elements than allowed at %s", GetToken(name));
      nEnd = FindStartTagEnd(token.nNext);
    }
    if (nEnd < 0) return ParseError("End of tag not found");
    token.nNext = nEnd;
    m_aPos[iPos].nStartR = nEnd;
    if (bName) return 1;
  }
}

// Parses the children of the element at iPos and links them to it, up to the
// "<" of its end tag (left in its nEndL). False on an error.
bool CXmlDoc::ParseChildren(int iPos, int depth) {
  int iPosPrev = 0;
  for (;;) {
    const int iPosChild = ParseElem(iPos, depth + 1);
    if (iPosChild < 0) return false;
    if (iPosChild == 0) return true;
    if (iPosPrev == 0)
      m_aPos[iPos].iElemChild = iPosChild;
    else
      m_aPos[iPosPrev].iElemNext = iPosChild;
    m_aPos[iPos].nEndL = m_aPos[iPosChild].nEndR + 1;
    iPosPrev = iPosChild;
  }
}

// Reads the end tag of the element at iPos, named `tag`: "<", "/", the same
// name, and ">" (quoted tokens are passed over). Returns iPos, -1 on an error.
int CXmlDoc::ParseEndTag(int iPos, std::string_view tag) {
  const int nLT = FindChar(m_aPos[iPos].nEndL, '<');
  if (nLT < 0) return ParseError("End tag of %s element not found", tag);
  m_aPos[iPos].nEndL = nLT;
  // The common form "</name>" straight away; anything else is read token by token.
  const std::size_t nNameAt = static_cast<std::size_t>(nLT) + 2;
  if (nNameAt + tag.size() < m_strDoc.size() && m_strDoc[nLT + 1] == '/' &&
      m_strDoc.compare(nNameAt, tag.size(), tag) == 0 && m_strDoc[nNameAt + tag.size()] == '>') {
    m_aPos[iPos].nEndR = static_cast<int>(nNameAt + tag.size());
    return iPos;
  }
  Token token;
  token.nNext = nLT + 1;
  int nTokens = 0;
  bool bClosed = false;
  while (FindToken(token)) {
    if (token.bQuoted) continue;
    ++nTokens;
    if (nTokens == 1 && !IsToken(token, "/"))
      return ParseError("Expecting end tag of element %s", tag);
    if (nTokens == 2 && GetToken(token) != tag)
      return ParseError("End tag does not correspond to %s", tag);
    if (IsToken(token, ">")) {
      bClosed = true;
      break;
    }
  }
  if (nTokens < 2 || !bClosed) return ParseError("End tag not completed for element %s", tag);
  m_aPos[iPos].nEndR = token.nL;
  return iPos;
}

// Reads the token that starts at or after token.nNext. Returns false when
// only blanks (or nothing) remain, leaving an empty token at the end.
bool CXmlDoc::FindToken(Token& token) const {
  const int n = static_cast<int>(m_strDoc.size());
  const char* doc = m_strDoc.data();
  int p = token.nNext;
  while (p < n && IsBlank(doc[p])) ++p;
  token.bQuoted = false;
  if (p >= n) {
    token.nL = n;
    token.nR = n - 1;
    token.nNext = n;
    return false;
  }
  if (doc[p] == '"') {
    token.bQuoted = true;
    token.nL = ++p;
    while (p < n && doc[p] != '"') ++p;
    token.nR = p - 1;
    token.nNext = p < n ? p + 1 : n;
  } else if (ClassOf(doc[p]) == kSpecial) {
    token.nL = token.nR = p;
    token.nNext = p + 1;
  } else {
    token.nL = p;
    while (p < n && ClassOf(doc[p]) == kOther) ++p;
    token.nR = p - 1;
    token.nNext = p;
  }
  return true;
}

std::string_view CXmlDoc::GetToken(const Token& token) const {
  if (token.nR < token.nL) return {};
  return std::string_view(m_strDoc).substr(token.nL, token.nR - token.nL + 1);
}

bool CXmlDoc::IsToken(const Token& token, std::string_view text) const {
  return !token.bQuoted && GetToken(token) == text;
}

int CXmlDoc::FindChar(int from, char c) const {
  const std::size_t at = m_strDoc.find(c, from);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CXmlDoc::FindText(int from, std::string_view text) const {
  const std::size_t at = m_strDoc.find(text, from);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The ">" that ends a start tag: the first one outside double quotes, so a
// ">" inside an attribute value does not cut the tag short. A start tag
// holds no "<", so one met first means the quotes are unbalanced; then, as
// ever, the first ">" ends the tag, which also keeps every scan short.
int CXmlDoc::FindStartTagEnd(int from) const {
  const int n = static_cast<int>(m_strDoc.size());
  bool bInQuotes = false;
  for (int p = from; p < n; ++p) {
    const char c = m_strDoc[p];
    if (c == '<') break;
    if (c == '"')
      bInQuotes = !bInQuotes;
    else if (c == '>' && !bInQuotes)
      return p;
  }
  return FindChar(from, '>');
}

bool CXmlDoc::FindAttrib(int pos, std::string_view name, Token& value) const {
  Token token;
  token.nNext = m_aPos[pos].nStartL + 1;
  if (!FindToken(token)) return false;  // the tag name
  while (FindToken(token)) {
    if (token.bQuoted) continue;
    if (IsToken(token, "/") || IsToken(token, ">")) return false;
    if (IsToken(token, "=")) continue;
    if (name.empty() || GetToken(token) == name) {
      // The value is the quoted token two tokens on (after the "=").
      if (!FindToken(token) || !FindToken(token) || !token.bQuoted) return false;
      value = token;
      return true;
    }
  }
  return false;
}

std::string CXmlDoc::GetAttribAt(int pos, std::string_view name) const {
  Token value;
  if (!IsValidPos(pos) || !FindAttrib(pos, name, value)) return {};
  return TextFromDoc(value.nL, value.nR);
}

std::string CXmlDoc::GetDataAt(int pos) const {
  if (!IsValidPos(pos)) return {};
  const ElemPos& elem = m_aPos[pos];
  if (elem.iElemChild != 0 || elem.nStartR == elem.nEndL + 1) return {};

  // A CDATA section, maybe after blanks.
  int nLT = elem.nStartR + 1;
  while (nLT < elem.nEndL && IsBlank(m_strDoc[nLT])) ++nLT;
  if (nLT + 12 <= elem.nEndL && m_strDoc.compare(nLT, 9, "<![CDATA[") == 0) {
    const int nData = nLT + 9;
    const int nClose = FindText(nData, "]]>");
    if (nClose >= 0 && nClose + 3 <= elem.nEndL)
      return m_strDoc.substr(nData, nClose - nData);
  }
  return TextFromDoc(elem.nStartR + 1, elem.nEndL - 1);
}

std::string CXmlDoc::TextFromDoc(int from, int to) const {
  std::string out;
  if (to < from) return out;
  const std::string_view range = std::string_view(m_strDoc).substr(from, to - from + 1);
  out.reserve(range.size());
  std::size_t p = 0;
  while (p < range.size()) {
    const std::size_t amp = range.find('&', p);
    if (amp == std::string_view::npos) {
      out.append(range.substr(p));
      break;
    }
    out.append(range.substr(p, amp - p));
    p = amp + 1;
    char decoded = '&';
    for (const Entity& entity : kEntities) {
      if (range.substr(p, entity.code.size()) == entity.code) {
        decoded = entity.value;
        p += entity.code.size();
        break;
      }
    }
    out += decoded;
  }
  return out;
}

std::string GetChildValue(CXmlDoc& doc, std::string_view name, std::string_view defaultValue,
                          bool hex) {
  doc.ResetChildPos();
  if (!doc.FindChildElem(name)) return std::string(defaultValue);
  const std::string data = doc.GetChildData();
  return hex ? HexDecode(data) : XmlUnescape(data);
}

namespace {

// Whether one of the eight bytes of `word` is "&", "<" or ">" ("<" and ">"
// differ only in bit 1). A byte is zero after the compare exactly when it
// matched, and (v - 0x01..) & ~v & 0x80.. is non-zero exactly when v has a
// zero byte.
bool HasMarkupByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const std::uint64_t amp = word ^ (kOnes * '&');
  const std::uint64_t angle = (word | (kOnes * 0x02)) ^ (kOnes * '>');
  return (((amp - kOnes) & ~amp) | ((angle - kOnes) & ~angle)) & kHighBits;
}

}  // namespace

void AppendMarkupEscaped(std::string& out, std::string_view text) {
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p != end;) {
    const char* blockEnd = end;
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (!HasMarkupByte(word)) {
        p += 8;
        continue;
      }
      blockEnd = p + 8;
    }
    for (; p != blockEnd; ++p) {
      const char c = *p;
      if (c != '&' && c != '<' && c != '>') continue;
      out.append(run, static_cast<std::size_t>(p - run));
      if (c == '&') out.append("&amp;", 5);
      else out.append(c == '<' ? "&lt;" : "&gt;", 4);
      run = p + 1;
    }
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

std::string MarkupEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendMarkupEscaped(out, text);
  return out;
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// One pass; it gives what replacing "&#39;", "&quot;", "&gt;", "&lt;" and
// then "&amp;" one after the other would give, since no replacement can form
// a new entity.
std::string XmlUnescape(std::string_view text) {
  static constexpr Entity kUnescaped[] = {
      {"#39;", '\''}, {"quot;", '"'}, {"gt;", '>'}, {"lt;", '<'}, {"amp;", '&'},
  };
  std::string out;
  out.reserve(text.size());
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t amp = text.find('&', p);
    if (amp == std::string_view::npos) {
      out.append(text.substr(p));
      break;
    }
    out.append(text.substr(p, amp - p));
    p = amp + 1;
    char decoded = '&';
    for (const Entity& entity : kUnescaped) {
      if (text.substr(p, entity.code.size()) == entity.code) {
        decoded = entity.value;
        p += entity.code.size();
        break;
      }
    }
    out += decoded;
  }
  return out;
}

bool CXmlDoc::FindElem(std::string_view name) {
  int iPos = m_iPos ? m_aPos[m_iPos].iElemNext : m_aPos[0].iElemChild;
  while (iPos && !name.empty() && TagNameAt(iPos) != name) iPos = m_aPos[iPos].iElemNext;
  if (!iPos) return false;
  m_iPos = iPos;
  m_iPosChild = 0;
  return true;
}

bool CXmlDoc::FindChildElem(std::string_view name) {
  if (!m_iPos) FindElem();
  if (!m_iPos) return false;
  const ElemPos& elem = m_aPos[m_iPos];
  if (elem.nStartR == elem.nEndL + 1) return false;  // an empty element
  int iPos = m_iPosChild ? m_aPos[m_iPosChild].iElemNext : elem.iElemChild;
  while (iPos && !name.empty() && TagNameAt(iPos) != name) iPos = m_aPos[iPos].iElemNext;
  if (!iPos) return false;
  m_iPosChild = iPos;
  return true;
}

bool CXmlDoc::IntoElem() {
  if (!m_iPosChild) FindChildElem();
  if (!m_iPosChild) return false;
  m_iPos = m_iPosChild;
  m_iPosChild = 0;
  ++m_nLevel;
  return true;
}

bool CXmlDoc::OutOfElem() {
  if (!m_iPos || m_nLevel == 0) return false;
  m_iPosChild = m_iPos;
  m_iPos = m_aPos[m_iPos].iElemParent;
  --m_nLevel;
  return true;
}
