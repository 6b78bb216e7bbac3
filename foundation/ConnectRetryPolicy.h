#pragma once
// When to try connecting again: at most `retries` further attempts after the
// first, and none once 10 seconds have passed since the first began. Each
// attempt waits at most 5 seconds (less when the window is nearly over), so
// an unreachable host never holds the caller for the system's long time-out.
#include <chrono>
#include <functional>

class CConnectRetryPolicy {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::milliseconds kWindow{10000};
  static constexpr std::chrono::milliseconds kMaxAttemptTime{5000};
  static constexpr std::chrono::milliseconds kMinAttemptTime{1000};

  // Starts the window now. `clock` defaults to the steady clock (tests pass their own).
  explicit CConnectRetryPolicy(int retries, Clock clock = {});

  // After a failed attempt: true (and one retry used) when another attempt may follow.
  bool RetryAfterFailure();
  // How long the next attempt may wait for the connection.
  std::chrono::milliseconds AttemptTimeout() const;
  int GetRetriesLeft() const { return m_retriesLeft; }

 private:
  std::chrono::milliseconds Elapsed() const;

  Clock m_clock;
  std::chrono::steady_clock::time_point m_start;
  int m_retriesLeft;
};
