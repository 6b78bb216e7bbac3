// The parts the engine is built from, each on its own: the base-form table,
// the trace log, the replacement pairs, the entry text file, the code tables
// and the link to the user dictionary.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "engine/BaseForms.h"
#include "engine/CompTexts.h"
#include "engine/EngineTraceLog.h"
#include "engine/EntryTextFile.h"
#include "engine/SetCodeTables.h"
#include "engine/UserDicLink.h"
#include "engine/UserDicStore.h"
#include "engine/tests/fileset_support.h"
#include "foundation/RegValue.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

using namespace fileset_test;

namespace {

// ---- base forms

// The bytes of a base-form entry as the archive reader gives them: the
// texts, each NUL-terminated, and the reader's own NUL at the end.
class BaseFormBytes {
 public:
  // Adds each NUL by hand, since appending a string does not bring its terminator along. An empty
  // text therefore becomes a lone NUL, which is how Descriptions ends its lists.
  BaseFormBytes& Texts(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) m_bytes += text + '\0';
    return *this;
  }
  // Two raw bytes with no NUL after them: the positions, counted from 0, in the German and the
  // English description list. A zero here is a number, not the end of a text.
  BaseFormBytes& Numbers(char german, char english) {
    m_bytes += std::string{german, english};
    return *this;
  }
  // Appends without a terminator, so that a case can stop in the middle of a text or between the
  // two numbers.
  BaseFormBytes& Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  // Returns a copy with the reader's NUL added, so even a text cut short by Raw ends in a NUL.
  std::string Done() const { return m_bytes + '\0'; }

 private:
  std::string m_bytes;
};

// The head that comes before the records: two German descriptions and one English, each list
// closed by an empty text. German 0 is "Plural von", German 1 "Genitiv von" and English 0 "plural
// of".
BaseFormBytes Descriptions() {
  BaseFormBytes bytes;
  bytes.Texts({"Plural von", "Genitiv von", ""}).Texts({"plural of", ""});
  return bytes;
}

TEST(BaseFormsTest, RecordsTakeTheirDescriptionsOrTheWord) {
  CBaseForms forms;
  // A record is sort word, word and base word, then the two numbers. The bytes passed in are a
  // temporary that is gone after this statement, so the texts read below must live in storage the
  // table keeps itself.
  forms.Load(Descriptions()
                 .Texts({"ABENDE", "Abende", "Abend"}).Numbers(0, 0)
                 .Texts({"HAUSES", "Hauses", "Haus"}).Numbers(1, 7)
                 .Texts({"<eof>"})
                 .Done());
  ASSERT_EQ(forms.Count(), 2u);
  const CBaseFormRecord* evenings = forms.Find("ABENDE");
  ASSERT_NE(evenings, nullptr);
  EXPECT_STREQ(evenings->word, "Abende");
  EXPECT_STREQ(evenings->baseWord, "Abend");
  EXPECT_STREQ(evenings->descriptionGerman, "Plural von");
  EXPECT_STREQ(evenings->descriptionEnglish, "plural of");
  const CBaseFormRecord* house = forms.Find("HAUSES");
  ASSERT_NE(house, nullptr);
  EXPECT_STREQ(house->descriptionGerman, "Genitiv von");
  // The English list has one description, so number 7 points past it and the record's own word
  // stands in.
  EXPECT_STREQ(house->descriptionEnglish, "Hauses");  // no description 7
  // Lookups go by the whole sort word: a base word is not a key, and neither is a key with a
  // letter added.
  EXPECT_EQ(forms.Find("ABEND"), nullptr);
  EXPECT_EQ(forms.Find("HAUSESX"), nullptr);
}

