#include "server/MessageReader.h"

#include <algorithm>

void CMessageReader::Clear() {
  DropUnfinished();
  std::string().swap(m_held);
}

std::string CMessageReader::Resume() {
  m_deferred = false;
  m_deferredBytes = 0;
  std::string held;
  held.swap(m_held);
  return held;
}

std::size_t CMessageReader::GetPieceBeforeLogin(std::size_t piece) const {
  const std::size_t limit = GetLimit();
  return std::min(piece, limit - std::min(limit, m_readBeforeLogin) + 1);
}

bool CMessageReader::CountBeforeLogin(std::size_t bytes) {
  m_readBeforeLogin += bytes;
  return m_readBeforeLogin <= GetLimit();
}

void CMessageReader::KeepUnfinished(const char* bytes, std::size_t size) {
  // A long message (megabytes of user words) grows in one step to the size
  // of the largest a client may send, rather than being copied again at
  // every doubling; its pages are taken only as bytes come.
  if (m_unfinished.size() + size > m_unfinished.capacity() && m_unfinished.size() >= kKeptCapacity) {
    m_unfinished.reserve(std::min(GetLimit(), std::max(kLargeMessageStep, 2 * m_unfinished.capacity())));
  }
  m_unfinished.append(bytes, size);
}

void CMessageReader::Recycle(std::string& buffer) {
  // A moved-from text is empty; one the handler did not keep is cleared.
  if (buffer.capacity() <= kKeptCapacity && m_unfinished.empty()) {
    buffer.clear();
    m_unfinished.swap(buffer);
  }
}
