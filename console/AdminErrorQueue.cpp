/*
 * Holds text and title pairs first in, first out, and counts those that find it full.
 */
#include "console/AdminErrorQueue.h"

#include <algorithm>

void CAdminErrorQueue::Add(const std::string& text, const std::string& title) {
  const bool known = std::any_of(m_queued.begin(), m_queued.end(),
                                 [&](const Error& queued) { return queued.first == text && queued.second == title; });
  // Returning before the size check means a repeat of a waiting pair is not counted as dropped,
  // even when 16 wait.
  if (known) return;
  if (m_queued.size() < kMaxQueued) {
    m_queued.emplace_back(text, title);
  } else {
    ++m_dropped;
  }
}

std::optional<CAdminErrorQueue::Error> CAdminErrorQueue::TakeNext() {
  if (m_queued.empty()) return std::nullopt;
  Error next = std::move(m_queued.front());
  m_queued.pop_front();
  return next;
}

std::size_t CAdminErrorQueue::TakeDropped() { return std::exchange(m_dropped, 0); }

void CAdminErrorQueue::Clear() {
  m_queued.clear();
  m_dropped = 0;
}
