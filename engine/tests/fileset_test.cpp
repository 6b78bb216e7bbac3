// Loading compiled file sets: the fixture set in every form, the committed
// golden set, the set-up document, the .TRN header forms.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/EngineTraceLog.h"
#include "engine/FileSetFormat.h"
#include "foundation/RegValue.h"
#include "engine/tests/fileset_support.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"
#include "platform/zip/ZipReader.h"
#include "tools/dictc/ArchiveWriter.h"

using namespace fileset_test;

namespace {

// One form of the fixture set. The year picks the .TRN header, and staticTables goes both to the
// compiler and into the set-up document, so that the engine loads the set the way it was written.
struct SetForm {
  fileset::TrnYear year;
  bool staticTables;
};

class FixtureSetTest : public ::testing::TestWithParam<SetForm> {};

// Every selected entry the compiler wrote reads back through the engine with
// its search word, category, headword and translation; deselected ones are
// gone and every later position moved down.
TEST_P(FixtureSetTest, EveryEntryReadsBack) {
  const SetForm form = GetParam();
  TempFolder folder("fixture-form");
  const auto compiled = CompileFixture(folder.Path(), form.year, form.staticTables);
  ASSERT_TRUE(compiled.ok) << compiled.error;

  std::ifstream in(FixtureList(), std::ios::binary);
  // The expected entries come from the compiler's own reading of the list, so the test compares
  // the files with what the compiler meant to write and not with the raw lines.
  const dictc::SourceList source = dictc::ReadSourceList(in, true);
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    bool ok = false;
    auto engine = LoadSet(folder.Path(), language, &ok, form.staticTables);
    ASSERT_TRUE(ok) << engine->GetFirstError();
    EXPECT_FALSE(engine->HasErrors());
    EXPECT_EQ(engine->GetDicName(), "Kelmorad 2012 " + language);
    EXPECT_EQ(engine->GetTransYear(), static_cast<int>(form.year));

    // The compiler's entries in index order, selected ones only.
    dictc::EntrySet set = dictc::BuildEntries(source, language);
    // The sort has to be stable. Entries with the same key keep their order from the list, and the
    // loop below compares position by position, so two swapped entries with equal search words
    // would fail on headword or translation.
    std::stable_sort(set.entries.begin(), set.entries.end(),
                     [](const auto& a, const auto& b) { return a.key < b.key; });
    // Filtered after sorting, so that selected[i] is the entry expected at index position i. A
    // deselected entry takes no position.
    std::vector<dictc::DictEntry> selected;
    for (const auto& e : set.entries)
      if (e.selected) selected.push_back(e);
    ASSERT_EQ(engine->GetIndexCount(), static_cast<int>(selected.size()));
    for (int i = 0; i < engine->GetIndexCount(); ++i) {
      const CIndexRecord& record = engine->GetIndexRecord(i);
      EXPECT_EQ(record.searchWord, selected[static_cast<std::size_t>(i)].key);
      EXPECT_EQ(record.category, selected[static_cast<std::size_t>(i)].category);
      std::string headword, translation;
      ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(i), headword, translation)) << i;
      EXPECT_EQ(headword, selected[static_cast<std::size_t>(i)].headword);
      EXPECT_EQ(translation, selected[static_cast<std::size_t>(i)].translation);
    }
    // One past the last record and -1 both give an empty text. Other tests rely on this when they
    // pass the result of FindSearchWord straight to ReadWord.
    EXPECT_EQ(engine->ReadWord(engine->GetIndexCount()), "");
    EXPECT_EQ(engine->ReadWord(-1), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FixtureSetTest,
                         ::testing::Values(SetForm{fileset::TrnYear::k2006, false},
                                           SetForm{fileset::TrnYear::k2009, false},
                                           SetForm{fileset::TrnYear::k2012, false},
                                           SetForm{fileset::TrnYear::k2012, true},
                                           SetForm{fileset::TrnYear::k2009, true}),
                         [](const ::testing::TestParamInfo<SetForm>& info) {
                           // Test names have to be unique and made of letters and digits. The year
                           // alone would repeat, as two years occur with and without static
                           // tables.
                           return "Year" + std::to_string(static_cast<int>(info.param.year)) +
                                  (info.param.staticTables ? "StaticTables" : "Plain");
                         });

