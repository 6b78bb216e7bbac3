// DictHost under faulty and heavy use: malformed and oversized messages,
// messages split or joined on the wire, clients that stop reading or vanish,
// and many connections at once. After each the server still answers and the
// stored user words are all there.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/HexCodec.h"
#include "platform/fs/FileLock.h"
#include "server/DictServer.h"
#include "server/tests/dicthost_fixture.h"
#include "testing/ServerSupport.h"

namespace {

using namespace server_test;
using std::chrono::milliseconds;

class DictHostFaultTest : public DictHostFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DictHostFixture::SetUp());
    // One stored user word that no fault may lose.
    auto client = LoggedIn("keeper");
    ASSERT_TRUE(client->Send(ChangeUserWordsRequest(InsertItem("Wichtel", "m", "imp", ""))));
    ASSERT_TRUE(client->Receive());
  }

  // A new client is served (login, search) and the stored word is there.
  void ExpectHealthy() {
    ASSERT_TRUE(m_host->Running()) << m_host->ErrorOutput();
    auto client = LoggedIn("check");
    ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
    const auto found = client->Receive();
    ASSERT_TRUE(found);
    EXPECT_NE(found->find("<result>"), std::string::npos) << *found;
    ASSERT_TRUE(client->Send(GetUserWordsRequest()));
    const auto words = client->Receive();
    ASSERT_TRUE(words);
    EXPECT_NE(words->find(HexEncode("Wichtel")), std::string::npos) << *words;
  }
};

TEST_F(DictHostFaultTest, MalformedMessagesGetNoAnswerAndTheConnectionServesOn) {
  static constexpr char kEmbeddedNul[] = "<xml><comm\0and type=\"login\"></command></xml>";
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  const std::string cases[] = {
      "not xml at all</xml>",
      "<xml></xml>",
      "<xml><command type=\"lookup\"></command></xml>",
      "<xml><command type=\"search\"><language>DE</language></command>",  // never ends: no message
      "<xml>" + deep + "</xml>",
      "<xml><command type=\"search\"><searchword>HAUS</search",
      std::string(kEmbeddedNul, sizeof kEmbeddedNul - 1),
      "\xFF\xFE<xml><command type=\"\xE4\xF6\xFC\"></command></xml>",
  };
  auto client = LoggedIn("s");
  for (const std::string& bad : cases) {
    ASSERT_TRUE(client->Send(bad));
    EXPECT_FALSE(client->Receive(milliseconds(200))) << bad.substr(0, 60);
  }
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Baum")));
  const auto found = client->Receive();
  ASSERT_TRUE(found);
  EXPECT_NE(found->find("<result>"), std::string::npos);
  ExpectHealthy();
}

TEST_F(DictHostFaultTest, AMessageOverTheLimitClosesOnlyItsConnection) {
  auto bystander = LoggedIn("bystander");

  TestClient stranger;  // not logged in: small messages only
  ASSERT_TRUE(stranger.Connect(m_host->Port()));
  ASSERT_TRUE(stranger.SendRaw("<xml>" + std::string(CDictServer::kMaxMessageBeforeLogin, 'x')));
  EXPECT_TRUE(stranger.WaitClosed(milliseconds(30000)));

  auto client = LoggedIn("big");  // logged in: the transport's limit
  std::string huge = "<xml><command type=\"changeuserwords\">";
  huge.append(std::size_t{64} << 20, 'y');
  // The server may close before all of it went out (it checks as bytes arrive).
  client->SendRaw(huge);
  EXPECT_TRUE(client->WaitClosed(milliseconds(60000)));

  ASSERT_TRUE(bystander->Send(SearchRequest("DE", "Haus")));
  EXPECT_TRUE(bystander->ReceiveContaining("<result>"));
  ExpectHealthy();
}

