#pragma once
// What the connections of one event loop that have not logged in hold: how
// many are open and the bytes their buffers take, in all and by the address
// they came from, against the loop's share of both bounds. The loop closes
// connections of the address that holds the most while a bound is passed
// (see ServerTransport.h). Counted and changed on the loop's thread; the
// totals may be read on any thread.
#include <array>
#include <atomic>
#include <cstddef>
#include <unordered_map>

// A peer's address as the bounds before login group connections: 16 bytes,
// an IPv4 address in its IPv4-mapped IPv6 form.
struct PeerAddress {
  std::array<unsigned char, 16> bytes{};
  bool operator==(const PeerAddress& other) const { return bytes == other.bytes; }
};
struct PeerAddressHash {
  std::size_t operator()(const PeerAddress& address) const;
};

class CPreLoginAccount {
 public:
  // What the account keeps of one connection (a part of the connection).
  class Peer {
   public:
    explicit Peer(const PeerAddress& address) : m_address(address) {}
    const PeerAddress& GetAddress() const { return m_address; }
    // Admitted, and not gone yet.
    bool IsCounted() const { return m_counted; }

   private:
    friend class CPreLoginAccount;
    PeerAddress m_address;
    bool m_counted = false;
    std::size_t m_held = 0;  // the bytes counted for it
  };

  // The loop's share of the bounds: bytes held together, and connections.
  CPreLoginAccount(std::size_t maxBytes, std::size_t maxPeers) : m_maxBytes(maxBytes), m_maxPeers(maxPeers) {}

  // A connection came: it counts from now on.
  void Admit(Peer& peer);
  // `peer` holds `held` bytes now; once `gone` (logged in or closing) it no
  // longer counts, for good (nothing happens for one that does not count).
  void Count(Peer& peer, std::size_t held, bool gone);
  // Forgets every connection (the loop ended them).
  void Clear();

  bool IsOverBytes() const { return GetBytes() > m_maxBytes; }
  bool IsOverPeers() const { return GetCount() > m_maxPeers; }
  // The most any one address holds: connections, or bytes (`byBytes`).
  std::size_t GetMost(bool byBytes) const;
  // Whether the address of `peer` holds `most` in that measure.
  bool HoldsAsMuch(const Peer& peer, std::size_t most, bool byBytes) const;

  // Connections that count, and the bytes they hold.
  std::size_t GetCount() const { return m_count.load(std::memory_order_relaxed); }
  std::size_t GetBytes() const { return m_bytes.load(std::memory_order_relaxed); }

 private:
  // What one address holds.
  struct Share {
    std::size_t peers = 0;
    std::size_t bytes = 0;
  };
  static std::size_t Measure(const Share& share, bool byBytes) { return byBytes ? share.bytes : share.peers; }

  const std::size_t m_maxBytes;
  const std::size_t m_maxPeers;
  std::unordered_map<PeerAddress, Share, PeerAddressHash> m_shares;
  std::atomic<std::size_t> m_count{0};
  std::atomic<std::size_t> m_bytes{0};
};
