// The dictionary compiler's dictd sources (the freedict dictionaries): the
// base-64 numbers of the index, the entry notation with its senses and
// notes, index and data files (plain and gzip), and sides keyed in their own
// language.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/tests/fileset_support.h"
#include "tools/dictc/DictdReader.h"
#include "tools/dictc/EntryBuilder.h"

using namespace fileset_test;

namespace {

std::vector<std::string> Displays(const dictc::SourceSubEntry& sub) {
  std::vector<std::string> out;
  for (const auto& term : sub.terms) out.push_back(term.display);
  return out;
}

// Writes an index line for each entry and the entries as the data file
// (gzip-compressed when `zipped`); returns the index path.
std::filesystem::path WriteDictd(const std::filesystem::path& folder, const std::vector<std::string>& entries,
                                 bool zipped, const std::string& extraIndexLines = {}) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto number = [](std::size_t value) {
    std::string text;
    do {
      text.insert(text.begin(), kDigits[value % 64]);
      value /= 64;
    } while (value > 0);
    return text;
  };
  std::string data, index;
  for (const std::string& entry : entries) {
    index += entry.substr(0, entry.find_first_of(" \n")) + "\t" + number(data.size()) + "\t" + number(entry.size()) + "\n";
    data += entry;
  }
  index += extraIndexLines;
  std::ofstream(folder / "test.index", std::ios::binary) << index;
  if (zipped) {
    gzFile out = gzopen((folder / "test.dict.dz").c_str(), "wb");
    gzwrite(out, data.data(), static_cast<unsigned>(data.size()));
    gzclose(out);
  } else {
    std::ofstream(folder / "test.dict", std::ios::binary) << data;
  }
  return folder / "test.index";
}

TEST(DictdReaderTest, IndexNumbers) {
  struct Case {
    const char* digits;
    bool ok;
    std::uint64_t value;
  };
  const Case cases[] = {{"A", true, 0},    {"B", true, 1},      {"/", true, 63},   {"BA", true, 64},
                        {"LOB", true, 11 * 4096 + 14 * 64 + 1}, {"", false, 0},   {"A-", false, 0},  {"ABCDEFGH", false, 0}};
  for (const Case& c : cases) {
    std::uint64_t value = 99;
    EXPECT_EQ(dictc::DecodeDictdNumber(c.digits, value), c.ok) << c.digits;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.digits;
    }
  }
}

TEST(DictdReaderTest, EntriesWithSensesAndNotes) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    const char* headword;
    std::vector<std::string> grammar;
    std::vector<std::string> translations;
  };
  const Case cases[] = {
      {"numbered senses, notes and sub-sense numbers are dropped",
       "Haus /ha\xCA\x8A\xCC\xAFs/ <n, neut>\n1. maison 2.\nzu einem Zweck erbautes Geb\xC3\xA4ude\n 3.\nzum Wohnen\n"
       "2. chambre\ngesetzgebende K\xC3\xB6rperschaft\n3. gars, type, zig (Franz\xC3\xB6sisch)\nMensch\n",
       true, "Haus", {"n"}, {"maison", "chambre", "gars", "type", "zig (Franz\xF6sisch)"}},
      {"one sense: its line, then a note", "essen /\xCB\x88\xC9\x9Bsn\xCC\xA9/ <v>\nmanger 2.\nfeste Nahrung\n",
       true, "essen", {"v"}, {"manger"}},
      {"senses without notes; a translation given twice counts once",
       "book /buk/\n1. livre\n2. commander, livre, retenir\n", true, "book", {}, {"livre", "commander", "retenir"}},
      {"a hyphen that 1252 lacks becomes \"-\"", "heart\xE2\x80\x90 /h\xCB\x88\xC9\x91\xCB\x90t/\ncordial\n", true,
       "heart-", {}, {"cordial"}},
      {"French letters", "heart /h\xC9\x91\xCB\x90t/\nc\xC5\x93ur, gar\xC3\xA7on, \xC3\xA9l\xC3\xA8ve\n", true,
       "heart", {}, {"c\x9C" "ur", "gar\xE7on", "\xE9l\xE8ve"}},
      {"a translation 1252 cannot hold is left out", "Stadt <n, fem>\nville, \xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4\n",
       true, "Stadt", {"f"}, {"ville"}},
      {"a headword 1252 cannot hold", "\xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4 <n>\nville\n", false, "", {}, {}},
      {"no translation", "Leer <n, masc>\n", false, "", {}, {}},
      {"the dictionary's own description", "00-database-info\nsome text\n", false, "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dictc::SourceLine line;
    ASSERT_EQ(dictc::ParseDictdEntry(c.text, line), c.ok);
    if (!c.ok) continue;
    ASSERT_EQ(line.german.size(), 1u);
    ASSERT_EQ(line.german[0].terms.size(), 1u);
    EXPECT_EQ(line.german[0].terms[0].display, c.headword);
    EXPECT_EQ(line.german[0].terms[0].grammar, c.grammar);
    ASSERT_EQ(line.english.size(), 1u);
    EXPECT_EQ(Displays(line.english[0]), c.translations);
  }
}

