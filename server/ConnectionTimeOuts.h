#pragma once
// The time-outs of DictHost's connections: one that has not logged in after
// the login time-out is closed, and so is one that began a message and then
// stayed silent for the message time-out. A loop looks for such connections
// every GetSweepInterval(): a quarter of the shorter time-out, within 5 ms
// and 1 s, so that a connection is closed at most a quarter late.
#include <chrono>

class CConnectionTimeOuts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultLogin{60000};
  static constexpr std::chrono::milliseconds kDefaultMessage{30000};

  // When one connection came, and when its last byte did.
  class Marks {
   public:
    explicit Marks(Clock::time_point now) : m_accepted(now), m_lastByte(now) {}
    // A byte came, or a wait that was the server's (not the peer's) ended:
    // the message time-out starts again.
    void Heard(Clock::time_point now) { m_lastByte = now; }

   private:
    friend class CConnectionTimeOuts;
    Clock::time_point m_accepted;
    Clock::time_point m_lastByte;
  };

  CConnectionTimeOuts() : CConnectionTimeOuts(kDefaultLogin, kDefaultMessage) {}
  CConnectionTimeOuts(std::chrono::milliseconds login, std::chrono::milliseconds message);

  std::chrono::milliseconds GetLogin() const { return m_login; }
  std::chrono::milliseconds GetMessage() const { return m_message; }
  std::chrono::milliseconds GetSweepInterval() const { return m_sweepInterval; }

  // Whether a connection is to be closed at `now`: it has not logged in
  // (`loggedIn` false) within the login time-out since it came, or its peer
  // owes the rest of a message begun (`messageOwed`: not while the server
  // keeps it waiting) and sent nothing for the message time-out.
  bool IsDue(const Marks& marks, Clock::time_point now, bool loggedIn, bool messageOwed) const;

 private:
  std::chrono::milliseconds m_login;
  std::chrono::milliseconds m_message;
  std::chrono::milliseconds m_sweepInterval;
};
