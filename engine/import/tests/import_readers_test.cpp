// The readers of older user dictionaries on files written from the formats'
// layouts: store files in both forms, CSV lines, 97/2000 star records; and
// damaged copies of each (every prefix, every flipped bit), which must read
// cleanly or fail as a whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/import/ImportReaders.h"
#include "engine/import/UserDic2000Reader.h"
#include "engine/import/tests/import_fixtures_support.h"
#include "platform/testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;
using import_fixtures::kFitLength;
using import_fixtures::ServerId;
using import_fixtures::StarRecord;
using import_fixtures::StoreEntry;
using import_fixtures::StoreEntryBytes;
using import_fixtures::StoreHeader;
using import_fixtures::StoreRecord;

// Takes the fields in file order, so a table row reads like the line it stands for.
CImportEntry Entry(std::string word, std::string cat, std::string word2, std::string cat2) {
  return {std::move(word), std::move(cat), std::move(word2), std::move(cat2)};
}

// ---- ids ----

TEST(StoreImportIdTest, DateAndTimeFieldsAreCheckedAsAtoiReadsThem) {
  struct Case {
    const char* id;
    bool requireLength;
    bool passes;
  };
  // The pairs start at character 2: "1207311545000001" gives month 07, day 31, hour 15, minute 45,
  // second 00. In "12+73+1545000001" the month reads "+7" as 7 and the day reads "3+" as 3, since
  // digits stop at the sign. Most failing rows break a single field, so the row shows which bound
  // was missed.
  const Case cases[] = {
      {"1207311545000001", true, true},
      {"XY07311545000001", true, true},     // the year is not checked
      {"1200311545000001", true, false},    // month 00
      {"1213311545000001", true, false},    // month 13
      {"1207321545000001", true, false},    // day 32
      {"1207312445000001", true, false},    // hour 24
      {"1207311560000001", true, false},    // minute 60
      {"1207311545600001", true, false},    // second 60
      {"12 7 1 5 0 0 0001", true, true},    // a leading blank is skipped
      {"12+73+1545000001", true, true},     // a sign is allowed
      {"125x311545000001", true, true},     // reading stops at the "x": 5
      {"12-1311545000001", true, false},    // -1 is no month
      {"12O7311545000001", true, false},    // a letter reads as 0, no month
      {"120731154500", true, false},        // too short for the length rule
      {"120731154500", false, true},        // without it, twelve characters do
      {"1207311545", false, true},          // absent seconds read as 0, which is valid...
      {"1207", false, false},               // ...an absent day as 0, which is not
      {"12", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckStoreImportId(c.id, c.requireLength), c.passes) << c.id;
  }
}

// ---- store files ----

std::vector<StoreEntry> ThreeEntries() {
  // The common good input: the ids are full length and pass under either length rule, the second
  // entry has empty categories, and the third holds bytes above 7F. Tests copy this list and spoil
  // one field.
  return {{ServerId(1), "Haus", "n", "house", "n"},
          {ServerId(2), "Kupplung", "", "hitch", ""},
          {ServerId(3), "gr\xFC\xDF" "en", "v", "greet", "v"}};
}

std::string CurrentForm(const std::vector<StoreEntry>& entries, std::uint32_t version = 100) {
  std::string bytes = StoreHeader(version);
  for (const StoreEntry& entry : entries) bytes += StoreEntryBytes(entry);
  return bytes;
}

// This form has no header: the records follow each other directly, so three entries make 3 * 1222
// = 3666 bytes.
std::string EarlierForm(const std::vector<StoreEntry>& entries) {
  std::string bytes;
  for (const StoreEntry& entry : entries) bytes += StoreRecord(entry);
  return bytes;
}

// What both forms must yield from ThreeEntries; ids and statuses are absent because the import
// does not keep them.
const CImportEntryList kThreeImported = {Entry("Haus", "n", "house", "n"), Entry("Kupplung", "", "hitch", ""),
                                         Entry("gr\xFC\xDF" "en", "v", "greet", "v")};

TEST(StoreImportTest, BothFormsReadEveryEntryWithItsSides) {
  CImportEntryList entries;
  EXPECT_TRUE(ParseStoreImport(CurrentForm(ThreeEntries()), entries).Ok());
  EXPECT_EQ(entries, kThreeImported);
  // Reuses the filled list on purpose: if the parser did not empty it first, six entries would be
  // found here.
  EXPECT_TRUE(ParseStoreImport(EarlierForm(ThreeEntries()), entries).Ok());
  EXPECT_EQ(entries, kThreeImported);
}

