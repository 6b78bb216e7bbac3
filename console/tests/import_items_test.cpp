// What the console's imports send: insert items of hex-coded fields, the
// CSV rules, the 97/2000 entry rules and the 2003-2012 record check.
#include <gtest/gtest.h>

#include "console/ImportItems.h"

namespace {

// The bytes go out as they are, with no change of character set: D6 and the letter l become D66C.
// An empty field keeps its empty element.
TEST(ImportItems, EachFieldIsHexCodedByteForByte) {
  const std::vector<CImportEntry> entries = {{"\xD6l", "", "oil", "n"}, {"Kupplung", "Eisenbahn", "coupling", ""}};
  EXPECT_EQ(
      BuildInsertItems(entries),
      "<userword type=\"insert\"><word>D66C</word><cat></cat><word2>6F696C</word2><cat2>6E</cat2></userword>"
      "<userword type=\"insert\"><word>4B7570706C756E67</word><cat>456973656E6261686E</cat><word2>636F75706C696E67"
      "</word2><cat2></cat2></userword>");
  // No entries give no items at all, not an empty element.
  EXPECT_EQ(BuildInsertItems({}), "");
  // The items go into the command unescaped, since they are markup already.
  EXPECT_EQ(BuildImportRequest("ITEMS"),
            "<xml><command type=\"system\" task=\"importuserwords\">ITEMS</command></xml>");
}

// The field order is word, category, second word, second category. Categories may be empty, and
// the last semicolon may be missing or followed by a surplus one. Lines holding nothing but blanks
// or an empty pair of quotes are skipped rather than reported.
TEST(ImportItems, CsvLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<CImportEntry> entries;
  };
  const Case cases[] = {
      {"only empty lines", "\r\n\r\n  \r\n\"\"\r\n", {}},
      {"empty fields", "Kupplung;;hitch;;\r\n", {{"Kupplung", "", "hitch", ""}}},
      {"all four fields, quoted",
       "\"Kupplung\";\"Eisenbahn\";\"coupling\";\"railroad\"\n",
       {{"Kupplung", "Eisenbahn", "coupling", "railroad"}}},
      {"no fourth semicolon, blanks around fields", " Haus ; n ; house ; n", {{"Haus", "n", "house", "n"}}},
      {"three fields", "Haus;n;house", {{"Haus", "n", "house", ""}}},
      {"two lines, last without line end", "a;;b;\nc;;d;", {{"a", "", "b", ""}, {"c", "", "d", ""}}},
  };
  for (const Case& c : cases) {
    const CImportReadResult result = ReadCsvImport(c.bytes);
    EXPECT_TRUE(result.ok) << c.name;
    EXPECT_EQ(result.entries, c.entries) << c.name;
  }
}

// The first two inputs begin with a good line, yet the result is still a failure. Kupplung;hitch
// fails because hitch lands in the category field and leaves the second word empty.
TEST(ImportItems, ACsvLineWithoutBothWordsFailsTheWholeFile) {
  for (const char* bytes : {"a;;b;\nKupplung;hitch\r\n", "a;;b;\n;;hitch;", "Kupplung\n"}) {
    const CImportReadResult result = ReadCsvImport(bytes);
    EXPECT_FALSE(result.ok) << bytes;
    // Title and message carry the German and the English text in one string, split by a vertical
    // bar.
    EXPECT_EQ(result.title, "Formatfehler|Invalid Format");
    // A search from the back limited to position 0 tests that the message starts with this text.
    EXPECT_EQ(result.message.rfind("Ung\xFCltiges Format in der Zeile \n\n", 0), 0u) << result.message;
  }
  // The offending line is quoted in both languages, without its line end.
  EXPECT_EQ(ReadCsvImport("a;;b;\nKupplung;hitch\r\n").message,
            "Ung\xFCltiges Format in der Zeile \n\nKupplung;hitch|Invalid format in line \n\nKupplung;hitch");
  // The first path is the one opened; the second is the one the message names.
  const CImportReadResult missing = ReadCsvImportFile("/nonexistent/words.csv", "C:\\words.csv");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "Datei nicht gefunden \n\nC:\\words.csv|File not found \n\nC:\\words.csv");
}

// This format has one category per record, which is copied to both sides: n, line break, f becomes
// n f twice. Line breaks inside a field turn into one blank, outer blanks and quotes go. Records 2
// and 3 lack a word and are left out without failing the rest, unlike in the CSV reader.
TEST(ImportItems, EntriesOfThe2000Reader) {
  const std::vector<CStarImportEntry> read = {
      {"1", " Haus\r\nt\xFCr ", "\"house\r\ndoor\"", "n\r\nf"},
      {"2", "", "empty German word", "x"},
      {"3", "leeres Englisch", " \r\n ", "x"},
      {"4", "Baum", "tree", ""},
  };
  const std::vector<CImportEntry> expected = {{"Haus t\xFCr", "n f", "house door", "n f"}, {"Baum", "", "tree", ""}};
  EXPECT_EQ(EntriesFrom2000(read), expected);
}

// After two leading digits the id holds month, day, hour, minute and second: 1205171234560001
// reads as 05, 17, 12, 34, 56, followed by 0001. The bad ids each break one of these rules, and
// the last two rows have a good id but an empty word.
TEST(ImportItems, The2003RecordCheck) {
  struct Case {
    const char* id;
    const char* word;
    const char* word2;
    bool valid;
  };
  const Case cases[] = {
      {"1205171234560001", "Haus", "house", true},  {"120517123456", "Haus", "house", false},  // shorter than 16
      {"1213171234560001", "Haus", "house", false},                                            // month 13
      {"1200171234560001", "Haus", "house", false},                                            // month 0
      {"1205321234560001", "Haus", "house", false},                                            // day 32
      {"1205172434560001", "Haus", "house", false},                                            // hour 24
      {"1205171260560001", "Haus", "house", false},                                            // minute 60
      {"1205171234600001", "Haus", "house", false},                                            // second 60
      {"12O5171234560001", "Haus", "house", false},                                            // no number
      {"1205171234560001", "", "house", false},     {"1205171234560001", "Haus", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Is2003RecordValid(c.id, c.word, c.word2), c.valid) << c.id << c.word;
  // The first record's id alone decides the old form.
  EXPECT_TRUE(Is2003RecordValid("1205171234560001", "", "", false));
}

}  // namespace