TEST(BaseFormsTest, UnsortedRecordsAreSortedAndTheLaterOfTwoKept) {
  CBaseForms forms;
  std::vector<std::string> repeated;
  // MAUSE comes before ABENDE to break the order, and HAUSER comes twice. Four records thus give
  // three entries, "H\xE4user" replaces "old", and the callback hears of HAUSER once.
  forms.Load(Descriptions()
                 .Texts({"MAUSE", "M\xE4use", "Maus"}).Numbers(0, 0)
                 .Texts({"HAUSER", "old", "Haus"}).Numbers(0, 0)
                 .Texts({"ABENDE", "Abende", "Abend"}).Numbers(0, 0)
                 .Texts({"HAUSER", "H\xE4user", "Haus"}).Numbers(0, 0)
                 .Texts({"<eof>"})
                 .Done(),
             [&](const std::string& sortWord) { repeated.push_back(sortWord); });
  EXPECT_EQ(forms.Count(), 3u);
  for (const char* sortWord : {"ABENDE", "HAUSER", "MAUSE"}) EXPECT_NE(forms.Find(sortWord), nullptr) << sortWord;
  EXPECT_STREQ(forms.Find("HAUSER")->word, "H\xE4user");
  EXPECT_EQ(repeated, std::vector<std::string>{"HAUSER"});
}

// Damaged data ends the table where it stops making sense, never reading
// past the bytes.
TEST(BaseFormsTest, DamagedDataEndsTheTable) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t count;
  };
  // A record counts only when its three texts and both numbers are there. With "\x01" as the last
  // byte, the reader's NUL must not pass for the second number, so the count is 0. Records
  // completed before the cut stay, and a missing "<eof>" costs none of them.
  const Case cases[] = {
      {"nothing", "", 0},
      {"only the reader's NUL", std::string(1, '\0'), 0},
      {"no end mark", Descriptions().Texts({"ABENDE", "Abende", "Abend"}).Numbers(0, 0).Done(), 1},
      {"numbers cut off", Descriptions().Texts({"ABENDE", "Abende", "Abend"}).Raw("\x01").Done(), 0},
      {"base word cut off", Descriptions().Texts({"ABENDE", "Abende"}).Raw("Abe").Done(), 0},
      {"second record cut off",
       Descriptions().Texts({"ABENDE", "Abende", "Abend"}).Numbers(0, 0).Texts({"HAUSES", "Hauses"}).Done(), 1},
  };
  for (const Case& c : cases) {
    CBaseForms forms;
    // The callback for repeated sort words is optional; here the table is loaded without one.
    forms.Load(c.bytes);
    EXPECT_EQ(forms.Count(), c.count) << c.what;
  }
  CBaseForms forms;
  forms.Load(Descriptions().Texts({"ABENDE", "Abende", "Abend"}).Numbers(0, 0).Done());
  // A cleared table must answer lookups with null, not with records of the earlier load.
  forms.Clear();
  EXPECT_EQ(forms.Count(), 0u);
  EXPECT_EQ(forms.Find("ABENDE"), nullptr);
}

// ---- trace log

TEST(EngineTraceLogTest, SettingsDecideWhetherAndWhere) {
  IsolateRegistry();
  TempFolder folder("tracelog");
  CRegValue value(HKEY_CURRENT_USER, CEngineTraceLog::kSettingsKey, CRegValue::KEY_ALL_ACCESS, "", "");
  // Both values are removed so that the first log finds no settings and has to fall back on its
  // defaults.
  value.DeleteValue("", "UseErrorLog");
  value.DeleteValue("", "ErrorLogFile");
  {
    CEngineTraceLog log;
    log.ReadSettings();
    EXPECT_FALSE(log.IsOn());
    // The 7 would come back if the value were still absent. Reading 0 shows that ReadSettings
    // wrote its default to the registry, and the empty default of the next line does the same for
    // the file name.
    EXPECT_EQ(value.ReadDWord(7, "", "UseErrorLog"), 0u);
    EXPECT_EQ(value.ReadString("", "", "ErrorLogFile"), "C:\\Kelmorad2012.log");
    // With the log off, Write must not even create the file.
    log.Write("nothing");
    EXPECT_FALSE(std::filesystem::exists(platform::MapWindowsPath("C:\\Kelmorad2012.log")));
  }
  // Nothing in the test creates the "logs" folder, so reading the file back also shows that the
  // log makes the folder it needs.
  const std::string path = platform::NativeTo1252(folder.Path() / "logs" / "engine.log");
  ASSERT_TRUE(value.WriteBinaryDWord(1, "", "UseErrorLog"));
  ASSERT_TRUE(value.WriteString(path, "", "ErrorLogFile"));
  CEngineTraceLog log;
  log.ReadSettings();
  value.WriteBinaryDWord(0, "", "UseErrorLog");  // the other tests run untraced
  // The registry switch is already back at 0, yet the log stays on: it goes by what ReadSettings
  // found, not by the current value.
  EXPECT_TRUE(log.IsOn());
  log.Write("first step");
  log.Write("second step");
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(platform::MapWindowsPath(path), text));
  // The blank before the text separates it from the time stamp. The second search starts at the
  // first hit, which checks the order of the lines as well.
  const std::size_t first = text.find(" first step\r\n");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(" second step\r\n", first), std::string::npos) << text;
  EXPECT_EQ(text.compare(0, 2, "20"), 0) << "time stamp: " << text;
}

