#pragma once
// The time-outs of DictHost's connections: one that has not logged in after
// the login time-out is closed, and so is one that began a message and then
// stayed silent for the message time-out. A client's message (not an
// administrator's) must also end within kWholeMessageTimeOuts message
// time-outs of its first byte, however it trickles: the time the server kept
// it waiting (for room, for a reply) does not count. A loop looks for such
// connections every GetSweepInterval(): a quarter of the shorter time-out,
// within 5 ms and 1 s, so that a connection is closed at most a quarter late.
//
// The one client that may pass the bound of the clients' bytes (see
// CClientBytes) must also keep its message coming while others wait for
// room: kPassProgressBytes at least every kPassStall (a line of a few
// kilobits a second does that), or it has stalled and is closed, so that the
// next waiting client may pass.
#include <chrono>
#include <cstddef>

class CConnectionTimeOuts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultLogin{60000};
  static constexpr std::chrono::milliseconds kDefaultMessage{30000};
  static constexpr int kWholeMessageTimeOuts = 10;
  static constexpr std::chrono::milliseconds kPassStall{3000};
  static constexpr std::size_t kPassProgressBytes = 1024;

  // Who a connection's peer is, as the time-outs see it.
  enum class Peer { kNotLoggedIn, kAdministrator, kClient };

  // When one connection came, when its last byte and its message began, and
  // how far the message has come.
  class Marks {
   public:
    explicit Marks(Clock::time_point now)
        : m_accepted(now), m_lastByte(now), m_messageBegun(now), m_progress(now), m_waitBegan(now) {}
    // `bytes` came: the message time-out starts again.
    void Heard(Clock::time_point now, std::size_t bytes);
    // A message began with the bytes heard at `now`.
    void Began(Clock::time_point now);
    // The server keeps the peer waiting (for room, for a reply) from `now`,
    // until WaitEnded: none of that time counts against the peer.
    void WaitBegan(Clock::time_point now) { m_waitBegan = now; }
    void WaitEnded(Clock::time_point now);

   private:
    friend class CConnectionTimeOuts;
    Clock::time_point m_accepted;
    Clock::time_point m_lastByte;
    Clock::time_point m_messageBegun;
    // The last time kPassProgressBytes had come since the one before.
    Clock::time_point m_progress;
    std::size_t m_sinceProgress = 0;
    Clock::time_point m_waitBegan;
  };

  CConnectionTimeOuts() : CConnectionTimeOuts(kDefaultLogin, kDefaultMessage) {}
  CConnectionTimeOuts(std::chrono::milliseconds login, std::chrono::milliseconds message);

  std::chrono::milliseconds GetLogin() const { return m_login; }
  std::chrono::milliseconds GetMessage() const { return m_message; }
  std::chrono::milliseconds GetWholeMessage() const { return m_message * kWholeMessageTimeOuts; }
  std::chrono::milliseconds GetSweepInterval() const { return m_sweepInterval; }

  // Whether a connection is to be closed at `now`: it has not logged in
  // within the login time-out since it came, or its peer owes the rest of a
  // message begun (`messageOwed`: not while the server keeps it waiting) and
  // sent nothing for the message time-out or, a client, has taken longer
  // than its whole message may.
  bool IsDue(const Marks& marks, Clock::time_point now, Peer peer, bool messageOwed) const;
  // Whether the message owed has not come on by kPassProgressBytes within
  // kPassStall (asked of the client that passes the bound while others wait).
  static bool HasStalled(const Marks& marks, Clock::time_point now) { return now - marks.m_progress >= kPassStall; }

 private:
  std::chrono::milliseconds m_login;
  std::chrono::milliseconds m_message;
  std::chrono::milliseconds m_sweepInterval;
};
