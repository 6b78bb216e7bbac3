#pragma once
// CReplyDecoder: reads the accessor's search replies into result records
// with the dictionaries' content key: the key given, or else the one of the
// key file in the program folder or, failing that, in the accessor's folder
// ("../Server" beside it). While no key file can be read, the key is looked
// for again at each reply, and a reply's rows of the dictionaries, which
// cannot be decoded without it, are noted so that the user is told once.
#include <memory>
#include <string>

#include "client/ResultList.h"
#include "client/SearchReply.h"

class CReplyDecoder {
 public:
  // `programFolder` ends with its separator; `contentKey` empty: read it
  // from the key files.
  CReplyDecoder(std::string programFolder, std::string contentKey);
  CReplyDecoder(const CReplyDecoder&) = delete;
  CReplyDecoder& operator=(const CReplyDecoder&) = delete;
  ~CReplyDecoder();

  // Takes a reply (see CSearchReplyReader::SetReply); false when it cannot
  // be read.
  bool SetReply(const std::string& reply);
  // The header of the reply taken.
  const CSearchReplyHeader& Header() const;
  // The reply's next record; false when there is none.
  bool Next(CResultRecord& record);
  // True, with the key file to name in `keyFile`, when the records read
  // since the last SetReply held rows of the dictionaries that could not be
  // decoded for want of a key, the first time that happens; false after.
  bool TakeMissingKeyReport(std::string& keyFile);

 private:
  // The reader, made again while no key file could be read.
  void PrepareReader();

  const std::string m_programFolder;
  const std::string m_contentKey;
  std::unique_ptr<CSearchReplyReader> m_reader;  // made at the first reply
  std::string m_unreadableKeyFile;  // while the reader has no key: the key file to name
  bool m_undecodedRows = false;     // the reply had rows the reader could not decode
  bool m_missingKeyReported = false;
};
