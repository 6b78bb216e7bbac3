/*
 * Keeps past searches in a vector with m_current as the cursor: Add cuts off what lies behind the
 * cursor and appends, while Back and Forward only move it.
 */
#include "client/SearchHistory.h"

void CSearchHistory::Add(const CSearchRequest& request, std::int32_t mode, const std::string& language) {
  m_entries.resize(static_cast<std::size_t>(m_current + 1));
  Entry entry{request, mode, language};
  entry.request.SetKind(REQUEST_HISTORY);
  m_entries.push_back(std::move(entry));
  ++m_current;
  // Erasing the front shifts every entry down one place, so m_current must drop too.
  while (m_entries.size() > kMaxEntries) {
    m_entries.erase(m_entries.begin());
    --m_current;
  }
}

const CSearchHistory::Entry* CSearchHistory::Back() {
  if (!CanGoBack()) return nullptr;
  return &m_entries[static_cast<std::size_t>(--m_current)];
}

const CSearchHistory::Entry* CSearchHistory::Forward() {
  if (!CanGoForward()) return nullptr;
  return &m_entries[static_cast<std::size_t>(++m_current)];
}
