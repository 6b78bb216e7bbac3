// The dictionary compiler: reading the source notation, mapping it onto the
// entry markup, the key file, archives the standard tools read, and the full
// Debian German-English list in both directions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/EntryCoder.h"
#include "engine/FileSetFormat.h"
#include "engine/tests/fileset_support.h"
#include "platform/fs/AtomicFile.h"
#include "platform/zip/ZipReader.h"
#include "tools/dictc/PlainText.h"
#include "tools/dictc/SourceReader.h"

// POSIX leaves it to the program to declare this variable. RunDictc hands it on, so the compiler
// program runs with the environment of the test.
extern char** environ;

using namespace fileset_test;

namespace {

// Takes ParseTerm through one synonym per row and compares all five parts of the result, so an
// annotation that lands in the wrong list fails as well as one that is lost.
TEST(SourceReaderTest, Terms) {
  struct Case {
    const char* text;
    const char* display;
    const char* keySource;
    std::vector<std::string> grammar, labels, abbreviations;
  };
  // The rows with slashes mark the limits of an abbreviation group. In "Haus/der Wirt" and
  // "{u}u/km/h" no boundary stands before the slash, so it is text. In "/acct; a/c/" the slash
  // after "a" has no boundary behind it and stays inside. "/z. B./" has a blank but only one
  // abbreviation, so it stays in the display and in the key source.
  const Case cases[] = {
      {"Haus {n}", "Haus", "Haus", {"n"}, {}, {}},
      {"Herzindex {m} /HI/ [med.]", "Herzindex", "Herzindex", {"m"}, {"med."}, {"HI"}},
      {"Abholung {f} (von jdm./etw.)", "Abholung (von jdm./etw.)", "Abholung", {"f"}, {}, {}},
      {"heart attack [coll.] <cardiac infarct>", "heart attack", "heart attack", {}, {"coll."}, {}},
      {"mit {prp; +Dat.}", "mit", "mit", {"prp; +Dat."}, {}, {}},
      {"Kilometer pro Stunde {u}u/km/h", "Kilometer pro Stunde {u}u/km/h", "Kilometer pro Stunde {u}u/km/h", {}, {}, {}},
      {"Haus/der Wirt", "Haus/der Wirt", "Haus/der Wirt", {}, {}, {}},
      {"  lift   [Br.] ", "lift", "lift", {}, {"Br."}, {}},
      {"Kubikzentimeter {m} /cm\xB3; ccm/", "Kubikzentimeter", "Kubikzentimeter", {"m"}, {}, {"cm\xB3", "ccm"}},
      {"account /acct; a/c/", "account", "account", {}, {}, {"acct", "a/c"}},
      {"accounts receivable /A/cs/", "accounts receivable", "accounts receivable", {}, {}, {"A/cs"}},
      {"zum Beispiel /z. B./", "zum Beispiel /z. B./", "zum Beispiel /z. B./", {}, {}, {}},
  };
  for (const Case& c : cases) {
    // Names the row in each failure message, as the checks are the same for all of them.
    SCOPED_TRACE(c.text);
    const dictc::SourceTerm term = dictc::ParseTerm(c.text);
    EXPECT_EQ(term.display, c.display);
    EXPECT_EQ(term.keySource, c.keySource);
    EXPECT_EQ(term.grammar, c.grammar);
    EXPECT_EQ(term.labels, c.labels);
    EXPECT_EQ(term.abbreviations, c.abbreviations);
  }
}

// Eight source lines go through each branch of ReadSourceList: a comment and an empty line are
// ignored, three become entries, one a base form, and two are counted as skipped. The literal for
// "Größe" is cut before its "e", because a hex escape would otherwise take that letter as a
// further digit.
TEST(SourceReaderTest, LinesSidesAndSynonyms) {
  std::istringstream in(
      "# comment\n"
      "\n"
      "Abholung {f}; Abholen {n} (von jdm./etw.) | zur Abholung bereit :: collection; pick-up | ready\r\n"
      "!mit {prp; +Dat.} :: with\n"
      "no separator here\n"
      "@DE M\xC3\xA4use | Maus | Plural von | plural of\n"
      "Gr\xC3\xB6\xC3\x9F" "e {f} :: size\n"
      "Unmappable \xE2\x82\xBD :: rouble\n");
  const dictc::SourceList list = dictc::ReadSourceList(in, true);
  // These are fatal checks, as the lines below index into the lists.
  ASSERT_EQ(list.lines.size(), 3u);
  EXPECT_EQ(list.skippedLines, 2u);  // no "::", and a character 1252 lacks
  const auto& first = list.lines[0];
  // The "|" gives two sub-entries, "Abholung ..." and "zur Abholung bereit". The English side of
  // this line ends in a carriage return, which is removed before parsing.
  ASSERT_EQ(first.german.size(), 2u);
  ASSERT_EQ(first.german[0].terms.size(), 2u);  // ";" inside braces does not split
  EXPECT_EQ(first.german[0].terms[1].display, "Abholen (von jdm./etw.)");
  EXPECT_EQ(first.english[0].terms[1].display, "pick-up");
  EXPECT_FALSE(first.deselected);
  // The "!" is taken off before the sides are parsed, so it shows in this flag and not in the
  // term.
  EXPECT_TRUE(list.lines[1].deselected);
  // The ";" lies inside braces, where SplitOutside does not split, so the grammar stays one piece.
  EXPECT_EQ(list.lines[1].german[0].terms[0].grammar, std::vector<std::string>{"prp; +Dat."});
  // The two UTF-8 bytes of each special letter have become one Windows-1252 byte: C3 B6 is now F6
  // and C3 9F is DF.
  EXPECT_EQ(list.lines[2].german[0].terms[0].display, "Gr\xF6\xDF" "e");
  // The "@DE" line is split at "|" into exactly four fields, each trimmed. The language is what
  // stands between the "@" and the first blank.
  ASSERT_EQ(list.baseForms.size(), 1u);
  EXPECT_EQ(list.baseForms[0].language, "DE");
  EXPECT_EQ(list.baseForms[0].word, "M\xE4use");
  EXPECT_EQ(list.baseForms[0].descriptionEnglish, "plural of");
}

// Builds both directions from the same two lines, to show how the sub-entries pair up across the
// "::" and which of them also give a base form.
TEST(EntryBuilderTest, BothDirections) {
  std::istringstream in(
      "Haus {n} | H\xC3\xA4user {pl} | Reihenhaus {n} :: house | houses | terraced house [Br.]\n"
      "gehen {vi} | gehend | gegangen :: to go | going | gone\n");
  const dictc::SourceList list = dictc::ReadSourceList(in, true);

  using Entry = dictc::DictEntry;
  using Base = dictc::BaseForm;
  // A row names an entry by index and one of its fields by a member pointer, so the tables hold
  // only the fields that matter for each entry.
  struct EntryField {
    std::size_t index;
    std::string Entry::*field;
    const char* expected;
  };
  struct BaseField {
    std::size_t index;
    std::string Base::*field;
    const char* expected;
  };
  struct Direction {
    const char* language;
    std::vector<EntryField> entries;
    std::vector<BaseField> baseForms;
  };
  // The infinitive's "to" shows the difference between the sides: it stays in the German entry's
  // translation, "to go", but is dropped from the English headword and its key, "go" and "GO". The
  // gender, too, is markup in a headword ("{gn}g") and a bracket in a translation ("[n]").
  const Direction directions[] = {
      {"DE",
       {{0, &Entry::key, "HAUS"},
        {0, &Entry::headword, "Haus {gn}g"},
        {0, &Entry::translation, "house"},
        {0, &Entry::category, "Substantiv - noun"},
        {1, &Entry::headword, "H\xE4user {gnpl}g"},  // plural of a neuter noun
        {1, &Entry::translation, "houses"},
        {2, &Entry::headword, "Reihenhaus {gn}g"},
        {2, &Entry::translation, "terraced house {bGB}b"},
        {3, &Entry::translation, "to go"},
        {3, &Entry::category, "Verb - verb"},
        {4, &Entry::headword, "gehend {gpart}g"}},
       {{0, &Base::sortWord, "HAUSER"},
        {0, &Base::baseWord, "Haus"},
        {1, &Base::descriptionEnglish, "present participle of"},
        {2, &Base::word, "gegangen"}}},
      {"EN",
       {{0, &Entry::headword, "house"},
        {0, &Entry::translation, "Haus [n]"},
        {0, &Entry::category, "noun - Substantiv"},
        {1, &Entry::headword, "houses"},
        {1, &Entry::translation, "H\xE4user [npl]"},
        {2, &Entry::headword, "terraced house {bGB}b"},
        {2, &Entry::key, "TERRACEDHOUSE"},
        {3, &Entry::headword, "go"},
        {3, &Entry::key, "GO"},
        {4, &Entry::headword, "going"},
        {4, &Entry::translation, "gehend"}},
       {{2, &Base::word, "gone"},
        {2, &Base::baseWord, "go"}}},
  };
  for (const Direction& direction : directions) {
    SCOPED_TRACE(direction.language);
    const dictc::EntrySet set = dictc::BuildEntries(list, direction.language);
    // Each side has six sub-entries but the set has five entries: the last one, "gegangen" or
    // "gone", appears among the base forms only. The check is fatal because the rows index into
    // the entries.
    ASSERT_EQ(set.entries.size(), 5u);
    for (const EntryField& check : direction.entries) {
      EXPECT_EQ(set.entries[check.index].*check.field, check.expected) << "entry " << check.index;
    }
    // The three are the plural and the two participles. "Reihenhaus" follows the plural on its
    // line but is an entry of its own, not a form of "Haus".
    ASSERT_EQ(set.baseForms.size(), 3u);
    for (const BaseField& check : direction.baseForms) {
      EXPECT_EQ(set.baseForms[check.index].*check.field, check.expected) << "base form " << check.index;
    }
  }
}

// Lists all entries that one source line gives in both directions. Each synonym and each usable
// abbreviation of one side becomes a headword, and its translation joins the synonyms of the other
// side with "|".
TEST(EntryBuilderTest, AnAbbreviationGroupIsReadAsOne) {
  // The ";" inside "/.../" separates abbreviations, not synonyms; a slash or
  // a bracket inside one belongs to it (the bracket's entry has no search
  // word and is left out; the synonym after it stays whole).
  struct Entry {
    const char* language;
    const char* headword;
    const char* translation;
    const char* category;
  };
  struct Case {
    const char* line;
    std::vector<Entry> entries;
  };
  const char* const kNounDe = "Substantiv - noun";
  const char* const kNounEn = "noun - Substantiv";
  const char* const kAbbrDe = "Abk\xFCrzung - abbreviation";
  const char* const kAbbrEn = "abbreviation - Abk\xFCrzung";
  // The expected entries stand in the order in which they are built: a term first, then its
  // abbreviations, then the next synonym. In the bank account line "acct" and "a/c" therefore come
  // before "account".
  const Case cases[] = {
      {"Kubikzentimeter {m} /cm\xC2\xB3; ccm/ :: cubic centimetre /cc/\n",
       {{"DE", "Kubikzentimeter {gm}g", "cubic centimetre", kNounDe},
        {"DE", "cm\xB3", "cubic centimetre", kAbbrDe},
        {"DE", "ccm", "cubic centimetre", kAbbrDe},
        {"EN", "cubic centimetre", "Kubikzentimeter [m]", kNounEn},
        {"EN", "cc", "Kubikzentimeter [m]", kAbbrEn}}},
      {"Konto {n} /Kto./ :: account with/at a bank /acct; a/c/; account\n",
       {{"DE", "Konto {gn}g", "account with/at a bank|account", kNounDe},
        {"DE", "Kto.", "account with/at a bank|account", kAbbrDe},
        {"EN", "account with/at a bank", "Konto [n]", kNounEn},
        {"EN", "acct", "Konto [n]", kAbbrEn},
        {"EN", "a/c", "Konto [n]", kAbbrEn},
        {"EN", "account", "Konto [n]", kNounEn}}},
      {"Anglikanische Kirche {f} :: Church of England /CE; C of E/\n",
       {{"DE", "Anglikanische Kirche {gf}g", "Church of England", kNounDe},
        {"EN", "Church of England", "Anglikanische Kirche [f]", kNounEn},
        {"EN", "CE", "Anglikanische Kirche [f]", kAbbrEn},
        {"EN", "C of E", "Anglikanische Kirche [f]", kAbbrEn}}},
      {"\xC3\xB6" "ffnende Klammer {f} /[/; Klammer auf {f} :: left bracket /[/; opening bracket\n",
       {{"DE", "\xF6" "ffnende Klammer {gf}g", "left bracket|opening bracket", kNounDe},
        {"DE", "Klammer auf {gf}g", "left bracket|opening bracket", kNounDe},
        {"EN", "left bracket", "\xF6" "ffnende Klammer [f]|Klammer auf [f]", kNounEn},
        {"EN", "opening bracket", "\xF6" "ffnende Klammer [f]|Klammer auf [f]", kNounEn}}},
      // Blanks only in a group of several: "/z. B./" stays text.
      {"zum Beispiel /z. B./ {adv} :: for example /e.g./\n",
       {{"DE", "zum Beispiel /z. B./", "for example", "Adverb - adverb"},
        {"EN", "for example", "zum Beispiel /z. B./", "adverb - Adverb"},
        {"EN", "e.g.", "zum Beispiel /z. B./", kAbbrEn}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::istringstream in(c.line);
    const dictc::SourceList list = dictc::ReadSourceList(in, true);
    // Both directions are flattened into one list of strings, so the single comparison at the end
    // also catches an entry too many, one missing or one out of order.
    std::vector<std::string> built;
    // The loop variable is a std::string, not a character pointer, because the line that joins the
    // parts starts its concatenation with it.
    for (const std::string language : {"DE", "EN"}) {
      for (const dictc::DictEntry& e : dictc::BuildEntries(list, language).entries)
        built.push_back(language + " " + e.headword + " = " + e.translation + " (" + e.category + ")");
    }
    std::vector<std::string> expected;
    for (const Entry& e : c.entries)
      expected.push_back(std::string(e.language) + " " + e.headword + " = " + e.translation + " (" + e.category + ")");
    EXPECT_EQ(built, expected);
  }
}

// A markup span goes with its closing letter, so "{gn}g" leaves no stray G. Blanks go too and the
// sharp s becomes SS. In the last row the unit after the "{u}u" is not part of the key either.
TEST(EntryBuilderTest, KeysLeaveMarkupOut) {
  EXPECT_EQ(dictc::KeyOfHeadword("DE", "Haus {gn}g"), "HAUS");
  EXPECT_EQ(dictc::KeyOfHeadword("EN", "flat {bGB}b"), "FLAT");
  EXPECT_EQ(dictc::KeyOfHeadword("DE", "Stra\xDF" "e {gf}g"), "STRASSE");
  EXPECT_EQ(dictc::KeyOfHeadword("DE", "Kilometer pro Stunde {u}u/km/h"), "KILOMETERPROSTUNDE");
}

TEST(DictionaryKeysTest, TextRoundTripAndValidation) {
  // The standard fixes the sequence of this generator for a given seed, so equal seeds can be
  // expected to give equal keys.
  std::mt19937_64 random(1);
  const CDictionaryKeys keys = CDictionaryKeys::Generate(random);
  // A second generator is needed, since the first has moved on while making the keys.
  std::mt19937_64 again(1);
  EXPECT_EQ(CDictionaryKeys::Generate(again).ToText(), keys.ToText());  // fixed seed, fixed keys
  CDictionaryKeys parsed;
  // The text form must carry all three values; each is compared on its own below, so a failure
  // tells which one was lost.
  ASSERT_TRUE(parsed.Parse(keys.ToText()));
  EXPECT_EQ(parsed.ArchivePassword(), keys.ArchivePassword());
  EXPECT_EQ(parsed.ContentKey(), keys.ContentKey());
  EXPECT_EQ(parsed.CheckConstant(), keys.CheckConstant());

  // Each text breaks one rule: nothing at all, the check constant missing, five digits in place of
  // eight, a blank within a value, and the password missing.
  const char* const bad[] = {
      "",
      "ArchivePassword=abc\nContentKey=def\n",                        // no check constant
      "ArchivePassword=abc\nContentKey=def\nCheckConstant=12345\n",    // not 8 digits
      "ArchivePassword=a b\nContentKey=def\nCheckConstant=0000000A\n", // blank in a key
      "ContentKey=def\nCheckConstant=0000000A\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string error;
    // A fresh object for each text, so that no value from an earlier one can stand in for what is
    // missing.
    CDictionaryKeys k;
    EXPECT_FALSE(k.Parse(text, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("abc"), std::string::npos);  // reasons never quote a key
  }
  // What is allowed: comment and empty lines, blanks around names and values, carriage returns at
  // the line ends, and small letters in the hexadecimal check constant.
  EXPECT_TRUE(parsed.Parse("# c\n\n ArchivePassword = abc \r\nContentKey=def\r\nCheckConstant=0000000a\r\n"));
  // 0000000a is read as hexadecimal, which makes 10. It also shows that the values from the first
  // Parse have been replaced.
  EXPECT_EQ(parsed.CheckConstant(), 10u);
}

// The archives are standard: the system's unzip lists and extracts them with
// the password, and the key file is private to its owner.
TEST(CompilerTest, ArchivesOpenWithUnzip) {
  // The shell's "command -v" exits with non-zero when the tool is not installed; the test is then
  // skipped, not failed.
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no unzip";
  TempFolder folder("unzip");
  ASSERT_TRUE(CompileFixture(folder.Path()).ok);
  CDictionaryKeys keys;
  // The password comes from the key file that the compile left in the output folder, so the test
  // opens the archives with what a reader of that folder would have.
  ASSERT_TRUE(keys.Load(folder.Path() / CDictionaryKeys::kKeyFileName));
  struct stat info{};
  ASSERT_EQ(::stat((folder.Path() / CDictionaryKeys::kKeyFileName).c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const std::string ext : {".IDS", ".SWA", ".KAT", ".BSF"}) {
    SCOPED_TRACE(ext);
    const auto archive = folder.Path() / ("Kelmorad2012DE" + ext);
    const auto out = folder.Path() / ("extracted" + ext);
    // The password is generated from letters and digits only.
    const std::string command = "unzip -qq -P " + keys.ArchivePassword() + " -p '" + archive.string() +
                                "' > '" + out.string() + "'";
    // unzip exits with 0 only when all went well, so this covers the password and the checksum of
    // the contents. The quotes keep a blank in the folder's path from splitting the command.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A wrong password has to fail; without this check an archive that is not encrypted would pass
    // too.
    ASSERT_NE(std::system(("unzip -qq -P wrong -t '" + archive.string() + "' >/dev/null 2>&1").c_str()), 0);
    std::string extracted, read;
    ASSERT_TRUE(platform::ReadWholeFile(out, extracted));
    platform::ZipReader zip;
    // The reader returns its error as text, so an empty string is success.
    ASSERT_EQ(zip.OpenFile(archive), "");
    ASSERT_EQ(zip.ReadEntry(0, read, keys.ArchivePassword()), "");
    // Two independent readers must get the same bytes from the same archive.
    EXPECT_EQ(extracted, read);
  }
}

// Every entry of the source is in the set and found by its search word, or
// the compile stops with the entry named. The built-in German entry-text list
// uses the backslash and "#" as codes (a backslash stands for "{bobs.}b"), so
// a set with the built-in lists cannot carry them; without them it can.
TEST(CompilerTest, EveryEntryIsFoundOrNamed) {
  // In sort order the entries are BAUM, HAUS, PFAD, RUCKSTRICH. Two of them hold a backslash, and
  // "Pfad" comes first although it stands later in the source, so it is the one the error has to
  // name.
  const std::string list =
      "Haus {n} :: house\n"
      "R\xC3\xBC" "ckstrich {m} \\ :: backslash \\\n"
      "Pfad {m} :: path C:\\Temp\n"
      "Baum {m} :: tree\n";
  const char* const kKeys[] = {"HAUS", "RUCKSTRICH", "PFAD", "BAUM"};
  for (const bool staticTables : {false, true}) {
    SCOPED_TRACE(staticTables ? "built-in lists" : "no lists");
    TempFolder folder(staticTables ? "backslash-static" : "backslash-plain");
    // The stream is a temporary: it is closed, and so flushed, at the end of this statement,
    // before the compile reads the file.
    std::ofstream(folder.Path() / "list.txt", std::ios::binary) << list;
    dictc::CompileOptions options;
    options.source = folder.Path() / "list.txt";
    options.outFolder = folder.Path();
    options.staticTables = staticTables;
    const auto result = dictc::Compile(options);
    // This compile must fail as a whole: the error names the entry and the byte, 0x5C for the
    // backslash, and no .TRN is left behind, although "Baum" and "Haus" could have been encoded.
    if (staticTables) {
      EXPECT_FALSE(result.ok);
      // The first in index order is named.
      EXPECT_NE(result.error.find("entry \"Pfad {gm}g\""), std::string::npos) << result.error;
      EXPECT_NE(result.error.find("0x5C"), std::string::npos) << result.error;
      EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Kelmorad2012DE.TRN"));
      continue;
    }
    ASSERT_TRUE(result.ok) << result.error;
    // No language is set in the options, so the first set is that of the default, DE.
    EXPECT_EQ(result.sets[0].second.written, 4u);
    EXPECT_EQ(result.sets[0].second.skipped, 0u);
    bool ok = false;
    // The set is loaded with the same choice of code lists it was written with.
    auto engine = LoadSet(folder.Path(), "DE", &ok, staticTables);
    ASSERT_TRUE(ok);
    for (const char* key : kKeys) {
      SCOPED_TRACE(key);
      // A negative index means that the word was not found, and it must not reach ReadWord.
      const int index = FindSearchWord(*engine, key);
      ASSERT_GE(index, 0);
      std::string headword, translation;
      ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(index), headword, translation));
      // The keys are character pointers; the conversion makes this a comparison of the text and
      // not of the addresses.
      if (std::string(key) == "RUCKSTRICH") {
        EXPECT_EQ(translation, "backslash \\");
      }
      if (std::string(key) == "PFAD") {
        EXPECT_EQ(translation, "path C:\\Temp");
      }
    }
  }
}

// With skipUncodable the entries the set cannot carry are left out, each
// named with its reason; the others are written and found.
TEST(CompilerTest, SkipUncodableNamesWhatItLeavesOut) {
  TempFolder folder("uncodable");
  std::ofstream(folder.Path() / "list.txt", std::ios::binary)
      << "Haus {n} :: house\nRaute {f} :: hash sign #\nPfad {m} :: path C:\\Temp\n";
  dictc::CompileOptions options;
  options.source = folder.Path() / "list.txt";
  options.outFolder = folder.Path();
  options.staticTables = true;
  // The first run, without skipUncodable, shows that the list does fail; the second then differs
  // from it in that one option.
  const auto stopped = dictc::Compile(options);
  EXPECT_FALSE(stopped.ok);
  EXPECT_NE(stopped.error.find("DE: cannot encode entry \"Pfad {gm}g\""), std::string::npos) << stopped.error;

  options.skipUncodable = true;
  const auto result = dictc::Compile(options);
  ASSERT_TRUE(result.ok) << result.error;
  const auto& report = result.sets[0].second;
  // Of the three entries only "Haus" can be carried. Written and skipped together must account for
  // the whole list.
  EXPECT_EQ(report.written, 1u);
  EXPECT_EQ(report.skipped, 2u);
  ASSERT_EQ(report.leftOut.size(), 2u);
  // The names come in sort order, not in source order: PFAD stands before RAUTE, though the source
  // has them the other way round.
  EXPECT_NE(report.leftOut[0].find("\"Pfad {gm}g\" (search word \"PFAD\")"), std::string::npos) << report.leftOut[0];
  EXPECT_NE(report.leftOut[0].find("translation holds the byte 0x5C"), std::string::npos) << report.leftOut[0];
  EXPECT_NE(report.leftOut[1].find("\"Raute {gf}g\""), std::string::npos) << report.leftOut[1];
  // 0x23 is the "#" at the end of the translation.
  EXPECT_NE(report.leftOut[1].find("0x23"), std::string::npos) << report.leftOut[1];
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok, true);
  ASSERT_TRUE(ok);
  // The loaded index must hold the one entry as well, so the report and the files agree.
  EXPECT_EQ(engine->GetIndexCount(), 1);
  EXPECT_GE(FindSearchWord(*engine, "HAUS"), 0);
}

// An entry whose search word comes out empty or longer than a search word
// may be is left out as well, and named.
TEST(CompilerTest, EntriesWithoutAUsableSearchWordAreNamed) {
  TempFolder folder("no-search-word");
  // One byte longer than the limit, so the test follows the constant if it changes. The letters
  // are plain ASCII and each gives one byte of the key.
  const std::string longWord(fileset::kMaxSearchWordLength + 1, 'w');
  std::ofstream(folder.Path() / "list.txt", std::ios::binary)
      << "Haus {n} :: house\n"
         "(Raumplanung) :: (planning)\n"
      << longWord << " :: a long word\n";
  dictc::CompileOptions options;
  options.source = folder.Path() / "list.txt";
  options.outFolder = folder.Path();
  options.languages = {"DE"};
  const auto result = dictc::Compile(options);
  // The compile succeeds although skipUncodable is not set: entries without a usable search word
  // are always left out and never fail the write.
  ASSERT_TRUE(result.ok) << result.error;
  const auto& report = result.sets[0].second;
  EXPECT_EQ(report.written, 1u);
  EXPECT_EQ(report.skipped, 2u);
  // The parentheses take "Raumplanung" out of the key source, which leaves the search word empty
  // while the headword still shows it. The full texts are compared, so a change of wording in the
  // reasons has to be made here too.
  EXPECT_EQ(report.leftOut,
            (std::vector<std::string>{"entry \"(Raumplanung)\" (search word \"\"): it has no search word",
                                      "entry \"" + longWord + "\" (search word \"" +
                                          std::string(longWord.size(), 'W') +
                                          "\"): the search word is longer than 254 bytes"}));
}

// With the built-in lists, typographic characters they use as codes are
// written in plain forms that read the same; the entries are kept. What has
// no such form is still left out and named.
TEST(CompilerTest, TypographicCharactersAreCarriedInPlainForms) {
  // The overload without a table replaces each character that has a plain form. The soft hyphen
  // vanishes, and the em dash becomes the en dash 0x96. The literals are cut where the next letter
  // could be read as a hex digit.
  EXPECT_EQ(dictc::PlainForm("it\x92s \x84gut\x93 \x85 a\x97" "b\xA0" "c Trenn\xAD" "strich \xAE \xD7 "),
            "it's \"gut\" ... a\x96" "b c Trennstrich (R) x ");
  EXPECT_EQ(dictc::PlainForm("Cr\xE8me \xEB"), "Cr\xE8me \xEB");  // no plain forms
  EXPECT_EQ(dictc::PlainForm("cm\xB2 m\xB3 x\xB9 \xBC"), "cm2 m3 x1 1/4");

  TempFolder folder("plain");
  std::ofstream(folder.Path() / "list.txt", std::ios::binary)
      << "Haus {n} :: house\n"
         "Schl\xC3\xBCssel {m} :: key (to sb.\xE2\x80\x99s house)\n"
         "\xE2\x80\xA6 ab (Theateranweisung) :: exit \xE2\x80\x9Cstage\xE2\x80\x9D\n"
         "\xE2\x80\x9E" "Anf\xC3\xBChrung\xE2\x80\x9C {f} :: quotation mark\n"
         "Quadratmeter {m} :: square metre; m\xC2\xB2\n"
         "Kubikzentimeter (cm\xC2\xB3) {m} :: cubic centimetre\n"
         "Al\xC3\xAButen {pl} :: Aleutians\n";
  // Both directions are compiled here, but only the German set is looked at below.
  dictc::CompileOptions options;
  options.source = folder.Path() / "list.txt";
  options.outFolder = folder.Path();
  options.languages = {"DE", "EN"};
  options.staticTables = true;
  options.skipUncodable = true;
  const auto result = dictc::Compile(options);
  ASSERT_TRUE(result.ok) << result.error;
  const auto& german = result.sets[0].second;
  // Seven lines and six entries: the one missing is "Aleuten" with the diaeresis, whose byte 0xEB
  // is a code in the built-in lists and has no plain form.
  EXPECT_EQ(german.written, 6u);
  ASSERT_EQ(german.leftOut.size(), 1u);
  EXPECT_NE(german.leftOut[0].find("\"Al\xEButen {gpl}g\""), std::string::npos) << german.leftOut[0];
  EXPECT_NE(german.leftOut[0].find("0xEB"), std::string::npos) << german.leftOut[0];

  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok, true);
  ASSERT_TRUE(ok);
  // Looks a word up and gives "headword = translation", or "?" when it is not found or not
  // decoded, so a failed comparison shows which of the two sides went wrong.
  const auto read = [&](const std::string& key) {
    const int index = FindSearchWord(*engine, key);
    std::string headword, translation;
    if (index < 0 || !DecodeStored(*engine, engine->ReadWord(index), headword, translation)) return std::string("?");
    return headword + " = " + translation;
  };
  // The typographic apostrophe of the source has been stored as a plain one, while the u with
  // diaeresis stays a letter.
  EXPECT_EQ(read("SCHLUSSEL"), "Schl\xFCssel {gm}g = key (to sb.'s house)");
  EXPECT_EQ(read("AB"), "... ab (Theateranweisung) = exit \"stage\"");
  // The two English synonyms are joined with "|", and the superscript of the second has become the
  // digit 2.
  EXPECT_EQ(read("QUADRATMETER"), "Quadratmeter {gm}g = square metre|m2");
  EXPECT_EQ(read("KUBIKZENTIMETER"), "Kubikzentimeter (cm3) {gm}g = cubic centimetre");
  // Found under the key of what the list says, as a search for the word makes it.
  EXPECT_EQ(read(dictc::KeyOfHeadword("DE", "\x84" "Anf\xFChrung\x93")), "\"Anf\xFChrung\" {gf}g = quotation mark");
  // The quotation marks add nothing to the key, so the word is found whether or not they are
  // typed.
  EXPECT_EQ(dictc::KeyOfHeadword("DE", "\x84" "Anf\xFChrung\x93"), dictc::KeyOfHeadword("DE", "Anf\xFChrung"));
}

// Runs the compiler program with `args` (stdout and stderr into `output`);
// its exit code, or -1.
int RunDictc(const std::vector<std::string>& args, const std::filesystem::path& output) {
  // posix_spawn wants pointers to non-const characters but does not write through them. They point
  // into `args`, which outlives the call; the first is the program's own name.
  std::vector<char*> argv{const_cast<char*>(KELMORAD_DICTC)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // The argument list has to end with a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is emptied on each run, so a test that reads it sees only the output of the last
  // call.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they are added: standard output must already be the file when
  // standard error is made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, KELMORAD_DICTC, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // posix_spawn returns an error number and not -1. Nothing is waited for when it failed, and a
  // program ended by a signal has no exit code and counts as -1.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The program stops with a non-zero exit and the entry named; with
// --skip-uncodable it writes the set and names what it left out.
TEST(CompilerTest, ProgramNamesTheEntryItCannotEncode) {
  TempFolder folder("program");
  const auto list = folder.Path() / "list.txt";
  std::ofstream(list, std::ios::binary) << "Haus {n} :: house\nPfad {m} :: path C:\\Temp\n";
  const auto output = folder.Path() / "output.txt";
  // The fixed seed makes the keys the same in each run.
  const std::vector<std::string> common{"--source", list.string(), "--out", (folder.Path() / "set").string(),
                                        "--static-tables", "--seed", "1"};
  std::string text;
  // Exit code 1 tells a failed compile from a command line not understood, which gives 2.
  EXPECT_EQ(RunDictc(common, output), 1);
  ASSERT_TRUE(platform::ReadWholeFile(output, text));
  EXPECT_NE(text.find("cannot encode entry \"Pfad {gm}g\""), std::string::npos) << text;
  // The set must not be there yet, or the check after the second run would prove nothing.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "set" / "Kelmorad2012DE.TRN"));

  auto skipping = common;
  skipping.insert(skipping.end(), {"--skip-uncodable", "--left-out", (folder.Path() / "left-out.txt").string()});
  EXPECT_EQ(RunDictc(skipping, output), 0);
  // The names are read from the --left-out file, not from the program's output. Each line there
  // begins with the language of the set.
  ASSERT_TRUE(platform::ReadWholeFile(folder.Path() / "left-out.txt", text));
  EXPECT_NE(text.find("DE: left out entry \"Pfad {gm}g\""), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "set" / "Kelmorad2012DE.TRN"));
}

// A seed without a number, or with one beyond 64 bits, is a usage error: the
// program says how it is called instead of ending by an exception.
TEST(CompilerTest, ProgramRefusesASeedThatIsNoNumber) {
  TempFolder folder("program-seed");
  const auto list = folder.Path() / "list.txt";
  std::ofstream(list, std::ios::binary) << "Haus {n} :: house\n";
  const auto output = folder.Path() / "output.txt";
  const auto run = [&](const std::string& seed) {
    return RunDictc({"--source", list.string(), "--out", (folder.Path() / "set").string(), "--seed", seed}, output);
  };
  // No digit, an empty argument and 2 to the power of 64, one more than 64 bits hold. The empty
  // one is still passed as an argument, so the option has its value and fails on the conversion.
  for (const std::string seed : {"x", "", "18446744073709551616"}) {
    EXPECT_EQ(run(seed), 2) << '"' << seed << '"';
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(output, text));
    EXPECT_NE(text.find("--seed N"), std::string::npos) << text;
  }
  // This has to come before the run below, which writes the file.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "set" / "Kelmorad2012DE.TRN"));
  // The largest value of 64 bits is still a seed, so the limit lies exactly between this number
  // and the one refused above.
  EXPECT_EQ(run("18446744073709551615"), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "set" / "Kelmorad2012DE.TRN"));
}

