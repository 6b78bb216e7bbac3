/*
 * Hands reply records on from a reader made with the content key, and notes when dictionary rows
 * came through without one.
 */
#include "client/ReplyDecoder.h"

#include "client/DisplayText.h"
#include "foundation/FileHelpers.h"

CReplyDecoder::CReplyDecoder(std::string programFolder, std::string contentKey)
    : m_programFolder(std::move(programFolder)), m_contentKey(std::move(contentKey)) {}

CReplyDecoder::~CReplyDecoder() = default;

void CReplyDecoder::PrepareReader() {
  // A key file still named here means the present reader was made without a key, so it is replaced
  // and the key files are tried again.
  if (m_reader && m_unreadableKeyFile.empty()) return;
  std::string key = m_contentKey;
  m_unreadableKeyFile.clear();
  if (key.empty()) {
    key = LoadContentKey({m_programFolder, JoinPath(m_programFolder, "../Server", true)}, m_unreadableKeyFile);
  }
  m_reader = std::make_unique<CSearchReplyReader>(key);
}

bool CReplyDecoder::SetReply(const std::string& reply) {
  PrepareReader();
  m_undecodedRows = false;
  return m_reader->SetReply(reply);
}

const CSearchReplyHeader& CReplyDecoder::Header() const {
  static const CSearchReplyHeader kNone;
  return m_reader ? m_reader->Header() : kNone;
}

bool CReplyDecoder::Next(CResultRecord& record) {
  if (!m_reader || !m_reader->ReadNextResult(record)) return false;
  // User entries don't count, so a reply holding only those never leads to a report.
  if (!m_unreadableKeyFile.empty() && !IsUserEntryId(record.id)) m_undecodedRows = true;
  return true;
}

bool CReplyDecoder::TakeMissingKeyReport(std::string& keyFile) {
  // m_missingKeyReported is never reset, so later replies stay silent.
  if (!m_undecodedRows || m_missingKeyReported) return false;
  m_missingKeyReported = true;
  keyFile = m_unreadableKeyFile;
  return true;
}
