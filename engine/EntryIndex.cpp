/*
 * Turns the raw number triples of an index into checked records of the selected headwords, and
 * finds the positions where searches start and end. The text buffers and raw numbers have to be
 * set before Select, and Select has to run before ApplyHeader and PrepareSearchTables. Records
 * point into the text buffers, so those must not be replaced while records are in use. The two
 * binary searches hold only for an index that ascends by search word.
 */
#include "engine/EntryIndex.h"

#include <cstring>

#include "engine/EntryText.h"
#include "foundation/BitReader.h"
#include "engine/FileSetFormat.h"

namespace {

bool IsUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

void CEntryIndex::SetRawRecords(std::vector<std::int32_t> raw, std::size_t remainder) {
  m_raw = std::move(raw);
  m_rawRemainder = remainder;
}

// Select and TakeRecord read m_raw, so a new selection after this needs SetRawRecords first.
void CEntryIndex::DropRawRecords() {
  m_raw.clear();
  m_raw.shrink_to_fit();
}

bool CEntryIndex::Select(const unsigned char* bitmap, std::size_t bitmapBytes, std::int64_t transLength,
                         std::size_t headerSize, std::string& problem) {
  const std::size_t n = m_raw.size() / 3;
  if (m_rawRemainder != 0) {
    problem = "index ends inside a record";
    return false;
  }
  if (bitmapBytes < (n + 7) / 8) {
    problem = "selection too short";
    return false;
  }
  // The .TRN data length as the header will leave it, so every selected
  // record can be checked before a search reads it.
  const std::int64_t dataLength = transLength - static_cast<std::int64_t>(headerSize);
  // Sizes without the closing NUL (the buffers are empty when their reader
  // did not run).
  const std::size_t swaSize = m_searchWords.empty() ? 0 : m_searchWords.size() - 1;
  const std::size_t katSize = m_categories.empty() ? 0 : m_categories.size() - 1;

  m_records.assign(n + 1, CIndexRecord{});
  for (auto& row : m_firstTwoLetters) row.fill(-1);
  CBitReader bits;
  bits.Attach(bitmap, bitmapBytes);
  std::int32_t w = 0;
  // A blank is no capital, so the first word counts as the start of a new letter, and previous[0]
  // can be read from the first round on.
  std::string_view previous = " ";
  m_lastRecordSelected = false;
  for (std::size_t k = 0; k < n; ++k) {
    if (bits.ReadBit() == 0) continue;
    if (!TakeRecord(k, w, dataLength, headerSize, swaSize, katSize)) {
      problem = "record out of range: " + std::to_string(k);
      return false;
    }
    const std::string_view word = m_records[static_cast<std::size_t>(w)].searchWord;
    NoteFirstLetters(word, previous, w);
    previous = word;
    if (word.empty()) {
      problem = "sw not found ";
      m_count = w;
      return false;
    }
    ++w;
  }
  m_count = w;
  FillEmptyLetterRows();
  m_records.resize(static_cast<std::size_t>(w) + 1);
  m_records[static_cast<std::size_t>(w)] = CIndexRecord{};
  m_records[static_cast<std::size_t>(w)].offset = static_cast<std::int32_t>(transLength);
  return true;
}

bool CEntryIndex::TakeRecord(std::size_t k, std::int32_t w, std::int64_t dataLength, std::size_t headerSize,
                             std::size_t swaSize, std::size_t katSize) {
  const std::size_t n = m_raw.size() / 3;
  const std::int32_t swOffset = m_raw[3 * k];
  const std::int32_t katOffset = m_raw[3 * k + 1];
  const std::int32_t offset = m_raw[3 * k + 2];
  // An entry reaches to the next raw record, selected or not. With offsets 0, 40 and 100, a file
  // of 160 bytes and a header of 10, the lengths are 40, 60 and 50; the last is stored as 60 until
  // ApplyHeader(10) makes it 50.
  const std::int64_t next = k + 1 < n ? m_raw[3 * (k + 1) + 2] : dataLength;
  const std::int64_t length = next - offset;
  // A category offset may equal katSize: it then points at the closing NUL and reads as an empty
  // category. A search word must begin inside its buffer.
  if (swOffset < 0 || static_cast<std::size_t>(swOffset) >= swaSize || katOffset < 0 ||
      static_cast<std::size_t>(katOffset) > katSize || offset < 0 || length < 1 ||
      length > static_cast<std::int64_t>(fileset::kMaxRecordLength) || next > dataLength) {
    return false;
  }
  CIndexRecord& record = m_records[static_cast<std::size_t>(w)];
  record.searchWord = m_searchWords.data() + swOffset;
  record.category = m_categories.data() + katOffset;
  record.offset = offset;
  record.letterMask = ComputeLikePattern(record.searchWord);
  // The last .IDS record is measured against the whole file until the
  // header is known (ApplyHeader).
  record.length =
      static_cast<std::uint16_t>(k + 1 < n ? length : length + static_cast<std::int64_t>(headerSize));
  m_lastRecordSelected = k + 1 == n;
  return true;
}

void CEntryIndex::NoteFirstLetters(std::string_view word, std::string_view previous, std::int32_t w) {
  if (word.empty()) return;
  const auto first = static_cast<unsigned char>(word[0]);
  const auto prevFirst = static_cast<unsigned char>(previous[0]);
  if (!IsUpperLetter(first)) return;
  auto& row = m_firstTwoLetters[first - 'A'];
  // With records 0 "AB", 1 "AD" and 2 "AK", the first fills row A with 0, the second sets columns
  // D to Z to 1, the third K to Z to 2. A search for "AF" then starts at 1.
  if (first != prevFirst) {
    row.fill(w);
  } else if (word.size() >= 2 && previous.size() >= 2) {
    const auto c = static_cast<unsigned char>(word[1]);
    if (c >= 'B' && c <= 'Z' && c != static_cast<unsigned char>(previous[1]))
      std::fill(row.begin() + (c - 'A'), row.end(), w);
  }
}

void CEntryIndex::FillEmptyLetterRows() {
  // Rows of letters no word begins with point at the next row's start.
  std::int32_t next = m_count;
  // Runs from Z down, so `next` is the start of the nearest later row in use. With 5 records and
  // only C (from 0) and M (from 3) in use, N to Z get 5, D to L get 3, A and B get 0.
  for (int x = 25; x >= 0; --x) {
    auto& row = m_firstTwoLetters[static_cast<std::size_t>(x)];
    if (row[0] < 0) row.fill(next);
    else next = row[0];
  }
}

void CEntryIndex::ApplyHeader(int headerSize) {
  if (headerSize <= 0 || m_records.empty()) return;
  // Subtracts on each call, so it may run only once for a selection.
  m_records.back().offset -= headerSize;
  if (m_lastRecordSelected && m_count > 0) {
    CIndexRecord& last = m_records[static_cast<std::size_t>(m_count - 1)];
    last.length = static_cast<std::uint16_t>(std::max(0, last.length - headerSize));
  }
}

std::uint64_t CEntryIndex::BytePairMask(std::string_view text) {
  std::uint64_t mask = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const std::uint32_t pair = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i - 1])) << 8 |
                               static_cast<unsigned char>(text[i]);
    // The top six bits of the 32-bit product pick a bit from 0 to 63. Different pairs can share
    // one, so a fitting mask only makes containment possible; texts under two bytes give 0, which
    // fits every mask.
    mask |= std::uint64_t{1} << ((pair * 0x9E3779B1u) >> 26);
  }
  return mask;
}

