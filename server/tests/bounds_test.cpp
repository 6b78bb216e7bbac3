// DictHost keeps what one peer can take bounded: the bytes of a message (as
// they arrive), the time a message or a login may take, the replies queued
// for a peer that does not read, and the descriptors (accepting pauses, the
// others are served on).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "foundation/HexCodec.h"
#include "server/DictServer.h"
#include "server/ServerTransport.h"
#include "server/tests/dicthost_fixture.h"
#include "testing/ServerSupport.h"

namespace {

using namespace server_test;
using std::chrono::milliseconds;

// Bytes the process has read through read-like calls so far (/proc/PID/io).
std::uint64_t BytesReadBy(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// The folder (/proc/PID/task/TID) of the process's thread named `name`; empty when none is.
std::string ThreadNamed(pid_t pid, const std::string& name) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return task.path().string();
  }
  return std::string();
}

// How often a thread waited (gave the processor up of its own accord) and
// the processor time it used (nanoseconds), so far.
struct ThreadTimes {
  long waits = -1;
  long long cpu = -1;
};
ThreadTimes TimesOf(const std::string& task) {
  ThreadTimes times;
  std::ifstream status(task + "/status");
  std::string key;
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    if (fields >> key && key == "voluntary_ctxt_switches:") fields >> times.waits;
  }
  std::ifstream schedstat(task + "/schedstat");
  schedstat >> times.cpu;
  return times;
}

// Sends `total` bytes of one never-ending message in 1 MiB writes; false as
// soon as the server closed the connection.
bool StreamEndlessMessage(TestClient& client, std::size_t total) {
  if (!client.SendRaw("<xml><command type=\"changeuserwords\">")) return false;
  const std::string piece(std::size_t{1} << 20, 'y');
  for (std::size_t sent = 0; sent < total; sent += piece.size()) {
    if (!client.SendRaw(piece)) return false;
  }
  return true;
}

class DictHostBoundsTest : public DictHostFixture {
 protected:
  std::string ConnectionAttributes() const override { return "threads=\"2\""; }
};

// With time-outs short enough to wait for. Only the time-out test uses them:
// on a loaded machine a peer streaming a large message may pause longer. They
// are still many times the pauses of the peers that must stay, so that a busy
// machine does not close those.
class DictHostTimeOutTest : public DictHostFixture {
 protected:
  std::string ConnectionAttributes() const override {
    return "threads=\"2\" logintimeout=\"3000\" messagetimeout=\"2000\"";
  }
};

TEST_F(DictHostBoundsTest, AnEndlessMessageIsClosedNearItsCapBeforeAndAfterLogin) {
  const pid_t pid = m_host->Pid();
  struct Case {
    bool login;
    std::size_t cap;
  };
  for (const Case& c : {Case{false, CDictServer::kMaxMessageBeforeLogin}, Case{true, CDictServer::kMaxClientMessage}}) {
    std::unique_ptr<TestClient> client;
    if (c.login) {
      client = LoggedIn("streamer");
    } else {
      client = std::make_unique<TestClient>();
      ASSERT_TRUE(client->Connect(m_host->Port()));
    }
    const std::uint64_t before = BytesReadBy(pid);
    // Far more than the cap: the server must stop reading long before.
    EXPECT_FALSE(StreamEndlessMessage(*client, 4 * c.cap + (std::size_t{32} << 20))) << c.login;
    EXPECT_TRUE(client->WaitClosed(milliseconds(5000)));
    const std::uint64_t read = BytesReadBy(pid) - before;
    EXPECT_GE(read, c.cap) << c.login;
    EXPECT_LE(read, c.cap + (std::size_t{1} << 20)) << c.login;
  }
  auto other = LoggedIn("other");
  ASSERT_TRUE(other->Send(SearchRequest("DE", "Haus")));
  EXPECT_TRUE(other->ReceiveContaining("<result>"));
}

// Syslogins without the token, one after the other, more than `bytes` in all.
std::string RepeatedSysLogins(std::size_t bytes) {
  const std::string one = SysLoginRequest(std::string(64, 'f'));
  std::string wire = one;
  while (wire.size() <= bytes) wire += '\0' + one;
  return wire;
}

