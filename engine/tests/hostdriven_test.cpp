// Host-driven change detection and searches on several threads at once, on
// engines loaded from the compiled fixture set in a temporary folder: the
// .TRN replaced, the user dictionary written by another store and the
// replacement switch changed are seen after PollChanges/ApplyChanges (and not
// before: a search then looks at none of them), and replies made on several
// threads at once equal the replies made one at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/CompTexts.h"
#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "platform/fs/AtomicFile.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace fileset_test;
namespace fs = std::filesystem;

namespace {

CRegValue CompTextsSwitch(platform::RegRoot root) {
  return CRegValue(root, "Software\\Dravelmonsen\\Kelmorad\\2012\\", CRegValue::KEY_ALL_ACCESS, "Settings\\",
                   "ReplaceCompTexts");
}

std::string UserRequest(const std::string& type, const std::string& items = {}) {
  return "<xml><command type=\"" + type + "\"><language>DE</language>" + items + "</command></xml>";
}

std::string InsertItem(const std::string& word, const std::string& word2) {
  return "<userword type=\"insert\"><status>1</status><word>" + HexEncode(word) + "</word><cat>" +
         HexEncode("{n}") + "</cat><word2>" + HexEncode(word2) + "</word2><cat2></cat2></userword>";
}

std::string MultiWordRequest(const std::string& phrase) {
  return "<xml><command type=\"searchmw\"><language>DE</language><word>" + phrase +
         "</word><direction>up</direction><startid></startid><userstartid></userstartid><results>100</results>"
         "<useddics>3</useddics></command></xml>";
}

// Polls until the engine reports a change (inotify delivers the events of a
// finished write at once; the rounds are a bound for a busy machine).
bool PollSeesChange(CRVMediumMemory& engine) {
  for (int round = 0; round < 6000; ++round) {
    if (engine.PollChanges()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Applies the changes until no more are reported: reading the switch may
// create its key once, which is a change of its own.
void Settle(CRVMediumMemory& engine) {
  for (int round = 0; round < 5 && engine.PollChanges(); ++round) engine.ApplyChanges();
}

class HostDrivenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolateRegistry();
    const auto compiled = CompileFixture(m_set.Path());
    ASSERT_TRUE(compiled.ok) << compiled.error;
    std::ofstream(m_set.Path() / kCompFileName, std::ios::binary) << "[CharReplacers]\r\n223=ss\r\n";
    CompTextsSwitch(platform::HKEY_CURRENT_USER).DeleteValue();
    CompTextsSwitch(platform::HKEY_LOCAL_MACHINE).DeleteValue();
    m_file = m_set.Path() / "user" / "userdeen.txt";
    fs::create_directories(m_file.parent_path());
    m_store.SetFile(m_file, "DE", "EN");
    bool ok = false;
    m_engine = LoadSet(m_set.Path(), "DE", &ok);
    ASSERT_TRUE(ok) << m_engine->GetFirstError();
    m_engine->SetUserDic(&m_store);
  }
  void TearDown() override {
    CompTextsSwitch(platform::HKEY_CURRENT_USER).DeleteValue();
    CompTextsSwitch(platform::HKEY_LOCAL_MACHINE).DeleteValue();
  }

  std::string Search(const search_test::Request& request) {
    std::string reply;
    EXPECT_TRUE(m_engine->Search(search_test::BuildRequest(request), reply, 1));
    return reply;
  }
  // The stored text of the first result for `key`.
  std::string FirstStored(const std::string& key) {
    const auto reply = search_test::ParseReply(Search({.searchWord = key, .results = "1"}));
    return reply.results.empty() ? std::string() : reply.results[0].translation;
  }

  TempFolder m_set{"hostdriven"};
  fs::path m_file;
  CUserDicStore m_store;
  std::unique_ptr<CRVMediumMemory> m_engine;
};

// The .TRN replaced by a rename (as an update puts a new one in place).
TEST_F(HostDrivenTest, ReplacedEntryTextFileIsSeenAfterApplyChanges) {
  const int haus = FindSearchWord(*m_engine, "HAUS");
  const CIndexRecord& record = m_engine->GetIndexRecord(haus);
  const std::string path = m_engine->GetTransPath();
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  // The same file with the last byte of the entry changed.
  const std::size_t at = static_cast<std::size_t>(m_engine->GetTransHeaderSize() + record.offset + record.length - 1);
  ASSERT_LT(at, bytes.size());
  std::string changed = bytes;
  changed[at] = static_cast<char>(changed[at] ^ 0x5A);

  m_engine->SetHostDrivenRefresh(true);
  Settle(*m_engine);
  EXPECT_FALSE(m_engine->PollChanges());
  const std::string before = FirstStored("HAUS");
  ASSERT_FALSE(before.empty());

  ASSERT_TRUE(platform::WriteFileAtomically(path, changed).empty());
  // Without a poll the search keeps reading the file it holds.
  EXPECT_EQ(FirstStored("HAUS"), before);
  ASSERT_TRUE(PollSeesChange(*m_engine));
  m_engine->ApplyChanges();
  const std::string after = FirstStored("HAUS");
  EXPECT_FALSE(after.empty());
  EXPECT_NE(after, before);

  // Not host-driven, the search looks at the file itself.
  m_engine->SetHostDrivenRefresh(false);
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes).empty());
  EXPECT_EQ(FirstStored("HAUS"), before);
}

