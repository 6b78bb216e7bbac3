/*
 * Appends at the back and moves an offset over what the socket took; the taken bytes are dropped
 * once the offset reaches the end.
 */
#include "server/OutputQueue.h"

void COutputQueue::Push(std::string_view text, std::size_t sent) {
  if (IsEmpty()) Clear();
  if (sent < text.size()) m_bytes.append(text.substr(sent));
  m_bytes.push_back('\0');
}

void COutputQueue::Taken(std::size_t bytes) {
  m_offset += bytes;
  if (!IsEmpty()) return;
  Clear();
  if (m_bytes.capacity() > kKeptCapacity) std::string().swap(m_bytes);
}

void COutputQueue::Clear() {
  m_bytes.clear();
  m_offset = 0;
}