TEST(DictdReaderTest, IndexAndDataFiles) {
  for (const bool zipped : {true, false}) {
    SCOPED_TRACE(zipped ? "gzip" : "plain");
    TempFolder folder(zipped ? "dictd-gz" : "dictd-plain");
    const std::vector<std::string> entries = {"Haus <n, neut>\nmaison\n", "Herz <n, neut>\nc\xC5\x93ur\n",
                                              "Leer\n"};
    // A second name for the first entry, a line pointing past the data, a broken line.
    const auto index = WriteDictd(folder.Path(), entries, zipped, "Heim\tA\tX\nFern\tBAAA\tB\nno tabs\n");
    EXPECT_EQ(dictc::DictdDataFile(index).filename(), zipped ? "test.dict.dz" : "test.dict");
    dictc::SourceList list;
    std::string error;
    ASSERT_TRUE(dictc::ReadDictdSource(index, list, error)) << error;
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[0].german[0].terms[0].display, "Haus");
    EXPECT_EQ(list.lines[1].english[0].terms[0].display, "c\x9C" "ur");
    EXPECT_EQ(list.skippedLines, 3u);  // "Leer" (no translation), "Fern", "no tabs"
  }
  dictc::SourceList list;
  std::string error;
  EXPECT_FALSE(dictc::ReadDictdSource("/nonexistent/test.index", list, error));
  EXPECT_FALSE(error.empty());
}

TEST(DictdReaderTest, EachSideIsKeyedInItsOwnLanguage) {
  TempFolder folder("dictd-keys");
  const auto index = WriteDictd(folder.Path(), {"rock & roll\nrock & roll\n", "3 & 4\ntrois & quatre\n"}, true);
  dictc::SourceList list;
  std::string error;
  ASSERT_TRUE(dictc::ReadDictdSource(index, list, error)) << error;
  // An English first side keyed as English, a French second side as French.
  const dictc::EntrySet english = dictc::BuildEntries(list, "DE", "EN");
  const dictc::EntrySet french = dictc::BuildEntries(list, "EN", "FR");
  std::vector<std::string> keys;
  for (const auto& entry : english.entries) keys.push_back(entry.key);
  for (const auto& entry : french.entries) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ROCKANDROLL", "THREEANDFOUR", "ROCKETROLL", "TROISETQUATRE"}));
  // Without a key language the direction's own one.
  EXPECT_EQ(dictc::BuildEntries(list, "DE").entries[0].key, "ROCKUNDROLL");

  // The compiled sets load in the engine, the key file kept apart.
  dictc::CompileOptions options;
  options.source = index;
  options.format = dictc::SourceFormat::kDictd;
  options.languages = {"DE", "EN"};
  options.keyLanguages = {{"DE", "EN"}, {"EN", "FR"}};
  options.outFolder = folder.Path() / "set";
  options.keyTarget = folder.Path() / "keys" / CDictionaryKeys::kKeyFileName;
  options.keySeed = 7;
  const dictc::CompileResult result = dictc::Compile(options);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(std::filesystem::exists(options.keyTarget));
  EXPECT_FALSE(std::filesystem::exists(options.outFolder / CDictionaryKeys::kKeyFileName));
}

}  // namespace