TEST_F(DictHostBoundsTest, BeforeLoginALoginOrSysLoginIsReadAndAnyOtherMessageClosesThePeer) {
  struct Case {
    std::string message;
    bool closes;
  };
  const Case cases[] = {
      {SearchRequest("DE", "Haus"), true},
      {GetUserWordsRequest(), true},
      {ChangeUserWordsRequest(InsertItem("Zwerg", "m", "dwarf", "")), true},
      {SystemRequest("macros", "enable=\"0\""), true},
      {"<xml><command type=\"lookup\"></command></xml>", true},
      {"<xml>" + std::string(1000, 'x') + "</xml>", true},
      // No answer to a syslogin without the token, and the peer may go on,
      {SysLoginRequest(std::string(64, 'f')), false},
      // but not without end: before login it may send as much as one message.
      {RepeatedSysLogins(CDictServer::kMaxMessageBeforeLogin), true},
  };
  for (const Case& c : cases) {
    TestClient peer;
    ASSERT_TRUE(peer.Connect(m_host->Port()));
    ASSERT_TRUE(peer.Send(c.message));
    if (c.closes) {
      EXPECT_TRUE(peer.WaitClosed(milliseconds(5000))) << c.message;
    } else {
      // The login is the first message answered on that connection.
      ASSERT_TRUE(peer.Send(LoginRequest("late")));
      const auto reply = peer.Receive();
      ASSERT_TRUE(reply) << c.message;
      EXPECT_NE(reply->find("type=\"login\""), std::string::npos) << c.message;
    }
  }
  // A login with requests right after it, however long, is a login.
  {
    TestClient eager;
    ASSERT_TRUE(eager.Connect(m_host->Port()));
    std::string items;
    while (items.size() <= 2 * CDictServer::kMaxMessageBeforeLogin) items += InsertItem("Eifer", "m", "zeal", "");
    ASSERT_TRUE(eager.Send(LoginRequest("eager") + '\0' + ChangeUserWordsRequest(items)));
    EXPECT_TRUE(eager.ReceiveContaining("type=\"login\""));
    EXPECT_TRUE(eager.ReceiveContaining("type=\"userchanges\""));
  }
  // Nothing else was changed meanwhile.
  std::string login;
  auto client = LoggedIn("checker", &login);
  EXPECT_NE(login.find("type=\"macros\" enabled=\"1\""), std::string::npos) << login;
  ASSERT_TRUE(client->Send(GetUserWordsRequest()));
  const auto words = client->ReceiveContaining("<userwords>");
  ASSERT_TRUE(words);
  EXPECT_EQ(words->find(HexEncode("Zwerg")), std::string::npos);
}

TEST_F(DictHostBoundsTest, AMessageWithMoreElementsThanItsKindOfRequestHoldsIsNotRead) {
  auto client = LoggedIn("tags");
  // What the searches are answered alone.
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Baum")));
  const auto tree = client->Receive();
  ASSERT_TRUE(tree);

  auto padded = [](std::string request, std::size_t elements) {
    std::string empty;
    empty.reserve(4 * elements);
    for (std::size_t i = 0; i < elements; ++i) empty += "<a/>";
    request.insert(request.find("</command>"), empty);
    return request;
  };
  // Unanswered: the reply that comes is that of the next search.
  ASSERT_TRUE(client->Send(padded(SearchRequest("DE", "Haus"), CDictServer::kMaxRequestElements)));
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Baum")));
  const auto next = client->Receive();
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, *tree);

  // A change is not made: only the one after it is.
  const std::string wire =
      padded(ChangeUserWordsRequest(InsertItem("Zwerg", "m", "dwarf", "")), CDictServer::kMaxChangeElements);
  ASSERT_TRUE(client->Send(wire));
  ASSERT_TRUE(client->Send(ChangeUserWordsRequest(InsertItem("Riese", "m", "giant", ""))));
  EXPECT_EQ(client->Receive(milliseconds(20000)), "<xml><system type=\"userchanges\"></system></xml>");
  ASSERT_TRUE(client->Send(GetUserWordsRequest()));
  const auto words = client->ReceiveContaining("<userwords>");
  ASSERT_TRUE(words);
  EXPECT_NE(words->find(HexEncode("Riese")), std::string::npos);
  EXPECT_EQ(words->find(HexEncode("Zwerg")), std::string::npos);
}

