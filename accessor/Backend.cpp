#include "accessor/Backend.h"

bool CBackend::Init(const std::string& sessionId, const std::string& configuration) {
  (void)configuration;
  m_sessionId = sessionId;
  return true;
}

std::string CBackend::GetReply() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_replies.empty() ? std::string() : m_replies.front();
}

void CBackend::RemoveReply() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_replies.empty()) m_replies.pop_front();
}

std::size_t CBackend::GetReplyCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_replies.size();
}

void CBackend::QueueReply(std::string reply) {
  {
    // Released before the owner is told: the owner takes the reply through
    // GetReply, which needs the lock again.
    std::lock_guard<std::mutex> guard(m_lock);
    m_replies.push_back(std::move(reply));
  }
  if (m_owner != nullptr) m_owner->OnResultAvailable();
}
