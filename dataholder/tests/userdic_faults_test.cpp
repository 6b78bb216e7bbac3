// The users' words under faults and load: a data holder killed in the middle
// of a stream of changes keeps every change it acknowledged, and two callers
// changing one account's words at once lose nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dataholder/DataHolder.h"
#include "dataholder/tests/dataholder_support.h"
#include "engine/UserDicStore.h"
#include "platform/automation/OleDispatchDriver.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace fs = std::filesystem;
using accessor_test::CallText;
using accessor_test::Environment;
using namespace dataholder_test;
using std::chrono::milliseconds;

namespace {

// The account's file read as the next data holder reads it: the words of
// side A, and whether the whole file was understood.
std::set<std::string> WordsInFile(const fs::path& file, bool& whole) {
  CUserDicStore store;
  store.SetFile(file, "GER", "ENG");
  whole = store.Load() && store.LastProblem().empty();
  std::set<std::string> words;
  for (int i = 0; i < store.GetCount(); ++i) words.insert(store.GetWord(i));
  return words;
}

TEST(UserDicFaults, KilledDuringChangesKeepsEveryAcknowledgedWord) {
  Environment env("dh-kill");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  const fs::path file = folder / "Users" / "anna" / "GER_ENG" / "Std" / "userdic.txt";
  const std::string prefix = RecordsPrefix("GER", "ENG", "Std", "anna");

  std::set<std::string> acknowledged;
  std::mt19937 random(2008);
  int kills = 0;
  for (int round = 0; round < 5; ++round) {
    COleDispatchDriver holder;
    accessor_test::ServerReaper reaper(holder);
    ASSERT_TRUE(CreateAndInit(holder));
    if (round == 0) {
      // A large file, so that each save takes a while and kills land inside saves.
      std::string items;
      for (int i = 0; i < 3000; ++i) items += InsertItem("Fuellwort" + std::to_string(i), "n", "filler", "n");
      ASSERT_EQ(CallText(holder, "ChangeUserWords", {ChangeRequest("GER", "ENG", "Std", "anna", items)}), kUserChangesOk);
      for (int i = 0; i < 3000; ++i) acknowledged.insert("Fuellwort" + std::to_string(i));
    }
    const pid_t server = holder.ServerProcessId();
    std::atomic<bool> killed{false};
    const int delay = std::uniform_int_distribution<int>(100, 600)(random);
    std::thread killer([server, delay, &killed] {
      std::this_thread::sleep_for(milliseconds(delay));
      ::kill(server, SIGKILL);
      killed = true;
    });
    for (int i = 0; i < 100000; ++i) {
      const std::string word = "Wort" + std::to_string(round) + "x" + std::to_string(i);
      platform::CVariant result;
      const platform::CVariant argument(prefix + "1||1|" + word + "|n|word|n|");
      const platform::HRESULT hr =
          holder.InvokeByName("ChangeUserWordsWeb", platform::wire::DISPATCH_METHOD, platform::VT_BSTR, &result,
                              std::span<const platform::CVariant>(&argument, 1));
      if (platform::FAILED(hr)) break;  // the server is gone
      ASSERT_EQ(result.Text(), kUserChangesOk);
      acknowledged.insert(word);
    }
    killer.join();
    ASSERT_TRUE(killed);
    ++kills;
    ASSERT_TRUE(accessor_test::WaitProcessGone(server));
    holder.ReleaseDispatch();

    // The file is whole after every kill.
    bool whole = false;
    const std::set<std::string> stored = WordsInFile(file, whole);
    EXPECT_TRUE(whole) << "round " << round;
    for (const std::string& word : acknowledged) ASSERT_TRUE(stored.count(word)) << word << " lost in round " << round;
  }
  EXPECT_EQ(kills, 5);

  // A new data holder lists them all.
  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(CreateAndInit(holder));
  std::set<std::string> listed;
  for (const std::string& pair : UserWordsOf(CallText(holder, "GetUserWords", {UserWordsRequest("GER", "ENG", "Std", "anna")})))
    listed.insert(pair.substr(0, pair.find('=')));
  for (const std::string& word : acknowledged) EXPECT_TRUE(listed.count(word)) << word;
  // Nothing had to be set aside as damaged.
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}

TEST(UserDicFaults, SavesCutShortOfEveryAccountGoWhenTheDataHolderStarts) {
  Environment env("dh-cut");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  const fs::path users = folder / "Users";
  // What killed data holders left: saves of accounts that may never come
  // back, beside files that are no such saves.
  struct Case {
    fs::path file;
    bool removed;
  };
  const Case cases[] = {
      {users / "anna" / "GER_ENG" / "Std" / ".userdic.txt.a1B2c3", true},
      {users / "bob" / "ENG_FRA" / "Std" / ".userdic.txt.Zz9yX8", true},
      {users / "bob" / "ENG_FRA" / "Std" / ".userdic.txt.damaged-20261217120000.q1w2e3", true},
      {users / "bob" / "ENG_FRA" / "Std" / "userdic.txt", false},
      {users / "bob" / "ENG_FRA" / "Std" / ".userdic.txt.abc", false},
      {users / "bob" / "ENG_FRA" / ".userdic.txt.a1B2c3", false},  // not a dictionary's folder
      {users / ".userdic.txt.a1B2c3", false},
  };
  for (const Case& c : cases) {
    fs::create_directories(c.file.parent_path());
    std::ofstream(c.file) << "cut";
  }
  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(CreateAndInit(holder));
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(c.file), c.removed) << c.file;
}