TEST_F(DictHostTimeOutTest, ASilentHalfMessageAndAPeerThatNeverLogsInAreClosedAfterTheirTimeOut) {
  TestClient silent;  // connects and says nothing
  ASSERT_TRUE(silent.Connect(m_host->Port()));
  auto half = LoggedIn("half");
  ASSERT_TRUE(half->SendRaw(SearchRequest("DE", "Haus").substr(0, 40)));
  auto idle = LoggedIn("idle");  // logged in, between messages: stays

  EXPECT_TRUE(silent.WaitClosed(milliseconds(30000)));
  EXPECT_TRUE(half->WaitClosed(milliseconds(30000)));
  // Two peers that came later (one on each loop) are closed after their
  // login time-out: each loop has looked past the idle one's deadlines since.
  TestClient later[2];
  for (TestClient& peer : later) ASSERT_TRUE(peer.Connect(m_host->Port()));
  for (TestClient& peer : later) EXPECT_TRUE(peer.WaitClosed(milliseconds(30000)));
  ASSERT_TRUE(idle->Send(SearchRequest("DE", "Baum")));
  EXPECT_TRUE(idle->ReceiveContaining("<result>"));

  // A message that keeps coming in small pieces is no silent one.
  auto slow = LoggedIn("slow");
  std::string wire = SearchRequest("DE", "Haus");
  wire.push_back('\0');
  for (std::size_t i = 0; i < wire.size(); i += wire.size() / 8 + 1) {
    ASSERT_TRUE(slow->SendRaw(wire.substr(i, wire.size() / 8 + 1)));
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_TRUE(slow->ReceiveContaining("<result>"));
}

TEST_F(DictHostBoundsTest, APeerThatNeverReadsIsClosedOnceItsQueuePassesTheBound) {
  // The size of one reply, from a peer that reads.
  std::size_t replySize = 0;
  {
    auto reader = LoggedIn("reader");
    ASSERT_TRUE(reader->Send(SearchRequest("DE", "Abend")));
    const auto reply = reader->Receive();
    ASSERT_TRUE(reply);
    replySize = reply->size() + 1;
  }
  TestClient stalled;
  stalled.SetSmallReceiveBuffer();
  ASSERT_TRUE(stalled.Connect(m_host->Port()));
  ASSERT_TRUE(stalled.Send(LoginRequest("stalled")));
  std::string batch;
  for (int i = 0; i < 200; ++i) batch += SearchRequest("DE", "Abend") + '\0';
  // Replies worth five times the bound plus what the sockets hold: the
  // server must give up on this peer well before.
  const std::size_t wanted = 5 * CServerTransport::kDefaultMaxOutputQueue / replySize + 40000;
  bool closed = false;
  for (std::size_t asked = 0; asked < wanted && !closed; asked += 200) closed = !stalled.SendRaw(batch);
  EXPECT_TRUE(closed || stalled.WaitClosed(milliseconds(30000)));

  auto other = LoggedIn("other");
  ASSERT_TRUE(other->Send(SearchRequest("DE", "Baum")));
  EXPECT_TRUE(other->ReceiveContaining("<result>"));
}

TEST_F(DictHostBoundsTest, OutOfDescriptorsTheHostPausesAcceptingAndServesItsPeers) {
  const pid_t pid = m_host->Pid();
  std::vector<std::unique_ptr<TestClient>> served;
  served.push_back(LoggedIn("first"));
  // Until the probes of the start are gone, the count may still fall.
  const int baseline = m_host->SettledOpenDescriptors();
  ASSERT_GT(baseline, 0);
  // One descriptor for a peer beyond those kept for the engines' files.
  const auto limit = static_cast<rlim_t>(baseline + 1 + CServerTransport::kReservedDescriptors);
  const rlimit low{limit, limit};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &low, nullptr), 0);
  served.push_back(LoggedIn("second"));  // the last free descriptor

  // These complete in the kernel's backlog; the host cannot take them.
  std::vector<std::unique_ptr<TestClient>> waiting;
  for (int i = 0; i < 8; ++i) {
    waiting.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(waiting.back()->Connect(m_host->Port()));
    ASSERT_TRUE(waiting.back()->Send(LoginRequest("waiting" + std::to_string(i))));
  }
  // The acceptor pauses between its attempts: it waits five times over
  // (about half a second) and uses next to no processor time meanwhile. One
  // that retried without a pause would never wait, and burn its time.
  const std::string acceptor = ThreadNamed(pid, "accept");
  ASSERT_FALSE(acceptor.empty());
  const ThreadTimes before = TimesOf(acceptor);
  ThreadTimes after = before;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (after.waits < before.waits + 5 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(20));
    after = TimesOf(acceptor);
  }
  ASSERT_GE(after.waits, before.waits + 5);
  EXPECT_LT(after.cpu - before.cpu, 50'000'000);

  for (auto& client : served) {
    ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
    EXPECT_TRUE(client->ReceiveContaining("<result>"));
  }
  // A descriptor comes free: a waiting peer is taken and served.
  served.front()->Close();
  served.erase(served.begin());
  bool answered = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!answered && std::chrono::steady_clock::now() < until) {
    for (auto& client : waiting) {
      if (client->ReceiveContaining("type=\"login\"", milliseconds(20))) {
        answered = true;
        break;
      }
    }
  }
  EXPECT_TRUE(answered);
}

