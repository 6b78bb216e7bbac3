// The server object in process with its real transport (one loop) and fake
// engines whose changes of user words wait at a gate the test opens: what
// runs on the change thread, and in which order.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/HexCodec.h"
#include "server/DictServer.h"
#include "server/ServerTransport.h"
#include "testing/ServerSupport.h"

namespace {

using namespace server_test;

// Changes wait here until the test opens it; the changes that came, in order.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  std::vector<std::string> changes;

  void Open() {
    const std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
  std::size_t Count() {
    const std::lock_guard<std::mutex> hold(lock);
    return changes.size();
  }
};

// Opens the gate when it goes (also when a test failed), before the server
// it was declared after goes: the server waits for the change under way.
struct GateOpener {
  Gate& gate;
  ~GateOpener() { gate.Open(); }
};

class GatedEngine : public FakeEngine {
 public:
  GatedEngine(std::string id, Gate& gate) : FakeEngine(std::move(id)), m_gate(gate) {}
  bool ChangeUserWords(const std::string& request, std::string& reply) override {
    std::unique_lock<std::mutex> hold(m_gate.lock);
    m_gate.changes.push_back(request);
    m_gate.changed.notify_all();
    m_gate.changed.wait(hold, [this] { return m_gate.open; });
    reply = "<xml><system type=\"userchanges\"></system></xml>";
    return true;
  }

 private:
  Gate& m_gate;
};

class DictServerChangeThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    m_folder = std::make_unique<TempFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    IsolateEnvironment(m_folder->Path());
    m_server = std::make_unique<CDictServer>();
    m_server->SetEngineFactory([this](const std::string& id) { return std::make_unique<GatedEngine>(id, m_gate); });
    ASSERT_TRUE(m_server->Configure(
        "<xml><connection threads=\"1\"><type port=\"0\" server=\"localhost\">socket</type></connection>"
        "<language id=\"DE\" file=\"de\">DE</language><userdic fullpath=\"" +
        (m_folder->Path() / "user.udc").string() + "\">DEEN</userdic></xml>"));
  }

  std::unique_ptr<TestClient> LoggedIn(const std::string& session) {
    auto client = std::make_unique<TestClient>();
    EXPECT_TRUE(client->Connect(m_server->GetListenPort()));
    EXPECT_TRUE(client->Send(LoginRequest(session)));
    EXPECT_TRUE(client->ReceiveContaining("type=\"login\""));
    return client;
  }

  // A change of one word, grown to `bytes` by text the engine passes over.
  static std::string Change(const std::string& word, std::size_t bytes = 0) {
    std::string request = ChangeUserWordsRequest(InsertItem(word, "m", "w", ""));
    if (request.size() < bytes) {
      request.insert(request.find("</command>"), "<pad>" + std::string(bytes - request.size(), 'x') + "</pad>");
    }
    return request;
  }

  bool WaitForChanges(std::size_t count) {
    std::unique_lock<std::mutex> hold(m_gate.lock);
    return m_gate.changed.wait_for(hold, std::chrono::seconds(60), [&] { return m_gate.changes.size() >= count; });
  }

  // Until the loop has read `bytes` from its peers and served what they
  // held: a search sent afterwards is answered after that (one loop).
  bool WaitUntilServed(std::uint64_t bytes, TestClient& pinger) {
    if (!WaitUntil([&] { return m_server->GetTransport()->GetBytesRead() >= bytes; }, milliseconds(60000))) {
      return false;
    }
    return pinger.Send(SearchRequest("DE", "Haus")) && pinger.ReceiveContaining("<search>").has_value();
  }

  Gate m_gate;
  std::unique_ptr<TempFolder> m_folder;
  std::unique_ptr<CDictServer> m_server;
};

TEST_F(DictServerChangeThreadTest, ALargeSearchIsServedOnItsLoopWhileAChangeWaits) {
  const GateOpener opener{m_gate};
  auto changer = LoggedIn("changer");
  auto searcher = LoggedIn("searcher");
  ASSERT_TRUE(changer->Send(Change("Wichtel")));
  ASSERT_TRUE(WaitForChanges(1));  // the change thread is busy with it

  std::string search = SearchRequest("DE", "Haus");
  search.insert(search.find("</command>"), "<pad>" + std::string(CDictServer::kReadAsideBytes, 'x') + "</pad>");
  ASSERT_TRUE(searcher->Send(search));
  const auto found = searcher->Receive();
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, "<xml><search><language>DE</language></search></xml>");

  m_gate.Open();
  EXPECT_TRUE(changer->ReceiveContaining("type=\"userchanges\""));
}

TEST_F(DictServerChangeThreadTest, ASmallChangeGoesAheadOfLargeChangesWaiting) {
  const GateOpener opener{m_gate};
  auto first = LoggedIn("first");
  auto large = LoggedIn("large");
  auto small = LoggedIn("small");
  auto pinger = LoggedIn("pinger");
  ASSERT_TRUE(first->Send(Change("Erster")));
  ASSERT_TRUE(WaitForChanges(1));

  // The large change is read whole and queued before the small one comes.
  std::uint64_t read = m_server->GetTransport()->GetBytesRead();
  const std::string bulky = Change("Grosser", 2 * CDictServer::kReadAsideBytes);
  ASSERT_TRUE(large->Send(bulky));
  read += bulky.size() + 1;
  ASSERT_TRUE(WaitUntilServed(read, *pinger));
  read += SearchRequest("DE", "Haus").size() + 1;
  ASSERT_TRUE(small->Send(Change("Kleiner")));
  read += Change("Kleiner").size() + 1;
  ASSERT_TRUE(WaitUntilServed(read, *pinger));

  m_gate.Open();
  for (TestClient* client : {first.get(), large.get(), small.get()}) {
    EXPECT_TRUE(client->ReceiveContaining("type=\"userchanges\""));
  }
  ASSERT_EQ(m_gate.Count(), 3u);
  const std::string order[] = {"Erster", "Kleiner", "Grosser"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(m_gate.changes[i].find(HexEncode(order[i])), std::string::npos) << i;
  }
}

}  // namespace