TEST(StoreImportTest, TableOfFiles) {
  std::vector<StoreEntry> shortThirdId = ThreeEntries();
  // The fault sits in the last entry, so the expected count of 0 also proves that the two good
  // entries before it are dropped.
  shortThirdId[2].id = "1207";
  std::vector<StoreEntry> month13 = ThreeEntries();
  month13[2].id = "1213311545000003";
  std::vector<StoreEntry> noWord2 = ThreeEntries();
  noWord2[1].word2.clear();
  std::vector<StoreEntry> shortLaterIds = ThreeEntries();
  shortLaterIds[1].id = "120731154500";  // twelve characters: enough after the first record
  std::vector<StoreEntry> longLine = ThreeEntries();
  longLine[0].word = std::string(1500, 'a');  // longer than the store's own loader takes

  struct Case {
    const char* name;
    std::string bytes;
    ImportReadResult::Status status;
    std::size_t count;
  };
  // Kept as one string so that rows can cut its tail. Four bytes less leaves word2 as "gree" and
  // no cat2, so the third entry is incomplete and dropped. One byte less only removes the final
  // line feed, and the end of the file closes cat2 instead.
  const std::string current = CurrentForm(ThreeEntries());
  // Bytes without the magic are taken as the earlier form, which decides several rows: 1000 bytes
  // are too few for a record and give an empty success, while 1222 bytes of "x" make one record
  // whose month reads as 0 and fails. The row with swapped entries puts the twelve-character id
  // first, where the default rule asks for the length.
  const Case cases[] = {
      {"header only", StoreHeader(), ImportReadResult::kOk, 0},
      {"empty file", "", ImportReadResult::kOk, 0},
      {"version 101", CurrentForm(ThreeEntries(), 101), ImportReadResult::kFormatError, 0},
      {"third id of four characters", CurrentForm(shortThirdId), ImportReadResult::kFormatError, 0},
      {"third id with month 13", CurrentForm(month13), ImportReadResult::kFormatError, 0},
      {"entry without word2", CurrentForm(noWord2), ImportReadResult::kFormatError, 0},
      {"truncated last entry", current.substr(0, current.size() - 4), ImportReadResult::kOk, 2},
      {"last line without line feed", current.substr(0, current.size() - 1), ImportReadResult::kOk, 3},
      {"line of 1500 bytes", CurrentForm(longLine), ImportReadResult::kOk, 3},
      {"1000 bytes without header", std::string(1000, 'x'), ImportReadResult::kOk, 0},
      {"earlier form, later ids short", EarlierForm(shortLaterIds), ImportReadResult::kOk, 3},
      {"earlier form, first id short", EarlierForm({shortLaterIds[1], shortLaterIds[0]}),
       ImportReadResult::kFormatError, 0},
      {"earlier form, month 13 in the third", EarlierForm(month13), ImportReadResult::kFormatError, 0},
      {"earlier form, short tail", EarlierForm(ThreeEntries()) + std::string(1221, 'x'), ImportReadResult::kOk, 3},
      {"earlier form, 1222 bytes of garbage", std::string(1222, 'x'), ImportReadResult::kFormatError, 0},
  };
  for (const Case& c : cases) {
    // Starts with a stale entry, so a parser that only appends would give a count one too high,
    // and a failure that leaves the list alone would show as well.
    CImportEntryList entries = {Entry("old", "", "old", "")};
    const ImportReadResult result = ParseStoreImport(c.bytes, entries);
    EXPECT_EQ(result.m_status, c.status) << c.name;
    EXPECT_EQ(entries.size(), c.count) << c.name;
  }
}

TEST(StoreImportTest, TheConsoleAsksTheLengthOfEveryEarlierFormId) {
  std::vector<StoreEntry> shortLaterIds = ThreeEntries();
  shortLaterIds[1].id = "120731154500";
  CImportEntryList entries;
  // The same bytes are read under both rules, so only the rule can explain the different outcome.
  // This first call also fills the list, which makes the check for an empty list after the failure
  // meaningful.
  EXPECT_TRUE(ParseStoreImport(EarlierForm(shortLaterIds), entries, StoreIdLengthRule::kFirstRecord).Ok());
  EXPECT_EQ(ParseStoreImport(EarlierForm(shortLaterIds), entries, StoreIdLengthRule::kEveryRecord).m_status,
            ImportReadResult::kFormatError);
  EXPECT_TRUE(entries.empty());
}

