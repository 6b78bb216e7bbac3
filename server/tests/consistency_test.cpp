// DictHost with several event loops answers exactly as with one: many peers
// searching (both kinds, both directions) while others change user words and
// an administrator switches features get, each in its order, the replies a
// single-loop host gives in the same state.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/HexCodec.h"
#include "server/tests/dicthost_fixture.h"
#include "testing/ServerSupport.h"

namespace {

using namespace server_test;
using std::chrono::milliseconds;

// The user words the changers add all sort after every word of the fixture
// (no word of it begins with Q), the reference word first among them.
constexpr const char* kReferenceWord = "Qworta";
constexpr const char* kReferenceWord2 = "qworda";

std::vector<std::string> AllRequests() {
  std::vector<std::string> requests;
  for (const char* word : {"Abend", "Apfel", "Baum", "Berg", "Buch", "Dach", "Haus", "Bett"}) {
    requests.push_back(SearchRequest("DE", word));
  }
  for (const char* word : {"apple", "house", "tree", "evening", "book"}) requests.push_back(SearchRequest("EN", word));
  requests.push_back(SearchMWRequest("DE", "Haus Baum"));
  requests.push_back(SearchMWRequest("DE", "Apfel"));
  requests.push_back(SearchMWRequest("EN", "house tree"));
  requests.push_back(SearchMWRequest("EN", "apple"));
  // The same on the dictionary alone: no user word can show in these.
  const std::size_t both = requests.size();
  for (std::size_t i = 0; i < both; ++i) {
    std::string dictionaryOnly = requests[i];
    const std::size_t at = dictionaryOnly.find("<useddics>3</useddics>");
    if (at == std::string::npos) continue;
    dictionaryOnly.replace(at, 22, "<useddics>1</useddics>");
    requests.push_back(dictionaryOnly);
  }
  return requests;
}

// A switch push (replies to changes are <xml><system type="userchanges">).
bool IsPush(const std::string& message) {
  for (const char* type : {"macros", "userdict", "book"}) {
    if (message.rfind(std::string("<xml><system type=\"") + type + "\"", 0) == 0) return true;
  }
  return false;
}

// The next reply that is no switch push; pushes are counted in `pushes`.
std::optional<std::string> NextReply(TestClient& client, milliseconds timeout = milliseconds(20000),
                                     int* pushes = nullptr) {
  for (;;) {
    auto message = client.Receive(timeout);
    if (!message || !IsPush(*message)) return message;
    if (pushes) ++*pushes;
  }
}

bool ShowsChangedWords(const std::string& reply) {
  for (const char* part : {"Qwort", "qword"}) {
    if (reply.find(part) != std::string::npos || reply.find(HexEncode(part)) != std::string::npos) return true;
  }
  return false;
}

class DictHostConsistencyTest : public DictHostFixture {
 protected:
  std::string ConnectionAttributes() const override { return "threads=\"1\""; }

  std::unique_ptr<TestClient> Admin() {
    auto admin = std::make_unique<TestClient>();
    EXPECT_TRUE(admin->Connect(m_host->Port()));
    EXPECT_TRUE(admin->Send(m_host->SysLogin()));
    EXPECT_TRUE(admin->ReceiveContaining("type=\"syslogin\""));
    return admin;
  }

  // Sets the user-dictionary switch and waits until `client` heard of it.
  void SetUserDic(TestClient& admin, int value) {
    ASSERT_TRUE(admin.Send(SystemRequest("userdic", "enable=\"" + std::to_string(value) + "\"")));
    ASSERT_TRUE(admin.ReceiveContaining("type=\"userdict\" enabled=\"" + std::to_string(value) + "\""));
  }

  // What one peer alone gets for each request.
  std::vector<std::string> Reference(const std::vector<std::string>& requests) {
    auto client = LoggedIn("reference");
    std::vector<std::string> replies;
    for (const std::string& request : requests) {
      EXPECT_TRUE(client->Send(request));
      const auto reply = NextReply(*client);
      EXPECT_TRUE(reply);
      replies.push_back(reply.value_or(std::string()));
    }
    return replies;
  }