// Compiles the fixture set once for the whole suite, since the tests only read it. A test that has
// to remove or move files works on copies in folders of its own.
class FixtureTest : public ::testing::Test {
 protected:
  // The folder lives on the heap so that it exists exactly from here to TearDownTestSuite, where
  // deleting it removes it from disk.
  static void SetUpTestSuite() {
    s_folder = new TempFolder("fixture");
    const auto compiled = CompileFixture(s_folder->Path());
    ASSERT_TRUE(compiled.ok) << compiled.error;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static TempFolder* s_folder;
};
TempFolder* FixtureTest::s_folder = nullptr;

TEST_F(FixtureTest, KnownGermanEntries) {
  bool ok = false;
  auto engine = LoadSet(s_folder->Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  struct Known {
    const char* searchWord;
    const char* headword;
    const char* translation;
    const char* category;
  };
  // The texts are in Windows-1252. The literal for the street is split after \xDF because the e
  // that follows is a hex digit and would be read as part of the escape. The search words show the
  // folding: umlauts lose their dots, sharp s becomes SS, and numbers and signs are spelled out,
  // so 3x4 is DREIMALVIER and 50% is FUNFZIGPROZENT. Heinrich IV becomes HEINRICHVIER, while the
  // XIV of Ludwig stays as letters.
  const Known known[] = {
      {"HAUS", "Haus {gn}g", "house", "Substantiv - noun"},
      {"STRASSE", "Stra\xDF" "e {gf}g", "street|road", "Substantiv - noun"},
      {"OLFASS", "\xD6lfass {gn}g", "oil barrel", "Substantiv - noun"},
      {"DREIMALVIER", "3x4", "three by four", ""},
      {"FUNFZIGPROZENT", "50%", "fifty percent", ""},
      {"HEINRICHVIER", "Heinrich IV", "Henry IV", ""},
      {"LUDWIGXIV", "Ludwig XIV", "Louis XIV", ""},
      {"AG", "AG", "public limited company {bGB}b|stock corporation {bUS}b",
       "Abk\xFCrzung - abbreviation"},
      {"AUFZUG", "Aufzug {gm}g", "lift {bGB}b|elevator {bUS}b", "Substantiv - noun"},
      {"GEHEN", "gehen", "to go", "Verb - verb"},
      {"WEIB", "Weib {gn}g {bobs.}b", "woman {bobs.}b", "Substantiv - noun"},
      {"KILOMETERPROSTUNDE", "Kilometer pro Stunde {u}u/km/h", "kilometres per hour", ""},
      {"ZUG", "Zug (Eisenbahn) {gm}g", "train", "Substantiv - noun"},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.searchWord);
    // A missing word gives -1, which is no position for GetIndexRecord, so the check has to end
    // the test here.
    const int position = FindSearchWord(*engine, k.searchWord);
    ASSERT_GE(position, 0);
    std::string headword, translation;
    ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(position), headword, translation));
    EXPECT_EQ(headword, k.headword);
    EXPECT_EQ(translation, k.translation);
    EXPECT_STREQ(engine->GetIndexRecord(position).category, k.category);
  }
  // The deselected line is not in the index.
  EXPECT_EQ(FindSearchWord(*engine, "ZWISCHENABLAGE"), -1);
  EXPECT_EQ(FindSearchWord(*engine, "DACHBODEN"), -1);
}