// Two loops sharing 16 connections for the peers that have not logged in,
// and the bytes of four of their largest messages (8 connections and two
// such messages each).
class DictHostPreLoginBoundsTest : public DictHostFixture {
 protected:
  static constexpr int kPeerBound = 16;
  static constexpr std::size_t kByteBound = 4 * CDictServer::kMaxMessageBeforeLogin;
  std::string ConnectionAttributes() const override {
    return "threads=\"2\" preloginbytes=\"" + std::to_string(kByteBound) + "\" preloginpeers=\"" +
           std::to_string(kPeerBound) + "\"";
  }

  // Waits until at least `wanted` of `peers` are closed by the server;
  // the number closed.
  static int WaitUntilClosed(std::vector<std::unique_ptr<TestClient>>& peers, int wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int closed = 0;
    while (std::chrono::steady_clock::now() < end) {
      closed = 0;
      for (auto& peer : peers) {
        if (!peer->IsOpen() || peer->WaitClosed(milliseconds(20))) ++closed;
      }
      if (closed >= wanted) break;
    }
    return closed;
  }

  // A client logs in now and is served.
  void ExpectNewClientServed(const std::string& session) {
    auto client = LoggedIn(session);
    ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
    EXPECT_TRUE(client->ReceiveContaining("<result>"));
  }
};

TEST_F(DictHostPreLoginBoundsTest, PeersThatNeverLogInHoldNoMoreThanTheirShareTogether) {
  auto client = LoggedIn("searcher");
  // 12 peers (6 a loop, below the bound of their number), each with a
  // message just under the limit before login: together far more than
  // what a loop keeps for them, which holds two such messages at most.
  const std::string almostMax = "<xml><command type=\"search\"><pad>" +
                                std::string(CDictServer::kMaxMessageBeforeLogin - 100, 'x');
  constexpr int kPeers = 12;
  std::vector<std::unique_ptr<TestClient>> peers;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(peers.back()->Connect(m_host->Port()));
    peers.back()->SendRaw(almostMax);  // the server may close it while it sends
    // The logged-in client is served meanwhile.
    ASSERT_TRUE(client->Send(SearchRequest("DE", "Baum")));
    ASSERT_TRUE(client->ReceiveContaining("<result>")) << i;
  }
  // The others were closed, those that waited longest first.
  EXPECT_GE(WaitUntilClosed(peers, kPeers - 4), kPeers - 4);
  for (int i = 0; i < kPeers - 4; ++i) EXPECT_FALSE(peers[static_cast<std::size_t>(i)]->IsOpen()) << i;
  ExpectNewClientServed("late");
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Apfel")));
  EXPECT_TRUE(client->ReceiveContaining("<result>"));
}

