/*
 * Checks a byte-code compressor that replaces frequent letter sequences with single codes, and the
 * expansion that undoes it. Expansion can run in two ways, through a prebuilt table or through one
 * pass per entry, and the tests demand the same bytes from both. The built-in lists are loaded
 * once and shared read-only, while tests that add entries make their own tables. A table that has
 * gained entries but has not been rebuilt takes the pass way, so leaving out BuildExpansionTable
 * is how a test selects it. Texts for round trips must hold no code byte, since expansion would
 * turn such a byte into a sequence.
 */
#include "engine/CodeTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Plain ASCII ranges, independent of locale: a byte such as 0xC4 does not count as a letter and
// may therefore serve as a code.
bool IsAsciiLetter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Holds the four built-in lists with their expansion tables built, so Expand on them goes by
// table. Tests that need the pass way load or copy a list and leave it unbuilt.
struct LoadedLists {
  CCodeTable germanText, otherText, germanSearch, otherSearch;
  LoadedLists() {
    LoadStaticCodeTables(&germanText, &otherText, &germanSearch, &otherSearch);
    germanText.BuildExpansionTable();
    otherText.BuildExpansionTable();
    germanSearch.BuildExpansionTable();
    otherSearch.BuildExpansionTable();
  }
};

const LoadedLists& Lists() {
  // Built on the first call and kept for the whole run; being const, no test can add an entry and
  // so change what later tests see.
  static const LoadedLists lists;
  return lists;
}

// Compresses `text` with its NUL and expands it again through both ways of
// expanding; returns the expansion by table (after checking the pass way
// gives the same).
std::string RoundTrip(const CCodeTable& built, const CCodeTable& stale, const std::string& text) {
  std::string withNul = text + '\0';
  const std::string coded = built.Compress(withNul);
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do not
  // compile in a function that returns a string.
  EXPECT_LE(coded.size(), withNul.size());
  EXPECT_EQ(stale.Compress(withNul), coded);
  // Starts as true so that the check below proves Expand clears it. The capacity is exactly the
  // original length with its NUL, so a single byte too many would count as truncation.
  bool truncated = true;
  const std::string byTable = built.Expand(coded, withNul.size(), &truncated);
  EXPECT_FALSE(truncated);
  EXPECT_EQ(stale.Expand(coded, withNul.size()), byTable);
  return byTable;
}

