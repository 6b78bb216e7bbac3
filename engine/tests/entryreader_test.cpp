// The entry reader on its own: over a .TRN of a few hundred entries (more
// than one window holds) every entry reads back as written, whichever way and
// however far ahead the reader is told to read, also in scattered order; a
// file that is gone or was cut short fails only the entries it lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EntryIndex.h"
#include "engine/EntryReader.h"
#include "engine/tests/fileset_support.h"
#include "foundation/Base64Coder.h"

namespace {

constexpr int kEntryCount = 300;
constexpr std::size_t kHeader = 40;

class EntryReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kEntryCount; ++i) {
      char word[16];
      std::snprintf(word, sizeof word, "W%04d", i);
      m_words += std::string(word) + '\0';
      // Lengths from 1 to 250 bytes, each entry's bytes its own.
      std::string text(static_cast<std::size_t>(1 + (i * 53) % 250), '\0');
      for (std::size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>((i * 7 + k * 13) & 0xFF);
      m_texts.push_back(text);
    }
    WriteFile(kEntryCount);
    std::vector<std::int32_t> raw;
    std::int32_t offset = 0;
    for (int i = 0; i < kEntryCount; ++i) {
      raw.insert(raw.end(), {i * 6, 0, offset});
      offset += static_cast<std::int32_t>(m_texts[static_cast<std::size_t>(i)].size());
    }
    m_index.SetSearchWords(m_words + '\0');
    m_index.SetCategories(std::string(1, '\0') + '\0');
    m_index.SetRawRecords(std::move(raw), 0);
    const std::vector<unsigned char> bitmap((kEntryCount + 7) / 8, 0xFF);
    std::string problem;
    const auto length = static_cast<std::int64_t>(kHeader) + offset;
    ASSERT_TRUE(m_index.Select(bitmap.data(), bitmap.size(), length, kHeader, problem)) << problem;
    m_index.ApplyHeader(static_cast<int>(kHeader));
  }

  // Writes the header and the first `entries` texts.
  void WriteFile(int entries) {
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out << std::string(kHeader, 'H');
    for (int i = 0; i < entries; ++i) out << m_texts[static_cast<std::size_t>(i)];
  }

  CEntryReader Reader() {
    return CEntryReader(m_index, kHeader, [this] {
      ++m_asked;
      return m_file.Refresh(m_path.string());
    });
  }

  std::string Read(CEntryReader& reader, int position, int direction, std::int64_t ahead) {
    std::string_view bytes;
    if (!reader.ReadBytes(position, direction, ahead, bytes)) return "<failed>";
    return std::string(bytes);
  }

  fileset_test::TempFolder m_folder{"entry-reader"};
  std::filesystem::path m_path = m_folder.Path() / "Set.TRN";
  std::string m_words;
  std::vector<std::string> m_texts;
  CEntryIndex m_index;
  CTransFile m_file;
  int m_asked = 0;
};

TEST_F(EntryReaderTest, EveryEntryReadsBackWhateverTheWindow) {
  struct Case {
    int direction;
    std::int64_t ahead;
  };
  for (const Case c : {Case{1, CEntryReader::kAll}, Case{1, 1}, Case{1, 0}, Case{1, 20}, Case{-1, CEntryReader::kAll},
                       Case{-1, 5}, Case{-1, 0}}) {
    CEntryReader reader = Reader();
    for (int k = 0; k < kEntryCount; ++k) {
      const int position = c.direction > 0 ? k : kEntryCount - 1 - k;
      // The walk's remaining count shrinks as it goes, as a page's does.
      const std::int64_t ahead =
          c.ahead == CEntryReader::kAll || c.ahead == 0 ? c.ahead : c.ahead - k % c.ahead;
      ASSERT_EQ(Read(reader, position, c.direction, ahead), m_texts[static_cast<std::size_t>(position)])
          << c.direction << " " << c.ahead << " at " << position;
    }
  }
  // Scattered reads through one window, and the stored text as base64.
  CEntryReader reader = Reader();
  for (int k = 0; k < kEntryCount; ++k) {
    const int position = (k * 37) % kEntryCount;
    const std::string& text = m_texts[static_cast<std::size_t>(position)];
    std::string expected;
    AppendBase64(expected, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    ASSERT_EQ(reader.ReadStored(position, k % 2 ? 1 : -1, 1 + k % 4), expected) << position;
  }
}

TEST_F(EntryReaderTest, OutOfRangeAndMissingFileFail) {
  CEntryReader reader = Reader();
  EXPECT_EQ(reader.ReadStored(-1), "");
  EXPECT_EQ(reader.ReadStored(kEntryCount), "");
  EXPECT_EQ(m_asked, 0);  // nothing in range: the file is not even asked for
  EXPECT_EQ(reader.ReadStored(3), reader.ReadStored(3));
  EXPECT_FALSE(reader.ReadStored(3).empty());
  EXPECT_EQ(m_asked, 1);  // once per reader

  std::filesystem::remove(m_path);
  CEntryReader gone = Reader();
  for (int position : {0, 1, kEntryCount - 1}) EXPECT_EQ(gone.ReadStored(position), "") << position;
  EXPECT_EQ(m_asked, 2);
}

// The file was cut short after the index was loaded: the window that would
// reach past its end falls back to the entry alone, and only the entries
// beyond the end fail.
TEST_F(EntryReaderTest, FileCutShortLosesOnlyTheEntriesPastItsEnd) {
  WriteFile(kEntryCount - 2);
  for (const int direction : {1, -1}) {
    CEntryReader reader = Reader();
    for (int position = kEntryCount - 12; position < kEntryCount; ++position) {
      const std::string expected =
          position < kEntryCount - 2 ? m_texts[static_cast<std::size_t>(position)] : "<failed>";
      EXPECT_EQ(Read(reader, position, direction, CEntryReader::kAll), expected) << direction << " " << position;
    }
  }
}

TEST_F(EntryReaderTest, TraceNamesTheStepsAndTheFile) {
  std::vector<std::string> lines;
  CEntryReader reader(
      m_index, kHeader, [this] { return m_file.Refresh(m_path.string()); },
      [&lines](const std::string& line) { lines.push_back(line); }, "Set.TRN");
  ASSERT_FALSE(reader.ReadStored(0).empty());
  ASSERT_FALSE(reader.ReadStored(1).empty());
  const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count("lock ok"), 1);
  EXPECT_EQ(count("openfile Set.TRN ok"), 2);
  EXPECT_EQ(count("id: 1"), 1);
  EXPECT_EQ(count("read ok"), 2);
}

}  // namespace