TEST(StoreImportTest, FixedFieldsWithoutZeroByteAreTakenWhole) {
  // A text of 300 bytes fills its field to the last byte and leaves no room for a zero, so the
  // reader has to stop at the field's width. Each field uses its own letter: a read that ran on
  // would bring "c" into the word.
  StoreEntry full{ServerId(1), std::string(300, 'w'), std::string(300, 'c'), std::string(300, 'v'), ""};
  CImportEntryList entries;
  // Asserted rather than expected, because the lines below index the first entry.
  ASSERT_TRUE(ParseStoreImport(StoreRecord(full), entries).Ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].word, std::string(300, 'w'));
  EXPECT_EQ(entries[0].cat, std::string(300, 'c'));
  EXPECT_EQ(entries[0].word2, std::string(300, 'v'));
  EXPECT_EQ(entries[0].cat2, "");
}

// Every prefix and every flipped bit of a good file reads without fault:
// either OK with sound entries, or failed with none.
template <typename Parse>
void DamagedCopiesReadCleanly(const std::string& good, Parse parse) {
  // Success does not mean the data is unchanged: a flipped bit may alter a letter or lose an
  // entry. So only what holds for any accepted entry is checked, that both words are present.
  auto check = [&](const std::string& bytes, const std::string& what) {
    CImportEntryList entries;
    const ImportReadResult result = parse(bytes, entries);
    if (!result.Ok()) {
      EXPECT_TRUE(entries.empty()) << what;
      return;
    }
    for (const CImportEntry& entry : entries) {
      EXPECT_FALSE(entry.word.empty()) << what;
      EXPECT_FALSE(entry.word2.empty()) << what;
    }
  };
  // Starts with the empty file and stops one byte short of the whole one, which other tests cover.
  for (std::size_t length = 0; length < good.size(); ++length) check(good.substr(0, length), "prefix");
  for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
    // A fresh copy for each bit, so exactly one bit differs from the good file. Bit 13, for
    // example, is byte 1 with mask 1 << 5.
    std::string bytes = good;
    bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
    check(bytes, "bit " + std::to_string(bit));
  }
}

TEST(StoreImportTest, DamagedCopiesReadCleanly) {
  // A lambda, not the function's address, because a call through a pointer could not use the
  // default for the third argument.
  auto parse = [](const std::string& bytes, CImportEntryList& entries) { return ParseStoreImport(bytes, entries); };
  // A flip within the first four bytes destroys the magic, so the file is read as the earlier
  // form; being shorter than 1222 bytes it then gives no entries and still succeeds.
  DamagedCopiesReadCleanly(CurrentForm(ThreeEntries()), parse);
  // Two records are enough to reach both the first-record rule and the later one, and keep the run
  // small: 2444 bytes mean 19552 flipped copies.
  DamagedCopiesReadCleanly(EarlierForm({ThreeEntries()[0], ThreeEntries()[1]}), parse);
}

TEST(StoreImportTest, FilesThatCannotBeReadAreNotFound) {
  TempFolder dir("import-readers");
  CImportEntryList entries;
  EXPECT_EQ(ReadStoreImportFile(dir.Path() / "missing.txt", entries).m_status, ImportReadResult::kFileNotFound);
  // A folder exists but is not a regular file, and the store reader reports it just like a missing
  // one.
  EXPECT_EQ(ReadStoreImportFile(dir.Path(), entries).m_status, ImportReadResult::kFileNotFound);
  ASSERT_TRUE(import_fixtures::WriteFile(dir.Path() / "userdeen.txt", CurrentForm(ThreeEntries())));
  EXPECT_TRUE(ReadStoreImportFile(dir.Path() / "userdeen.txt", entries).Ok());
  EXPECT_EQ(entries, kThreeImported);
  // Too large for a user dictionary: refused before it is read.
  std::string bytes;
  // The limit of 10 bytes is below the file's size, so the size check can be tested without
  // writing a file of 64 megabytes.
  EXPECT_EQ(ReadImportFileBytes(dir.Path() / "userdeen.txt", bytes, 10).m_status, ImportReadResult::kFormatError);
}