TEST_F(FixtureTest, KnownEnglishEntries) {
  bool ok = false;
  auto engine = LoadSet(s_folder->Path(), "EN", &ok);
  ASSERT_TRUE(ok);
  // The document says nothing about the user dictionary, so this is the default for EN. The
  // SetupDocument test covers the default for DE and the attribute that overrides both.
  EXPECT_TRUE(engine->GetReverseUserDic());
  const int house = FindSearchWord(*engine, "HOUSE");
  ASSERT_GE(house, 0);
  std::string headword, translation;
  ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(house), headword, translation));
  EXPECT_EQ(headword, "house");
  // In this direction the gender is part of the translation and written as [n], whereas the German
  // headword carries it as {gn}g. The two halves of the category change places as well.
  EXPECT_EQ(translation, "Haus [n]");
  EXPECT_STREQ(engine->GetIndexRecord(house).category, "noun - Substantiv");
  // The infinitive's "to" belongs to neither the search word nor the headword here, although the
  // German entry for gehen has "to go" as its translation.
  const int go = FindSearchWord(*engine, "GO");
  ASSERT_GE(go, 0);
  ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(go), headword, translation));
  EXPECT_EQ(headword, "go");
  EXPECT_EQ(translation, "gehen");
}

TEST_F(FixtureTest, BaseForms) {
  bool ok = false;
  auto engine = LoadSet(s_folder->Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  struct Known {
    const char* sortWord;
    const char* word;
    const char* baseWord;
    const char* german;
    const char* english;
  };
  const Known known[] = {
      {"HAUSER", "H\xE4user", "Haus", "Plural von", "plural of"},
      {"MAUSE", "M\xE4use", "Maus", "Plural von", "plural of"},  // no entry for Maus
      {"GEGANGEN", "gegangen", "gehen", "Partizip Perfekt von", "past participle of"},
      {"SCHONER", "sch\xF6ner", "sch\xF6n", "Komparativ von", "comparative of"},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.sortWord);
    // Base forms are looked up by the folded sort word, so the plural with its umlaut is found
    // under HAUSER.
    const CBaseFormRecord* record = engine->FindBaseForm(k.sortWord);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->word, k.word);
    EXPECT_STREQ(record->baseWord, k.baseWord);
    EXPECT_STREQ(record->descriptionGerman, k.german);
    EXPECT_STREQ(record->descriptionEnglish, k.english);
  }
  // The table leads only from an inflected form to its base. Haus is the base word of a record but
  // has no record of its own, and a base word such as Maus need not be in the index either.
  EXPECT_EQ(engine->FindBaseForm("HAUS"), nullptr);
  EXPECT_EQ(FindSearchWord(*engine, "MAUS"), -1);
}

