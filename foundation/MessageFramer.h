#pragma once
// Cuts the byte stream of one connection into messages. On the wire a message
// is an XML text ending with "</xml>", followed by one NUL byte; there is no
// length prefix. A read may hold part of a message, one message or several.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CMessageFramer {
 public:
  // `maxMessageSize`: the longest message (NUL not counted) accepted.
  explicit CMessageFramer(std::size_t maxMessageSize) : m_maxMessageSize(maxMessageSize) {}

  // Takes the next bytes of the stream. Every complete message (the bytes up
  // to a NUL) is appended to `messages` in order; a text up to a NUL that does
  // not contain "</xml>" is no message and is dropped (counted in
  // GetDroppedCount), as are empty ones. Bytes after the last NUL wait for
  // the next call. Returns false when a message grows past the size limit:
  // the stream cannot be resynchronised, so the caller closes the connection;
  // the framer then accepts nothing more.
  bool Feed(std::string_view bytes, std::vector<std::string>& messages);

  // With `stop`, text that is no message ends the stream as an overlong
  // message does (Feed returns false, nothing after it is taken) instead of
  // being dropped.
  void SetStopAtNonMessage(bool stop) { m_stopAtNonMessage = stop; }
  // Changes the size limit (for instance after an administrator logged in).
  void SetMaxMessageSize(std::size_t maxMessageSize) { m_maxMessageSize = maxMessageSize; }
  std::size_t GetMaxMessageSize() const { return m_maxMessageSize; }
  // Bytes of a message begun but not yet ended.
  std::size_t GetPendingSize() const { return m_pending.size(); }
  std::size_t GetDroppedCount() const { return m_dropped; }
  bool HasOverflowed() const { return m_overflowed; }

 private:
  void Complete(std::vector<std::string>& messages);

  std::size_t m_maxMessageSize;
  std::string m_pending;
  std::size_t m_dropped = 0;
  bool m_overflowed = false;
  bool m_stopAtNonMessage = false;
};
