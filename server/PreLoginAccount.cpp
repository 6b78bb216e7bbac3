/*
 * Keeps two views of the same numbers in step: a share per address and atomic totals over all
 * addresses. Admit opens a peer's entry, Count replaces the bytes it held with the new figure and
 * closes the entry when it is gone.
 */
#include "server/PreLoginAccount.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

std::size_t PeerAddressHash::operator()(const PeerAddress& address) const {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, address.bytes.data(), 8);
  std::memcpy(&low, address.bytes.data() + 8, 8);
  return std::hash<std::uint64_t>()(high * 0x9E3779B97F4A7C15ull ^ low);
}

void CPreLoginAccount::Admit(Peer& peer) {
  peer.m_counted = true;
  m_count.fetch_add(1, std::memory_order_relaxed);
  ++m_shares[peer.m_address].peers;
}

void CPreLoginAccount::Count(Peer& peer, std::size_t held, bool gone) {
  if (!peer.m_counted) return;
  if (gone) held = 0;
  Share& share = m_shares[peer.m_address];
  // Adding before subtracting keeps the unsigned sum from passing below zero: a share of 300 whose
  // peer goes from 250 to 100 becomes 300 + 100 - 250 = 150.
  share.bytes = share.bytes + held - peer.m_held;
  if (held >= peer.m_held) {
    m_bytes.fetch_add(held - peer.m_held, std::memory_order_relaxed);
  } else {
    m_bytes.fetch_sub(peer.m_held - held, std::memory_order_relaxed);
  }
  peer.m_held = held;
  if (gone) {
    peer.m_counted = false;
    m_count.fetch_sub(1, std::memory_order_relaxed);
    // The last peer of an address takes the share with it, so the map holds no address without a
    // counted connection.
    if (--share.peers == 0) m_shares.erase(peer.m_address);
  }
}

void CPreLoginAccount::Clear() {
  m_shares.clear();
  m_count.store(0);
  m_bytes.store(0);
}

std::size_t CPreLoginAccount::GetMost(bool byBytes) const {
  std::size_t most = 0;
  for (const auto& [address, share] : m_shares) most = std::max(most, Measure(share, byBytes));
  return most;
}

bool CPreLoginAccount::HoldsAsMuch(const Peer& peer, std::size_t most, bool byBytes) const {
  const auto share = m_shares.find(peer.m_address);
  return share != m_shares.end() && Measure(share->second, byBytes) == most;
}