TEST_F(FixtureTest, FirstTwoLettersTable) {
  bool ok = false;
  auto engine = LoadSet(s_folder->Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  // For every pair, the position is at or before the first word that begins
  // with the first letter and a second letter not smaller than the second.
  for (char x = 'A'; x <= 'Z'; ++x) {
    for (char y = 'A'; y <= 'Z'; ++y) {
      // Stays at the count when no word is at or after the pair, so a table position at the very
      // end is still accepted.
      int first = engine->GetIndexCount();
      for (int i = 0; i < engine->GetIndexCount(); ++i) {
        const std::string w = engine->GetIndexRecord(i).searchWord;
        // A word of one letter sorts before every pair that begins with that letter, so it is no
        // candidate for the pair.
        if (w[0] > x || (w[0] == x && w.size() > 1 && w[1] >= y)) {
          first = i;
          break;
        }
      }
      // A position after `first` would make a search that starts there miss words. An earlier one
      // only costs extra steps, hence the comparison with "at most" instead of "equal".
      const int t = engine->GetFirstTwoLetters(x, y);
      EXPECT_LE(t, first) << x << y;
      EXPECT_GE(t, 0);
      // Nothing before T is a candidate: every earlier word sorts below x y.
      if (t > 0) {
        const std::string before = engine->GetIndexRecord(t - 1).searchWord;
        EXPECT_LT(before.substr(0, 2), std::string({x, y})) << x << y;
      }
    }
  }
  // BACH, BAUM, BERG...: the BE bucket starts at BERG.
  EXPECT_EQ(engine->GetFirstTwoLetters('B', 'E'), FindSearchWord(*engine, "BERG"));
  // A pair without words of its own may start early: the first word from BD onwards is BERG, yet
  // the table gives BACH, the start of the B words.
  EXPECT_EQ(engine->GetFirstTwoLetters('B', 'D'), FindSearchWord(*engine, "BACH"));
  EXPECT_EQ(engine->GetFirstTwoLetters('B', 'A'), FindSearchWord(*engine, "BACH"));
  // No word begins with Q: its row points at the first R word.
  EXPECT_EQ(engine->GetFirstTwoLetters('Q', 'A'), engine->GetFirstTwoLetters('R', 'A'));
}

TEST_F(FixtureTest, SetupDocument) {
  // `extra` is added to the start tag, and `reverse` is the expected result. Without the
  // attribute, or with an empty one, the language decides: true for EN, false for DE. Otherwise a
  // number other than 0 means true.
  struct Case {
    const char* language;
    const char* extra;
    bool reverse;
  };
  const Case cases[] = {
      {"EN", "", true},
      {"EN", " reverseuserdic=\"0\"", false},
      {"EN", " reverseuserdic=\"\"", true},
      {"DE", "", false},
      {"DE", " reverseuserdic=\"1\"", true},
      {"DE", " reverseuserdic=\" +2\"", true},  // read as atol reads it
      {"DE", " reverseuserdic=\"4294967296\"", true},  // beyond the int range: its bound, not a wrapped 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + c.extra);
    bool ok = false;
    auto engine = LoadSet(s_folder->Path(), c.language, &ok, false, c.extra);
    ASSERT_TRUE(ok);
    EXPECT_EQ(engine->GetReverseUserDic(), c.reverse);
    // "test" is the element text that SetupDocument puts between the tags.
    EXPECT_EQ(engine->GetPlainText(), "test");
    EXPECT_FALSE(engine->GetStaticTables());
  }

  // This engine is constructed directly and not through LoadSet, so the registry has to be
  // redirected here.
  IsolateRegistry();
  CRVMediumMemory engine;
  engine.SetProgramFolder(s_folder->Path());
  // One engine takes three documents in turn, and each has to fail: no language element, a root
  // element with another name, and text that is no XML at all.
  EXPECT_FALSE(engine.Init("<xml><other/></xml>"));
  EXPECT_FALSE(engine.Init("<root><language id=\"DE\" file=\"Kelmorad2012DE\"/></root>"));
  EXPECT_FALSE(engine.Init("not xml"));
}

// The `path` attribute moves only the .TRN; every other file still comes from
// the program folder.
TEST_F(FixtureTest, TransFromOtherFolder) {
  TempFolder other("trans-folder");
  std::filesystem::copy_file(s_folder->Path() / "Kelmorad2012DE.TRN", other.Path() / "Kelmorad2012DE.TRN");
  TempFolder program("program-folder");
  for (const auto& entry : std::filesystem::directory_iterator(s_folder->Path()))
    if (entry.path().extension() != ".TRN")
      std::filesystem::copy_file(entry.path(), program.Path() / entry.path().filename());

  bool ok = false;
  // Without the attribute the set does not load. This proves that the program folder has no .TRN,
  // so the success below can only come from the other folder.
  auto missing = LoadSet(program.Path(), "DE", &ok);
  EXPECT_FALSE(ok);
  // The path is converted to Windows-1252 for the set-up document and ends with a slash before the
  // file name is joined to it.
  auto engine = LoadSet(program.Path(), "DE", &ok, false,
                        " path=\"" + platform::NativeTo1252(other.Path()) + "/\"");
  ASSERT_TRUE(ok);
  EXPECT_EQ(engine->GetTransPath(), (other.Path() / "Kelmorad2012DE.TRN").string());
  std::string headword, translation;
  // If HAUS were missing, -1 would give an empty text and DecodeStored would return false, so the
  // assertion covers the lookup too.
  ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(FindSearchWord(*engine, "HAUS")), headword, translation));
  EXPECT_EQ(translation, "house");

  // A .TRN that goes away after set-up gives empty texts, and the engine
  // mutex is free again after each failed read.
  std::filesystem::remove(other.Path() / "Kelmorad2012DE.TRN");
  EXPECT_EQ(engine->ReadWord(0), "");
  EXPECT_EQ(engine->ReadWord(0), "");
}

