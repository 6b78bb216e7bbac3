/*
 * Shortens text by putting one-byte codes in place of byte sequences, and restores it. Compress
 * applies the entries in the order they were added, so a later sequence may contain the codes of
 * earlier ones; expansion therefore has to undo them from last to first. Expand normally looks up
 * each byte's full expansion in a table made by BuildExpansionTable. Adding an entry makes that
 * table stale, and until it is built again Expand works through the entries pass by pass instead.
 */
#include "engine/CodeTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Sequences are a few bytes long: a plain loop beats a library call.
bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// A refused entry leaves the table unchanged. Refused are an entry beyond the maximum count, an
// empty or overlong sequence, a code already in use and a sequence that contains its own code.
bool CCodeTable::AddEntry(unsigned char code, std::string_view sequence) {
  if (m_count >= kMaxEntries || sequence.empty() || sequence.size() > kMaxSequenceLength) return false;
  if (m_isCode[code]) return false;
  if (sequence.find(static_cast<char>(code)) != std::string_view::npos) return false;
  Entry& entry = m_entries[m_count];
  entry.code = code;
  entry.length = static_cast<unsigned char>(sequence.size());
  entry.bytes.fill(0);
  std::memcpy(entry.bytes.data(), sequence.data(), sequence.size());
  m_isCode[code] = true;
  ++m_count;
  m_expansionCurrent = false;
  return true;
}

// The index is not checked and must be that of an added entry. The view points into the table
// itself.
std::string_view CCodeTable::GetSequence(int index) const {
  const Entry& entry = m_entries[index];
  return {reinterpret_cast<const char*>(entry.bytes.data()), entry.length};
}

// Makes one pass over the text per entry. With code 1 for "ab" and code 2 for "1c" (1 being the
// code byte), "abcab" becomes "1c1" and then "21". The capacity must hold the whole source, since
// it is copied before it shrinks; otherwise the result is 0, as it is for empty text. Source and
// destination may overlap. To come back unchanged from Expand, the text must not contain code
// bytes of its own.
std::size_t CCodeTable::Compress(const unsigned char* source, std::size_t length, unsigned char* destination,
                                 std::size_t capacity) const {
  if (capacity < length) return 0;
  if (destination != source && length > 0) std::memmove(destination, source, length);
  std::size_t textLength = length;
  for (int i = 0; i < m_count; ++i) {
    const Entry& entry = m_entries[i];
    const std::size_t n = entry.length;
    const unsigned char first = entry.bytes[0];
    std::size_t read = 0;
    std::size_t write = 0;
    // In place: the write position never passes the read position. Jump from
    // one occurrence of the sequence's first byte to the next; the bytes in
    // between only move once an earlier replacement has shortened the text.
    while (read < textLength) {
      const void* hit = std::memchr(destination + read, first, textLength - read);
      const std::size_t next =
          hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - destination) : textLength;
      if (write != read) std::memmove(destination + write, destination + read, next - read);
      write += next - read;
      read = next;
      if (read == textLength) break;
      // The first byte is known to match, so only the rest is compared, and only if enough text is
      // left to read.
      if (textLength - read >= n && SameBytes(destination + read + 1, entry.bytes.data() + 1, n - 1)) {
        destination[write++] = entry.code;
        read += n;
      } else {
        // Only one byte is passed over after a mismatch, so a sequence starting at the next byte
        // is still found: "ab" in "aab".
        destination[write++] = first;
        ++read;
      }
    }
    textLength = write;
  }
  return textLength;
}

std::size_t CCodeTable::Expand(const unsigned char* coded, std::size_t length, unsigned char* destination,
                               std::size_t capacity, bool* truncated) const {
  if (!m_expansionCurrent) return ExpandByPasses(coded, length, destination, capacity, truncated);
  std::size_t written = 0;
  bool cut = false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = coded[i];
    const std::string& expansion = m_expansions[byte];
    // An empty expansion marks a byte that is no code. This is unambiguous because AddEntry
    // refuses empty sequences.
    if (expansion.empty()) {
      if (written == capacity) {
        cut = true;
        break;
      }
      destination[written++] = byte;
    } else {
      const std::size_t n = expansion.size();
      // As written never exceeds capacity, the subtraction cannot wrap. An expansion that does not
      // fit is copied as far as there is room.
      if (capacity - written < n) {
        std::memcpy(destination + written, expansion.data(), capacity - written);
        written = capacity;
        cut = true;
        break;
      }
      std::memcpy(destination + written, expansion.data(), n);
      written += n;
    }
  }
  // Cut output ends in a NUL that replaces its last byte and is counted in the result: with code 1
  // for "abc", two such codes and a capacity of 4 give "abc" and a NUL, length 4. Output that fits
  // exactly gets no NUL.
  if (cut && capacity > 0) destination[capacity - 1] = 0;
  if (truncated) *truncated = cut;
  return written;
}