// Builds a string from byte values. Appending one char at a time keeps a 0 as content, where a C
// string literal would end at it.
std::string Seq(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(CodeTable, EmptyTableLeavesEveryTextUnchanged) {
  CCodeTable table;
  EXPECT_TRUE(table.IsExpansionTableCurrent());
  std::string all;
  // Counts down so that all 256 values occur and the NUL comes last, where a text has its
  // terminator.
  for (int b = 255; b >= 0; --b) all += static_cast<char>(b);
  EXPECT_EQ(table.Compress(all), all);
  EXPECT_EQ(table.Expand(all, all.size()), all);
  table.BuildExpansionTable();
  EXPECT_EQ(table.Expand(all, all.size()), all);
}

TEST(CodeTable, BuiltInListsKeepTheirInvariants) {
  struct Case {
    const char* name;
    const CCodeTable* table;
    int count;
    bool (*codeAllowed)(int);
  };
  // The search lists must leave A to Z (65 to 90) free for the words themselves. Codes 1 to 64 and
  // 91 to 100 make exactly 74, so with distinct codes the second search list uses up its whole
  // range, as the first does with 1 to 50.
  const Case cases[] = {
      {"german text", &Lists().germanText, 145, [](int b) { return b >= 1 && b <= 255 && !IsAsciiLetter(b); }},
      {"other text", &Lists().otherText, 137, [](int b) { return b >= 1 && b <= 255 && !IsAsciiLetter(b); }},
      {"german search", &Lists().germanSearch, 50, [](int b) { return b >= 1 && b <= 50; }},
      {"other search", &Lists().otherSearch, 74, [](int b) { return (b >= 1 && b <= 64) || (b >= 91 && b <= 100); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CCodeTable& table = *c.table;
    ASSERT_EQ(table.GetCount(), c.count);
    // Codes of the entries before i. The current code goes in only after its sequence has been
    // checked, so an entry that holds its own code fails as well.
    std::set<int> earlier;
    for (int i = 0; i < table.GetCount(); ++i) {
      const int code = table.GetCode(i);
      const std::string_view seq = table.GetSequence(i);
      SCOPED_TRACE("code " + std::to_string(code));
      EXPECT_TRUE(c.codeAllowed(code));
      EXPECT_FALSE(earlier.count(code)) << "code used twice";
      EXPECT_GE(seq.size(), 1u);
      // Tighter than AddEntry, which accepts up to 11 bytes.
      EXPECT_LE(seq.size(), 8u);
      // A sequence holds codes of earlier entries only, so expansion can undo it.
      for (unsigned char b : seq)
        if (table.IsCode(b)) {
          EXPECT_TRUE(earlier.count(b)) << "sequence holds code " << int(b);
        }
      earlier.insert(code);
    }
  }
}

TEST(CodeTable, BuiltInListsHoldTheFixedRows) {
  struct Row {
    const CCodeTable* table;
    int code;
    std::string sequence;
  };
  const CCodeTable* de = &Lists().germanText;
  const CCodeTable* en = &Lists().otherText;
  const CCodeTable* deSearch = &Lists().germanSearch;
  const CCodeTable* enSearch = &Lists().otherSearch;
  // Sequences are given as stored, with earlier codes inside them: {5, 'T'} stands for "EIT"
  // because code 5 is "EI".
  const Row rows[] = {
      {de, 1, "er"}, {de, 2, "in"}, {de, 3, " {bUS}b"}, {de, 6, " {bGB}b"}, {de, 7, "st"},
      {de, 11, Seq({2, 'g'})}, {de, 27, " of "}, {de, 62, Seq({'s', 'y', 7, 'e', 'm'})}, {de, 92, "{bobs.}b"},
      {en, 1, " [f]"}, {en, 4, " [m]"}, {en, 6, " [n]"}, {en, 26, "{bUS}b"}, {en, 60, "{bGB}b"},
      {en, 131, "ahrzeug"},
      {deSearch, 1, "ER"}, {deSearch, 2, "SCH"}, {deSearch, 4, "UNG"}, {deSearch, 5, "EI"},
      {deSearch, 21, "FAHR"}, {deSearch, 35, Seq({5, 'T'})},
      {enSearch, 1, "IN"}, {enSearch, 2, "TION"}, {enSearch, 5, Seq({1, 'G'})}, {enSearch, 31, "IGH"},
  };
  for (const Row& row : rows) {
    // Entries are searched by code, since a code is not its index. Without this flag a code
    // missing from the list would skip the comparison and pass unnoticed.
    bool found = false;
    for (int i = 0; i < row.table->GetCount(); ++i) {
      if (row.table->GetCode(i) != row.code) continue;
      found = true;
      EXPECT_EQ(row.table->GetSequence(i), row.sequence) << "code " << row.code;
    }
    EXPECT_TRUE(found) << "code " << row.code;
  }
}

TEST(CodeTable, GermanListCompressesSystemAndIngToOneByte) {
  const CCodeTable& de = Lists().germanText;
  // "st" becomes 7 first, giving s y 7 e m, which is the sequence of code 62. Likewise "in"
  // becomes 2, and 2 g becomes 11. The explicit lengths keep the NUL in the strings.
  EXPECT_EQ(de.Compress(std::string("system\0", 7)), Seq({62, 0}));
  EXPECT_EQ(de.Compress(std::string("ing\0", 4)), Seq({11, 0}));
  EXPECT_EQ(de.Expand(Seq({62, 0}), 100), std::string("system\0", 7));
  EXPECT_EQ(de.Expand(Seq({11, 0}), 100), std::string("ing\0", 4));
}

// The characters the entry texts may hold are exactly the bytes that are
// neither a code nor an ASCII letter; the header lists them.
TEST(CodeTable, EntryTextListsLeaveTheDocumentedCharactersToTheTexts) {
  // These are 58 characters: 255 non-zero bytes less 52 letters less the 145 codes of the German
  // list. The other list has 137 codes, which leaves 66, hence the 8 extra ones.
  const std::string germanFree =
      " !\"$%&'()*+,-./0123456789:;=?[]{|}~\x80\x96\xA7\xB0"
      "\xC4\xD6\xDC\xDF\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xED\xF1\xF3\xF4\xF6\xFA\xFC";
  const std::string otherExtra = "#@_\xC9\xEB\xEE\xEF\xFB";
  auto freeBytes = [](const CCodeTable& table) {
    std::set<unsigned char> free;
    for (int b = 1; b < 256; ++b)
      if (!IsAsciiLetter(b) && !table.IsCode(static_cast<unsigned char>(b))) free.insert(static_cast<unsigned char>(b));
    return free;
  };
  // Conversion to unsigned char matters where char is signed: '\x80' is stored as 128, the same
  // value freeBytes yields.
  std::set<unsigned char> expected(germanFree.begin(), germanFree.end());
  EXPECT_EQ(freeBytes(Lists().germanText), expected);
  // Extends the same set, so the German comparison has to come before this.
  expected.insert(otherExtra.begin(), otherExtra.end());
  EXPECT_EQ(freeBytes(Lists().otherText), expected);
}

TEST(CodeTable, BuiltInListsRoundTripEntryTexts) {
  CCodeTable staleDe, staleEn;
  LoadStaticCodeTables(&staleDe, &staleEn, nullptr, nullptr);
  // Some literals are split after a hex escape because the escape would otherwise swallow a
  // following hex digit, as in "\xDF" "e".
  const std::string texts[] = {
      "",
      "Stra\xDF" "e {gf}g",
      "H\xE4user {gpl}g|M\xFC" "ckenschw\xE4rme {gpl}g",
      "colour {bGB}b|color {bUS}b|thou {bobs.}b",
      "Entwicklungsgeschwindigkeit {gf}g; Ausschreibungsunterlagen {gpl}g",
      "the system of measuring things; 3,5 \x80 / 20 \xB0" "C \x96 \xA7 12",
      "{u5 km}u/h {gpart}g {gmpl}g {gfpl}g {gnpl}g {x}x",
      std::string(3000, 'e') + std::string(500, ' ') + "ingingingsystemsystem",
      "Caf\xE9 cr\xE8me br\xFBl\xE9",  // the German list takes \xFB as a code, the other one leaves it free
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    bool deOk = true;
    for (unsigned char b : text) deOk = deOk && !Lists().germanText.IsCode(b);
    if (deOk) {
      EXPECT_EQ(RoundTrip(Lists().germanText, staleDe, text), text + '\0');
    }
    bool enOk = true;
    for (unsigned char b : text) enOk = enOk && !Lists().otherText.IsCode(b);
    if (enOk) {
      EXPECT_EQ(RoundTrip(Lists().otherText, staleEn, text), text + '\0');
    }
    // A text skipped for both lists would test nothing, so each must suit at least one.
    EXPECT_TRUE(deOk || enOk);
  }
}

TEST(CodeTable, BuiltInListsRoundTripRandomTexts) {
  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937 random(20121217);
  const CCodeTable* tables[] = {&Lists().germanText, &Lists().otherText, &Lists().germanSearch,
                                &Lists().otherSearch};
  for (const CCodeTable* table : tables) {
    // Copies the entries in list order, which decides how a text is compressed, and stays unbuilt
    // so that its Expand works by passes.
    CCodeTable stale;
    for (int i = 0; i < table->GetCount(); ++i) stale.AddEntry(table->GetCode(i), table->GetSequence(i));
    // The search-word lists compress capital letters only.
    std::vector<char> alphabet;
    const bool search = table == &Lists().germanSearch || table == &Lists().otherSearch;
    // Leaves out 0, which RoundTrip adds as the terminator, and the code bytes, which would not
    // come back unchanged.
    for (int b = 1; b < 256; ++b) {
      if (table->IsCode(static_cast<unsigned char>(b))) continue;
      if (search && !(b >= 'A' && b <= 'Z')) continue;
      alphabet.push_back(static_cast<char>(b));
    }
    for (int round = 0; round < 300; ++round) {
      std::string text;
      const int length = static_cast<int>(random() % 200);
      for (int i = 0; i < length; ++i) {
        // Mostly lower-case letters and blanks so that the sequences occur.
        const unsigned pick = random() % 10;
        if (pick < 6 && !search) text += static_cast<char>('a' + random() % 26);
        else if (pick < 7 && !search) text += ' ';
        else text += alphabet[random() % alphabet.size()];
      }
      ASSERT_EQ(RoundTrip(*table, stale, text), text + '\0');
    }
  }
}

TEST(CodeTable, CompressionAppliesEntriesStrictlyInListOrder) {
  CCodeTable table;
  ASSERT_TRUE(table.AddEntry(1, "bc"));
  ASSERT_TRUE(table.AddEntry(2, "ab"));
  table.BuildExpansionTable();
  // "bc" goes first, so the "ab" of "abc" is gone before entry 2 looks for it.
  EXPECT_EQ(table.Compress("abc"), Seq({'a', 1}));
  // No "bc" occurs here, so both "ab" pairs are left for entry 2.
  EXPECT_EQ(table.Compress("abab"), Seq({2, 2}));
  EXPECT_EQ(table.Expand(Seq({'a', 1}), 10), "abc");
}

TEST(CodeTable, ACodeInsideAnEarlierSequenceIsNotExpandedAgain) {
  CCodeTable table;
  ASSERT_TRUE(table.AddEntry(1, Seq({'a', 2})));  // holds the code of a later entry
  ASSERT_TRUE(table.AddEntry(2, "bc"));
  // Passes run from the last entry to the first: 2 becomes "bc", then 1 becomes 'a', 2. That new 2
  // appears after its pass is over and stays. The table has to reproduce this.
  EXPECT_EQ(table.Expand(Seq({1, 2}), 10), Seq({'a', 2, 'b', 'c'}));  // by passes
  table.BuildExpansionTable();
  EXPECT_EQ(table.Expand(Seq({1, 2}), 10), Seq({'a', 2, 'b', 'c'}));  // by table
}

TEST(CodeTable, CompressIntoTooSmallADestinationWritesNothing) {
  CCodeTable table;
  ASSERT_TRUE(table.AddEntry(1, "ab"));
  const unsigned char source[] = {'a', 'b', 'a', 'b', 0};
  unsigned char destination[4] = {9, 9, 9, 9};
  // The result would need only 3 bytes, yet 4 are refused: the destination must have room for the
  // uncompressed source, here 5 bytes. The return value 0 signals the refusal.
  EXPECT_EQ(table.Compress(source, sizeof source, destination, sizeof destination), 0u);
  EXPECT_EQ(destination[0], 9);
  unsigned char fits[5];
  EXPECT_EQ(table.Compress(source, sizeof source, fits, sizeof fits), 3u);
}

TEST(CodeTable, ExpansionNeverWritesBeyondTheCapacity) {
  CCodeTable table;
  ASSERT_TRUE(table.AddEntry(1, "abcdefgh"));
  // Nested expansion: 11 times code 1 at 8 bytes each. Two of these plus the NUL give the 177
  // below.
  ASSERT_TRUE(table.AddEntry(2, Seq({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})));  // 88 bytes
  for (bool built : {false, true}) {
    SCOPED_TRACE(built ? "by table" : "by passes");
    if (built) table.BuildExpansionTable();
    const std::string coded = Seq({2, 2, 0});  // 177 bytes with the NUL
    for (std::size_t capacity : {0u, 1u, 7u, 88u, 176u, 177u}) {
      // The 16 extra bytes filled with 0xEE are a guard zone that reveals a write past the
      // capacity.
      std::vector<unsigned char> out(capacity + 16, 0xEE);
      bool truncated = false;
      const std::size_t n = table.Expand(reinterpret_cast<const unsigned char*>(coded.data()), coded.size(),
                                         out.data(), capacity, &truncated);
      EXPECT_EQ(n, std::min<std::size_t>(capacity, 177));
      EXPECT_EQ(truncated, capacity < 177) << capacity;
      for (std::size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "overrun at " << i;
      // When the text is cut, its last byte gives way to the NUL. With capacity 1 the NUL is all
      // that fits, so the first letter can be checked only from 2 upwards.
      if (capacity > 0) {
        EXPECT_EQ(out[n - 1], 0) << "text stays terminated";
      }
      if (capacity > 1) {
        EXPECT_EQ(out[0], 'a');
      }
    }
  }
}

TEST(CodeTable, AddEntryRefusesWhatWouldMakeTheListAmbiguous) {
  CCodeTable table;
  EXPECT_FALSE(table.AddEntry(1, ""));
  EXPECT_FALSE(table.AddEntry(1, "abcdefghijkl"));  // 12 bytes
  // The two refusals before did not reserve code 1, so it is still free here.
  EXPECT_TRUE(table.AddEntry(1, "abcdefghijk"));    // 11 bytes
  EXPECT_FALSE(table.AddEntry(1, "xy"));            // code in use
  EXPECT_FALSE(table.AddEntry(3, Seq({'x', 3})));   // its own code
  EXPECT_EQ(table.GetCount(), 1);
  CCodeTable full;
  // Fills every code, 0 included. Code 'q' needs another sequence because an entry may not hold
  // its own code; repeating the same sequence under different codes is allowed.
  for (int b = 0; b < 256; ++b) ASSERT_TRUE(full.AddEntry(static_cast<unsigned char>(b), b == 'q' ? "z" : "q"));
  EXPECT_EQ(full.GetCount(), 256);
  EXPECT_FALSE(full.AddEntry(0, "x"));
}

TEST(CodeTable, AddingAfterBuildingFallsBackToPassesUntilRebuilt) {
  CCodeTable table;
  ASSERT_TRUE(table.AddEntry(1, "er"));
  table.BuildExpansionTable();
  ASSERT_TRUE(table.AddEntry(2, Seq({'h', 1})));
  EXPECT_FALSE(table.IsExpansionTableCurrent());
  // 2 gives 'h', 1 and then "her"; the plain 'e' and "er" from the last 1 follow. A table from
  // before the second entry would leave the 2 as it is.
  EXPECT_EQ(table.Expand(Seq({2, 'e', 1}), 20), "hereer");
  table.BuildExpansionTable();
  EXPECT_TRUE(table.IsExpansionTableCurrent());
  EXPECT_EQ(table.Expand(Seq({2, 'e', 1}), 20), "hereer");
}

TEST(CodeTable, ExpandFromUsesOnlyTheEntriesUpToTheIndex) {
  CCodeTable table;
  ASSERT_TRUE(table.AddEntry(1, "ab"));
  ASSERT_TRUE(table.AddEntry(2, Seq({1, 'c'})));
  unsigned char buffer[16] = {2, 1};
  // In and out: the used bytes before the call, the expanded length after it. It must be set again
  // for each call, as must the buffer, which is expanded in place.
  std::size_t length = 2;
  EXPECT_TRUE(table.ExpandFrom(0, buffer, length, sizeof buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), Seq({2, 'a', 'b'}));
  buffer[0] = 2;
  buffer[1] = 1;
  length = 2;
  EXPECT_TRUE(table.ExpandFrom(1, buffer, length, sizeof buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "abcab");
  buffer[0] = 2;
  buffer[1] = 1;
  length = 2;
  // Returns false on a cut, but keeps the part that fits. All 4 bytes are text here; no NUL
  // replaces the last one.
  EXPECT_FALSE(table.ExpandFrom(1, buffer, length, 4));  // "abcab" is cut at 4
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "abca");
}

}  // namespace
