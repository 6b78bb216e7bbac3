#pragma once
// The bound of what logged-in clients (not administrators) hold together:
// their unfinished messages, and their messages whose reply is deferred. A
// client whose unfinished message cannot grow within the bound waits for
// room, in the order they came; when room is freed it is kept for the first
// waiting (one read's worth) and that client is told. So that one message can
// always be finished, one client at a time may pass the bound with the
// message it could not read further, until that message was served (or its
// client closed: a client that holds that right and lets its message stall
// while others wait is closed by its loop, see CConnectionTimeOuts).
//
// Each client keeps its Share as a part of itself; the shares are changed
// under this object's lock, by the client's own thread or by the one that
// frees room for it while it waits.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

class CClientBytes {
 public:
  // What is counted for one client.
  class Share {
   public:
    // Bytes counted within the bound, and beyond it (the one message that
    // may pass it).
    std::size_t GetPooled() const { return m_pooled; }
    std::size_t GetReserved() const { return m_reserved; }
    bool IsEmpty() const { return m_pooled == 0 && m_reserved == 0; }
    // Whether it waits for room.
    bool IsListed() const { return m_listed; }

   private:
    friend class CClientBytes;
    std::size_t m_pooled = 0;
    std::size_t m_reserved = 0;
    bool m_listed = false;
  };
  // What a client holds now (all nothing once it no longer counts: closed,
  // or an administrator).
  struct Holding {
    std::size_t unfinished = 0;         // its unfinished message's bytes
    std::size_t deferred = 0;           // those of the message whose reply is deferred
    std::uint64_t message = 0;          // the number of the unfinished message
    std::uint64_t deferredMessage = 0;  // that of the deferred one
  };
  // Tells a waiting client that room was kept for it (called with the lock
  // held: it may hand work on, not count).
  using RoomKept = std::function<void()>;

  // `piece`: the room kept for a waiting client, what it reads at once.
  CClientBytes(std::size_t bound, std::size_t piece) : m_bound(bound), m_piece(piece) {}

  void SetBound(std::size_t bytes) { m_bound = bytes; }

  // Whether the client of `share`, which is reading an unfinished message,
  // may read `bytes` more: true when what is counted for it leaves room for
  // them, when the bound does, or when it may pass the bound (no other does
  // now); the bytes are then counted for it. Otherwise it is listed to wait
  // (unless it is already), and `makeRoomKept()` gives what tells it that
  // room was kept.
  template <typename MakeRoomKept>
  bool Take(Share& share, const Holding& holding, std::size_t bytes, MakeRoomKept&& makeRoomKept) {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (TakeLocked(share, holding, bytes)) return true;
    if (!share.m_listed) List(share, holding.message, makeRoomKept());
    return false;
  }
  // Counts for the client what it holds now. Passing the bound is no
  // refusal here: those bytes are read already.
  void Settle(Share& share, const Holding& holding);
  // Unlists the client and counts nothing for it (it is closing).
  void Forget(Share& share);
  // Forgets every client (all are closed).
  void Clear();

  // Whether the client of `share` may pass the bound with its unfinished
  // message `message` while another client waits for room.
  bool PassesTheBoundWhileOthersWait(const Share& share, std::uint64_t message) const;

  // Bytes counted within the bound, and beyond it.
  std::size_t GetPooled() const;
  std::size_t GetReserved() const;

 private:
  struct Waiting {
    Share* share;
    std::uint64_t message;  // the number of its unfinished message
    RoomKept roomKept;
  };
  bool TakeLocked(Share& share, const Holding& holding, std::size_t bytes);
  void List(Share& share, std::uint64_t message, RoomKept roomKept);
  // Keeps room for the clients waiting, first come first (under the lock).
  void WakeWaiting();
  // `share` becomes the one that may pass the bound with its message
  // `message` and `bytes` more.
  void LetPassTheBound(Share& share, std::uint64_t message, std::size_t bytes);

  mutable std::mutex m_lock;
  std::size_t m_bound;
  const std::size_t m_piece;
  std::size_t m_pooled = 0;    // counted within the bound
  std::size_t m_reserved = 0;  // counted beyond it, for one message
  // The client that may pass the bound, and the number of its message.
  const Share* m_holder = nullptr;
  std::uint64_t m_holderMessage = 0;
  std::list<Waiting> m_waiting;
};
