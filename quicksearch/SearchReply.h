#pragma once
// The search reply the quick-search tool reads, from the intranet page
// "asp/OfficeInt.asp" or, in the build that searches through the accessor,
// from the accessor's macro form (the same document):
//
//   <xml>
//     <error>              only in an error reply, then read first
//       <errorcode/> <errortext/> <errordesc/> <saname/> <saemail/> <saphone/>
//     </error>
//     <searchid/>           decimal number of the search
//     <sessionid/>
//     <result>              one hit, repeated
//       <word/> <relation/> (optional)
//       <trans> <line/> <part/> </trans>   one translation, repeated; both optional
//     </result>
//   </xml>
//
// Children are read forward in document order, so an element standing before
// one read earlier is not seen (a `part` before its `line` is lost). Element
// texts are decoded once (entities, CDATA). A reply comes from outside the
// system: it is cut to at most kMaxReplyEntries results, kMaxTranslations
// translations per result and kMaxReplyText characters per text, and its
// texts are plain text, never markup to interpret (the dictionary's own
// markup pairs "{b...}b" are removed by StripMarkup before anything shows).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One hit of a search.
struct CResultEntry {
  std::string m_strWord;                 // the headword
  std::string m_strRelation;             // may be empty
  std::vector<std::string> m_arrLines;   // the `line` texts of its translations, in reply order
  std::vector<std::string> m_arrParts;   // the `part` texts: what the lists show and the tool pastes
};

inline constexpr std::size_t kMaxReplyEntries = 1000;
inline constexpr std::size_t kMaxTranslations = 256;
inline constexpr std::size_t kMaxReplyText = 4096;

// A reply as read.
struct CSearchReply {
  bool m_bXml = false;    // a top-level `xml` element was found
  bool m_bError = false;  // `xml` holds `error`; the six texts below are then read
  std::string m_strErrorCode;
  std::string m_strErrorText;
  std::string m_strErrorDesc;
  std::string m_strSAName;
  std::string m_strSAEmail;
  std::string m_strSAPhone;
  bool m_bHasErrorCode = false;  // which of the first three were present
  bool m_bHasErrorText = false;
  bool m_bHasErrorDesc = false;
  bool m_bHasSearchId = false;
  int m_nSearchId = 0;           // the number at the start of `searchid`
  bool m_bHasSessionId = false;
  std::string m_strSessionId;
  std::vector<CResultEntry> m_arrResults;  // results without `word` are left out
};

// A reply's bytes as the system's Windows-1252 text. Its encoding is the
// charset of `contentType` (the HTTP header) when that names one known here,
// else the encoding of its XML declaration when that names one, else UTF-8
// when the bytes are valid UTF-8 (or begin with its byte order mark), else
// Windows-1252. Known: UTF-8, Windows-1252 and ISO-8859-1 (taken byte for
// byte), US-ASCII, ISO-8859-15. Characters Windows-1252 lacks become "?".
std::string ReplyTextAs1252(std::string text, std::string_view contentType);

// Reads `text` (ReplyTextAs1252) into `reply` (reset first). Returns
// reply.m_bXml.
bool ParseSearchReply(std::string text, std::string_view contentType, CSearchReply& reply);

// The message of an error reply: the error code + "\n", the error text +
// "\n", " (" + description + ")", each only when present; "undefined" when
// none was.
std::string ErrorReplyMessage(const CSearchReply& reply);

// True for the page's codes of a missing or refused login: codes beginning
// with "ERROR_010", "ERROR_008", "ERROR_011" or "ERROR_012".
bool IsAuthenticationErrorCode(std::string_view code);