std::size_t CCodeTable::ExpandByPasses(const unsigned char* coded, std::size_t length, unsigned char* destination,
                                       std::size_t capacity, bool* truncated) const {
  // The first `capacity` bytes of the result depend only on the first
  // `capacity` bytes of each intermediate text, so the work text never needs
  // to grow beyond the capacity.
  std::vector<unsigned char> work(std::max<std::size_t>(capacity, 1));
  std::size_t workLength = std::min(length, capacity);
  bool cut = length > capacity;
  if (workLength > 0) std::memcpy(work.data(), coded, workLength);
  if (!ExpandFrom(m_count - 1, work.data(), workLength, capacity)) cut = true;
  if (workLength > 0) std::memcpy(destination, work.data(), workLength);
  if (cut && capacity > 0) destination[capacity - 1] = 0;
  if (truncated) *truncated = cut;
  return workLength;
}

// Expands the entries from lastIndex down to 0 in place, updating length. The order matters: a
// sequence put in by one pass may hold codes of earlier entries, which the following passes
// expand. Returns false if anything was dropped at the capacity.
bool CCodeTable::ExpandFrom(int lastIndex, unsigned char* buffer, std::size_t& length,
                            std::size_t capacity) const {
  bool complete = true;
  if (length > capacity) {
    length = capacity;
    complete = false;
  }
  for (int k = std::min(lastIndex, m_count - 1); k >= 0; --k) {
    const Entry& entry = m_entries[k];
    const std::size_t n = entry.length;
    const std::size_t count = static_cast<std::size_t>(std::count(buffer, buffer + length, entry.code));
    if (count == 0) continue;
    // Walk from the end: every byte moves to its final place (at or after its
    // old one), so nothing is overwritten before it has been read. Places at
    // or beyond the capacity are dropped.
    std::size_t target = length + count * (n - 1);
    if (target > capacity) complete = false;
    const std::size_t newLength = std::min(target, capacity);
    for (std::size_t i = length; i-- > 0;) {
      const unsigned char byte = buffer[i];
      if (byte == entry.code) {
        target -= n;
        for (std::size_t j = n; j-- > 0;)
          if (target + j < capacity) buffer[target + j] = entry.bytes[j];
      } else {
        --target;
        if (target < capacity) buffer[target] = byte;
      }
    }
    length = newLength;
  }
  return complete;
}

// Call this after the last AddEntry. Each code is expanded on its own.
void CCodeTable::BuildExpansionTable() {
  for (std::string& expansion : m_expansions) expansion.clear();
  std::vector<unsigned char> work(kExpansionWorkSize);
  for (int i = m_count - 1; i >= 0; --i) {
    const unsigned char code = m_entries[i].code;
    work[0] = code;
    std::size_t length = 1;
    // Starting at the code's own entry leaves bytes that became codes only later as they are, just
    // as the passes from last to first do.
    ExpandFrom(i, work.data(), length, work.size());
    m_expansions[code].assign(reinterpret_cast<const char*>(work.data()), length);
  }
  m_expansionCurrent = true;
}

std::string CCodeTable::Compress(std::string_view text) const {
  std::string out(text);
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  // The capacity equals the length, so a result of 0 can only mean empty text.
  out.resize(Compress(bytes, out.size(), bytes, out.size()));
  return out;
}

std::string CCodeTable::Expand(std::string_view coded, std::size_t capacity, bool* truncated) const {
  // The whole capacity is allocated before expanding and trimmed afterwards. If the output was
  // cut, the returned string includes the closing NUL.
  std::string out(capacity, '\0');
  const std::size_t n = Expand(reinterpret_cast<const unsigned char*>(coded.data()), coded.size(),
                               reinterpret_cast<unsigned char*>(out.data()), capacity, truncated);
  out.resize(n);
  return out;
}
