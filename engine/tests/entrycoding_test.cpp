/*
 * Packs headwords and translations into stored texts, reads them back, and checks that input which
 * cannot be packed or read is refused. A stored text is base64 over one flag byte and the
 * enciphered parts. A flag below 128 is the byte length of the headword part; DecodeWordTrans
 * takes higher flags as a recipe for building the headword from the search word, whereas
 * DecodeStoredText gets no search word and can read 248 as a length. The fixture supplies a keyed
 * cipher and three code tables, from which the tests build their coders. Its helpers build and
 * open stored texts without a coder, so derived and damaged entries can be made by hand.
 */
#include "engine/EntryCoder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/Base64Coder.h"

namespace {

// A key for the tests only; the real one comes from the dictionary's key file.
constexpr std::string_view kTestKey = "fixture content key";

class EntryCodingTest : public ::testing::Test {
 protected:
  EntryCodingTest() {
    // EXPECT rather than ASSERT, because the fatal macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(m_cipher.SetKey(kTestKey));
    LoadStaticCodeTables(&m_german, &m_other, nullptr, nullptr);
    // No codes are loaded into m_empty, so a coder using it stores text uncompressed, which lets
    // tests work with exact lengths.
    m_empty.BuildExpansionTable();
    m_german.BuildExpansionTable();
    m_other.BuildExpansionTable();
  }

  // The stored text of a binary entry built by hand: the flag byte, then each
  // part compressed (with its NUL) and enciphered.
  std::string Stored(unsigned char flag, const std::vector<std::string>& parts,
                     const CCodeTable* table = nullptr) const {
    // The flag is not checked against the parts, so a caller can pair a derived-headword flag with
    // a translation alone.
    std::string binary(1, static_cast<char>(flag));
    for (const std::string& part : parts) {
      // The NUL goes on before compression, so it passes through the table like any other byte.
      std::string coded = part + '\0';
      if (table) coded = table->Compress(coded);
      // Parts are enciphered one at a time, so each starts on its own 8-byte block and the flag
      // can count whole blocks of headword.
      binary += m_cipher.Encrypt(coded);
    }
    CBase64Coder coder;
    coder.Encode(binary);
    return coder.GetTextString();
  }

  static std::string Binary(const std::string& stored) {
    CBase64Coder coder;
    coder.Decode(stored);
    return coder.GetDataString();
  }