// A set whose .TRN with a 2009 or 2012 header is shorter than the 511 bytes
// the header probe reads.
TEST(ShortTransTest, HeaderRecognisedInShortFile) {
  for (const auto year : {fileset::TrnYear::k2009, fileset::TrnYear::k2012}) {
    TempFolder folder("short-trn");
    {
      // The block closes the stream, so the list is completely on disk before the compiler reads
      // it.
      std::ofstream list(folder.Path() / "list.txt");
      list << "Haus {n} :: house\nBaum {m} :: tree\n";
    }
    dictc::CompileOptions options;
    options.source = folder.Path() / "list.txt";
    options.outFolder = folder.Path();
    options.year = year;
    ASSERT_TRUE(dictc::Compile(options).ok);
    // Checks the premise of the test: were the file as long as the probe, the short read would no
    // longer be exercised.
    ASSERT_LT(std::filesystem::file_size(folder.Path() / "Kelmorad2012DE.TRN"), fileset::kTrnHeaderProbe);
    bool ok = false;
    auto engine = LoadSet(folder.Path(), "DE", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(engine->GetTransYear(), static_cast<int>(year));
    std::string headword, translation;
    // Position 1 is Haus although it is the first line of the list, because the index is sorted
    // and BAUM comes before HAUS.
    ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(1), headword, translation));
    EXPECT_EQ(headword, "Haus {gn}g");
    EXPECT_EQ(translation, "house");
  }
}

TEST(GoldenSetTest, LoadsAndReadsKnownEntries) {
  bool ok = false;
  auto engine = LoadSet(GoldenFolder(), "DE", &ok);
  ASSERT_TRUE(ok) << engine->GetFirstError();
  EXPECT_EQ(engine->GetDicName(), "Kelmorad 2012 DE");
  EXPECT_EQ(engine->GetTransYear(), 2012);
  const int position = FindSearchWord(*engine, "HAUS");
  ASSERT_GE(position, 0);
  std::string headword, translation;
  ASSERT_TRUE(DecodeStored(*engine, engine->ReadWord(position), headword, translation));
  EXPECT_EQ(headword, "Haus {gn}g");
  EXPECT_EQ(translation, "house");
  const CBaseFormRecord* plural = engine->FindBaseForm("HAUSER");
  ASSERT_NE(plural, nullptr);
  EXPECT_STREQ(plural->baseWord, "Haus");

  auto english = LoadSet(GoldenFolder(), "EN", &ok);
  ASSERT_TRUE(ok) << english->GetFirstError();
  // A missing STREET would give -1 and with it an empty text, which DecodeStored rejects, so the
  // assertion fails cleanly.
  ASSERT_TRUE(DecodeStored(*english, english->ReadWord(FindSearchWord(*english, "STREET")), headword,
                           translation));
  EXPECT_EQ(translation, "Stra\xDF" "e [f]");
}

// The compiler, given the golden key file, writes the same .DIC and .TRN
// bytes and the same archive contents as the committed set.
TEST(GoldenSetTest, CompilerReproducesIt) {
  TempFolder folder("golden-again");
  dictc::CompileOptions options;
  options.source = FixtureList();
  options.languages = {"DE", "EN"};
  options.outFolder = folder.Path();
  // The keys are taken from the golden set instead of being made from a seed. With other keys the
  // encrypted texts would differ even if the compiler worked the same way.
  options.keyFile = GoldenFolder() / CDictionaryKeys::kKeyFileName;
  ASSERT_TRUE(dictc::Compile(options).ok);
  CDictionaryKeys keys;
  ASSERT_TRUE(keys.Load(options.keyFile));
  for (const std::string base : {"Kelmorad2012DE", "Kelmorad2012EN"}) {
    // These two are compared as whole files, header and encrypted texts included.
    for (const std::string ext : {".DIC", ".TRN"}) {
      std::string expected, actual;
      ASSERT_TRUE(platform::ReadWholeFile(GoldenFolder() / (base + ext), expected));
      ASSERT_TRUE(platform::ReadWholeFile(folder.Path() / (base + ext), actual));
      EXPECT_EQ(expected, actual) << base << ext;
    }
    // These four are zip archives, and only the unpacked content of their first entry is compared.
    // The archive around it can differ from run to run, for example in its time stamps.
    for (const std::string ext : {".IDS", ".SWA", ".KAT", ".BSF"}) {
      std::string expected, actual;
      platform::ZipReader golden, fresh;
      // OpenFile and ReadEntry return an error text, which is empty on success.
      ASSERT_EQ(golden.OpenFile(GoldenFolder() / (base + ext)), "");
      ASSERT_EQ(fresh.OpenFile(folder.Path() / (base + ext)), "");
      ASSERT_EQ(golden.ReadEntry(0, expected, keys.ArchivePassword()), "");
      ASSERT_EQ(fresh.ReadEntry(0, actual, keys.ArchivePassword()), "");
      EXPECT_EQ(expected, actual) << base << ext;
    }
  }
}

}  // namespace