TEST_F(DictHostPreLoginBoundsTest, PeersThatNeverLogInAreBoundedInNumberAndNewClientsStillComeIn) {
  auto client = LoggedIn("searcher");
  std::vector<std::unique_ptr<TestClient>> silent;
  for (int i = 0; i < 3 * kPeerBound; ++i) {
    silent.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(silent.back()->Connect(m_host->Port()));
  }
  // All but the bound are closed, the ones that came first among them.
  EXPECT_GE(WaitUntilClosed(silent, 2 * kPeerBound), 2 * kPeerBound);
  for (int i = 0; i < kPeerBound; ++i) EXPECT_FALSE(silent[static_cast<std::size_t>(i)]->IsOpen()) << i;
  // A client that logs in is no waiting peer: it stays, and is served.
  ExpectNewClientServed("new");
  ASSERT_TRUE(client->Send(SearchRequest("DE", "Haus")));
  EXPECT_TRUE(client->ReceiveContaining("<result>"));
  // Logged-in clients do not count: as many of them as waiting peers are served.
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 2 * kPeerBound; ++i) clients.push_back(LoggedIn("c" + std::to_string(i)));
  for (auto& c : clients) {
    ASSERT_TRUE(c->Send(SearchRequest("DE", "Baum")));
    EXPECT_TRUE(c->ReceiveContaining("<result>"));
  }
}

TEST_F(DictHostPreLoginBoundsTest, AFloodFromOneAddressClosesItsOwnPeersAndAClientFromAnotherLogsIn) {
  auto flood = [this](std::vector<std::unique_ptr<TestClient>>& peers, int count) {
    for (int i = 0; i < count; ++i) {
      peers.push_back(std::make_unique<TestClient>());
      ASSERT_TRUE(peers.back()->Connect(m_host->Port()));
    }
  };
  std::vector<std::unique_ptr<TestClient>> peers;
  ASSERT_NO_FATAL_FAILURE(flood(peers, 3 * kPeerBound));
  EXPECT_GE(WaitUntilClosed(peers, 2 * kPeerBound), 2 * kPeerBound);
  // A client from another address connects, and is slow to log in while
  // the flood goes on: the flood's own peers make room for the new ones.
  TestClient client;
  client.SetSourceAddress("127.0.0.2");
  ASSERT_TRUE(client.Connect(m_host->Port()));
  ASSERT_NO_FATAL_FAILURE(flood(peers, 3 * kPeerBound));
  // All of the flood's but one less than the bound (the client holds a place).
  const int closed = static_cast<int>(peers.size()) - (kPeerBound - 1);
  EXPECT_GE(WaitUntilClosed(peers, closed), closed);
  ASSERT_TRUE(client.Send(LoginRequest("patient")));
  ASSERT_TRUE(client.ReceiveContaining("type=\"login\""));
  ASSERT_TRUE(client.Send(SearchRequest("DE", "Haus")));
  EXPECT_TRUE(client.ReceiveContaining("<result>"));
}

// One loop, and 1 MiB for what logged-in clients' messages hold together.
class DictHostClientBytesTest : public DictHostFixture {
 protected:
  static constexpr std::size_t kClientBytes = std::size_t{1} << 20;
  std::string ConnectionAttributes() const override {
    return "threads=\"1\" clientbytes=\"" + std::to_string(kClientBytes) + "\"";
  }
};

