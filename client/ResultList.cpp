/*
 * Adds records at the head under a limit and removes them by id.
 */
#include "client/ResultList.h"

#include <algorithm>

void CResultList::AddFirst(CResultRecord record) {
  // With 500 records held, a new one pushes out the tail record.
  m_records.push_front(std::move(record));
  while (m_records.size() > kMaxHeadRecords) m_records.pop_back();
}

bool CResultList::RemoveFirstWithId(const std::string& id) {
  const auto it = std::find_if(m_records.begin(), m_records.end(), [&](const CResultRecord& r) { return r.id == id; });
  if (it == m_records.end()) return false;
  m_records.erase(it);
  return true;
}
