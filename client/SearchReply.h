#pragma once
// CSearchReplyReader: reads the accessor's search reply in the "book" form
// (the engine's search reply document) into result records. The <search>
// part gives the direction, the result count and an optional base-form
// suggestion; each <result> (id, searchword, relation, translation) becomes
// one record:
//   - a dictionary entry (id of at most 10 characters): the translation is the
//     stored entry text, base64 of the Blowfish-enciphered word part and
//     translation, deciphered with the dictionaries' content key;
//   - a user entry (longer id): translation = hex(word) "|" hex(translation),
//     relation = hex(relation).
// Replies come from the network through the accessor: damaged entry texts
// give empty texts, never a read outside the data.
#include <string>
#include <vector>

#include "client/ResultList.h"
#include "engine/CodeTable.h"
#include "foundation/Blowfish.h"
#include "foundation/XmlDoc.h"

// What the <search> element of a reply says.
struct CSearchReplyHeader {
  std::string direction = "up";
  bool hasResultCount = false;
  int resultCount = 0;
  // The base-form suggestion, as the record the views show first.
  bool hasNote = false;
  CResultRecord note;
};

class CSearchReplyReader {
 public:
  // `contentKey`: the key every entry text is enciphered with (from the
  // dictionaries' key file, see LoadContentKey). It is never logged.
  explicit CSearchReplyReader(const std::string& contentKey);
  CSearchReplyReader(const CSearchReplyReader&) = delete;
  CSearchReplyReader& operator=(const CSearchReplyReader&) = delete;

  // Takes a reply and reads its <search> part; false (no header, no results)
  // when the reply is empty, not XML or has no "xml" element.
  bool SetReply(const std::string& reply);
  const CSearchReplyHeader& Header() const { return m_header; }

  // The next <result> of the reply into `record`. False when there is none,
  // and also at a result whose id, searchword or translation is empty or a
  // user entry whose translation has no "|": reading ends there.
  bool ReadNextResult(CResultRecord& record);

 private:
  CXmlDoc m_doc;
  bool m_loaded = false;
  CSearchReplyHeader m_header;
  // Replies carry no code-table compression (the engines that answer the
  // client run with their static tables off), so expansion copies the bytes:
  // one empty table serves both directions.
  CCodeTable m_codeTable;
  CBlowfish m_cipher;
};

// The content key of the dictionaries' key file ("Kelmorad.key", read by the
// dictionaries' key provider) in `folder` (Windows-1252 path, "/" or "\"
// separated, with or without a trailing separator); empty when the file is
// missing or invalid.
std::string LoadContentKey(const std::string& folder);
// The content key of the first of `folders` whose key file can be read;
// when none can, empty, and `unreadable` (Windows-1252) is the key file to
// name to the user: the first of them that exists, else the first one.
std::string LoadContentKey(const std::vector<std::string>& folders, std::string& unreadable);