TEST_F(DictHostClientBytesTest, UnfinishedMessagesOfClientsHoldNoMoreThanTheirBoundTogetherAndEachIsServed) {
  const pid_t pid = m_host->Pid();
  auto searcher = LoggedIn("searcher");
  // Six clients, each with a message of 1 MiB not finished yet: searches
  // (served on the loop) and changes (on the change thread).
  constexpr int kPeers = 6;
  const std::string tail = "</pad></command></xml>" + std::string(1, '\0');
  std::vector<std::unique_ptr<TestClient>> peers;
  for (int i = 0; i < kPeers; ++i) peers.push_back(LoggedIn("peer" + std::to_string(i)));
  const std::uint64_t before = BytesReadBy(pid);
  for (int i = 0; i < kPeers; ++i) {
    std::string request = i % 2 == 0 ? SearchRequest("DE", "Haus")
                                     : ChangeUserWordsRequest(InsertItem("Wort" + std::to_string(i), "n", "word", ""));
    request.erase(request.find("</command>"));
    request += "<pad>" + std::string(kClientBytes, 'x');
    // The sockets take it, whether the server reads it or not.
    ASSERT_TRUE(peers[static_cast<std::size_t>(i)]->SendRaw(request)) << i;
  }
  // The loop has served the searcher round after round meanwhile, and read
  // from every peer it was reading in each of those rounds.
  std::size_t searched = 0;
  for (int round = 0; round < 100; ++round) {
    const std::string search = SearchRequest("DE", "Baum");
    ASSERT_TRUE(searcher->Send(search));
    ASSERT_TRUE(searcher->ReceiveContaining("<result>")) << round;
    searched += search.size() + 1;
  }
  // The bound, one message that may pass it, and the first read of each.
  const std::uint64_t read = BytesReadBy(pid) - before - searched;
  EXPECT_LE(read, 2 * kClientBytes + (kPeers + 1) * CServerTransport::kReadPiece);

  // Each message is read when there is room for it, and served.
  for (auto& peer : peers) ASSERT_TRUE(peer->SendRaw(tail));
  for (int i = 0; i < kPeers; ++i) {
    const auto reply = peers[static_cast<std::size_t>(i)]->Receive(milliseconds(20000));
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(reply->rfind(i % 2 == 0 ? "<xml><search>" : "<xml><system type=\"userchanges\"></system>", 0), 0u)
        << i << ": " << reply->substr(0, 80);
  }
  ASSERT_TRUE(searcher->Send(GetUserWordsRequest()));
  const auto words = searcher->ReceiveContaining("<userwords>");
  ASSERT_TRUE(words);
  for (int i = 1; i < kPeers; i += 2) {
    EXPECT_NE(words->find(HexEncode("Wort" + std::to_string(i))), std::string::npos) << i;
  }
}

// Two loops, 1 MiB for what logged-in clients' messages hold together, and
// a message time-out that lets a client's whole message take 30 s.
class DictHostHeldBoundTest : public DictHostFixture {
 protected:
  static constexpr std::size_t kClientBytes = std::size_t{1} << 20;
  std::string ConnectionAttributes() const override {
    return "threads=\"2\" messagetimeout=\"3000\" clientbytes=\"" + std::to_string(kClientBytes) + "\"";
  }
};

// A search of `bytes` bytes without its end.
std::string EndlessSearch(std::size_t bytes) {
  std::string request = SearchRequest("DE", "Haus");
  request.erase(request.find("</command>"));
  request += "<pad>";
  request.resize(bytes, 'x');
  return request;
}

// A change of `count` words.
std::string ChangeOfWords(const std::string& prefix, int count) {
  std::string items;
  for (int i = 0; i < count; ++i) items += InsertItem(prefix + std::to_string(i), "n", "word", "");
  return ChangeUserWordsRequest(items) + '\0';
}