// A command line the program does not understand shows the usage and ends
// with exit code 2, compiling nothing; the options it knows are taken.
TEST(CompilerTest, ProgramRefusesCommandLinesItDoesNotUnderstand) {
  TempFolder folder("program-usage");
  const auto list = folder.Path() / "list.txt";
  std::ofstream(list, std::ios::binary) << "Haus {n} :: house\n";
  const auto output = folder.Path() / "output.txt";
  const std::string set = (folder.Path() / "set").string();
  const std::vector<std::string> common{"--source", list.string(), "--out", set};
  // Adds to a copy of the valid command line, so each refused case fails for its extra arguments
  // alone.
  const auto with = [&](std::initializer_list<std::string> extra) {
    std::vector<std::string> args = common;
    args.insert(args.end(), extra);
    return args;
  };
  // The first three lack the source, the out folder or both. The others have both and fail on one
  // option: a value outside those allowed, "DE" without a "=", an unknown name, or a last option
  // whose value is missing.
  const std::vector<std::vector<std::string>> refused{
      {},
      {"--source", list.string()},
      {"--out", set},
      with({"--lang", "FR"}),
      with({"--year", "2010"}),
      with({"--key-language", "DE=XX"}),
      with({"--key-language", "FR=DE"}),
      with({"--key-language", "DE"}),
      with({"--bogus"}),
      with({"--name"}),  // no value
  };
  for (const auto& args : refused) {
    // The arguments are joined only to name the case in a failure message.
    std::string joined;
    for (const std::string& arg : args) joined += arg + " ";
    EXPECT_EQ(RunDictc(args, output), 2) << joined;
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(output, text));
    // The exit code alone would not show that the user is told how to call the program.
    EXPECT_NE(text.find("usage: kelmorad-dictc"), std::string::npos) << joined;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(set) / "Kelmorad2012DE.TRN")) << joined;
  }
  // The options refused above with wrong values are accepted here with right ones. The seed is
  // given too, so the keys are fixed.
  EXPECT_EQ(RunDictc(with({"--lang", "EN", "--key-language", "EN=FR", "--year", "2009", "--seed", "1", "--prefix",
                            "Set", "--name", "Named", "--no-base-forms"}),
                     output),
            0);
  // A file name is the prefix, the language and the extension: "Set", "EN" and ".TRN".
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(set) / "SetEN.TRN"));
  // The --lang option has replaced the default direction and not added to it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(set) / "SetDE.TRN"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(set) / "SetEN.BSF"));
}

