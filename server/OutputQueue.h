#pragma once
// The bytes of replies one connection's socket has not taken yet, in the
// order they go out: of each message its text and one NUL. A buffer that grew
// past kKeptCapacity for a large reply is given back once the socket took
// everything.
#include <cstddef>
#include <string>
#include <string_view>

class COutputQueue {
 public:
  static constexpr std::size_t kKeptCapacity = std::size_t{1} << 20;

  bool IsEmpty() const { return m_offset == m_bytes.size(); }
  // Bytes not taken yet, and where they begin.
  std::size_t GetSize() const { return m_bytes.size() - m_offset; }
  const char* GetData() const { return m_bytes.data() + m_offset; }
  std::size_t GetCapacity() const { return m_bytes.capacity(); }

  // Queues the message `text` and its NUL, less its first `sent` bytes (at
  // most text.size()), which the socket took already.
  void Push(std::string_view text, std::size_t sent = 0);
  // The socket took the first `bytes` of what is queued.
  void Taken(std::size_t bytes);
  // Drops everything not sent (the connection closes).
  void Clear();

 private:
  std::string m_bytes;
  std::size_t m_offset = 0;  // bytes before it were taken
};