// ---- replacement pairs

TEST(CharReplacersTest, PairsOfTheFileApplyInOrder) {
  TempFolder folder("replacers");
  const std::filesystem::path file = folder.Path() / "Comp.txt";
  {
    std::ofstream out(file, std::ios::binary);
    // These lines end in "\n" alone. The pair under [Other] would turn the "x" of the sample text
    // into "y" if sections were ignored, and the last line has no "=" and gives no pair.
    out << "[Other]\nx=y\n[CharReplacers]\n228=ae\nae=AE\nno pair here\n";
  }
  CCharReplacers replacers;
  EXPECT_GT(replacers.ReadFile(file.string()), 0u);
  EXPECT_EQ(replacers.FromTexts(), (std::vector<std::string>{"\xE4", "ae"}));
  EXPECT_EQ(replacers.ToTexts(), (std::vector<std::string>{"ae", "AE"}));
  std::string text = "K\xE4se x";
  replacers.Apply(text);
  EXPECT_EQ(text, "KAEse x");  // the second pair works on what the first made

  // A file that cannot be read returns 0 and leaves the two pairs already loaded in place.
  EXPECT_EQ(replacers.ReadFile((folder.Path() / "missing.txt").string()), 0u);
  EXPECT_EQ(replacers.FromTexts().size(), 2u);
  CCharReplacers none;
  std::string kept = "K\xE4se";
  none.Apply(kept);
  EXPECT_EQ(kept, "K\xE4se");
}

// ---- entry text file

TEST(EntryTextFileTest, PathInTheGivenOrTheProgramFolder) {
  struct Case {
    std::string folder;
    std::string expected;
  };
  // An empty folder falls back to the program folder. A missing slash is added, one already there
  // is not doubled, and a Windows path is mapped to its native form first.
  const Case cases[] = {
      {"", "/prog/Kelmorad2012DE.TRN"},
      {"/data", "/data/Kelmorad2012DE.TRN"},
      {"/data/", "/data/Kelmorad2012DE.TRN"},
      {"D:\\Daten", platform::MapWindowsPath("D:\\Daten").string() + "/Kelmorad2012DE.TRN"},
  };
  for (const Case& c : cases) {
    CEntryTextFile file;
    file.SetPath("/prog/", c.folder, "Kelmorad2012DE");
    EXPECT_EQ(file.Path(), c.expected) << c.folder;
  }
}

