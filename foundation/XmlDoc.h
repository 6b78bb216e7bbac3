#pragma once
// CXmlDoc: the one XML reader of the system, a small read-only navigator over
// one document text. Parsing builds a table of element positions (offsets into
// the text plus parent, first-child and next-sibling links) in one pass
// without copying the text; names, attributes and data are cut out only when
// asked for. Every program writes its XML by string formatting, escaping
// values with XmlEscape.
//
// Usual reading order: SetDoc, FindElem("xml"), then for each wanted child
// ResetChildPos, FindChildElem(name), GetChildAttrib / GetChildData, with
// IntoElem / OutOfElem to read a nested level.
//
// Reader rules callers rely on: only the first top-level element is read
// (prolog, processing instructions, comments and declarations before it are
// skipped); tag names compare exactly; attribute values are found only in
// double quotes; an element with children has no data.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Documents come from any network peer, so the reader bounds what it takes on:
// deeper nesting or a longer text makes SetDoc fail cleanly.
constexpr int kXmlMaxDepth = 256;
constexpr std::size_t kXmlMaxDocSize = std::size_t{256} << 20;

class CXmlDoc {
 public:
  // An empty document (as SetDoc with the empty text).
  CXmlDoc();

  // Takes `text` (the document keeps its own copy; move it in to save one)
  // and parses it; every position goes back to the top. Returns true when a
  // root element was parsed. On failure every find fails, every read gives
  // the empty text and GetError() tells why.
  bool SetDoc(std::string text = {});
  // The same, but a document of more than `maxElements` elements fails as
  // soon as the parse comes to the one too many.
  bool SetDoc(std::string text, std::size_t maxElements);

  // No current element and no current child: back to the top level.
  void ResetPos();
  // No current child (so the next FindChildElem starts at the first child).
  void ResetChildPos() { m_iPosChild = 0; }

  // Moves to the next element after the current one at its level (the root
  // when there is none) whose tag is `name` (any tag for an empty name). On
  // success the child position becomes 0; on failure nothing changes.
  bool FindElem(std::string_view name = {});

  // Moves the child position to the next child of the current element after
  // the current child (from the first child when there is none) whose tag is
  // `name` (any for an empty name). Without a current element the root is
  // taken first. On failure the child position is unchanged.
  bool FindChildElem(std::string_view name = {});

  // The current child (the first child when none is current) becomes the
  // current element, one level deeper. False without a child.
  bool IntoElem();

  // The parent becomes the current element and the element left becomes the
  // current child, so the next FindChildElem continues after it. False at the
  // level where reading started.
  bool OutOfElem();

  // Value of the attribute `name` of the current child, entities decoded;
  // empty when absent or not in double quotes.
  std::string GetChildAttrib(std::string_view name) const { return GetAttribAt(m_iPosChild, name); }
  // Data of the current child (see GetDataAt).
  std::string GetChildData() const { return GetDataAt(m_iPosChild); }

  // Value of the attribute `name` of the element at position `pos`, entities
  // decoded; empty when absent. An empty name takes the first attribute.
  std::string GetAttribAt(int pos, std::string_view name) const;
  // Data of the element at `pos`: a CDATA section as it stands, otherwise the
  // text between the tags with the entities decoded; empty for an element
  // with children and for an empty element.
  std::string GetDataAt(int pos) const;
  // Tag name of the element at `pos`; TagNameAt is the same as a view into
  // the document (valid while it is not set anew).
  std::string GetTagNameAt(int pos) const { return std::string(TagNameAt(pos)); }
  std::string_view TagNameAt(int pos) const {
    if (!IsValidPos(pos)) return {};
    return std::string_view(m_strDoc).substr(m_aPos[pos].nNameL, m_aPos[pos].nNameLength);
  }
  // Every read gives the empty text for position 0 or one not in use.

  // Positions to pass to the ...At operations (0 for none).
  int GetMainPos() const { return m_iPos; }
  int GetChildPos() const { return m_iPosChild; }

  // Message of the last parse failure (kept until the next failure).
  const std::string& GetError() const { return m_strError; }

 private:
  // One element: offsets of its tags in the text and its links (0 = none).
  struct ElemPos {
    int nStartL = 0;  // "<" of the start tag
    int nStartR = 0;  // ">" ending the start tag
    int nEndL = 0;    // "<" of the end tag ("/" for an empty element); while
                      // parsing: where the search for the next child starts
    int nEndR = 0;    // ">" of the end tag (= nStartR for an empty element)
    int iElemParent = 0;
    int iElemChild = 0;
    int iElemNext = 0;
    int nNameL = 0;  // the tag name: where it starts, and its length
    int nNameLength = 0;
  };
  using CElemPosArray = std::vector<ElemPos>;

  // A token of a tag: [nL, nR] inclusive (nR < nL when empty), the offset
  // where the following token search begins, and whether it stood in quotes.
  struct Token {
    int nL = 0;
    int nR = -1;
    int nNext = 0;
    bool bQuoted = false;
  };

  int ParseElem(int iPosParent, int depth);
  int ParseStartTag(int iPos, int depth, Token& name);
  bool ParseChildren(int iPos, int depth);
  int ParseEndTag(int iPos, std::string_view tag);
  bool FindToken(Token& token) const;
  std::string_view GetToken(const Token& token) const;
  bool IsToken(const Token& token, std::string_view text) const;
  int FindChar(int from, char c) const;
  int FindText(int from, std::string_view text) const;
  int FindStartTagEnd(int from) const;
  bool FindAttrib(int pos, std::string_view name, Token& value) const;
  std::string TextFromDoc(int from, int to) const;
  bool IsValidPos(int pos) const { return pos > 0 && pos < m_iPosFree; }
  int GetFreePos() {
    if (m_iPosFree >= static_cast<int>(m_aPos.size())) GrowPositions();
    return m_iPosFree++;
  }
  void GrowPositions();
  void ReleasePos() { --m_iPosFree; }
  int ParseError(const char* message, std::string_view tag = {});

  std::string m_strDoc;
  std::size_t m_maxElements = static_cast<std::size_t>(-1);
  int m_nLevel = 0;
  std::string m_strError;
  CElemPosArray m_aPos;
  int m_iPos = 0;
  int m_iPosChild = 0;
  int m_iPosFree = 1;
};

// Resets the child position, finds the child `name` of the current element
// and returns its data decoded once more: by HexDecode when `hex` is set,
// else by XmlUnescape (so "&amp;lt;" yields "<"). `defaultValue` when the
// child is absent.
std::string GetChildValue(CXmlDoc& doc, std::string_view name, std::string_view defaultValue,
                          bool hex);

// Replaces "&", "<", ">", the double quote and "'" by "&amp;", "&lt;",
// "&gt;", "&quot;" and "&#39;" (the ampersand first), for writers.
std::string XmlEscape(std::string_view text);

// Appends `text` to `out` with only "&", "<" and ">" replaced by "&amp;",
// "&lt;" and "&gt;": what the XML reader decodes in element data, so texts
// outside the hex-coded fields of a reply can never form markup.
void AppendMarkupEscaped(std::string& out, std::string_view text);

// `text` as AppendMarkupEscaped writes it.
std::string MarkupEscaped(std::string_view text);

// The inverse of XmlEscape: decodes "&#39;", "&quot;", "&gt;", "&lt;" and
// "&amp;"; anything else stays as it is.
std::string XmlUnescape(std::string_view text);