void CEntryIndex::PrepareSearchTables() {
  const auto count = static_cast<std::size_t>(std::max(0, m_count));
  m_letterMasks.resize(count);
  m_pairMasks.resize(count);
  bool sorted = true;
  for (std::size_t i = 0; i < count; ++i) {
    const CIndexRecord& record = m_records[i];
    m_letterMasks[i] = record.letterMask;
    m_pairMasks[i] = BytePairMask(record.searchWord);
    // strcmp compares bytes as unsigned, like ComparePrefix, so this is the order the binary
    // searches rely on. Equal neighbours are allowed.
    if (i > 0 && std::strcmp(m_records[i - 1].searchWord, record.searchWord) > 0) sorted = false;
  }
  m_sorted = sorted;
}

std::int32_t CEntryIndex::FirstTwoLetters(char first, char second) const {
  const auto x = static_cast<unsigned char>(first), y = static_cast<unsigned char>(second);
  if (!IsUpperLetter(x) || !IsUpperLetter(y)) return 0;
  return m_firstTwoLetters[x - 'A'][y - 'A'];
}

std::int64_t CEntryIndex::StartPosition(std::string_view key) const {
  // `key` must not be empty. "Ab" gives the start of row A, because its second byte is no capital.
  const auto first = static_cast<unsigned char>(key[0]);
  if (!IsUpperLetter(first)) return 0;
  const auto second = key.size() >= 2 ? static_cast<unsigned char>(key[1]) : 'A';
  return FirstTwoLetters(static_cast<char>(first), static_cast<char>(IsUpperLetter(second) ? second : 'A'));
}

// With an index that ascends by search word, "compares lower than the key
// over its length" holds for a prefix of the index and "compares higher" for
// a suffix, so both bounds are found by binary search.
std::int64_t CEntryIndex::FirstNotLower(std::int64_t from, std::int64_t end, std::string_view key) const {
  // Words before `low` compare lower, those from `high` on do not. For AB, AD, ADE, B and the key
  // "AD", the range 0 to 4 narrows to 1, and LastNotHigher from 3 gives 2: records 1 and 2 begin
  // with the key.
  std::int64_t low = from, high = end;
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    if (ComparePrefix(Record(mid).searchWord, key) < 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

std::int64_t CEntryIndex::LastNotHigher(std::int64_t from, std::string_view key) const {
  std::int64_t low = 0, high = from + 1;  // first higher in [0, from + 1)
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    if (ComparePrefix(Record(mid).searchWord, key) > 0) high = mid;
    else low = mid + 1;
  }
  return low - 1;
}