TEST(EntryTextFileTest, LengthAndHeaderOfTheFile) {
  TempFolder folder("entrytexts");
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    bool readable;
    int year;
    int headerSize;
  };
  const std::string header2012 = fileset::TrnHeader(fileset::TrnYear::k2012);
  const std::string header2009 = fileset::TrnHeader(fileset::TrnYear::k2009);
  // Year 2006 with header size 0 is the answer whenever no complete header is found, be the file
  // absent, plain or cut to 10 bytes. A file without a header still counts as readable, so
  // ReadHeader fails only for the absent one.
  const Case cases[] = {
      {"no file", std::nullopt, false, 2006, 0},
      {"no header", std::string(600, 'x'), true, 2006, 0},
      {"2009", header2009 + std::string(600, 'x'), true, 2009, static_cast<int>(fileset::kTrnHeader2009)},
      {"2012 alone", header2012, true, 2012, static_cast<int>(fileset::kTrnHeader2012)},
      {"2012 cut short", header2012.substr(0, 10), true, 2006, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEntryTextFile file;
    file.SetPath(folder.Path().string() + "/", "", "Set");
    // All cases share one path, so the file of the case before must go, or "no file" would depend
    // on the order of the table.
    std::filesystem::remove(file.Path());
    if (c.bytes) {
      ASSERT_TRUE(platform::WriteFileAtomically(file.Path(), *c.bytes).empty());
    }
    EXPECT_EQ(file.ReadLength(), c.readable);
    if (c.bytes) {
      EXPECT_EQ(file.Length(), static_cast<std::int64_t>(c.bytes->size()));
    }
    // Asked before ReadHeader, so the probe has to find the size by itself, and it gives 0 even
    // without a file.
    EXPECT_EQ(file.ProbeHeaderSize(), static_cast<std::size_t>(c.headerSize));
    EXPECT_EQ(file.ReadHeader(), c.readable);
    EXPECT_EQ(file.Year(), c.year);
    EXPECT_EQ(file.HeaderSize(), c.headerSize);
  }
}

// The held file is the one a search reads when the host watches it; else
// each search looks at the path.
TEST(EntryTextFileTest, HeldOrLookedAtHandle) {
  TempFolder folder("entrytexts-handle");
  CEntryTextFile file;
  file.SetPath(folder.Path().string() + "/", "", "Set");
  EXPECT_EQ(file.Handle(false), nullptr);
  ASSERT_TRUE(platform::WriteFileAtomically(file.Path(), "first").empty());
  EXPECT_EQ(file.Handle(true), nullptr);  // nothing held yet
  // Reopen is what takes hold of the file; until then Handle(true) gives null even though the file
  // exists.
  file.Reopen();
  const auto held = file.Handle(true);
  ASSERT_NE(held, nullptr);
  // The path now leads to the new content, while the handle taken by Reopen keeps reading the old.
  // Both texts are five bytes long, so the same read fits either and only the content tells them
  // apart.
  ASSERT_TRUE(platform::WriteFileAtomically(file.Path(), "other").empty());
  unsigned char bytes[5] = {};
  ASSERT_TRUE(file.Handle(true)->ReadAt(0, bytes, sizeof bytes));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), "first");
  ASSERT_TRUE(file.Handle(false)->ReadAt(0, bytes, sizeof bytes));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), "other");
}

// ---- code tables

TEST(SetCodeTablesTest, StaticTablesOrNone) {
  CSetCodeTables tables;
  // Static tables are the state before any Load; only Load(false) below turns them off.
  EXPECT_TRUE(tables.UsesStaticTables());
  tables.Load(true);
  EXPECT_TRUE(tables.UsesStaticTables());
  const CCodeTable& german = tables.ForLanguage("DE");
  const CCodeTable& other = tables.ForLanguage("EN");
  EXPECT_GT(german.GetCount(), 0);
  EXPECT_GT(other.GetCount(), 0);
  EXPECT_NE(&german, &other);
  EXPECT_EQ(&tables.ForLanguage("GER"), &other);  // only "DE" names table A
  EXPECT_TRUE(german.IsExpansionTableCurrent());
  CCodeTable germanWords, otherWords;
  // Fills a table owned by the caller. Unlike ForLanguage, which treats "GER" like any other
  // language, this call gives "GER" a table of its own, smaller than the one for "EN".
  tables.LoadSearchWordTable("GER", germanWords);
  tables.LoadSearchWordTable("EN", otherWords);
  EXPECT_GT(germanWords.GetCount(), 0);
  EXPECT_GT(otherWords.GetCount(), germanWords.GetCount());
  EXPECT_TRUE(otherWords.IsExpansionTableCurrent());

  CSetCodeTables none;
  // Without static tables the lookups still return valid references, but to tables with no
  // entries, and a search word table stays empty too.
  none.Load(false);
  EXPECT_FALSE(none.UsesStaticTables());
  EXPECT_EQ(none.ForLanguage("DE").GetCount(), 0);
  EXPECT_EQ(none.ForLanguage("EN").GetCount(), 0);
  CCodeTable words;
  none.LoadSearchWordTable("DE", words);
  EXPECT_EQ(words.GetCount(), 0);
}

