// The loaded index on its own: selecting records by the bit map and checking
// them against the buffers and the .TRN, the first-two-letters table, the
// header taken off the last record, and the bounds the walks find by binary
// search.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EntryIndex.h"

namespace {

// A small set: search words, one category each, entry texts of the given
// lengths one after the other in the .TRN (after `header` bytes).
struct SmallSet {
  std::vector<std::string> words;
  std::vector<int> lengths;
  std::size_t header = 0;

  std::string WordBuffer() const {
    std::string buffer;
    for (const std::string& w : words) buffer += w + '\0';
    return buffer + '\0';  // the reader's own closing NUL
  }
  std::vector<std::int32_t> Raw() const {
    std::vector<std::int32_t> raw;
    std::int32_t word = 0, offset = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      raw.insert(raw.end(), {word, 0, offset});
      word += static_cast<std::int32_t>(words[i].size() + 1);
      offset += lengths[i];
    }
    return raw;
  }
  std::int64_t TransLength() const {
    std::int64_t length = static_cast<std::int64_t>(header);
    for (int l : lengths) length += l;
    return length;
  }
  // Loads the set into `index`, selecting the records whose bit is set.
  bool Load(CEntryIndex& index, const std::vector<bool>& selected, std::string& problem) const {
    index.SetSearchWords(WordBuffer());
    index.SetCategories(std::string("noun\0", 5) + '\0');
    index.SetRawRecords(Raw(), 0);
    std::vector<unsigned char> bitmap((selected.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < selected.size(); ++i)
      if (selected[i]) bitmap[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
    return index.Select(bitmap.data(), bitmap.size(), TransLength(), header, problem);
  }
};

SmallSet Letters() {
  return {{"AAL", "ABEND", "BACH", "BERG", "BERGE", "HAUS", "HAUSTUER", "ZUG"}, {5, 7, 6, 4, 9, 8, 12, 3}, 0};
}

TEST(EntryIndexTest, SelectsByTheBitMapAndMeasuresEachRecord) {
  const SmallSet set = Letters();
  CEntryIndex index;
  std::string problem;
  const std::vector<bool> selected = {true, false, true, true, false, true, true, true};
  ASSERT_TRUE(set.Load(index, selected, problem)) << problem;
  ASSERT_EQ(index.Count(), 6);
  const std::vector<std::string> words = {"AAL", "BACH", "BERG", "HAUS", "HAUSTUER", "ZUG"};
  const std::vector<int> offsets = {0, 12, 18, 31, 39, 51};
  const std::vector<int> lengths = {5, 6, 4, 8, 12, 3};
  for (int i = 0; i < index.Count(); ++i) {
    EXPECT_EQ(index.Record(i).searchWord, words[static_cast<std::size_t>(i)]) << i;
    EXPECT_STREQ(index.Record(i).category, "noun") << i;
    EXPECT_EQ(index.Record(i).offset, offsets[static_cast<std::size_t>(i)]) << i;
    // A record runs to the next raw record, selected or not.
    EXPECT_EQ(index.Record(i).length, lengths[static_cast<std::size_t>(i)]) << i;
  }
  // The closing record marks the end of the entry texts.
  EXPECT_EQ(index.Record(index.Count()).offset, set.TransLength());

  // The first-two-letters table points at or before the first record of a
  // pair, and a letter no word begins with at the next letter's start.
  EXPECT_EQ(index.FirstTwoLetters('B', 'A'), 1);
  EXPECT_EQ(index.FirstTwoLetters('B', 'E'), 2);
  EXPECT_EQ(index.FirstTwoLetters('C', 'A'), 3);
  EXPECT_EQ(index.FirstTwoLetters('H', 'Z'), 3);
  EXPECT_EQ(index.FirstTwoLetters('Z', 'U'), 5);
  EXPECT_EQ(index.FirstTwoLetters('a', 'b'), 0);
  EXPECT_EQ(index.StartPosition("HAUS"), 3);
  EXPECT_EQ(index.StartPosition("B"), 1);
  EXPECT_EQ(index.StartPosition("1A"), 0);
}

// The header is known only after the records are selected: the closing
// record and a selected last record lose it, other records keep their length.
TEST(EntryIndexTest, HeaderComesOffTheLastRecordOnlyWhenItIsSelected) {
  SmallSet set = Letters();
  set.header = 100;
  for (const bool lastSelected : {true, false}) {
    CEntryIndex index;
    std::string problem;
    std::vector<bool> selected(set.words.size(), true);
    selected.back() = lastSelected;
    ASSERT_TRUE(set.Load(index, selected, problem)) << problem;
    const int last = index.Count() - 1;
    const int lengthBefore = index.Record(last).length;
    index.ApplyHeader(static_cast<int>(set.header));
    EXPECT_EQ(index.Record(index.Count()).offset, set.TransLength() - 100) << lastSelected;
    EXPECT_EQ(index.Record(last).length, lastSelected ? 3 : lengthBefore) << lastSelected;
    EXPECT_EQ(index.Record(0).length, 5);
  }
}

TEST(EntryIndexTest, DamagedRecordsAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> raw;  // 3 numbers a record
    std::size_t remainder;
    std::size_t bitmapBytes;
    std::int64_t transLength;
    const char* problem;
    int count;  // records counted after the failure
  };
  // Words "AB", "CD" at 0 and 3, the empty word at 6; categories "x" at 0.
  const std::vector<Case> cases = {
      {"remainder", {0, 0, 0}, 4, 1, 10, "index ends inside a record", 0},
      {"short bit map", std::vector<std::int32_t>(27, 0), 0, 1, 10, "selection too short", 0},
      {"word past the buffer", {0, 0, 0, 99, 0, 5}, 0, 1, 10, "record out of range: 1", 0},
      {"negative word", {-1, 0, 0}, 0, 1, 10, "record out of range: 0", 0},
      {"category past the buffer", {0, 3, 0}, 0, 1, 10, "record out of range: 0", 0},
      {"negative offset", {0, 0, -4}, 0, 1, 10, "record out of range: 0", 0},
      {"empty entry", {0, 0, 4, 3, 0, 4}, 0, 1, 10, "record out of range: 0", 0},
      {"past the file", {0, 0, 0, 3, 0, 4}, 0, 1, 3, "record out of range: 0", 0},
      {"over the record limit", {0, 0, 0}, 0, 1, 12001, "record out of range: 0", 0},
      {"empty word", {0, 0, 0, 3, 0, 2, 6, 0, 4}, 0, 1, 10, "sw not found ", 2},
  };
  for (const Case& c : cases) {
    CEntryIndex index;
    index.SetSearchWords(std::string("AB\0CD\0\0", 7) + '\0');
    index.SetCategories(std::string("x\0", 2) + '\0');
    index.SetRawRecords(c.raw, c.remainder);
    const std::vector<unsigned char> bitmap(c.bitmapBytes, 0xFF);
    std::string problem;
    EXPECT_FALSE(index.Select(bitmap.data(), bitmap.size(), c.transLength, 0, problem)) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(index.Count(), c.count) << c.name;
  }
}

// The bounds the walks skip to equal what a record-by-record walk finds, for
// keys before, inside, between and after the words; an unsorted index says so.
TEST(EntryIndexTest, BinarySearchBoundsMatchAWalk) {
  const SmallSet set = Letters();
  CEntryIndex index;
  std::string problem;
  ASSERT_TRUE(set.Load(index, std::vector<bool>(set.words.size(), true), problem)) << problem;
  index.PrepareSearchTables();
  ASSERT_TRUE(index.IsSorted());
  ASSERT_EQ(index.Searchable(), index.Count());
  const std::int64_t total = index.Count();
  for (const std::string key : {"A", "AAL", "AB", "B", "BERG", "BERGES", "C", "HAUS", "HAUSZ", "Z", "ZZ", "0"}) {
    for (std::int64_t from = 0; from < total; ++from) {
      std::int64_t up = from;
      while (up < total && CEntryIndex::ComparePrefix(index.Record(up).searchWord, key) < 0) ++up;
      EXPECT_EQ(index.FirstNotLower(from, total, key), up) << key << " " << from;
      std::int64_t down = from;
      while (down >= 0 && CEntryIndex::ComparePrefix(index.Record(down).searchWord, key) > 0) --down;
      EXPECT_EQ(index.LastNotHigher(from, key), down) << key << " " << from;
    }
  }
  // Containment implies the pair bits: a word's mask holds each part's.
  const std::uint64_t word = CEntryIndex::BytePairMask("HAUSTUER");
  for (const char* part : {"HAUS", "STU", "ER", "H"})
    EXPECT_EQ(CEntryIndex::BytePairMask(part) & ~word, 0u) << part;

  SmallSet unsorted = set;
  std::swap(unsorted.words[2], unsorted.words[5]);
  CEntryIndex other;
  ASSERT_TRUE(unsorted.Load(other, std::vector<bool>(unsorted.words.size(), true), problem)) << problem;
  other.PrepareSearchTables();
  EXPECT_FALSE(other.IsSorted());
}

}  // namespace
