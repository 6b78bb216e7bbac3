#pragma once
// CEntryIndex: the loaded index of one dictionary file set. It keeps the
// search words (.SWA, expanded) and category texts (.KAT), the raw .IDS
// records until they are selected, and then the selected records, each with
// its search word, category, place and length in the .TRN. Built once at
// set-up, it also holds what the searches walk by: the first-two-letters
// table, the letter and letter-pair masks of every record and whether the
// records ascend by search word.
//
// Threads: filled while set-up runs alone; afterwards only read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One selected headword of the index. The texts point into the index's
// search-word and category buffers.
struct CIndexRecord {
  const char* searchWord = nullptr;
  const char* category = nullptr;
  std::int32_t offset = 0;       // .TRN offset, counted from the end of the header
  std::uint32_t letterMask = 0;  // ComputeLikePattern of the search word
  std::uint16_t length = 0;      // bytes of the entry text
};

class CEntryIndex {
 public:
  // The buffers the records point into, as the readers of the set leave
  // them (each ends with one NUL of its own; empty when not read).
  void SetSearchWords(std::string words) { m_searchWords = std::move(words); }
  void SetCategories(std::string categories) { m_categories = std::move(categories); }
  // The .IDS as read: three numbers a record (search-word offset, category
  // offset, .TRN offset) and the bytes after the last whole record.
  void SetRawRecords(std::vector<std::int32_t> raw, std::size_t remainder);
  void DropRawRecords();

  // Selects the raw records whose bit is set in `bitmap` (one bit a record,
  // least significant bit first) and checks each against the buffers and the .TRN:
  // `transLength` is the file's length, `headerSize` the header it begins
  // with. Builds the first-two-letters table. False when something does not
  // fit, with the reason in `problem`; the records selected before a record
  // without a search word stay counted.
  bool Select(const unsigned char* bitmap, std::size_t bitmapBytes, std::int64_t transLength,
              std::size_t headerSize, std::string& problem);
  // Forgets the selection (count 0).
  void ClearSelection() { m_count = 0; }
  // The .TRN header turned out `headerSize` bytes long: the closing record
  // and, when it is the file's last, the last record are measured without it.
  void ApplyHeader(int headerSize);
  // Packs the letter and letter-pair masks and finds out whether the records
  // ascend by search word (then the walks may skip by binary search).
  void PrepareSearchTables();

  int Count() const { return m_count; }
  const CIndexRecord& Record(std::int64_t position) const { return m_records[static_cast<std::size_t>(position)]; }
  // Record(Count()) is the closing record: its offset is where the entry
  // texts end.
  // A position at or before the first selected record whose search word
  // begins with `first` followed by a letter not smaller than `second`
  // (both 'A'..'Z'); 0 for other bytes.
  std::int32_t FirstTwoLetters(char first, char second) const;
  // Where a new search for `key` starts: the table for two capitals, a
  // first capital alone gives its row's start, anything else 0.
  std::int64_t StartPosition(std::string_view key) const;

  // The records the search tables cover (none before PrepareSearchTables).
  std::int64_t Searchable() const {
    return std::min<std::int64_t>(m_count, static_cast<std::int64_t>(m_letterMasks.size()));
  }
  bool IsSorted() const { return m_sorted; }
  const std::uint32_t* LetterMasks() const { return m_letterMasks.data(); }
  const std::uint64_t* PairMasks() const { return m_pairMasks.data(); }
  // For a sorted index: the first position in [from, end) whose search word
  // does not compare lower than `key` over the key's length (`end` when
  // none), and the last position in [0, from] that does not compare higher
  // (-1 when none).
  std::int64_t FirstNotLower(std::int64_t from, std::int64_t end, std::string_view key) const;
  std::int64_t LastNotHigher(std::int64_t from, std::string_view key) const;

  // Compares a search word with `key` over the key's length, bytes unsigned;
  // a word that ends first compares lower.
  static int ComparePrefix(const char* word, std::string_view key) {
    for (std::size_t i = 0; i < key.size(); ++i) {
      const auto a = static_cast<unsigned char>(word[i]);
      const auto b = static_cast<unsigned char>(key[i]);
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }
  // One bit (of 64) for each pair of neighbouring bytes of `text`. A text
  // holds every pair of each text it contains, so containment implies the
  // bit subset.
  static std::uint64_t BytePairMask(std::string_view text);

 private:
  // Checks raw record `k` and makes it selected record `w`; false when it
  // does not fit the buffers or the file's `dataLength` bytes of entries.
  bool TakeRecord(std::size_t k, std::int32_t w, std::int64_t dataLength, std::size_t headerSize,
                  std::size_t swaSize, std::size_t katSize);
  // Enters selected record `w` (search word `word`, the one before it
  // `previous`) in the first-two-letters table.
  void NoteFirstLetters(std::string_view word, std::string_view previous, std::int32_t w);
  // Rows of letters no word begins with point at the next row's start.
  void FillEmptyLetterRows();

  std::string m_searchWords;             // expanded .SWA, NUL-separated
  std::string m_categories;              // .KAT
  std::vector<std::int32_t> m_raw;       // .IDS as read, 3 numbers a record
  std::size_t m_rawRemainder = 0;        // .IDS bytes after the last whole record
  std::vector<CIndexRecord> m_records;   // selected records + closing record
  int m_count = 0;
  bool m_lastRecordSelected = false;     // the .IDS's last record is selected
  std::array<std::array<std::int32_t, 26>, 26> m_firstTwoLetters{};
  bool m_sorted = false;
  std::vector<std::uint32_t> m_letterMasks;  // packed for the walks
  std::vector<std::uint64_t> m_pairMasks;
};