  CBlowfish m_cipher;
  CCodeTable m_empty, m_german, m_other;
};

// Headwords and translations with every marker the entries carry.
const std::pair<std::string, std::string> kEntries[] = {
    {"Haus {gn}g", "house|home"},
    {"Stra\xDF" "e {gf}g", "street {bGB}b|road"},
    {"M\xE4" "dchen {gn}g", "girl"},
    {"H\xE4user {gpl}g", "houses"},
    {"Leute {gmpl}g {gfpl}g {gnpl}g", "people"},
    {"ab {gpart}g", "off"},
    {"Farbe {gf}g", "colour {bGB}b|color {bUS}b|hue {bobs.}b"},
    {"{u5 km}u/h {gm}g", "{fkilometres}f per hour {iabbr.}i"},
    {"Haus {if}i {im}i {in}i {ipl}i", "{xmarked}x {bGB}b {bUS}b"},
    {"", ""},
    {"a", std::string(11999, 'e')},  // the largest translation
};

TEST_F(EntryCodingTest, RoundTripsEveryMarkerThroughEachTable) {
  for (const CCodeTable* table : {&m_empty, &m_german, &m_other}) {
    CEntryCoder coder(*table, m_cipher);
    for (const auto& [headword, translation] : kEntries) {
      SCOPED_TRACE(headword);
      std::string stored;
      ASSERT_TRUE(coder.EncodeWordTrans(headword, translation, stored));
      // These headwords are short enough for a plain length below 128, so both decoders must agree
      // and the search word passed to DecodeWordTrans must have no effect.
      EXPECT_LT(static_cast<unsigned char>(Binary(stored)[0]), 128);
      std::string h, t;
      ASSERT_TRUE(coder.DecodeWordTrans("IGNORED", stored, h, t));
      EXPECT_EQ(h, headword);
      EXPECT_EQ(t, translation);
      ASSERT_TRUE(coder.DecodeStoredText(stored, h, t));
      EXPECT_EQ(h, headword);
      EXPECT_EQ(t, translation);
    }
  }
}

TEST_F(EntryCodingTest, CompressedStoredTextsAreShorter) {
  std::string plain, compressed;
  const std::string translation = "the system of something interesting {bGB}b";
  ASSERT_TRUE(CEntryCoder(m_empty, m_cipher).EncodeWordTrans("Messsystem {gn}g", translation, plain));
  ASSERT_TRUE(CEntryCoder(m_german, m_cipher).EncodeWordTrans("Messsystem {gn}g", translation, compressed));
  // The cipher works in blocks of 8 bytes, so compression shows here only if it saves at least one
  // whole block.
  EXPECT_LT(compressed.size(), plain.size());
}

// Fixed bytes for a fixed key: a change that breaks the stored form on both
// the writing and the reading side at once still shows here.
TEST_F(EntryCodingTest, KnownStoredText) {
  std::string stored;
  ASSERT_TRUE(CEntryCoder(m_empty, m_cipher).EncodeWordTrans("Haus {gn}g", "house", stored));
  EXPECT_EQ(stored, "EMuziCpgeRewiL8VegvlXUAdWSZitDrJMQ==");
  ASSERT_TRUE(CEntryCoder(m_german, m_cipher).EncodeWordTrans("Haus {gn}g", "house", stored));
  EXPECT_EQ(stored, "CKzLk9qjyRIsk8TTMcYkYwU=");
}

TEST_F(EntryCodingTest, HeadwordPartLimits) {
  CEntryCoder coder(m_empty, m_cipher);
  std::string stored, h, t;
  // 119 characters and the NUL fill 120 bytes: still a plain length.
  ASSERT_TRUE(coder.EncodeWordTrans(std::string(119, 'h'), "t", stored));
  // 120 is 15 blocks and the last whole-block length below 128. One more character would need 128,
  // which DecodeWordTrans takes as a derived headword.
  EXPECT_EQ(static_cast<unsigned char>(Binary(stored)[0]), 120);
  ASSERT_TRUE(coder.DecodeWordTrans("H", stored, h, t));
  EXPECT_EQ(h, std::string(119, 'h'));
  // Longer headwords (the multi-word notes) are read by their plain length.
  ASSERT_TRUE(coder.EncodeWordTrans(std::string(247, 'h'), "t", stored));
  // 247 characters and the NUL fill 31 blocks, the longest headword part a single byte can count.
  // It is read back with DecodeStoredText because a flag of 248 is not a plain length to
  // DecodeWordTrans.
  EXPECT_EQ(static_cast<unsigned char>(Binary(stored)[0]), 248);
  ASSERT_TRUE(coder.DecodeStoredText(stored, h, t));
  EXPECT_EQ(h, std::string(247, 'h'));
  EXPECT_EQ(t, "t");
  // 249 bytes would need a flag byte of 256: refused, the text stays as it was.
  EXPECT_FALSE(coder.EncodeWordTrans(std::string(248, 'h'), "t", stored));
  ASSERT_TRUE(coder.DecodeStoredText(stored, h, t));
  EXPECT_EQ(h, std::string(247, 'h'));
  // Compression makes room: 400 characters that the German list packs.
  std::string packed;
  for (int i = 0; i < 50; ++i) packed += "systemer";
  // Uncompressed, 401 bytes would exceed the 248 limit, so success depends on the table. The
  // packed length may still be 128 or more, hence DecodeStoredText below.
  ASSERT_TRUE(CEntryCoder(m_german, m_cipher).EncodeWordTrans(packed, "t", stored));
  ASSERT_TRUE(CEntryCoder(m_german, m_cipher).DecodeStoredText(stored, h, t));
  EXPECT_EQ(h, packed);
}

TEST_F(EntryCodingTest, EncodeRefusesTextsTheDataCannotHold) {
  CEntryCoder german(m_german, m_cipher);
  std::string stored = "unchanged";
  EXPECT_FALSE(german.EncodeWordTrans("Haus\x01", "house", stored));            // a code byte
  EXPECT_FALSE(german.EncodeWordTrans("Haus", "ho\x3Euse", stored));            // ">" is a code
  EXPECT_FALSE(german.EncodeWordTrans(std::string("Ha\0us", 5), "t", stored));  // an inner NUL
  // One character more than the longest translation in kEntries: with its NUL it needs 12001
  // bytes.
  EXPECT_FALSE(german.EncodeWordTrans("Haus", std::string(12000, 'e'), stored));
  EXPECT_FALSE(german.EncodeWordTrans(std::string(10240, 'e'), "t", stored));
  CBlowfish unkeyed;
  // The same words encode with m_empty and a keyed cipher elsewhere, so the missing key is the
  // only reason for this refusal.
  EXPECT_FALSE(CEntryCoder(m_empty, unkeyed).EncodeWordTrans("Haus", "house", stored));
  // One check covers the refusals above: had one of them written to the output, the text would
  // differ.
  EXPECT_EQ(stored, "unchanged");
  // Without the list every byte but the NUL may be stored.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string h, t;
  // Index 136 holds byte 137, so the substring runs from 137 to 255: 119 characters, 120 bytes
  // with the NUL. That keeps the flag below 128, so DecodeWordTrans reads the headword from the
  // data and ignores "W".
  ASSERT_TRUE(CEntryCoder(m_empty, m_cipher).EncodeWordTrans(all.substr(136), all, stored));
  ASSERT_TRUE(CEntryCoder(m_empty, m_cipher).DecodeWordTrans("W", stored, h, t));
  EXPECT_EQ(h, all.substr(136));
  EXPECT_EQ(t, all);
}

TEST_F(EntryCodingTest, DerivedHeadwordsComeFromTheSearchWord) {
  struct Case {
    int flag;
    const char* headword;
  };
  // 0x80 alone gives a capital and small letters; adding 0x40 makes the first letter small too.
  // The lower bits add one change: 0x88 puts an umlaut on the first a, o or u, 0x94 appends a
  // marker, and 0xA0 and 0xA8 insert a hyphen after three letters, with a capital or a small
  // letter following. 0xFF asks for an insertion beyond the four letters, so only the small first
  // letter remains.
  const Case cases[] = {{0x80, "Haus"},          {0xC0, "haus"},  {0x88, "H\xE4us"}, {0x94, "Haus {bGB}b"},
                        {0xA8, "Hau-s"},         {0xA0, "Hau-S"}, {0xFF, "haus"}};
  for (const CCodeTable* table : {&m_empty, &m_german}) {
    CEntryCoder coder(*table, m_cipher);
    for (const Case& c : cases) {
      // Only the translation is stored; the headword has no part of its own.
      const std::string stored = Stored(static_cast<unsigned char>(c.flag), {"house {bGB}b"}, table);
      std::string h, t;
      ASSERT_TRUE(coder.DecodeWordTrans("HAUS", stored, h, t)) << c.flag;
      EXPECT_EQ(h, c.headword);
      EXPECT_EQ(t, "house {bGB}b");
    }
  }
}

TEST_F(EntryCodingTest, DecodeWritesItsTraceLines) {
  std::vector<std::string> lines;
  CEntryCoder coder(m_empty, m_cipher, [&](const std::string& line) { lines.push_back(line); });
  const std::string stored = Stored(0x80, {"house"});
  std::string h, t;
  ASSERT_TRUE(coder.DecodeWordTrans("HAUS", stored, h, t));
  const std::vector<std::string> expected = {
      "CRVMediumMemory::DecodeWordTrans reached", "w2: " + stored, "word: Haus created from searchword: HAUS",
      "trans: house", "CRVMediumMemory::DecodeWordTrans exit"};
  // The whole vector is compared, so the order, wording and number of trace lines are all fixed.
  EXPECT_EQ(lines, expected);
}

TEST_F(EntryCodingTest, DamagedStoredTextsFailCleanly) {
  CEntryCoder coder(m_german, m_cipher);
  std::string good;
  ASSERT_TRUE(coder.EncodeWordTrans("Stra\xDF" "e {gf}g", "street", good));
  const std::string binary = Binary(good);

  auto encode = [](const std::string& bytes) {
    CBase64Coder base64;
    base64.Encode(bytes);
    return base64.GetTextString();
  };
  // Each damaged text starts from a valid one and changes one thing, so a failure points to the
  // check that is missing.
  std::string bigHeadwordPart = binary;
  bigHeadwordPart[0] = 120;  // more headword than there is data
  std::string ragged = binary;
  ragged[0] = 9;  // not whole blocks
  std::string overlong(1, '\x08');  // a translation that expands far beyond 12000 bytes
  // The lone NUL is an empty headword that fills one block of 8, matching the flag, so the
  // headword part is valid and only the translation can fail.
  overlong += m_cipher.Encrypt(std::string(1, '\0'));
  // The codes are enciphered directly, without Compress. They expand to 6000 x 6 = 36000
  // characters, three times the limit.
  overlong += m_cipher.Encrypt(std::string(6000, '\x3E') + '\0');  // 6000 x "system"

  struct Case {
    const char* name;
    std::string stored;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not base64", "!!!!"},
      {"one byte", encode(binary.substr(0, 1))},
      {"headword only", encode(binary.substr(0, 1 + binary[0]))},
      {"translation cut short", encode(binary.substr(0, 1 + binary[0] + 5))},
      {"truncated text", good.substr(0, good.size() / 2)},
      {"headword part beyond the data", encode(bigHeadwordPart)},
      {"headword part not whole blocks", encode(ragged)},
      {"translation too long", encode(overlong)},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so the checks below prove that a failed decode clears both outputs
    // instead of leaving old text in them.
    std::string h = "x", t = "y";
    EXPECT_FALSE(coder.DecodeWordTrans("STRASSE", c.stored, h, t)) << c.name;
    EXPECT_EQ(h, "") << c.name;
    EXPECT_EQ(t, "") << c.name;
    EXPECT_FALSE(coder.DecodeStoredText(c.stored, h, t)) << c.name;
  }
  CBlowfish unkeyed;
  std::string h, t;
  EXPECT_FALSE(CEntryCoder(m_german, unkeyed).DecodeWordTrans("STRASSE", good, h, t));
}

TEST_F(EntryCodingTest, WrongKeyOrGarbageStaysWithinTheLimits) {
  CBlowfish other;
  ASSERT_TRUE(other.SetKey(std::string_view("another key")));
  std::string stored;
  ASSERT_TRUE(CEntryCoder(m_german, m_cipher).EncodeWordTrans("Haus {gn}g", std::string(3000, 'y'), stored));
  CEntryCoder wrong(m_german, other);
  std::string h, t;
  // The result is ignored on purpose: bytes deciphered with the wrong key may or may not look like
  // an entry. Only the length limits are promised.
  wrong.DecodeWordTrans("HAUS", stored, h, t);  // unreadable, but bounded
  EXPECT_LT(h.size(), kMaxHeadwordLength);
  EXPECT_LT(t.size(), kMaxTranslationLength);
  // A long run of arbitrary characters and white space decodes without harm.
  std::string garbage;
  // The literal has ten characters, so the index reaches each of them but never its closing NUL.
  for (int i = 0; i < 40000; ++i) garbage += static_cast<char>("A/+9z= \r\n\xC1"[i % 10]);
  wrong.DecodeWordTrans("HAUS", garbage, h, t);
  EXPECT_LT(t.size(), kMaxTranslationLength);
}

TEST_F(EntryCodingTest, MarkLikePatternEncoded) {
  CEntryCoder coder(m_german, m_cipher);
  std::string stored;
  ASSERT_TRUE(coder.EncodeWordTrans("Stra\xDF" "e {gf}g", "street", stored));
  std::string h, t;

  std::string first = stored;
  // Marking rewrites the stored text in place, so each case works on its own copy.
  EXPECT_TRUE(coder.MarkLikePatternEncoded("STRASSE", first, "strasse", "STRASSE"));
  ASSERT_TRUE(coder.DecodeStoredText(first, h, t));
  EXPECT_EQ(h, "{xStra\xDF" "e}x {gf}g");
  EXPECT_EQ(t, "street");

  std::string second = stored;
  // The first pattern matches nothing and the second does: one match among the two is enough for
  // marking and a true result.
  EXPECT_TRUE(coder.MarkLikePatternEncoded("STRASSE", second, "xyz", "STRA"));
  ASSERT_TRUE(coder.DecodeStoredText(second, h, t));
  EXPECT_EQ(h, "{xStra}x\xDF" "e {gf}g");

  std::string none = stored;
  EXPECT_FALSE(coder.MarkLikePatternEncoded("STRASSE", none, "xyz", "XYZ"));
  ASSERT_TRUE(coder.DecodeStoredText(none, h, t));
  EXPECT_EQ(h, "Stra\xDF" "e {gf}g");
}

TEST_F(EntryCodingTest, MarkingGivesDerivedEntriesAnExplicitHeadword) {
  CEntryCoder coder(m_german, m_cipher);
  std::string stored = Stored(0x80, {"house"}, &m_german);
  // False means that nothing was marked, not that the text is unchanged. The derived headword is
  // still written out, so later reads need no search word.
  EXPECT_FALSE(coder.MarkLikePatternEncoded("HAUS", stored, "maus", "MAUS"));
  EXPECT_LT(static_cast<unsigned char>(Binary(stored)[0]), 128);
  std::string h, t;
  ASSERT_TRUE(coder.DecodeStoredText(stored, h, t));
  EXPECT_EQ(h, "Haus");
  EXPECT_EQ(t, "house");
}

TEST_F(EntryCodingTest, MarkingThatWouldOverflowTheHeadwordPartStoresItUnmarked) {
  CEntryCoder coder(m_empty, m_cipher);
  // 119 characters: each of the 59 matches would add 4 bytes, far beyond 248.
  std::string headword;
  for (int i = 0; i < 59; ++i) headword += "ab";
  headword += "a";
  std::string stored;
  ASSERT_TRUE(coder.EncodeWordTrans(headword, "t", stored));
  // Marked, the headword would have 119 + 59 x 4 = 355 characters. The matches exist, yet the
  // result is false because the marked form cannot be stored.
  EXPECT_FALSE(coder.MarkLikePatternEncoded("AB", stored, "ab", "AB"));
  std::string h, t;
  ASSERT_TRUE(coder.DecodeStoredText(stored, h, t));
  EXPECT_EQ(h, headword);
  // A stored text that does not decode is left alone.
  std::string damaged = "!!!!";
  EXPECT_FALSE(coder.MarkLikePatternEncoded("AB", damaged, "ab", "AB"));
  EXPECT_EQ(damaged, "!!!!");
}

TEST_F(EntryCodingTest, OneCoderServesManyThreads) {
  CEntryCoder coder(m_german, m_cipher);
  std::vector<std::string> stored;
  for (const auto& [headword, translation] : kEntries) {
    stored.emplace_back();
    ASSERT_TRUE(coder.EncodeWordTrans(headword, translation, stored.back()));
  }
  std::vector<std::thread> threads;
  // Sized before the threads start, so each writes only its own element and nothing is reallocated
  // under them; the counts are read after the joins.
  std::vector<int> failures(4, 0);
  for (int i = 0; i < 4; ++i) {
    // i is captured by value because the loop changes it while the threads run. The coder and
    // stored texts are shared and only read; h and t belong to each thread.
    threads.emplace_back([&, i] {
      std::string h, t;
      for (int round = 0; round < 50; ++round)
        for (std::size_t k = 0; k < stored.size(); ++k)
          if (!coder.DecodeWordTrans("W", stored[k], h, t) || h != kEntries[k].first || t != kEntries[k].second)
            ++failures[i];
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