// ---- CSV ----

TEST(CsvImportTest, TableOfLines) {
  struct Case {
    const char* line;
    bool valid;
    CImportEntry entry;
  };
  // The line is trimmed before it is split, and each field again afterwards. The row with a;b in
  // quotes first loses its opening quote, then splits into a, b\", c, d and e; the field trim
  // removes the quote after b, and e lies past the fourth semicolon and is ignored. For rows that
  // are not valid the entry is left empty and not compared.
  const Case cases[] = {
      {"Kupplung;;hitch;;", true, Entry("Kupplung", "", "hitch", "")},
      {"Kupplung;Eisenbahn;coupling;railroad;", true, Entry("Kupplung", "Eisenbahn", "coupling", "railroad")},
      {"Kupplung;Eisenbahn;coupling;railroad", true, Entry("Kupplung", "Eisenbahn", "coupling", "railroad")},
      {"Kupplung;Eisenbahn;coupling;railroad;more;fields", true,
       Entry("Kupplung", "Eisenbahn", "coupling", "railroad")},
      {"\"Haus\";\"n\";\"house\";\"n\"", true, Entry("Haus", "n", "house", "n")},
      {"  Haus ;\tn\t; house ; n \r", true, Entry("Haus", "n", "house", "n")},
      {"\"a;b\";c;d;e", true, Entry("a", "b", "c", "d")},  // quotes protect nothing
      {"\"x\"y\";;z;", true, Entry("x\"y", "", "z", "")},   // quotes only go at the ends
      {"a;b;c", false, {}},                                 // word2 needs a third ";"
      {"a;b", false, {}},
      {"Kupplung", false, {}},
      {";;;", false, {}},
      {";x;y;z", false, {}},
  };
  for (const Case& c : cases) {
    CImportEntryList entries;
    const ImportReadResult result = ParseCsvImport(c.line, entries);
    if (c.valid) {
      ASSERT_TRUE(result.Ok()) << c.line;
      ASSERT_EQ(entries.size(), 1u) << c.line;
      EXPECT_EQ(entries[0], c.entry) << c.line;
    } else {
      EXPECT_EQ(result.m_status, ImportReadResult::kInvalidLine) << c.line;
      // The detail is the line after trimming but before splitting. Semicolons are not trimmed, so
      // \";;;\" comes back whole.
      EXPECT_EQ(result.m_detail, TrimImportText(c.line)) << c.line;
      EXPECT_TRUE(entries.empty());
    }
  }
}

TEST(CsvImportTest, FilesSkipBlankLinesAndStopAtTheFirstInvalidOne) {
  CImportEntryList entries;
  // Three of these lines are blank in different ways: blanks before a CR, only quotes and a tab,
  // and nothing at all. The last line has no line feed and must still be read.
  ASSERT_TRUE(ParseCsvImport("Haus;n;house;n\r\n  \r\n\"\"\t\"\n\nBaum;m;tree;n", entries).Ok());
  EXPECT_EQ(entries, (CImportEntryList{Entry("Haus", "n", "house", "n"), Entry("Baum", "m", "tree", "n")}));

  // A file of blank lines only is a success without entries, not an invalid line.
  ASSERT_TRUE(ParseCsvImport(" \n\t\n\"\"\n", entries).Ok());
  EXPECT_TRUE(entries.empty());

  // The first line is good and the second lacks word2, so the whole file fails. In the detail the
  // outer blanks, the opening quote and the CR are gone, while the quote after Baum stays because
  // it is not at an end of the line.
  const ImportReadResult bad = ParseCsvImport("Haus;n;house;n\r\n  \"Baum\";m \r\nMaus;f;mouse;n\r\n", entries);
  EXPECT_EQ(bad.m_status, ImportReadResult::kInvalidLine);
  EXPECT_EQ(bad.m_detail, "Baum\";m");
  EXPECT_TRUE(entries.empty());
}

