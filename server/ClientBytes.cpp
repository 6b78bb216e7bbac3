/*
 * A granted read is counted in full at once, and Settle later replaces the client's counts with
 * what it really holds. The totals m_pooled and m_reserved move together with the counts in the
 * shares, under m_lock. When Settle or Forget lowers a count, WakeWaiting hands the room on to the
 * list.
 */
#include "server/ClientBytes.h"

#include <utility>

bool CClientBytes::TakeLocked(Share& share, const Holding& holding, std::size_t bytes) {
  // Room kept for it when it was told to read again.
  if (share.m_pooled + share.m_reserved >= holding.unfinished + holding.deferred + bytes) return true;
  if (m_holder == &share && m_holderMessage == holding.message) {
    share.m_reserved += bytes;
    m_reserved += bytes;
    return true;
  }
  // While anyone waits, fresh room within the bound is refused even if it would fit, so that small
  // reads cannot keep overtaking the first in the list.
  if (m_waiting.empty() && m_pooled + bytes <= m_bound) {
    share.m_pooled += bytes;
    m_pooled += bytes;
    return true;
  }
  if (m_waiting.empty() && m_holder == nullptr) {
    // With a bound of 100 and 90 pooled, 30 of them its own, a client asking for 20 more leaves 60
    // pooled and has 50 reserved.
    LetPassTheBound(share, holding.message, bytes);
    return true;
  }
  return false;
}

void CClientBytes::List(Share& share, std::uint64_t message, RoomKept roomKept) {
  share.m_listed = true;
  m_waiting.push_back(Waiting{&share, message, std::move(roomKept)});
}

void CClientBytes::LetPassTheBound(Share& share, std::uint64_t message, std::size_t bytes) {
  // Its unfinished message, and `bytes` more, count beyond the bound: it
  // alone may do so, until that message was served.
  m_holder = &share;
  m_holderMessage = message;
  m_pooled -= share.m_pooled;
  share.m_reserved += share.m_pooled + bytes;
  m_reserved += share.m_pooled + bytes;
  share.m_pooled = 0;
}

void CClientBytes::Settle(Share& share, const Holding& holding) {
  const std::lock_guard<std::mutex> lock(m_lock);
  std::size_t pooled = holding.unfinished + holding.deferred;
  std::size_t reserved = 0;
  if (m_holder == &share) {
    // The message it may pass the bound with: unfinished still, or served
    // elsewhere now.
    if (m_holderMessage == holding.message) {
      reserved = holding.unfinished;
      pooled = holding.deferred;
    } else if (holding.deferred > 0 && m_holderMessage == holding.deferredMessage) {
      reserved = holding.deferred;
      pooled = holding.unfinished;
    }
    // With nothing reserved the right ends here, so that WakeWaiting below can give it to the next
    // client.
    if (reserved == 0) m_holder = nullptr;
  }
  // Compared before the share is overwritten; one count shrinking is enough, even if the other
  // grew.
  const bool freed = pooled < share.m_pooled || reserved < share.m_reserved;
  m_pooled = m_pooled + pooled - share.m_pooled;
  m_reserved = m_reserved + reserved - share.m_reserved;
  share.m_pooled = pooled;
  share.m_reserved = reserved;
  if (freed) WakeWaiting();
}

void CClientBytes::Forget(Share& share) {
  const std::lock_guard<std::mutex> lock(m_lock);
  // Unlisted before WakeWaiting runs, or room would be kept for the client that is closing.
  if (share.m_listed) {
    share.m_listed = false;
    m_waiting.remove_if([&share](const Waiting& waiting) { return waiting.share == &share; });
  }
  if (m_holder == &share) m_holder = nullptr;
  const bool freed = !share.IsEmpty();
  m_pooled -= share.m_pooled;
  m_reserved -= share.m_reserved;
  share.m_pooled = share.m_reserved = 0;
  if (freed) WakeWaiting();
}

void CClientBytes::Clear() {
  const std::lock_guard<std::mutex> lock(m_lock);
  for (const Waiting& waiting : m_waiting) waiting.share->m_listed = false;
  m_waiting.clear();
  m_holder = nullptr;
  m_pooled = m_reserved = 0;
}

void CClientBytes::WakeWaiting() {
  while (!m_waiting.empty()) {
    Waiting& first = m_waiting.front();
    // With a bound of 100, a piece of 40 and 50 pooled, the first gets room within the bound (90),
    // the second may pass it if nobody does, and the third stays listed.
    if (m_pooled + m_piece <= m_bound) {
      first.share->m_pooled += m_piece;
      m_pooled += m_piece;
    } else if (m_holder == nullptr) {
      LetPassTheBound(*first.share, first.message, m_piece);
    } else {
      return;
    }
    first.share->m_listed = false;
    // Moved out first, since pop_front destroys the entry that `first` refers to.
    const RoomKept roomKept = std::move(first.roomKept);
    m_waiting.pop_front();
    roomKept();
  }
}

bool CClientBytes::PassesTheBoundWhileOthersWait(const Share& share, std::uint64_t message) const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_holder == &share && m_holderMessage == message && !m_waiting.empty();
}

std::size_t CClientBytes::GetPooled() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_pooled;
}

std::size_t CClientBytes::GetReserved() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_reserved;
}