// Peers that send one more byte of their messages every 250 ms from a thread
// of their own, which alone touches their sockets once they are armed, and
// note when the server closed one.
class Tricklers {
 public:
  explicit Tricklers(std::vector<std::unique_ptr<TestClient>>& peers)
      : m_peers(peers), m_armed(peers.size()), m_closed(peers.size()), m_thread([this] { Run(); }) {}
  ~Tricklers() {
    m_stop = true;
    m_thread.join();
  }
  // From now on the thread sends on peer `i`.
  void Arm(std::size_t i) { m_armed[i] = true; }
  bool IsClosed(std::size_t i) const { return m_closed[i].load(); }
  // Waits until the server closed peer `i`.
  bool WaitClosed(std::size_t i) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!IsClosed(i) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(20));
    return IsClosed(i);
  }

 private:
  void Run() {
    while (!m_stop) {
      for (std::size_t i = 0; i < m_peers.size(); ++i) {
        if (!m_armed[i] || m_closed[i]) continue;
        if (m_peers[i]->WaitClosed(milliseconds(1)) || !m_peers[i]->SendRaw("x")) m_closed[i] = true;
      }
      std::this_thread::sleep_for(milliseconds(250));
    }
  }
  std::vector<std::unique_ptr<TestClient>>& m_peers;
  std::vector<std::atomic<bool>> m_armed;
  std::vector<std::atomic<bool>> m_closed;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(DictHostHeldBoundTest, PeersHoldingTheBoundWithMessagesTheyNeverEndKeepNoClientWaiting) {
  // Four clients fill most of the bound with searches they never end, and a
  // fifth fills the rest and passes it: then each sends one more byte now
  // and then.
  const std::size_t sizes[] = {200 << 10, 200 << 10, 200 << 10, 200 << 10, 512 << 10};
  std::vector<std::unique_ptr<TestClient>> holders;
  for (std::size_t i = 0; i < std::size(sizes); ++i) holders.push_back(LoggedIn("holder" + std::to_string(i)));
  Tricklers tricklers(holders);
  const auto begun = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < holders.size(); ++i) {
    ASSERT_TRUE(holders[i]->SendRaw(EndlessSearch(sizes[i])));
    tricklers.Arm(i);
    ASSERT_TRUE(holders[i]->WaitTaken(m_host->Port())) << i;
  }
  auto searcher = LoggedIn("searcher");

  // A client's change of 2,000 words waits for room: the one passing the
  // bound sends nothing worth the name, makes way and is closed, and the
  // change passes, long before the whole-message time of the others (30 s
  // from their first byte on) has run out and they were closed.
  auto changer = LoggedIn("changer");
  ASSERT_TRUE(changer->SendRaw(ChangeOfWords("Warte", 2000)));
  EXPECT_EQ(changer->Receive(milliseconds(60000)), "<xml><system type=\"userchanges\"></system></xml>");
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
  EXPECT_TRUE(tricklers.WaitClosed(4));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(tricklers.IsClosed(i)) << i;

  // A client on a slow line (4 KiB every 100 ms) passes the bound with its
  // change while another waits, and is served; then the other is.
  auto slow = LoggedIn("slow");
  auto waiting = LoggedIn("waiting");
  const std::string slowChange = ChangeOfWords("Langsam", 2000);
  const std::size_t quick = 128 << 10;
  ASSERT_TRUE(slow->SendRaw(std::string_view(slowChange).substr(0, quick)));
  ASSERT_TRUE(slow->WaitTaken(m_host->Port()));
  ASSERT_TRUE(waiting->SendRaw(ChangeOfWords("Geduld", 1000)));
  for (std::size_t at = quick; at < slowChange.size(); at += 4096) {
    ASSERT_TRUE(slow->SendRaw(std::string_view(slowChange).substr(at, 4096)));
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(slow->Receive(milliseconds(60000)), "<xml><system type=\"userchanges\"></system></xml>");
  EXPECT_EQ(waiting->Receive(milliseconds(60000)), "<xml><system type=\"userchanges\"></system></xml>");

  // Searches were served all along; in the end the messages that never
  // ended have taken longer than any message may, and all are closed.
  ASSERT_TRUE(searcher->Send(SearchRequest("DE", "Haus")));
  EXPECT_TRUE(searcher->ReceiveContaining("<result>"));
  for (std::size_t i = 0; i < holders.size(); ++i) EXPECT_TRUE(tricklers.WaitClosed(i)) << i;
  ASSERT_TRUE(searcher->Send(GetUserWordsRequest()));
  const auto words = searcher->ReceiveContaining("<userwords>");
  ASSERT_TRUE(words);
  for (const char* word : {"Warte1999", "Langsam1999", "Geduld999"}) {
    EXPECT_NE(words->find(HexEncode(word)), std::string::npos) << word;
  }
}

}  // namespace