TEST(CsvImportTest, AMissingFileIsNotFound) {
  TempFolder dir("import-readers");
  // The stale entry shows that the list is emptied even when there is no file to parse.
  CImportEntryList entries = {Entry("old", "", "old", "")};
  EXPECT_EQ(ReadCsvImportFile(dir.Path() / "words.csv", entries).m_status, ImportReadResult::kFileNotFound);
  EXPECT_TRUE(entries.empty());
  ASSERT_TRUE(import_fixtures::WriteFile(dir.Path() / "words.csv", "Kupplung;;hitch;;\r\n"));
  EXPECT_TRUE(ReadCsvImportFile(dir.Path() / "words.csv", entries).Ok());
  EXPECT_EQ(entries, (CImportEntryList{Entry("Kupplung", "", "hitch", "")}));
}

TEST(CsvImportTest, AnExportedFileReadsBackWithItsHeaderAsOneMoreEntry) {
  CImportEntryList entries;
  // The header row has a text in the first and third column, so it meets the same rule as any word
  // pair and is not skipped. The byte E4 followed by \"r\" is not valid UTF-8, which keeps this
  // text as Windows-1252.
  ASSERT_TRUE(ParseCsvImport("\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n\"B\xE4r\";\"m\";\"bear\";\"n\"\r\n", entries).Ok());
  EXPECT_EQ(entries, (CImportEntryList{Entry("Word", "Cat", "Word2", "Cat2"), Entry("B\xE4r", "m", "bear", "n")}));
}

TEST(CsvImportTest, Utf8FilesBecomeWindows1252) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: written together, BF and the \"B\" of the word would become one escape. The split
  // changes nothing in the bytes.
  const Case cases[] = {
      {"B\xC3\xA4r;;bear;", "B\xE4r;;bear;"},                        // UTF-8 without mark
      {"\xEF\xBB\xBF" "B\xC3\xA4r;;bear;", "B\xE4r;;bear;"},         // with the byte-order mark
      {"\xEF\xBB\xBF" "Haus;;house;", "Haus;;house;"},                // the mark alone
      {"\xE2\x82\xAC;;euro;", "\x80;;euro;"},                         // the euro sign has a 1252 byte
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA;;Lodz;", "?\xF3" "d?;;Lodz;"},  // characters 1252 lacks become "?"
      {"B\xE4r;;bear;", "B\xE4r;;bear;"},                            // Windows-1252 stays as it is
      {"Haus;;house;", "Haus;;house;"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvTextTo1252(c.bytes), c.text) << c.bytes;
  CImportEntryList entries;
  // Checks that the parser converts by itself; otherwise the three bytes of the mark would stand
  // at the start of the first word.
  ASSERT_TRUE(ParseCsvImport("\xEF\xBB\xBF" "B\xC3\xA4r;m;bear;n\n", entries).Ok());
  EXPECT_EQ(entries, (CImportEntryList{Entry("B\xE4r", "m", "bear", "n")}));
}

TEST(CsvImportTest, DamagedCopiesReadCleanly) {
  // Prefixes often end inside a line: the first six bytes are \"Haus;n\", which has no word2 and
  // must fail with an empty list. The third line holds a Windows-1252 byte, so the damage also
  // meets the choice of encoding.
  DamagedCopiesReadCleanly("Haus;n;house;n\r\n\"Kupplung\";;\"hitch\";;\r\nB\xE4r;m;bear;n\n",
                           [](const std::string& bytes, CImportEntryList& entries) {
                             return ParseCsvImport(bytes, entries);
                           });
}

// ---- 97/2000 ----

struct Pair {
  std::uint16_t id;
  std::string german, english, category;
  bool operator<(const Pair& other) const { return id < other.id; }
  bool operator==(const Pair&) const = default;
};

// Collects the entries in map order, by ascending id, whatever order the records had in the file.
std::vector<Pair> ReadPairs(const std::string& bytes) {
  CUserDic2000Reader reader;
  EXPECT_TRUE(reader.ReadBytes(bytes));
  std::vector<Pair> pairs;
  Pair pair;
  // One Pair serves as the output of every call. The call that ends the loop clears it, which the
  // two checks after the loop rely on.
  for (bool more = reader.GetFirstEntry(pair.id, pair.german, pair.english, pair.category); more;
       more = reader.GetNextEntry(pair.id, pair.german, pair.english, pair.category)) {
    pairs.push_back(pair);
  }
  EXPECT_EQ(pair.id, 0);
  EXPECT_EQ(pair.german, "");
  return pairs;
}

