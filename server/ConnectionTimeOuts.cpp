#include "server/ConnectionTimeOuts.h"

#include <algorithm>

CConnectionTimeOuts::CConnectionTimeOuts(std::chrono::milliseconds login, std::chrono::milliseconds message)
    : m_login(login),
      m_message(message),
      m_sweepInterval(
          std::clamp(std::min(login, message) / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(1000))) {}

bool CConnectionTimeOuts::IsDue(const Marks& marks, Clock::time_point now, bool loggedIn, bool messageOwed) const {
  const bool loginLate = !loggedIn && now - marks.m_accepted >= m_login;
  const bool messageStalled = messageOwed && now - marks.m_lastByte >= m_message;
  return loginLate || messageStalled;
}