TEST(UserDicFaults, TwoCallerProcessesChangingOneAccountLoseNothing) {
  Environment env("dh-two");
  const fs::path folder = env.Path() / "prog";
  ASSERT_TRUE(InstallFixtureHolder(folder));
  constexpr int kWords = 60;
  auto script = [](const std::string& caller, const std::string& source, const std::string& target) {
    // Each caller changes the same account, one through each side.
    std::string text = ScriptLine("Init", {""});
    const std::string prefix = RecordsPrefix(source, target, "Std", "anna");
    for (int i = 0; i < kWords; ++i) {
      text += ScriptLine("ChangeUserWordsWeb",
                         {prefix + "1||1|" + caller + std::to_string(i) + "|n|" + caller + "-" + std::to_string(i) +
                          "|n|"});
    }
    return text;
  };
  std::string outputs[2];
  {
    std::thread first([&] {
      outputs[0] = accessor_test::RunWithInput(KELMORAD_AUTOCALL, {kDataHolderProgId, "-"}, script("erster", "GER", "ENG"),
                                               milliseconds(60000));
    });
    std::thread second([&] {
      outputs[1] = accessor_test::RunWithInput(KELMORAD_AUTOCALL, {kDataHolderProgId, "-"}, script("second", "ENG", "GER"),
                                               milliseconds(60000));
    });
    first.join();
    second.join();
  }
  for (const std::string& output : outputs) {
    const std::vector<std::string> answers = accessor_test::ParseAnswers(output);
    ASSERT_EQ(answers.size(), kWords + 1u) << output;
    EXPECT_EQ(answers[0], "<xml></xml>");
    for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_EQ(answers[i], kUserChangesOk) << i;
  }

  COleDispatchDriver holder;
  accessor_test::ServerReaper reaper(holder);
  ASSERT_TRUE(CreateAndInit(holder));
  const std::string listed = CallText(holder, "GetUserWords", {UserWordsRequest("GER", "ENG", "Std", "anna")});
  const std::vector<std::string> words = UserWordsOf(listed);
  const std::set<std::string> unique(words.begin(), words.end());
  EXPECT_EQ(unique.size(), 2u * kWords);
  for (int i = 0; i < kWords; ++i) {
    EXPECT_TRUE(unique.count("erster" + std::to_string(i) + "=erster-" + std::to_string(i))) << i;
    EXPECT_TRUE(unique.count("second-" + std::to_string(i) + "=second" + std::to_string(i))) << i;
  }
  // Every word got an id of its own, though many were made in the same second.
  std::set<std::string> ids;
  for (std::size_t at = listed.find("<id>"); at != std::string::npos; at = listed.find("<id>", at + 4))
    ids.insert(listed.substr(at + 4, listed.find("</id>", at) - at - 4));
  EXPECT_EQ(ids.size(), 2u * kWords);
}

}  // namespace