namespace {

// With UseErrorLog missing the engine writes the defaults back and no log.
TEST(TraceLogTest, OffByDefaultWritesDefaults) {
  IsolateRegistry();
  CRegValue value(HKEY_CURRENT_USER, CEngineTraceLog::kSettingsKey, CRegValue::KEY_ALL_ACCESS, "", "");
  // The tests of one process share the private registry, so values left by an earlier engine or
  // test are removed before this engine is constructed.
  value.DeleteValue("", "UseErrorLog");
  value.DeleteValue("", "ErrorLogFile");
  CRVMediumMemory engine;
  EXPECT_FALSE(engine.IsTraceOn());
  // The fallback 7 differs from the expected 0, so the check passes only if the engine really
  // stored the value. The empty fallback for the file name below does the same.
  EXPECT_EQ(value.ReadDWord(7, "", "UseErrorLog"), 0u);
  EXPECT_EQ(value.ReadString("", "", "ErrorLogFile"), "C:\\Kelmorad2012.log");
  // Init fails, as the document has no language. With the trace on, such a run writes lines, so
  // the missing file shows that the trace stayed off.
  EXPECT_FALSE(engine.Init("<xml></xml>"));
  EXPECT_FALSE(std::filesystem::exists(platform::MapWindowsPath("C:\\Kelmorad2012.log")));
}

// With UseErrorLog 1 each step is logged; the set's keys never are.
TEST(TraceLogTest, OnLogsStepsButNoKeys) {
  IsolateRegistry();
  TempFolder folder("trace");
  ASSERT_TRUE(CompileFixture(folder.Path()).ok);
  // The test does not create the logs folder itself, so reading the file below also shows that a
  // missing parent folder does not stop the log.
  const std::string log = platform::NativeTo1252(folder.Path() / "logs" / "trace.log");
  CRegValue value(HKEY_CURRENT_USER, CEngineTraceLog::kSettingsKey, CRegValue::KEY_ALL_ACCESS, "", "");
  ASSERT_TRUE(value.WriteBinaryDWord(1, "", "UseErrorLog"));
  ASSERT_TRUE(value.WriteString(log, "", "ErrorLogFile"));
  {
    // The block ends the engine before the log is read. Both registry values are set before it is
    // constructed.
    CRVMediumMemory engine;
    engine.SetProgramFolder(folder.Path());
    EXPECT_TRUE(engine.IsTraceOn());
    // This failing call supplies the "no language found" line looked for below, and the next call
    // supplies the lines of a full load.
    EXPECT_FALSE(engine.Init("<xml><other/></xml>"));
    EXPECT_TRUE(engine.Init(SetupDocument("DE", "Kelmorad2012DE")));
    EXPECT_FALSE(engine.ReadWord(0).empty());
  }
  value.WriteBinaryDWord(0, "", "UseErrorLog");  // the other tests run untraced

  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(platform::MapWindowsPath(log), text));
  for (const char* line : {"CRVMediumMemory::Init reached", "no language found", "xml found",
                           "found language: DE file: Kelmorad2012DE transplain: test",
                           "CRVMediumMemory::RecalcIndices exit", "check3: ", "lock ok",
                           "CRVMediumMemory::ReadWord exit", "CRVMediumMemory::Init exit\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  CDictionaryKeys keys;
  ASSERT_TRUE(keys.Load(folder.Path() / CDictionaryKeys::kKeyFileName));
  // Both keys were in use during the logged steps: the archive password for loading the set, the
  // content key for its entry texts.
  EXPECT_EQ(text.find(keys.ArchivePassword()), std::string::npos);
  EXPECT_EQ(text.find(keys.ContentKey()), std::string::npos);
}

}  // namespace

namespace {

// A .BSF from another writer: records out of order, a repeated sort word
// (the later record wins) and description numbers missing from the lists
// (the word stands in for them).
TEST(BaseFormFileTest, UnsortedRepeatedAndUnlisted) {
  TempFolder folder("bsf-foreign");
  ASSERT_TRUE(CompileFixture(folder.Path()).ok);
  CDictionaryKeys keys;
  ASSERT_TRUE(keys.Load(folder.Path() / CDictionaryKeys::kKeyFileName));
  std::string content;
  // Appends each text with a zero byte after it. An empty part therefore adds a single zero byte,
  // which closes a description list.
  auto texts = [&](std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) content += part + '\0';
  };
  // Appends the numbers of the German and the English description, one byte each. The braces
  // matter: with parentheses the two characters would be taken as a count and a fill character.
  auto numbers = [&](char german, char english) { content += std::string{german, english}; };
  // Each list holds one description, so 0 is the only number that is listed.
  texts({"Plural von", ""});
  texts({"plural of", ""});
  texts({"MAUSE", "M\xE4use", "Maus"});
  numbers(0, 0);
  texts({"HAUSER", "old", "Haus"});
  numbers(0, 0);
  texts({"ABENDE", "Abende", "Abend"});
  // 5 is beyond the German list, so "Abende" itself is expected as the German description. The
  // English number 0 still finds "plural of".
  numbers(5, 0);
  texts({"HAUSER", "H\xE4user", "Haus"});
  numbers(0, 0);
  texts({"<eof>"});
  // Replaces the .BSF of the compiled set. It has to use that set's archive password, because the
  // engine opens it with the keys in the same folder.
  ASSERT_EQ(dictc::WriteArchive(folder.Path() / "Kelmorad2012DE.BSF", "x", content, keys.ArchivePassword()), "");
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  // Four records were written, but HAUSER occurs twice and counts once.
  EXPECT_EQ(engine->GetBaseFormCount(), 3u);
  const CBaseFormRecord* houses = engine->FindBaseForm("HAUSER");
  ASSERT_NE(houses, nullptr);
  EXPECT_STREQ(houses->word, "H\xE4user");
  const CBaseFormRecord* evenings = engine->FindBaseForm("ABENDE");
  ASSERT_NE(evenings, nullptr);
  EXPECT_STREQ(evenings->descriptionGerman, "Abende");
  EXPECT_STREQ(evenings->descriptionEnglish, "plural of");
  ASSERT_NE(engine->FindBaseForm("MAUSE"), nullptr);
  // Words without a record give null wherever they would sort: MAUS falls between the records, ZZZ
  // after the last one.
  EXPECT_EQ(engine->FindBaseForm("MAUS"), nullptr);
  EXPECT_EQ(engine->FindBaseForm("ZZZ"), nullptr);
}

// Without a .BSF the set loads, with no base forms.
TEST(BaseFormFileTest, MissingFileIsNoError) {
  TempFolder folder("bsf-missing");
  ASSERT_TRUE(CompileFixture(folder.Path()).ok);
  // Only the base forms are optional in this way. TransFromOtherFolder shows that a missing .TRN
  // makes Init fail.
  std::filesystem::remove(folder.Path() / "Kelmorad2012DE.BSF");
  bool ok = false;
  auto engine = LoadSet(folder.Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(engine->GetBaseFormCount(), 0u);
}

}  // namespace