// The full Debian list in both directions, loaded and read back.
TEST(CompilerTest, FullDebianListBothDirections) {
  // An empty path means that there is no full set to test, which skips the test and does not fail
  // it.
  const std::filesystem::path folder = FullDebianSet();
  if (folder.empty()) GTEST_SKIP() << "no full set (list not installed, or a sanitizer build)";
  const std::filesystem::path list = kDebianList;
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    bool ok = false;
    auto engine = LoadSet(folder, language, &ok);
    ASSERT_TRUE(ok) << engine->GetFirstError();
    // Lower bounds and not exact counts, since the installed list decides how many entries there
    // are.
    EXPECT_GT(engine->GetIndexCount(), 200000);
    EXPECT_GT(engine->GetBaseFormCount(), 50000u);
  }
  // Real data reaches every complete marker the engine knows, and the
  // abbreviation category.
  {
    // The source is read and built again here, since the markers are looked for in the built
    // entries and not in the files of the set.
    std::ifstream in(list, std::ios::binary);
    const dictc::SourceList source = dictc::ReadSourceList(in, true);
    std::string all;
    for (const std::string language : {"DE", "EN"})
      for (const auto& entry : dictc::BuildEntries(source, language).entries)
        all += entry.headword + "|" + entry.translation + "|" + entry.category + "\n";
    // A marker may be missing from one direction: the texts of both are searched together.
    for (const std::string_view marker : kCompleteMarkers)
      EXPECT_NE(all.find(marker), std::string::npos) << marker;
    EXPECT_NE(all.find("Abk\xFCrzung - abbreviation"), std::string::npos);
    EXPECT_NE(all.find("abbreviation - Abk\xFCrzung"), std::string::npos);
  }
  struct Probe {
    const char* language;
    const char* searchWord;
    const char* headwordPrefix;
    const char* inTranslation;
  };
  const Probe probes[] = {
      {"DE", "HAUS", "Haus {gn}g", "house"},
      {"EN", "HOUSE", "house", "Haus [n]"},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.searchWord);
    bool ok = false;
    auto engine = LoadSet(folder, probe.language, &ok);
    ASSERT_TRUE(ok) << engine->GetFirstError();
    // Decoding uses the code table and the cipher that the loaded set itself provides, so it
    // depends on nothing left over from the compile.
    const CEntryCoder coder(engine->GetEntryCodeTable(), engine->GetContentCipher());
    bool found = false;
    // Several entries can share a search word and stand next to each other in the sorted index, so
    // the walk goes on while the word stays the same. When nothing was found the start is negative
    // and the loop does not run.
    for (int i = FindSearchWord(*engine, probe.searchWord);
         i >= 0 && i < engine->GetIndexCount() && engine->GetIndexRecord(i).searchWord == std::string(probe.searchWord);
         ++i) {
      std::string headword, translation;
      ASSERT_TRUE(coder.DecodeWordTrans(probe.searchWord, engine->ReadWord(i), headword, translation));
      // The headword must match in full, but the translation only has to contain the text, as it
      // may list further synonyms.
      if (headword == probe.headwordPrefix && translation.find(probe.inTranslation) != std::string::npos)
        found = true;
    }
    EXPECT_TRUE(found);
    // Base forms are looked up by their sort word, in which the umlaut is gone: "Häuser" is found
    // as HAUSER.
    EXPECT_NE(engine->FindBaseForm(std::string(probe.language) == "DE" ? "HAUSER" : "HOUSES"), nullptr);
  }
}

}  // namespace