TEST(UserDic2000ReaderTest, TableOfFiles) {
  // With its end byte the 256-byte word takes exactly the 257 bytes the reader looks through; one
  // more letter puts the end byte out of reach and the word counts as empty.
  const std::string word256(256, 'a');
  const std::string word257(257, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Pair> pairs;
  };
  // In the row with junk, a lone FA stands right before a record, so a mark seems to start one
  // byte early. The tag read there begins with a filler blank, does not match, and the scan moves
  // one byte to the real record. In the row with length 0 the scan also moves by one, but FA 00 is
  // no mark, so the record is not read twice. The id bytes 34 12 give 0x12 * 256 + 0x34 = 4660.
  const Case cases[] = {
      {"a German and an English record", StarRecord(5, "GER", "Haus", "n") + StarRecord(5, "ENG", "house", "n"),
       {{5, "Haus", "house", "n"}}},
      {"the last record decides the category",
       StarRecord(5, "GER", "Haus", "Bau") + StarRecord(5, "ENG", "house", "", kFitLength, false),
       {{5, "Haus", "house", ""}}},
      {"only German", StarRecord(7, "GER", "Baum", "m"), {{7, "Baum", "", "m"}}},
      {"tags in any case", StarRecord(1, "ger", "Maus", "f") + StarRecord(1, "Eng", "mouse", "n"),
       {{1, "Maus", "mouse", "n"}}},
      {"other tag", StarRecord(1, "FRA", "maison", "f") + std::string(30, '\0'), {}},
      {"id bytes 34 12", StarRecord(0x1234, "GER", "a", "") + StarRecord(0x1234, "ENG", "b", ""),
       {{4660, "a", "b", ""}}},
      {"records apart, paired in the map", StarRecord(2, "ENG", "two", "") + "junk\xFA" + StarRecord(1, "GER", "eins", "") +
           StarRecord(2, "GER", "zwei", "") + StarRecord(1, "ENG", "one", ""),
       {{1, "eins", "one", ""}, {2, "zwei", "two", ""}}},
      {"256-byte word", StarRecord(3, "GER", word256, "") + StarRecord(3, "ENG", "x", ""), {{3, word256, "x", ""}}},
      {"257-byte word is empty: skipped", StarRecord(3, "GER", word257, "") + StarRecord(3, "ENG", "x", ""),
       {{3, "", "x", ""}}},
      {"no 08 after the word: no category",
       StarRecord(4, "GER", "Tisch", "", kFitLength, false) + "\x08" "junk\x01" + StarRecord(4, "ENG", "table", "",
                                                                                              kFitLength, false),
       {{4, "Tisch", "table", ""}}},
      {"length byte 0 reads the record once", StarRecord(6, "GER", "T\xFCr", "f", 0) + StarRecord(6, "ENG", "door", "n"),
       {{6, "T\xFCr", "door", "n"}}},
      {"a second German record removes the entry",
       StarRecord(8, "GER", "a", "") + StarRecord(8, "GER", "b", "") + StarRecord(9, "GER", "c", ""),
       {{9, "c", "", ""}}},
      {"22 bytes hold no record", StarRecord(1, "GER", "a", "").substr(0, 22), {}},
      {"a word ended by the end of the file", StarRecord(1, "GER", "abc", "").substr(0, 29) , {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPairs(c.bytes), c.pairs) << c.name;
  }
}

TEST(UserDic2000ReaderTest, ImportTakesPairsWithBothWordsAndCleansTheirEnds) {
  TempFolder dir("import-readers");
  // Each id covers one case: 1 is a full pair with line breaks, quotes and blanks; 2 has no
  // English record; 3 has a German word that trims to nothing; 4 has an English word made only of
  // blanks and a line break. The reader itself delivers all four, and the import leaves out the
  // last three.
  const std::string bytes = StarRecord(1, "GER", " \"Haus\r\nt\xFCr\"\t", "Bau\r\nwesen ") +
                            StarRecord(1, "ENG", "house\r\ndoor", "Bau\r\nwesen ") +
                            StarRecord(2, "GER", "nur deutsch", "") + StarRecord(3, "GER", " \" ", "") +
                            StarRecord(3, "ENG", "blank", "") + StarRecord(4, "GER", "leeres Englisch", "") +
                            StarRecord(4, "ENG", " \r\n ", "");  // empty once CR LF is a blank
  ASSERT_TRUE(import_fixtures::WriteFile(dir.Path() / "user.dic", bytes));
  CImportEntryList entries;
  ASSERT_TRUE(Read2000ImportFile(dir.Path() / "user.dic", entries).Ok());
  // The category keeps its trailing blank, because only the words are trimmed; in the category
  // just the line break is replaced.
  EXPECT_EQ(entries, (CImportEntryList{Entry("Haus t\xFCr", "Bau wesen ", "house door", "Bau wesen ")}));
}

TEST(UserDic2000ReaderTest, MissingAndUnreadableFilesAreReported) {
  TempFolder dir("import-readers");
  CUserDic2000Reader reader;
  EXPECT_FALSE(reader.SetFileName(""));
  EXPECT_FALSE(reader.SetFileName((dir.Path() / "missing").string()));
  CImportEntryList entries;
  EXPECT_EQ(Read2000ImportFile(dir.Path() / "missing", entries).m_status, ImportReadResult::kFileNotFound);

  // A folder exists but cannot be read as a file: the open failure with the reason.
  ASSERT_TRUE(reader.SetFileName(dir.Path().string()));
  EXPECT_FALSE(reader.ReadFile());
  const std::string error = reader.GetError();
  // Searching backwards from position 0 can only match at the start, so this checks how the text
  // begins. The reason must stand in both halves, since each language part has its own
  // placeholder.
  EXPECT_EQ(error.rfind("Eingabedatei konnte nicht ge\xF6" "ffnet werden!\nFehler Is a directory!|", 0), 0u) << error;
  EXPECT_NE(error.find("|Input file could not be openend!\nError Is a directory!"), std::string::npos) << error;
  // The first call took the text away, so the second has nothing left to return.
  EXPECT_EQ(reader.GetError(), "");

  // Unlike the store reader, this import reports a folder as a reader error and passes the text
  // on, while a missing path above is a plain kFileNotFound.
  const ImportReadResult result = Read2000ImportFile(dir.Path(), entries);
  EXPECT_EQ(result.m_status, ImportReadResult::kReaderError);
  EXPECT_NE(result.m_detail.find("Is a directory"), std::string::npos);
}

TEST(UserDic2000ReaderTest, DamagedCopiesReadCleanly) {
  // Mixes records with and without a category, so cuts and flips reach both endings of a record.
  const std::string good = StarRecord(5, "GER", "Haus", "n") + StarRecord(5, "ENG", "house", "n") +
                           StarRecord(6, "GER", "Baum", "", kFitLength, false) + StarRecord(6, "ENG", "tree", "m");
  // Damage is not an error for this reader, so there is no status to test, only the shape of what
  // it delivers. An entry may lack one word, for instance when a flipped id bit separates a pair,
  // but not both, because only a record with a non-empty word creates one.
  auto check = [](const std::string& bytes) {
    for (const Pair& pair : ReadPairs(bytes)) {
      EXPECT_FALSE(pair.german.empty() && pair.english.empty());
      for (const std::string* text : {&pair.german, &pair.english, &pair.category}) {
        // The search for the end byte covers 257 bytes, which leaves 256 for the text.
        EXPECT_LE(text->size(), 256u);
        EXPECT_EQ(text->find('\x01'), std::string::npos);
      }
    }
  };
  for (std::size_t length = 0; length < good.size(); ++length) check(good.substr(0, length));
  for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::string bytes = good;
    bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
    check(bytes);
  }
}

// ---- items ----

TEST(InsertItemsTest, EveryTextTravelsHexCodedInListOrder) {
  // No entries must give no text at all, not an empty element.
  EXPECT_EQ(BuildInsertItems({}), "");
  // The bytes are coded as they stand in Windows-1252, two capital hex digits each: D6 and \"l\"
  // become D66C, and the markup characters become 3C263E. An empty text keeps its element, so the
  // four fields are present in both items.
  EXPECT_EQ(BuildInsertItems({Entry("\xD6l", "<&>", "oil", ""), Entry("a", "b", "c", "d")}),
            "<userword type=\"insert\"><word>D66C</word><cat>3C263E</cat><word2>6F696C</word2><cat2></cat2>"
            "</userword><userword type=\"insert\"><word>61</word><cat>62</cat><word2>63</word2><cat2>64</cat2>"
            "</userword>");
}

}  // namespace