// ---- user dictionary link

class UserDicLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_store.SetFile(m_folder.Path() / "user.dic", "GER", "ENG");
    m_store.AddEntry("1", 0, "Haus", "n", "house", "");
  }
  // Declared before the store so that it is destroyed after it: the folder outlasts the store
  // whose file lies in it.
  TempFolder m_folder{"userdiclink"};
  CUserDicStore m_store;
};

TEST_F(UserDicLinkTest, ReadersSeeTheLinksSideChangesLeaveIt) {
  CUserDicLink link;
  {
    // A lock on a link without a store is simply false, so callers must test it before they use
    // it. The braces end each lock before the next step.
    CUserDicLink::Lock none(link, "", CUserDicLink::Use::kRead);
    EXPECT_FALSE(none);
  }
  link.Attach(&m_store);
  link.SetReversed(true);
  {
    CUserDicLink::Lock reading(link, "", CUserDicLink::Use::kRead);
    ASSERT_TRUE(reading);
    EXPECT_EQ(&*reading, &m_store);
    // Taking the lock to read turned the store to the link's side: entry 0 now gives "house" where
    // the unreversed store has "Haus".
    EXPECT_EQ(reading->GetWord(0), "house");
  }
  // Turned back by hand while the link stays reversed, so a change lock that applied the link's
  // side would show in the check below.
  m_store.SetReversed(false);
  {
    CUserDicLink::Lock changing(link, "", CUserDicLink::Use::kChange);
    ASSERT_TRUE(changing);
    EXPECT_FALSE(m_store.IsReversed());
  }
  // Attaching null takes the store off the link, and locks fail again as they did at the start.
  link.Attach(nullptr);
  CUserDicLink::Lock detached(link, "", CUserDicLink::Use::kChange);
  EXPECT_FALSE(detached);
}

// A lock waits no longer than the link's time-out, and leaves the store
// free again when it goes.
TEST_F(UserDicLinkTest, LockWaitsOnlyItsTimeOut) {
  CUserDicLink link;
  link.Attach(&m_store);
  link.SetLockTimeout(50);
  EXPECT_EQ(link.LockTimeout(), 50u);
  // "held" tells the test that the other thread has asked for its lock, and "release" tells that
  // thread to let go. Without the first, the test might get the lock before the holder does.
  std::promise<void> held, release;
  std::thread holder([&] {
    CUserDicLink::Lock lock(link, "", CUserDicLink::Use::kChange);
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  {
    CUserDicLink::Lock blocked(link, "", CUserDicLink::Use::kRead);
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that is not joined,
    // which ends the whole program.
    EXPECT_FALSE(blocked);
  }
  // The limit lies below the default time-out of 5000 checked further down, so a lock that ignored
  // the 50 would fail here, while a slow machine still has plenty of room.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  release.set_value();
  // The holder's lock goes when its function ends, so joining makes sure the store is free before
  // the last attempt.
  holder.join();
  CUserDicLink::Lock free(link, "", CUserDicLink::Use::kRead);
  EXPECT_TRUE(free);
}

TEST(UserDicLinkSettingsTest, IdTimeBoundsAndSaveHeld) {
  CUserDicLink link;
  const std::string now = link.IdTime();
  // The time is a string of exactly 12 digits; the fixed source set below keeps to that form and
  // makes the result repeatable.
  ASSERT_EQ(now.size(), 12u);
  EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos) << now;
  link.SetIdTimeSource([] { return std::string("240102030405"); });
  EXPECT_EQ(link.IdTime(), "240102030405");

  // Defaults of a link nobody has configured: a time-out of 5000 and no held save.
  EXPECT_EQ(link.LockTimeout(), 5000u);
  EXPECT_EQ(link.SaveHeld(), 0);
  link.SetSaveHeld(1);
  EXPECT_EQ(link.SaveHeld(), 1);
  userdic_format::Bounds bounds;
  bounds.maxEntries = 3;
  link.SetBounds(bounds);
  EXPECT_EQ(link.Bounds().maxEntries, 3u);
  EXPECT_FALSE(link.IsReversed());
}

}  // namespace