  // Searchers, changers and an administrator at once; every searcher's
  // replies must equal `expected` in its order.
  void RunMixedLoad(const std::vector<std::string>& requests, const std::vector<std::string>& expected,
                    const std::string& phase) {
    constexpr int kSearchers = 12;
    constexpr int kPerSearcher = 120;
    constexpr int kChangers = 2;
    constexpr int kChanges = 25;
    constexpr int kToggles = 20;
    std::vector<std::unique_ptr<TestClient>> searchers;
    for (int s = 0; s < kSearchers; ++s) searchers.push_back(LoggedIn(phase + "searcher" + std::to_string(s)));
    std::vector<std::unique_ptr<TestClient>> changers;
    for (int c = 0; c < kChangers; ++c) changers.push_back(LoggedIn(phase + "changer" + std::to_string(c)));
    auto admin = Admin();

    std::vector<std::thread> threads;
    for (int s = 0; s < kSearchers; ++s) {
      threads.emplace_back([&, s] {
        TestClient& client = *searchers[static_cast<std::size_t>(s)];
        std::string wire;
        for (int i = 0; i < kPerSearcher; ++i) wire += requests[static_cast<std::size_t>(s + i) % requests.size()] + '\0';
        if (!client.SendRaw(wire)) {
          ADD_FAILURE() << phase << " searcher " << s << " could not send";
          return;
        }
        int pushes = 0;
        for (int i = 0; i < kPerSearcher; ++i) {
          const std::size_t k = static_cast<std::size_t>(s + i) % requests.size();
          const auto reply = NextReply(client, milliseconds(20000), &pushes);
          if (!reply) {
            ADD_FAILURE() << phase << " searcher " << s << " no reply " << i;
            return;
          }
          EXPECT_EQ(*reply, expected[k]) << phase << " searcher " << s << " reply " << i;
        }
        // Every switch the administrator made reached this peer, on whatever
        // loop (the administrator may still be switching on a loaded machine).
        while (pushes < kToggles && client.ReceiveContaining("type=\"macros\"", milliseconds(60000))) ++pushes;
        EXPECT_EQ(pushes, kToggles) << phase << " searcher " << s;
      });
    }
    for (int c = 0; c < kChangers; ++c) {
      threads.emplace_back([&, c] {
        TestClient& client = *changers[static_cast<std::size_t>(c)];
        for (int i = 0; i < kChanges; ++i) {
          const std::string tag = "b" + phase + std::to_string(c) + "x" + std::to_string(i);
          EXPECT_TRUE(client.Send(
              ChangeUserWordsRequest(InsertItem(std::string("Qwort") + tag, "m", std::string("qword") + tag, ""))));
          EXPECT_TRUE(NextReply(client)) << phase << " changer " << c << " change " << i;
        }
      });
    }
    threads.emplace_back([&] {
      for (int i = 0; i < kToggles; ++i) {
        const std::string value = std::to_string(i % 2);
        EXPECT_TRUE(admin->Send(SystemRequest("macros", "enable=\"" + value + "\"")));
        EXPECT_TRUE(admin->ReceiveContaining("type=\"macros\" enabled=\"" + value + "\""));
      }
    });
    for (std::thread& t : threads) t.join();
  }
};

TEST_F(DictHostConsistencyTest, ManyLoopsAnswerAsOneWhilePeersChangeWordsAndSwitches) {
  // The reference state holds one changed word; a request whose reply shows
  // it could see the words the changers add later, so it is left out.
  {
    auto client = LoggedIn("seed");
    ASSERT_TRUE(client->Send(ChangeUserWordsRequest(InsertItem(kReferenceWord, "m", kReferenceWord2, ""))));
    ASSERT_TRUE(NextReply(*client));
  }
  std::vector<std::string> requests;
  std::vector<std::string> withUserDic;
  {
    const std::vector<std::string> all = AllRequests();
    const std::vector<std::string> replies = Reference(all);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (ShowsChangedWords(replies[i])) continue;
      requests.push_back(all[i]);
      withUserDic.push_back(replies[i]);
    }
  }
  ASSERT_GE(requests.size(), 17u);
  auto admin = Admin();
  ASSERT_NO_FATAL_FAILURE(SetUserDic(*admin, 0));
  const std::vector<std::string> withoutUserDic = Reference(requests);
  ASSERT_NO_FATAL_FAILURE(SetUserDic(*admin, 1));
  admin.reset();

  // The same folder, registry and words, served by four loops.
  ASSERT_TRUE(m_host->Stop());
  m_host->SetConnectionAttributes("threads=\"4\"");
  m_host->WriteConfig(m_host->Port());
  ASSERT_TRUE(m_host->Start());
  ASSERT_TRUE(m_host->WaitListening()) << m_host->ErrorOutput();

  RunMixedLoad(requests, withUserDic, "on");
  admin = Admin();
  ASSERT_NO_FATAL_FAILURE(SetUserDic(*admin, 0));  // between the phases
  RunMixedLoad(requests, withoutUserDic, "off");
}

}  // namespace
