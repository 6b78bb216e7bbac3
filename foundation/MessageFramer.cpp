/*
 * Gathers stream bytes in m_pending until a NUL arrives, then Complete hands the text on or drops
 * it. Once m_overflowed is set, later calls fail at once.
 */
#include "foundation/MessageFramer.h"

namespace {
constexpr std::string_view kEndTag = "</xml>";
}

bool CMessageFramer::Feed(std::string_view bytes, std::vector<std::string>& messages) {
  if (m_overflowed) return false;
  while (!bytes.empty()) {
    const std::string_view::size_type nul = bytes.find('\0');
    const std::string_view piece = bytes.substr(0, nul);
    // Tested before appending, so an overlong piece is never stored; a message exactly at the
    // limit passes.
    if (m_pending.size() + piece.size() > m_maxMessageSize) {
      m_overflowed = true;
      m_pending.clear();
      return false;
    }
    m_pending.append(piece);
    if (nul == std::string_view::npos) break;
    Complete(messages);
    if (m_stopAtNonMessage && m_dropped > 0) {
      // Nothing after it is taken: the stream is not the protocol's.
      m_overflowed = true;
      return false;
    }
    bytes.remove_prefix(nul + 1);
  }
  return true;
}

void CMessageFramer::Complete(std::vector<std::string>& messages) {
  if (m_pending.find(kEndTag) != std::string::npos) {
    messages.push_back(std::move(m_pending));
  } else {
    ++m_dropped;
  }
  // A moved-from string has unspecified content, so it needs clearing too.
  m_pending.clear();
}
