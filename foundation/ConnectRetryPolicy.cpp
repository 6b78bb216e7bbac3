/*
 * Limits a series of connection attempts by a retry count and by a time window that starts at
 * construction.
 */
#include "foundation/ConnectRetryPolicy.h"

#include <algorithm>

CConnectRetryPolicy::CConnectRetryPolicy(int retries, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_start(m_clock()),
      m_retriesLeft(std::max(retries, 0)) {}

std::chrono::milliseconds CConnectRetryPolicy::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_start);
}

bool CConnectRetryPolicy::RetryAfterFailure() {
  if (m_retriesLeft <= 0) return false;
  // The retry is used up even when the window turns out to be over.
  --m_retriesLeft;
  return Elapsed() <= kWindow;
}

std::chrono::milliseconds CConnectRetryPolicy::AttemptTimeout() const {
  const std::chrono::milliseconds left = kWindow - Elapsed();
  // After 7 s the remaining 3000 ms are granted; after 9.5 s the remaining 500 ms are raised to
  // 1000 ms.
  return std::clamp(left, kMinAttemptTime, kMaxAttemptTime);
}
