#pragma once
// The messages coming from one peer of DictHost (each a text and one NUL),
// cut from the bytes read and handed on one by one as they end. It keeps the
// message begun and not ended, and while the reply to a message is deferred
// (worked out on another thread) the bytes read after that message, so that
// the replies keep the order of the requests. It counts what a peer sent
// before it logged in: all of it together may be as long as one message.
//
// The longest message may change at any time from any thread (a handler
// raises it for an administrator); it holds for the bytes fed from then on.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class CMessageReader {
 public:
  // A partial message's buffer larger than this is given back once it ended.
  static constexpr std::size_t kKeptCapacity = std::size_t{1} << 20;
  // Past kKeptCapacity a partial message's buffer grows to at least this.
  static constexpr std::size_t kLargeMessageStep = std::size_t{16} << 20;

  // A message that ended, as Feed hands it on.
  class Ended {
   public:
    // Whether it holds "</xml>" (only then it is a message to serve): looked
    // for from the end, where it stands in every message a peer means, so a
    // long message is not scanned.
    bool IsXml() const { return m_text.rfind("</xml>") != std::string_view::npos; }
    std::size_t GetSize() const { return m_text.size(); }
    // Its text, once: copied from the bytes fed, or the reader's buffer itself.
    std::string Take() { return m_buffer ? std::move(*m_buffer) : std::string(m_text); }

   private:
    friend class CMessageReader;
    Ended(std::string_view text, std::string* buffer) : m_text(text), m_buffer(buffer) {}
    std::string_view m_text;
    std::string* m_buffer;
  };

  // `limit`: the longest message, its NUL not counted.
  explicit CMessageReader(std::size_t limit) : m_limit(limit) {}

  void SetLimit(std::size_t bytes) { m_limit.store(bytes, std::memory_order_relaxed); }
  std::size_t GetLimit() const { return m_limit.load(std::memory_order_relaxed); }

  // Cuts `size` bytes into messages: each one that ended goes to
  // `deliver(Ended&)`, which returns whether reading goes on (false: the
  // connection closes; the rest is dropped). When the reply to the message
  // just delivered was deferred (Defer), the bytes after it are held until
  // Resume. The bytes after the last NUL are kept as the message begun.
  // False as soon as a message is longer than the limit: the stream cannot
  // be read on, the caller closes the connection.
  template <typename Deliver>
  bool Feed(const char* bytes, std::size_t size, Deliver&& deliver);

  // The message begun and not ended.
  const std::string& GetUnfinished() const { return m_unfinished; }
  // Messages ended so far: the number of the unfinished one.
  std::uint64_t GetUnfinishedNumber() const { return m_ended; }
  // Drops the message begun and gives its buffer back.
  void DropUnfinished() { std::string().swap(m_unfinished); }
  // Drops everything it holds (the connection closes).
  void Clear();

  // The reply to the message being delivered is worked out elsewhere: Feed
  // holds the rest of its bytes.
  void Defer() { m_deferred = true; }
  bool IsDeferred() const { return m_deferred; }
  // The deferred message: its bytes (kept by the handler until its reply
  // came) and its number.
  std::size_t GetDeferredBytes() const { return m_deferredBytes; }
  std::uint64_t GetDeferredNumber() const { return m_deferredNumber; }
  // The reply came: the bytes held, to be fed now.
  std::string Resume();

  // How many of `piece` bytes a peer that has not logged in may still send,
  // and one more that shows it sent too much.
  std::size_t GetPieceBeforeLogin(std::size_t piece) const;
  // Counts `bytes` read before login; false once they pass the limit.
  bool CountBeforeLogin(std::size_t bytes);

 private:
  // Appends bytes of a message not ended yet.
  void KeepUnfinished(const char* bytes, std::size_t size);
  // Takes back the buffer of an ended message, unless it is large.
  void Recycle(std::string& buffer);

  std::atomic<std::size_t> m_limit;
  std::string m_unfinished;
  std::uint64_t m_ended = 0;
  std::string m_held;  // bytes read and not fed while deferred
  bool m_deferred = false;
  std::uint64_t m_deferredNumber = 0;
  std::size_t m_deferredBytes = 0;
  std::size_t m_readBeforeLogin = 0;
};

template <typename Deliver>
bool CMessageReader::Feed(const char* bytes, std::size_t size, Deliver&& deliver) {
  const char* p = bytes;
  const char* const end = p + size;
  while (p < end) {
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
    const std::size_t length = static_cast<std::size_t>((nul ? nul : end) - p);
    // Checked as the bytes arrive: a message past the limit ends at once.
    if (m_unfinished.size() + length > GetLimit()) return false;
    if (!nul) {
      KeepUnfinished(p, length);
      break;
    }
    const std::string_view piece(p, length);
    p = nul + 1;
    const std::uint64_t number = m_ended++;
    bool goOn = true;
    if (m_unfinished.empty()) {
      // The common case: the whole message is in these bytes; one copy.
      Ended message(piece, nullptr);
      goOn = deliver(message);
      if (m_deferred) m_deferredBytes = piece.size();
    } else {
      m_unfinished.append(piece);
      std::string buffer;
      buffer.swap(m_unfinished);
      Ended message(buffer, &buffer);
      const std::size_t messageSize = buffer.size();
      goOn = deliver(message);
      if (m_deferred) m_deferredBytes = messageSize;
      Recycle(buffer);
    }
    if (!goOn) return true;
    if (m_deferred) {
      m_deferredNumber = number;
      m_held.assign(p, end);
      return true;
    }
  }
  return true;
}