// The held .TRN emptied and then rewritten in place (an administrator
// copying over the file): the searches that reach past its end fail with the
// error reply instead of ending the process, and once the whole file is back
// the same searches give the same replies again, all without a poll.
TEST_F(HostDrivenTest, EntryTextFileCutShortInPlaceFailsTheSearchAndRecovers) {
  const std::string path = m_engine->GetTransPath();
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  m_engine->SetHostDrivenRefresh(true);
  Settle(*m_engine);
  const std::string early = Search({.searchWord = "A", .results = "3"});
  const std::string late = Search({.searchWord = "Z", .results = "3"});
  ASSERT_FALSE(search_test::ParseReply(late).results.empty());

  fs::resize_file(path, 0);
  EXPECT_EQ(Search({.searchWord = "A", .results = "3"}), search_test::kFailedReply);
  EXPECT_EQ(Search({.searchWord = "Z", .results = "3"}), search_test::kFailedReply);

  {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(Search({.searchWord = "A", .results = "3"}), early);
  EXPECT_EQ(Search({.searchWord = "Z", .results = "3"}), late);
}

// Another writer (a second store on the same file, as another process has)
// saves an entry; the search merges it only after the host applied the change.
TEST_F(HostDrivenTest, UserDictionaryWrittenByAnotherStoreIsSeenAfterApplyChanges) {
  m_engine->SetHostDrivenRefresh(true);
  Settle(*m_engine);
  const auto userIds = [&] {
    std::vector<std::string> ids;
    for (const auto& result : search_test::ParseReply(Search({.searchWord = "HAUS", .results = "5"})).results)
      if (result.id.size() > 10) ids.push_back(result.id);
    return ids;
  };
  EXPECT_TRUE(userIds().empty());

  CUserDicStore other;
  other.SetFile(m_file, "DE", "EN");
  ASSERT_TRUE(other.Load());
  ASSERT_TRUE(other.Lock(5000));
  other.AddEntry("2612171200000001", 1, "Hausboot", "{n}", "houseboat", "");
  ASSERT_TRUE(other.Save()) << other.LastProblem();
  other.Unlock();

  EXPECT_TRUE(userIds().empty());
  ASSERT_TRUE(PollSeesChange(*m_engine));
  m_engine->ApplyChanges();
  EXPECT_EQ(userIds(), std::vector<std::string>{"2612171200000001"});

  // A change through the engine goes to the file under its lock and keeps
  // the other writer's entry.
  std::string reply;
  EXPECT_TRUE(m_engine->ChangeUserWords(UserRequest("changeuserwords", InsertItem("Hausflur", "hallway")), reply));
  Settle(*m_engine);
  CUserDicStore reader;
  reader.SetFile(m_file, "DE", "EN");
  ASSERT_TRUE(reader.Load());
  EXPECT_EQ(reader.GetCount(), 2);
}

// The switch changed through the registry.
TEST_F(HostDrivenTest, SwitchChangedInTheRegistryIsSeenAfterApplyChanges) {
  m_engine->SetHostDrivenRefresh(true);
  Settle(*m_engine);
  const std::string off = FirstStored("STRASSE");
  ASSERT_FALSE(off.empty());

  ASSERT_TRUE(CompTextsSwitch(platform::HKEY_CURRENT_USER).WriteDWord(1));
  EXPECT_EQ(FirstStored("STRASSE"), off);
  ASSERT_TRUE(PollSeesChange(*m_engine));
  m_engine->ApplyChanges();
  const std::string on = FirstStored("STRASSE");
  EXPECT_NE(on, off);

  // The same answer an engine that reads the registry itself gives.
  bool ok = false;
  auto plain = LoadSet(m_set.Path(), "DE", &ok);
  ASSERT_TRUE(ok);
  std::string reply;
  plain->Search(search_test::BuildRequest({.searchWord = "STRASSE", .results = "1"}), reply, 1);
  EXPECT_EQ(search_test::ParseReply(reply).results.at(0).translation, on);

  // Applying the changes settles: the host is not woken again and again.
  Settle(*m_engine);
  EXPECT_FALSE(m_engine->PollChanges());
}

// Not host-driven, nothing is polled and every change is seen at once.
TEST_F(HostDrivenTest, DefaultModeChecksOnEverySearch) {
  EXPECT_FALSE(m_engine->PollChanges());
  const std::string off = FirstStored("STRASSE");
  ASSERT_TRUE(CompTextsSwitch(platform::HKEY_CURRENT_USER).WriteDWord(1));
  EXPECT_NE(FirstStored("STRASSE"), off);
  EXPECT_FALSE(m_engine->PollChanges());
}

// Exact, like, highlight, multi-word and user-word requests on several
// threads at once give what they give one at a time.
void RunConcurrently(CRVMediumMemory& engine) {
  std::vector<std::pair<std::string, int>> requests;  // text, kind (0 search, 1 searchmw, 2 getuserwords)
  for (const search_test::Request& r : std::vector<search_test::Request>{
           {.searchWord = "HAUS", .results = "20"},
           {.searchWord = "BAUM", .direction = "down", .results = "7"},
           {.likePattern = "AU", .typedPattern = "au", .results = "20"},
           {.searchWord = "HAUS|AUS", .typedWord = "Haus|aus", .results = "5"},
           {.searchWord = "STRASSE", .results = "3"},
           {.startId = "5", .results = "20"}})
    requests.emplace_back(search_test::BuildRequest(r), 0);
  requests.emplace_back(MultiWordRequest("mit Haus"), 1);
  requests.emplace_back(MultiWordRequest("Baumhaus"), 1);
  requests.emplace_back(UserRequest("getuserwords"), 2);

  const auto run = [&engine](const std::pair<std::string, int>& request) {
    std::string reply;
    if (request.second == 0) engine.Search(request.first, reply, 1);
    else if (request.second == 1) engine.SearchMW(request.first, reply, 1);
    else engine.GetUserWords(request.first, reply);
    return reply;
  };
  std::vector<std::string> expected;
  for (const auto& request : requests) expected.push_back(run(request));

  constexpr int kThreads = 6;
  constexpr int kRounds = 15;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < requests.size(); ++i) {
          const std::size_t k = (i + static_cast<std::size_t>(t)) % requests.size();
          if (run(requests[k]) != expected[k]) ++mismatches[static_cast<std::size_t>(t)];
        }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

TEST_F(HostDrivenTest, ConcurrentRequestsGiveTheSingleThreadedReplies) {
  std::string reply;
  ASSERT_TRUE(m_engine->ChangeUserWords(
      UserRequest("changeuserwords", InsertItem("Hausboot", "houseboat") + InsertItem("Baumhaus", "tree house")),
      reply));
  ASSERT_TRUE(CompTextsSwitch(platform::HKEY_CURRENT_USER).WriteDWord(1));
  {
    SCOPED_TRACE("checking on every search");
    RunConcurrently(*m_engine);
  }
  m_engine->SetHostDrivenRefresh(true);
  Settle(*m_engine);
  {
    SCOPED_TRACE("host-driven");
    RunConcurrently(*m_engine);
  }
}

}  // namespace