TEST_F(DictHostFaultTest, MessagesSplitOrJoinedOnTheWireAreEachAnsweredOnce) {
  TestClient pieces;
  ASSERT_TRUE(pieces.Connect(m_host->Port()));
  std::string wire = LoginRequest("pieces");
  wire.push_back('\0');
  ASSERT_TRUE(pieces.SendInPieces(wire, 1));
  EXPECT_TRUE(pieces.ReceiveContaining("type=\"login\""));
  wire = SearchRequest("DE", "Haus");
  wire.push_back('\0');
  ASSERT_TRUE(pieces.SendInPieces(wire, 7));
  EXPECT_TRUE(pieces.ReceiveContaining("<result>"));
  EXPECT_FALSE(pieces.Receive(milliseconds(200)));  // once

  TestClient joined;
  ASSERT_TRUE(joined.Connect(m_host->Port()));
  std::string two = LoginRequest("joined");
  two.push_back('\0');
  two += SearchRequest("DE", "Baum");
  two.push_back('\0');
  two += SearchMWRequest("DE", "Haus Baum");
  two.push_back('\0');
  ASSERT_TRUE(joined.SendRaw(two));
  const auto first = joined.Receive();
  const auto second = joined.Receive();
  const auto third = joined.Receive();
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(first->find("type=\"login\""), std::string::npos);
  EXPECT_EQ(second->rfind("<xml><search>", 0), 0u);
  EXPECT_EQ(third->rfind("<xml><search>", 0), 0u);
  ExpectHealthy();
}

TEST_F(DictHostFaultTest, AClientThatStopsReadingHoldsNobodyUp) {
  TestClient stalled;
  stalled.SetSmallReceiveBuffer();
  ASSERT_TRUE(stalled.Connect(m_host->Port()));
  ASSERT_TRUE(stalled.Send(LoginRequest("stalled")));
  std::string flood;
  const std::string search = SearchRequest("DE", "Haus");
  for (int i = 0; i < 2000; ++i) flood += search + '\0';
  ASSERT_TRUE(stalled.SendRaw(flood));  // and never reads

  auto other = LoggedIn("other");
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(other->Send(SearchRequest("DE", "Baum")));
    ASSERT_TRUE(other->ReceiveContaining("<result>", milliseconds(30000))) << i;
  }
  auto admin = std::make_unique<TestClient>();
  ASSERT_TRUE(admin->Connect(m_host->Port()));
  ASSERT_TRUE(admin->Send(m_host->SysLogin()));
  ASSERT_TRUE(admin->ReceiveContaining("type=\"syslogin\""));
  ASSERT_TRUE(admin->Send(SystemRequest("macros", "enable=\"0\"")));
  EXPECT_TRUE(other->ReceiveContaining("type=\"macros\" enabled=\"0\""));
  EXPECT_TRUE(admin->ReceiveContaining("type=\"macros\" enabled=\"0\""));
  ExpectHealthy();
}

