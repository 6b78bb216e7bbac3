/*
 * Runs the user dictionary store against real files in a temporary folder and checks what it keeps
 * in memory, what bytes it writes, and what it does when a file is damaged, too large, locked or
 * cut off. The helpers at the top build file contents byte by byte, independently of the store's
 * own writer, so that reading and writing are each checked against fixed bytes. A typical test
 * opens a store through the fixture, changes it, saves, and opens a second store on the same path,
 * which stands for a restart. Tests about locks and write limits fork child processes that leave
 * through _exit and report through their exit status.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/UserDicFormat.h"
#include "engine/UserDicStore.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"

namespace {

namespace fs = std::filesystem;
namespace fmt = userdic_format;

// Four fixed bytes, then the version in four bytes, lowest first: version 200 gives C8 00 00 00.
// The explicit length of 4 is needed because the last fixed byte is zero and would end a plain
// literal.
std::string Header(uint32_t version = fmt::kVersion) {
  std::string h = std::string("\x57\x6E\x7C\x00", 4);
  for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((version >> (8 * i)) & 0xFF));
  return h;
}

// One entry of the current form: the id line, two status bytes with the low one first, then four
// text lines. No line feed follows the status, so a reader has to take it by count. Status 10
// gives 0A 00, and its first byte looks just like a line feed.
std::string EntryBytes(const std::string& id, uint16_t status, const std::string& w, const std::string& c,
                       const std::string& w2, const std::string& c2) {
  std::string s = id + "\n";
  s.push_back(static_cast<char>(status & 0xFF));
  s.push_back(static_cast<char>(status >> 8));
  return s + w + "\n" + c + "\n" + w2 + "\n" + c2 + "\n";
}

// One entry of the earlier form: a block of fixed size, filled with zeros, with the id at 0, the
// status at 20 and 21, and the texts at their offsets. Each replace swaps as many bytes as it puts
// in, so the block keeps its size as long as each text fits its field. Status -2 is stored as FE
// FF.
std::string Record(const std::string& id, int16_t status, const std::string& w, const std::string& c,
                   const std::string& w2, const std::string& c2) {
  std::string r(fmt::kRecordSize, '\0');
  r.replace(0, id.size(), id);
  r[20] = static_cast<char>(status & 0xFF);
  r[21] = static_cast<char>((static_cast<uint16_t>(status) >> 8) & 0xFF);
  const std::string texts[4] = {w, c, w2, c2};
  for (int k = 0; k < 4; ++k) r.replace(fmt::kRecordTextOffsets[k], texts[k].size(), texts[k]);
  return r;
}

// One bit for each letter, A being bit 0: "HAUS" sets bits 7, 0, 20 and 18. A repeated letter sets
// the same bit again. The argument must hold capitals A to Z only, since other characters would
// give shifts outside the 26 bits.
uint32_t Mask(const std::string& capitals) {
  uint32_t m = 0;
  for (char c : capitals) m |= 1u << (c - 'A');
  return m;
}

// The result of the read is not passed on, so a test notices a failed read by comparing the bytes.
std::string ReadFile(const fs::path& p) {
  std::string s;
  platform::ReadWholeFile(p, s);
  return s;
}

// Looks at the folder itself, not below it, and takes folders as well as files, which the test of
// an unreadable path needs. The order of the result is whatever the directory gives, so callers
// use it for one copy or for removing them all.
std::vector<fs::path> DamagedCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
  }
  return out;
}

// Gives each test a folder of its own and a dictionary path in it. The file does not exist at
// first, so a test that needs contents writes them before it opens a store.
class UserDicStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in different processes
    // out of each other's folders.
    m_dir = fs::temp_directory_path() /
            ("kelmorad-udic-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name, and its files would change
    // what the test loads.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_file = m_dir / "userdeen.txt";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A store on m_file, loaded.
  std::unique_ptr<CUserDicStore> Open() {
    // Each call makes a separate store that knows only what is on disk, so calling it again after
    // a save acts as a restart. A missing or damaged file passes the check here too, as Load is
    // expected to return true for both.
    auto store = std::make_unique<CUserDicStore>();
    store->SetFile(m_file, "DE", "EN");
    EXPECT_TRUE(store->Load()) << store->LastProblem();
    return store;
  }

  // Every entry of the selected side as "id|word|cat|word2|cat2|status".
  static std::vector<std::string> Rows(CUserDicStore& s) {
    // The rows follow the direction the store is set to, so the same entries come out in another
    // order and with word and word2 exchanged after SetReversed(true).
    std::vector<std::string> rows;
    for (int i = 0; i < s.GetCount(); ++i) {
      rows.push_back(s.GetId(i) + "|" + s.GetWord(i) + "|" + s.GetCat(i) + "|" + s.GetWord2(i) + "|" +
                     s.GetCat2(i) + "|" + std::to_string(s.GetStatus(i)));
    }
    return rows;
  }

  fs::path m_dir;
  fs::path m_file;
};

TEST_F(UserDicStoreTest, SavesTheExactFileLayout) {
  auto store = Open();
  store->AddEntry("1602191530000001", 10, "Haus", "n", "house", "n");
  ASSERT_TRUE(store->Save()) << store->LastProblem();
  EXPECT_EQ(ReadFile(m_file), Header() + EntryBytes("1602191530000001", 10, "Haus", "n", "house", "n"));
}

TEST_F(UserDicStoreTest, RoundTripKeepsUmlautsLongTextsAndStatus) {
  const std::string longWord(400, 'x');
  // The literal is split after \xDF because the following "e" is a hex digit and would be read as
  // part of the escape.
  const std::string umlauts = "Stra\xDF" "e \xC4pfel \xFC\xF6";  // "Straße Äpfel üö" in 1252
  {
    auto store = Open();
    store->AddEntry("1602191530000001", 10, umlauts, "f", "street", "n");
    store->AddEntry("1602191530000002", -1, longWord, "cat", "w2", std::string(350, 'c'));
    // The id has 25 characters and comes back with 19. Both status bytes are line feeds here, so a
    // loader that looked for line ends would lose its place; read by count they give 2570.
    store->AddEntry("1234567890123456789012345", 0x0A0A, "Zug", "", "train", "");
    store->SetReversed(true);
    store->AddEntry("1602191530000003", 7, "apple", "n", "Apfel", "m");  // word on side B
    store->SetReversed(false);
    ASSERT_TRUE(store->Save()) << store->LastProblem();
  }
  auto back = Open();
  const std::vector<std::string> rows = Rows(*back);
  ASSERT_EQ(rows.size(), 4u);
  // The entry was added in the reversed direction, so "apple" went to side B, and reading forwards
  // shows "Apfel" first. The order also shows that case does not count in sorting: the text of
  // small x comes before "Zug", although its bytes are greater.
  EXPECT_EQ(rows[0], "1602191530000003|Apfel|m|apple|n|7");
  EXPECT_EQ(rows[1], "1602191530000001|" + umlauts + "|f|street|n|10");
  EXPECT_EQ(rows[2], "1602191530000002|" + std::string(299, 'x') + "|cat|w2|" + std::string(299, 'c') + "|-1");
  EXPECT_EQ(rows[3], "1234567890123456789|Zug||train||2570");
  // Loading and saving again gives the same bytes.
  const std::string first = ReadFile(m_file);
  ASSERT_TRUE(back->Save());
  EXPECT_EQ(ReadFile(m_file), first);
}

TEST_F(UserDicStoreTest, LimitsAndLineBreaksApplyWhenAdded) {
  auto store = Open();
  // The two parts are cleaned differently. In the id, line breaks and zero bytes vanish, leaving
  // "abcdef" and room for 13 of the 30 nines up to 19 bytes. In the texts a line break becomes one
  // space, with \r\n counting as one break, while a zero byte vanishes.
  store->AddEntry(std::string("ab\ncd\0ef", 8) + std::string(30, '9'), 0, "one\r\ntwo\nthree",
                  std::string("c\0at", 4), "w\rx", std::string(500, 'y'));
  ASSERT_EQ(store->GetCount(), 1);
  EXPECT_EQ(store->GetId(0), "abcdef9999999999999");
  EXPECT_EQ(store->GetWord(0), "one two three");
  EXPECT_EQ(store->GetCat(0), "cat");
  EXPECT_EQ(store->GetWord2(0), "w x");
  EXPECT_EQ(store->GetCat2(0), std::string(299, 'y'));
  // The cut id is the one a delete must use, before and after a restart.
  ASSERT_TRUE(store->Save());
  auto back = Open();
  EXPECT_EQ(Rows(*back), Rows(*store));
  EXPECT_TRUE(back->DeleteEntry("abcdef9999999999999"));
}

TEST_F(UserDicStoreTest, EmptyAndHeaderOnlyFilesLoadEmpty) {
  // A file of no bytes and a file of just the header both count as intact: no problem is reported
  // and no copy is put aside.
  for (const std::string& bytes : {std::string(), Header()}) {
    ASSERT_EQ(platform::WriteFileAtomically(m_file, bytes), "");
    auto store = Open();
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(store->LastProblem(), "");
    EXPECT_TRUE(DamagedCopies(m_dir).empty());
  }
}

TEST_F(UserDicStoreTest, MissingFileIsAnEmptyStoreAndTheFirstSaveCreatesIt) {
  auto store = Open();
  EXPECT_EQ(store->GetCount(), 0);
  EXPECT_FALSE(fs::exists(m_file));
  store->AddEntry("id1", 0, "a", "", "b", "");
  ASSERT_TRUE(store->Save());
  EXPECT_TRUE(fs::exists(m_file));
}

TEST_F(UserDicStoreTest, AddKeepsBothSidesSortedAndStable) {
  auto store = Open();
  store->AddEntry("i1", 0, "Maus", "", "mouse", "");
  store->AddEntry("i2", 0, "Baum", "", "tree", "");
  // It shares only the German word with i1, so it is a separate entry and is kept. The entry i5
  // repeats both words and both categories of i2 under a new id and is dropped, which shows that
  // the id plays no part in finding duplicates.
  store->AddEntry("i3", 0, "Maus", "x", "computer mouse", "");  // equal key A: after i1
  store->AddEntry("i4", 0, "Ziel", "", "aim", "");
  store->AddEntry("i5", 0, "Baum", "", "tree", "");  // the same pair again: not added
  EXPECT_EQ(Rows(*store), (std::vector<std::string>{"i2|Baum||tree||0", "i1|Maus||mouse||0",
                                                   "i3|Maus|x|computer mouse||0", "i4|Ziel||aim||0"}));
  store->SetReversed(true);
  EXPECT_EQ(store->GetWord(0), "aim");  // smallest key B
  EXPECT_EQ(Rows(*store), (std::vector<std::string>{"i4|aim||Ziel||0", "i3|computer mouse||Maus|x|0",
                                                   "i1|mouse||Maus||0", "i2|tree||Baum||0"}));
  // Equal keys keep their order in the saved file too.
  ASSERT_TRUE(store->Save());
  const std::string file = ReadFile(m_file);
  // Both entries have the key "Maus", so their order in the file rests on the order of adding
  // alone.
  EXPECT_LT(file.find("i1\n"), file.find("i3\n"));
}

TEST_F(UserDicStoreTest, GettersFollowTheDirection) {
  auto store = Open();
  store->AddEntry("i1", 3, "Haus", "n", "house", "s");
  struct Case { bool reversed; const char* word; const char* cat; const char* word2; const char* cat2; };
  for (const Case& c : {Case{false, "Haus", "n", "house", "s"}, Case{true, "house", "s", "Haus", "n"}}) {
    store->SetReversed(c.reversed);
    EXPECT_EQ(store->GetWord(0), c.word);
    EXPECT_EQ(store->GetCat(0), c.cat);
    EXPECT_EQ(store->GetWord2(0), c.word2);
    EXPECT_EQ(store->GetCat2(0), c.cat2);
    // The mask belongs to the word of the selected side and is made from its letters as capitals,
    // so "Haus" and "HAUS" give the same bits. It has to change sides together with the word.
    EXPECT_EQ(store->GetLikeMask(0), Mask(c.reversed ? "HOUSE" : "HAUS"));
    EXPECT_EQ(store->GetLikeMask2(0), Mask(c.reversed ? "HAUS" : "HOUSE"));
  }
  // The loop ends in the reversed direction, so the status is set from side B and read from side
  // A. An entry has one status for both sides.
  store->SetStatus(0, 12);
  store->SetReversed(false);
  EXPECT_EQ(store->GetStatus(0), 12);
}

TEST_F(UserDicStoreTest, FindPosIsTheFirstGreaterPosition) {
  auto store = Open();
  EXPECT_EQ(store->FindPos("M"), 0);
  int n = 0;
  // The running number goes in as the category, so the two "d" entries differ and neither is
  // dropped as a duplicate. Each word is used on both sides, so FindPos and FindPos2 must agree.
  for (const char* w : {"b", "d", "d", "f"}) store->AddEntry(w, 0, w, std::to_string(++n), w, "");
  struct Case { std::string key; int pos; };
  // The result is the number of entries whose key is not greater than the one asked for. With b,
  // d, d, f stored, "D" gives 3, just behind both equal entries, and "C" gives 1, where it would
  // be inserted.
  for (const Case& c : {Case{"A", 0}, Case{"B", 1}, Case{"C", 1}, Case{"D", 3}, Case{"F", 4}, Case{"Z", 4},
                        Case{"\xC4", 4}}) {
    EXPECT_EQ(store->FindPos(c.key), c.pos) << c.key;
    EXPECT_EQ(store->FindPos2(c.key), c.pos) << c.key;
  }
}

TEST_F(UserDicStoreTest, DeleteRemovesTheEntryItFoundFromBothSides) {
  // Two entries share an id (as older versions could store them).
  ASSERT_EQ(platform::WriteFileAtomically(
                m_file, Header() + EntryBytes("dup", 0, "Apfel", "", "zebra", "") +
                            EntryBytes("dup", 0, "Birne", "", "apple", "") + EntryBytes("x", 0, "Kiwi", "", "kiwi", "")),
            "");
  auto store = Open();
  ASSERT_TRUE(store->DeleteEntry("dup"));  // the later one: Birne
  // Each side has its own order, so taking out the same position on both would remove the wrong
  // entry. Here "Birne" is second on side A but its "apple" is first on side B; the reversed rows
  // must have lost "apple" and kept "zebra".
  EXPECT_EQ(Rows(*store), (std::vector<std::string>{"dup|Apfel||zebra||0", "x|Kiwi||kiwi||0"}));
  store->SetReversed(true);
  EXPECT_EQ(Rows(*store), (std::vector<std::string>{"x|kiwi||Kiwi||0", "dup|zebra||Apfel||0"}));
  ASSERT_TRUE(store->DeleteEntry("dup"));
  ASSERT_TRUE(store->DeleteEntry("x"));
  EXPECT_FALSE(store->DeleteEntry("dup"));
  EXPECT_EQ(store->GetCount(), 0);
  EXPECT_FALSE(store->DeleteEntry("nobody"));
}

TEST_F(UserDicStoreTest, NewIdsStayUniqueWithinOneSecond) {
  auto store = Open();
  store->AddEntry("1602191530000002", 0, "old", "", "alt", "");  // already taken
  std::set<std::string> ids;
  // Three commands within the same second, several inserts each.
  for (int command = 0; command < 3; ++command) {
    for (int n = 0; n < 4; ++n) {
      const std::string id = store->MakeNewId("160219153000");
      // Twelve characters of time and four digits of counter. The counter goes on across the three
      // commands and passes over the stored 0002, so the ids run 0001, 0003, 0004 and so on.
      EXPECT_EQ(id.size(), 16u);
      EXPECT_TRUE(ids.insert(id).second) << id;
      store->AddEntry(id, 0, "w" + id, "", "v", "");
    }
  }
  EXPECT_EQ(ids.count("1602191530000002"), 0u);
  EXPECT_EQ(*ids.begin(), "1602191530000001");
  EXPECT_EQ(store->MakeNewId("160219153001"), "1602191530010001");  // a new second starts at 1
}

// Random changes over a few words (so that keys are often equal and pairs
// often the same), naming ids of the store, ids the batch makes and ids
// nobody has.
std::vector<CUserWordChange> RandomChanges(std::mt19937& random, int count, const std::vector<std::string>& storedIds,
                                           const std::string& timeText) {
  // "Haus" appears in three spellings to produce keys that are equal without the texts being so,
  // and the empty word tests the lowest end of the order.
  static const char* const kWords[] = {"Haus", "haus", "HAUS", "Baum", "B\xE4ume", "Maus", "Ziel", "a", ""};
  static const char* const kCats[] = {"", "n", "m"};
  auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
  std::vector<CUserWordChange> changes;
  for (int i = 0; i < count; ++i) {
    CUserWordChange change;
    const unsigned kind = random() % 10;
    // Out of ten numbers, five insert, three update and two delete.
    change.kind = kind < 5 ? CUserWordChange::Kind::Insert
                           : kind < 8 ? CUserWordChange::Kind::Update : CUserWordChange::Kind::Delete;
    const unsigned which = random() % 3;
    // With no stored ids this case falls through to the last branch and names an unknown id, which
    // avoids a remainder by zero.
    if (which == 0 && !storedIds.empty()) {
      change.id = storedIds[random() % storedIds.size()];
    } else if (which == 1) {
      char counter[16];
      // Runs from 1 to count + 1, so it can also name an id just past what a batch of that many
      // inserts makes when none is skipped.
      std::snprintf(counter, sizeof counter, "%04u", 1 + static_cast<unsigned>(random() % (count + 1)));
      change.id = timeText + counter;  // one this batch may have made
    } else {
      change.id = "nobody" + std::to_string(random() % 5);
    }
    change.status = static_cast<int16_t>(random() % 3);
    change.word = pick(kWords);
    change.category = pick(kCats);
    change.word2 = pick(kWords);
    change.category2 = pick(kCats);
    changes.push_back(std::move(change));
  }
  return changes;
}

TEST_F(UserDicStoreTest, ABatchOfChangesEndsAsTheChangesOneAfterTheOtherDo) {
  // The fixed seed makes each run use the same changes, and this generator is defined to give the
  // same numbers everywhere, so a failing round can be repeated.
  std::mt19937 random(27);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CUserDicStore batched, single;
    // The path only completes the setup; this test neither loads nor saves it.
    for (CUserDicStore* store : {&batched, &single}) store->SetFile(m_dir / "unused.txt", "DE", "EN");
    std::vector<std::string> storedIds;
    // Half of the rounds start from a file with an id twice, which the store
    // changes one change after the other.
    if (round % 2 == 1) {
      for (CUserDicStore* store : {&batched, &single}) store->AddEntry("twice", 1, "Haus", "", "house", "");
    }
    // Only the status and the texts of these changes are used, and the entries get the ids s0, s1
    // and so on. As few words are in play, some are dropped as duplicates, so storedIds can also
    // name ids the store does not hold.
    const std::vector<CUserWordChange> seed = RandomChanges(random, 1 + static_cast<int>(random() % 200), {}, "160219152959");
    for (size_t i = 0; i < seed.size(); ++i) {
      const std::string id = "s" + std::to_string(i);
      storedIds.push_back(id);
      for (CUserDicStore* store : {&batched, &single}) {
        store->AddEntry(id, seed[i].status, seed[i].word, seed[i].category, seed[i].word2, seed[i].category2);
      }
    }
    if (round % 2 == 1) {
      for (CUserDicStore* store : {&batched, &single}) store->AddEntry("twice", 1, "Baum", "", "tree", "");
    }
    const bool reversed = random() % 2 == 1;
    const std::string timeText = "160219153000";
    const std::vector<CUserWordChange> changes =
        RandomChanges(random, 16 + static_cast<int>(random() % 300), storedIds, timeText);

    batched.ApplyChanges(changes, reversed, timeText);
    single.SetReversed(reversed);
    for (const CUserWordChange& change : changes) {
      // An update is a delete followed by an add under the same id, and the result of the delete
      // is not looked at. An update of an unknown id therefore adds an entry, and the batch has to
      // do the same.
      if (change.kind != CUserWordChange::Kind::Insert) single.DeleteEntry(change.id);
      if (change.kind == CUserWordChange::Kind::Delete) continue;
      // For an insert, the id in the change is ignored and a new one is made at this very point,
      // after the earlier changes, because those decide which ids are taken.
      const std::string id = change.kind == CUserWordChange::Kind::Insert ? single.MakeNewId(timeText) : change.id;
      single.AddEntry(id, change.status, change.word, change.category, change.word2, change.category2);
    }
    for (const bool side : {false, true}) {
      batched.SetReversed(side);
      single.SetReversed(side);
      ASSERT_EQ(Rows(batched), Rows(single)) << "reversed " << side;
    }
    // The ids are where the other changes find them, and new ids go on alike.
    for (const std::string& id : storedIds) EXPECT_EQ(batched.GetEntryFileBytes(id), single.GetEntryFileBytes(id));
    EXPECT_EQ(batched.GetFileBytes(), single.GetFileBytes());
    EXPECT_EQ(batched.MakeNewId(timeText), single.MakeNewId(timeText));
    ASSERT_EQ(batched.DeleteEntry("s0"), single.DeleteEntry("s0"));
    batched.SetReversed(false);
    single.SetReversed(false);
    EXPECT_EQ(Rows(batched), Rows(single));
  }
}

TEST_F(UserDicStoreTest, ReadersSeeABatchWholeOrNotAtAll) {
  auto store = Open();
  store->SetHostDrivenRefresh(true);
  for (int i = 0; i < 1000; ++i) store->AddEntry("s" + std::to_string(i), 0, "Wort" + std::to_string(i), "", "word", "");
  std::vector<CUserWordChange> changes;
  for (int i = 0; i < 20000; ++i) {
    // The kind is left at its default, which has to be an insert for the expected total to come
    // out: 1000 stored + 20000 added - 500 deleted = 20500.
    CUserWordChange change;
    change.word = "Neu" + std::to_string(i);
    change.word2 = "new";
    changes.push_back(change);
  }
  for (int i = 0; i < 1000; i += 2) {
    CUserWordChange change;
    change.kind = CUserWordChange::Kind::Delete;
    change.id = "s" + std::to_string(i);
    changes.push_back(change);
  }
  std::atomic<bool> done{false};
  std::vector<std::string> seen;
  std::thread reader([&] {
    bool last = false;
    while (!last) {
      // The flag is read before the store is looked at, so one more full pass runs after the
      // writer is done and the final state is checked at least once.
      last = done.load();
      ASSERT_TRUE(store->LockForReading(5000));
      const int count = store->GetCount();
      store->SetReversed(true);
      const int countB = store->GetCount();
      const std::string first = count > 0 ? store->GetWord2(0) : std::string();
      // The direction is part of the shared store, so it is set back before the lock is given up;
      // the checks after the join read forwards.
      store->SetReversed(false);
      store->UnlockAfterReading();
      // Only the count before the batch and the count after it are allowed. Anything between would
      // mean that the reader saw part of the changes.
      if (count != 1000 && count != 20500) seen.push_back("count " + std::to_string(count));
      if (countB != count) seen.push_back("side B " + std::to_string(countB));
      if (first.empty()) seen.push_back("no entry");
    }
  });
  ASSERT_TRUE(store->BeginChanges(5000));
  store->ApplyChanges(changes, false, "160219153000");
  ASSERT_TRUE(store->Save());
  store->EndChanges();
  // Set after EndChanges, so the reader's last pass meets the finished batch. The list it fills is
  // read only after the join and needs no lock of its own.
  done = true;
  reader.join();
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_EQ(store->GetCount(), 20500);
  // What was saved is what the store holds.
  auto again = Open();
  EXPECT_EQ(Rows(*again), Rows(*store));
}

TEST_F(UserDicStoreTest, FailedWriteKeepsTheOldFileAndTheEntries) {
  auto store = Open();
  store->AddEntry("i1", 0, "Haus", "", "house", "");
  ASSERT_TRUE(store->Save());
  const std::string before = ReadFile(m_file);

  store->AddEntry("i2", 0, "Baum", "", "tree", "");
  // A writer returns the text of its problem, and an empty text means success. This one fails
  // without touching the disk.
  store->SetFileWriter([](const fs::path&, std::string_view) { return std::string("disk full"); });
  EXPECT_FALSE(store->Save());
  EXPECT_NE(store->LastProblem().find("disk full"), std::string::npos);
  EXPECT_EQ(ReadFile(m_file), before);
  EXPECT_EQ(store->GetCount(), 2);

  // The next lock keeps the unsaved change; the next good save writes it.
  ASSERT_TRUE(store->Lock(5000));
  EXPECT_EQ(store->GetCount(), 2);
  store->Unlock();
  store->SetFileWriter([](const fs::path& f, std::string_view b) { return platform::WriteFileAtomically(f, b); });
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Open()->GetCount(), 2);
}

TEST_F(UserDicStoreTest, WriteCutOffByTheFileSizeLimitKeepsTheOldFile) {
  auto store = Open();
  store->AddEntry("i1", 0, "Haus", "", "house", "");
  ASSERT_TRUE(store->Save());
  const std::string before = ReadFile(m_file);
  // Makes the file clearly larger than the limit set below: an entry takes at least 15 bytes here,
  // so 200 of them need 3000 or more against 1024.
  for (int i = 0; i < 200; ++i) store->AddEntry("n" + std::to_string(i), 0, "Wort" + std::to_string(i), "", "w", "");

  // In a child, so the limit and the signal stay there.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // With the signal ignored, a write beyond the limit returns an error instead of ending the
    // process. The exit status tells the parent the outcome: 0 when the save failed and all 201
    // entries are still there, 1 when it succeeded, 2 when entries were lost.
    const bool saved = store->Save();
    ::_exit(saved ? 1 : (store->GetCount() == 201 ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(m_file), before);
  // A failed save must also clear up its temporary file; the dictionary and its lock file are all
  // that may remain.
  for (const auto& e : fs::directory_iterator(m_dir)) {
    EXPECT_TRUE(e.path() == m_file || e.path().string() == m_file.string() + ".lock") << e.path();
  }
}

TEST_F(UserDicStoreTest, DamagedFileIsKeptAsideAndReported) {
  const std::string good = EntryBytes("i1", 1, "Haus", "n", "house", "n");
  // The last member is the number of entries expected to survive the load.
  struct Case { const char* name; std::string bytes; int kept; };
  const Case cases[] = {
      {"truncated last entry", Header() + good + "i2\n\x01", 1},
      {"status cut off", Header() + good + "i2\n", 1},
      {"line too long", Header() + good + "i2\n\x01\x00" + std::string(1100, 'w') + "\nn\nx\nn\n", 1},
      {"no line feed at the end", Header() + good + EntryBytes("i2", 0, "a", "b", "c", "d").substr(0, 12), 1},
      {"earlier form with trailing bytes", Record("r1", 0, "Haus", "", "house", "") + "xyz", 1},
      {"unknown version", Header(200) + std::string(fmt::kRecordSize, 'q'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies from the case before would spoil the count of exactly one below.
    for (const auto& p : DamagedCopies(m_dir)) fs::remove(p);
    ASSERT_EQ(platform::WriteFileAtomically(m_file, c.bytes), "");
    auto store = Open();
    EXPECT_EQ(store->GetCount(), c.kept);
    // Damage is reported through the problem text while Load itself still returns true, which Open
    // has checked.
    EXPECT_NE(store->LastProblem(), "");
    const auto copies = DamagedCopies(m_dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFile(copies[0]), c.bytes);
    // Saving writes what was kept; the copy stays.
    ASSERT_TRUE(store->Save()) << store->LastProblem();
    EXPECT_EQ(ReadFile(copies[0]), c.bytes);
  }
}

TEST_F(UserDicStoreTest, ReadersStopAtTheirBounds) {
  CUserDicStore store;
  struct Case { std::string bytes; bool ok; std::string text; size_t left; };
  // The last number is how many bytes remain unread. A line that is read takes its line feed
  // along, so "abc\nrest" leaves 4. A line that is refused leaves the cursor where it was: 1021
  // characters are one too many, and all 1022 bytes remain.
  const Case lines[] = {
      {"abc\nrest", true, "abc", 4},
      {"\n", true, "", 0},
      {"abc", false, "", 3},
      {std::string(1020, 'x') + "\n", true, std::string(1020, 'x'), 0},
      {std::string(1021, 'x') + "\n", false, "", 1022},
  };
  for (const Case& c : lines) {
    CUserDicReadCursor cursor{c.bytes.data(), c.bytes.data() + c.bytes.size()};
    std::string text;
    EXPECT_EQ(store.ReadLine(cursor, text), c.ok) << c.bytes.size();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(static_cast<size_t>(cursor.end - cursor.pos), c.left);
  }
  const std::string two = "\x0A\xFF";
  CUserDicReadCursor cursor{two.data(), two.data() + 2};
  int16_t value = 0;
  ASSERT_TRUE(store.ReadShort(cursor, value));
  // The low byte comes first, so 0A FF is 0xFF0A, which is -246 as a signed value. The two calls
  // after it fail with no byte left and with only one left.
  EXPECT_EQ(value, static_cast<int16_t>(0xFF0A));
  EXPECT_FALSE(store.ReadShort(cursor, value));
  cursor.pos = two.data() + 1;
  EXPECT_FALSE(store.ReadShort(cursor, value));
  EXPECT_FALSE(store.AddEntryFromRecord(std::string(fmt::kRecordSize - 1, 'x'), true));
}

TEST_F(UserDicStoreTest, EveryTruncationLoadsAPrefixOfTheEntries) {
  std::string full = Header();
  for (int i = 0; i < 4; ++i) {
    // The words rise with the number, so the sorted rows have the order of the file and a cut file
    // must give the first rows of the full one.
    full += EntryBytes("id" + std::to_string(i), 10, "Wort" + std::to_string(i), "n", "word", "n");
  }
  ASSERT_EQ(platform::WriteFileAtomically(m_file, full), "");
  const std::vector<std::string> all = Rows(*Open());
  ASSERT_EQ(all.size(), 4u);
  // Each entry takes 21 bytes after the 8 of the header, so cuts fall inside the header, in each
  // field and exactly between entries, as at 29.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(platform::WriteFileAtomically(m_file, full.substr(0, cut)), "");
    auto store = Open();
    const std::vector<std::string> rows = Rows(*store);
    ASSERT_LE(rows.size(), all.size());
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin()));
    for (const auto& p : DamagedCopies(m_dir)) fs::remove(p);
  }
}

TEST_F(UserDicStoreTest, DamagedFileWithoutACopyIsNeverOverwritten) {
  const std::string bytes = Header() + EntryBytes("i1", 1, "Haus", "n", "house", "n") + "i2\n";
  ASSERT_EQ(platform::WriteFileAtomically(m_file, bytes), "");
  CUserDicStore store;
  store.SetFile(m_file, "DE", "EN");
  // The copy of the damaged file goes through the writer too, so this makes the copy fail while
  // the load still succeeds with the intact entry.
  store.SetFileWriter([](const fs::path&, std::string_view) { return std::string("no space"); });
  EXPECT_TRUE(store.Load());
  EXPECT_EQ(store.GetCount(), 1);
  // The writer works again, so the refusal that follows comes from the store: without a copy, the
  // file on disk is the only place where the damaged bytes exist.
  store.SetFileWriter([](const fs::path& f, std::string_view b) { return platform::WriteFileAtomically(f, b); });
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(ReadFile(m_file), bytes);
}

TEST_F(UserDicStoreTest, UnreadableFileIsRenamedAside) {
  fs::create_directories(m_file / "sub");  // something that exists but is no file
  CUserDicStore store;
  store.SetFile(m_file, "DE", "EN");
  EXPECT_FALSE(store.Load());
  EXPECT_NE(store.LastProblem(), "");
  const auto copies = DamagedCopies(m_dir);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(fs::exists(copies[0] / "sub"));
  // The rename has freed the path, so the store can be used and saved again although its load
  // failed.
  store.AddEntry("i1", 0, "a", "", "b", "");
  EXPECT_TRUE(store.Save()) << store.LastProblem();
}

TEST_F(UserDicStoreTest, FileLargerThanTheLoaderTakesStaysInPlaceAndIsNeverOverwritten) {
  const std::string head = Header() + EntryBytes("i1", 1, "Haus", "n", "house", "n");
  ASSERT_EQ(platform::WriteFileAtomically(m_file, head), "");
  fs::resize_file(m_file, fmt::kMaxFileBytes + 1);  // sparse: no disk space taken
  CUserDicStore store;
  store.SetFile(m_file, "DE", "EN");
  EXPECT_FALSE(store.Load());
  EXPECT_NE(store.LastProblem().find(m_file.string()), std::string::npos) << store.LastProblem();
  // Unlike a damaged file, this one is neither copied nor renamed, and the problem text names its
  // path so that a user can find it.
  EXPECT_TRUE(DamagedCopies(m_dir).empty());
  EXPECT_EQ(fs::file_size(m_file), fmt::kMaxFileBytes + 1);
  EXPECT_FALSE(store.AcceptsChanges());  // the engines refuse changes up front
  // Adding still works in memory; it is the save that must refuse, even for a caller that did not
  // ask AcceptsChanges.
  store.AddEntry("i2", 0, "a", "", "b", "");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(fs::file_size(m_file), fmt::kMaxFileBytes + 1);
  std::ifstream in(m_file, std::ios::binary);
  // Only the start is compared, which avoids reading the whole oversized file.
  std::string start(head.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
  // Init (how the hosts start a store) fails the same way.
  CUserDicStore started;
  EXPECT_FALSE(started.Init("<xml><userdic fullpath=\"" + m_file.string() + "\">DEEN</userdic></xml>"));
}

TEST_F(UserDicStoreTest, TemporaryFilesOfCutSavesGoAtTheNextLoad) {
  struct Case {
    const char* name;
    bool removed;
  };
  // A name is removed when it is a dot, the file's name, another dot and six letters or digits,
  // with a damaged mark of digits allowed in between. Names that come close, or that belong to
  // another file, must stay.
  const std::vector<Case> cases = {
      {".userdeen.txt.a1B2c3", true},                       // a save of the store
      {".userdeen.txt.damaged-20261217120000.Zz9yX8", true},  // a damaged copy's save
      {".userdeen.txt.damaged-20261217120000-2.q1w2e3", true},
      {".userdeen.txt.abc", false},  // not a temporary name
      {".userdeen.txt.a1B2c3.keep", false},
      {".other.txt.a1B2c3", false},  // another file's
      {"userdeen.txt.a1B2c3", false},
      {"userdeen.txt.lock", false},
      {".userdeen.txt.damaged-x.a1B2c3", false},
  };
  for (const Case& c : cases) ASSERT_EQ(platform::WriteFileAtomically(m_dir / c.name, "x"), "") << c.name;
  // A link of a temporary name goes nowhere near its target, nor does a folder.
  const fs::path outside = m_dir / "outside";
  fs::create_directories(outside);
  ASSERT_EQ(platform::WriteFileAtomically(outside / "precious", "keep"), "");
  // Both this name and the folder's have the form of a temporary file, so only their type can save
  // them from being removed.
  fs::create_symlink(outside / "precious", m_dir / ".userdeen.txt.LINK01");
  fs::create_directories(m_dir / ".userdeen.txt.DIR001");
  ASSERT_EQ(platform::WriteFileAtomically(m_file, Header() + EntryBytes("i1", 1, "Haus", "n", "house", "n")), "");

  auto store = Open();
  EXPECT_EQ(store->GetCount(), 1);
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(m_dir / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(m_dir / ".userdeen.txt.LINK01"));
  EXPECT_EQ(ReadFile(outside / "precious"), "keep");
  EXPECT_TRUE(fs::is_directory(m_dir / ".userdeen.txt.DIR001"));
}

TEST_F(UserDicStoreTest, TemporaryFilesStayWhileAnotherProcessHoldsTheLock) {
  const fs::path temp = m_dir / ".userdeen.txt.a1B2c3";
  ASSERT_EQ(platform::WriteFileAtomically(temp, "x"), "");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The lock is another process's save under way.
    platform::FileLock lock(m_file, std::chrono::milliseconds(60000));
    ::pause();
    ::_exit(0);
  }
  const auto start = std::chrono::steady_clock::now();
  // Waits until the child has the lock: as long as this process can still take it with no waiting
  // time, the child has not come that far. The lock tried here ends with the condition, before the
  // pause, so the child gets its turn. After 60 seconds the loop gives up.
  while (platform::FileLock(m_file, std::chrono::milliseconds(0)).Locked() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    CUserDicStore store;
    store.SetFile(m_file, "DE", "EN");
    // The load succeeds without the lock, but the temporary file may belong to the save under way,
    // so it has to stay.
    EXPECT_TRUE(store.Load());
    EXPECT_TRUE(fs::exists(temp));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been killed and waited for, so the system has released its lock and this load
  // may clear up.
  Open();
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(UserDicStoreTest, ReadsEarlierFormRecords) {
  std::string bytes = Record("9901011200000001", -2, "Haus", "n", "house", "n") +
                      Record("9901011200000002", 10, "Apfel", "", "apple", "");
  // The id field is filled with 20 bytes and the word field with 300, leaving no closing zero. The
  // loader must stop at the field's end and keep 19 and 299, the same limits as for added entries.
  std::string full = Record("", 0, "", "", "", "");  // fields without their zero byte
  full.replace(0, 20, std::string(20, 'I'));
  full.replace(22, 300, std::string(300, 'W'));
  bytes += full;
  ASSERT_EQ(platform::WriteFileAtomically(m_file, bytes), "");
  auto store = Open();
  EXPECT_EQ(store->LastProblem(), "");
  // Side A keeps record order; side B is sorted.
  EXPECT_EQ(Rows(*store), (std::vector<std::string>{"9901011200000001|Haus|n|house|n|-2",
                                                   "9901011200000002|Apfel||apple||10",
                                                   std::string(19, 'I') + "|" + std::string(299, 'W') + "||||0"}));
  store->SetReversed(true);
  // The entry without a second word has an empty key on side B and therefore comes first there.
  EXPECT_EQ(store->GetWord(0), "");
  EXPECT_EQ(store->GetWord(1), "apple");
  // The next save writes the current form.
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(ReadFile(m_file).substr(0, 8), Header());
}

TEST_F(UserDicStoreTest, InitReadsTheSetupDocument) {
  struct Case { std::string pair; const char* source; const char* target; };
  // An underscore separates the two languages. Without one, the first two letters are the source
  // and the rest is the target, so "DEFRA" gives "DE" and "FRA".
  for (const Case& c : {Case{"GER_ENG", "GER", "ENG"}, Case{"DEEN", "DE", "EN"}, Case{"DEFRA", "DE", "FRA"}}) {
    const fs::path file = m_dir / "a" / "b" / "userdic.txt";
    CUserDicStore store;
    ASSERT_TRUE(store.Init("<xml><userdic fullpath=\"" + file.string() + "\">" + c.pair + "</userdic></xml>"));
    EXPECT_EQ(store.FilePath(), file);
    EXPECT_EQ(store.SourceLanguage(), c.source);
    EXPECT_EQ(store.TargetLanguage(), c.target);
    EXPECT_TRUE(fs::is_directory(file.parent_path()));
  }
  CUserDicStore umlaut;  // 1252 in the document, UTF-8 on disk
  // The backslashes have to act as folder separators, and the single byte FC has to become C3 BC
  // in the path; otherwise the folder checked below would not exist.
  ASSERT_TRUE(umlaut.Init("<xml><userdic fullpath=\"" + m_dir.string() + "\\J\xFCrgen\\u.txt\">DEEN</userdic></xml>"));
  EXPECT_EQ(umlaut.FilePath(), m_dir / "J\xC3\xBCrgen" / "u.txt");
  EXPECT_TRUE(fs::is_directory(m_dir / "J\xC3\xBCrgen"));
  CUserDicStore named;
  ASSERT_TRUE(named.Init("<xml><userdic file=\"userdeen.txt\">DEEN</userdic></xml>"));
  EXPECT_EQ(named.FilePath().filename(), "userdeen.txt");
  EXPECT_TRUE(named.FilePath().is_absolute());
  CUserDicStore bad;
  EXPECT_FALSE(bad.Init("<xml><other/></xml>"));
  // A userdic element is not enough by itself; it has to stand inside the xml element.
  EXPECT_FALSE(bad.Init("<userdic file=\"x\">DEEN</userdic>"));
}

TEST_F(UserDicStoreTest, LockTimeOutIsAFailure) {
  auto store = Open();
  {
    platform::FileLock other(m_file, std::chrono::milliseconds(0));  // as another process would
    ASSERT_TRUE(other.Locked());
    EXPECT_FALSE(store->Lock(100));
    EXPECT_NE(store->LastProblem(), "");
    store->AddEntry("i1", 0, "a", "", "b", "");
    // A save takes the file lock even when the caller has not, so it fails while the other holder
    // has it, and nothing is created on disk.
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(fs::exists(m_file));
  }
  // Another thread holding the store.
  std::atomic<bool> held{false}, release{false};
  std::thread owner([&] {
    ASSERT_TRUE(store->Lock(5000));
    // The two flags fix the order: the main thread tries the lock only once the owner has it, and
    // the owner keeps it until that attempt has failed.
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    store->Unlock();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(store->Lock(50));
  release = true;
  owner.join();
  // Re-entrant for its owner.
  ASSERT_TRUE(store->Lock(100));
  // Locks of one thread are counted, so each needs its own Unlock, and a save between them works
  // under the lock already held.
  ASSERT_TRUE(store->Lock(100));
  EXPECT_TRUE(store->Save());
  store->Unlock();
  store->Unlock();
}

TEST_F(UserDicStoreTest, LockSeesWhatAnotherStoreSaved) {
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(first->Lock(5000));
  first->AddEntry("i1", 0, "Haus", "", "house", "");
  ASSERT_TRUE(first->Save());
  first->Unlock();
  ASSERT_TRUE(second->Lock(5000));
  // The second store was loaded before the file existed. It sees the entry because taking the lock
  // reads what has been saved since.
  EXPECT_EQ(second->GetCount(), 1);
  second->Unlock();
}

TEST_F(UserDicStoreTest, TwoProcessesAddingAtOnceLoseNothing) {
  constexpr int kPerProcess = 40;
  auto run = [&](const std::string& tag) {
    CUserDicStore store;
    store.SetFile(m_file, "DE", "EN");
    store.Load();
    for (int i = 0; i < kPerProcess; ++i) {
      // The order matters: the lock brings in the other process's entries, and only then can
      // MakeNewId pass over their ids. An id made before the lock could be the same in both
      // processes, and a save outside it could overwrite the other's entry.
      if (!store.Lock(5000)) return 2;
      const std::string id = store.MakeNewId("160219153000");  // both in the same second
      store.AddEntry(id, 0, tag + std::to_string(i), "", "w", "");
      const bool saved = store.Save();
      // Released before the result is judged, so a failed save does not leave the other process
      // waiting.
      store.Unlock();
      if (!saved) return 3;
    }
    return 0;
  };
  std::vector<pid_t> children;
  for (const char* tag : {"a", "b"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends here with the result as its status, 2 for no lock and 3 for a failed save,
    // and does not run on into the rest of the test or remove the shared folder.
    if (child == 0) ::_exit(run(tag));
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  auto store = Open();
  EXPECT_EQ(store->GetCount(), 2 * kPerProcess);
  std::set<std::string> ids;
  for (int i = 0; i < store->GetCount(); ++i) ids.insert(store->GetId(i));
  EXPECT_EQ(ids.size(), static_cast<size_t>(2 * kPerProcess));
}

}  // namespace
