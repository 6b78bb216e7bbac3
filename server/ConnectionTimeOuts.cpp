/*
 * Events move a connection's time points forward, and IsDue compares them with the present.
 */
#include "server/ConnectionTimeOuts.h"

#include <algorithm>

void CConnectionTimeOuts::Marks::Heard(Clock::time_point now, std::size_t bytes) {
  m_lastByte = now;
  m_sinceProgress += bytes;
  // Two reads of 600 bytes make 1200: progress is marked, and the 176 beyond 1024 are dropped, not
  // carried over.
  if (m_sinceProgress >= kPassProgressBytes) {
    m_progress = now;
    m_sinceProgress = 0;
  }
}

void CConnectionTimeOuts::Marks::Began(Clock::time_point now) {
  m_messageBegun = now;
  m_progress = now;
  m_sinceProgress = 0;
}

void CConnectionTimeOuts::Marks::WaitEnded(Clock::time_point now) {
  // A message begun at 10 s and kept waiting from 20 s to 50 s counts as begun at 40 s.
  m_messageBegun += now - m_waitBegan;
  m_lastByte = now;
  m_progress = now;
  m_sinceProgress = 0;
}

// The defaults give 30000 / 4 = 7500 ms, which is cut to 1000.
CConnectionTimeOuts::CConnectionTimeOuts(std::chrono::milliseconds login, std::chrono::milliseconds message)
    : m_login(login),
      m_message(message),
      m_sweepInterval(
          std::clamp(std::min(login, message) / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(1000))) {}

bool CConnectionTimeOuts::IsDue(const Marks& marks, Clock::time_point now, Peer peer, bool messageOwed) const {
  const bool loginLate = peer == Peer::kNotLoggedIn && now - marks.m_accepted >= m_login;
  const bool messageStalled = messageOwed && now - marks.m_lastByte >= m_message;
  const bool messageTooLong = messageOwed && peer == Peer::kClient && now - marks.m_messageBegun >= GetWholeMessage();
  return loginLate || messageStalled || messageTooLong;
}