TEST_F(DictHostFaultTest, ClientsVanishingMidMessageLeaveNothingBehind) {
  ExpectHealthy();
  // The server closes the checking client's socket a moment after it went.
  const int baseline = m_host->SettledOpenDescriptors();
  ASSERT_GT(baseline, 0);
  const std::string login = LoginRequest("vanishing");
  for (int i = 0; i < 100; ++i) {
    TestClient client;
    ASSERT_TRUE(client.Connect(m_host->Port()));
    if (i % 3 == 0) {  // logged in, then half a search
      ASSERT_TRUE(client.Send(login));
      ASSERT_TRUE(client.ReceiveContaining("type=\"login\""));
      ASSERT_TRUE(client.SendRaw(SearchRequest("DE", "Haus").substr(0, 40)));
    } else {
      ASSERT_TRUE(client.SendRaw(login.substr(0, login.size() / 2)));
    }
    client.Close(i % 2 == 0);  // half of them with a reset
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (m_host->OpenDescriptors() > baseline && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_LE(m_host->OpenDescriptors(), baseline);
  ExpectHealthy();
}

TEST_F(DictHostFaultTest, TwoHundredConnectionsAreEachAnsweredWithTheirOwnReply) {
  const std::vector<std::string> words = {"Haus", "Baum", "Apfel", "Berg", "Buch", "Abend", "Dach", "Bett"};
  // What one client alone gets for each word.
  std::map<std::string, std::string> expected;
  {
    auto reference = LoggedIn("reference");
    for (const std::string& word : words) {
      ASSERT_TRUE(reference->Send(SearchRequest("DE", word)));
      const auto reply = reference->Receive();
      ASSERT_TRUE(reply);
      expected[word] = *reply;
    }
  }
  constexpr int kClients = 200;
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(clients.back()->Connect(m_host->Port())) << i;
  }
  for (int i = 0; i < kClients; ++i) {
    std::string wire = LoginRequest("c" + std::to_string(i));
    wire.push_back('\0');
    wire += SearchRequest("DE", words[static_cast<std::size_t>(i) % words.size()]);
    wire.push_back('\0');
    ASSERT_TRUE(clients[static_cast<std::size_t>(i)]->SendRaw(wire));
  }
  for (int i = 0; i < kClients; ++i) {
    auto& client = clients[static_cast<std::size_t>(i)];
    const auto login = client->Receive(milliseconds(20000));
    ASSERT_TRUE(login) << i;
    EXPECT_NE(login->find("type=\"login\""), std::string::npos);
    const auto reply = client->Receive(milliseconds(20000));
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(*reply, expected[words[static_cast<std::size_t>(i) % words.size()]]) << i;
  }
  clients.clear();
  ExpectHealthy();
}

// One loop for every peer: a change that takes long must not hold the
// others of its loop up, nor the replies of its own connection out of order.
class DictHostOneLoopTest : public DictHostFixture {
 protected:
  std::string ConnectionAttributes() const override { return "threads=\"1\""; }
};

TEST_F(DictHostOneLoopTest, AChangeThatWaitsHoldsNoOtherPeerOfItsLoopAndItsRepliesKeepTheirOrder) {
  auto changer = LoggedIn("changer");
  auto searcher = LoggedIn("searcher");
  std::string items;
  for (int i = 0; i < 1000; ++i) items += InsertItem("Stapel" + std::to_string(i), "m", "stack", "");
  {
    // Another process holds the user dictionary's file: the change waits.
    const platform::FileLock held(m_host->Folder() / "UserDic" / "Server.udc", milliseconds(5000));
    ASSERT_TRUE(held.Locked());
    std::string wire = ChangeUserWordsRequest(items) + '\0' + SearchRequest("DE", "Haus") + '\0';
    ASSERT_TRUE(changer->SendRaw(wire));
    // The other peer of the loop is served meanwhile, its reads of user words too.
    for (const char* word : {"Baum", "Apfel"}) {
      ASSERT_TRUE(searcher->Send(SearchRequest("DE", word)));
      EXPECT_TRUE(searcher->ReceiveContaining("<result>", milliseconds(2000))) << word;
    }
    ASSERT_TRUE(searcher->Send(GetUserWordsRequest()));
    EXPECT_TRUE(searcher->ReceiveContaining("<userwords>", milliseconds(2000)));
    // Nothing has come back to the changer yet: not even its search.
    EXPECT_FALSE(changer->Receive(milliseconds(100)));
  }
  // Once the file is free the change is made, and its replies come in order.
  const auto changed = changer->Receive(milliseconds(20000));
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, "<xml><system type=\"userchanges\"></system></xml>");
  const auto found = changer->Receive();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->rfind("<xml><search>", 0), 0u) << *found;
  ASSERT_TRUE(searcher->Send(GetUserWordsRequest()));
  const auto words = searcher->ReceiveContaining("<userwords>");
  ASSERT_TRUE(words);
  EXPECT_NE(words->find(HexEncode("Stapel999")), std::string::npos);
}

}  // namespace
