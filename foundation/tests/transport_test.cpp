/*
 * Drives CSocketManager over real TCP sockets on the loopback address and checks what its
 * observers are told. The fixture starts a listening server on a free port with a recording
 * observer; tests then connect a second manager or a plain QTcpSocket, send texts that end in NUL,
 * and run the Qt event loop through WaitUntil or Spin until the recorded events match. Hooks in
 * the observer let a test call back into a manager, or destroy it, from inside a notification. One
 * test at the end covers reading a configuration file and needs no sockets.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "foundation/SocketManager.h"

namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;

// One application object per test process: sockets need an event loop.
QCoreApplication& App() {
  // QCoreApplication keeps a reference to argc and to the argv array for its whole life, so these
  // are static like the application itself.
  static int argc = 1;
  static char name[] = "foundation_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop until `done` or `timeout`; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(30000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < end) {
    // Without WaitForMoreEvents this returns as soon as nothing is pending, so the loop polls; the
    // 10 ms cap keeps a steady stream of events from holding back the next check of the condition
    // and the deadline.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// Runs the event loop for a while (to see that nothing more happens).
void Spin(milliseconds time) {
  WaitUntil([] { return false; }, time);
}

// One notification, in the order received. The pointer is kept for comparing identities: after a
// close the connection may be gone, so it must not be followed then.
struct Event {
  std::string kind;  // "accept", "connect", "close" or "message"
  CConnection* connection;
  std::string text;
};

// Writes down a notification first and then runs the hook, if one is set. The order matters: a
// hook may destroy the manager, and by then the event is already in the list, which belongs to the
// test.
class RecordingObserver : public CCommObserver {
 public:
  void OnAccept(CConnection* c) override { m_events.push_back({"accept", c, ""}); }
  void OnConnect(CConnection* c) override { m_events.push_back({"connect", c, ""}); }
  void OnClose(CConnection* c) override {
    m_events.push_back({"close", c, ""});
    if (m_onClose) m_onClose(c);
  }
  void OnMessage(CConnection* c, const std::string& text) override {
    m_events.push_back({"message", c, text});
    if (m_onMessage) m_onMessage(c, text);
  }
  int Count(const std::string& kind) const {
    int n = 0;
    for (const Event& e : m_events) n += e.kind == kind;
    return n;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Event& e : m_events) {
      if (e.kind == "message") texts.push_back(e.text);
    }
    return texts;
  }
  CConnection* Last(const std::string& kind) const {
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
      if (it->kind == kind) return it->connection;
    }
    return nullptr;
  }
  std::vector<Event> m_events;
  std::function<void(CConnection*)> m_onClose;
  std::function<void(CConnection*, const std::string&)> m_onMessage;
};

// A negative maxRetry leaves the attribute out, while 0 is written as a value. The leading other
// element makes the reader find connection by its name instead of taking the first child.
std::string ConfigFor(int port, const std::string& server = "127.0.0.1", int maxRetry = -1) {
  std::string type = "<type port=\"" + std::to_string(port) + "\" server=\"" + server + "\"";
  if (maxRetry >= 0) type += " maxretry=\"" + std::to_string(maxRetry) + "\"";
  return "<xml><other/><connection>" + type + ">socket</type></connection></xml>";
}

// A port that nobody listens on (taken from the system, then freed).
int FreePort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int port = probe.serverPort();
  probe.close();
  return port;
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    m_server = std::make_unique<CSocketManager>();
    m_server->SetConfig("<xml><connection><type>socket</type></connection></xml>");  // port 0: any free port
    m_server->AddObserver(&m_serverEvents);
    ASSERT_TRUE(m_server->Listen());
    m_port = m_server->GetListenPort();
    ASSERT_GT(m_port, 0);
  }
  // A client manager connected to the server, with its own observer.
  std::unique_ptr<CSocketManager> ConnectClient(RecordingObserver& events) {
    // The observer goes in before Connect, because the connect event is reported during that call.
    // The caller's observer has to outlive the returned manager. Failures here use EXPECT, since
    // ASSERT cannot leave a function that returns a value.
    auto client = std::make_unique<CSocketManager>();
    client->SetConfig(ConfigFor(m_port));
    client->AddObserver(&events);
    EXPECT_TRUE(client->Connect());
    return client;
  }
  // A plain socket connected to the server (for writing odd byte sequences).
  std::unique_ptr<QTcpSocket> RawClient() {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
    // Blocks without the event loop: the kernel completes the handshake from the listen queue, so
    // the server may not have accepted yet when this returns, and tests wait for the accept
    // themselves.
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
  }
  void WriteRaw(QTcpSocket& socket, const std::string& bytes) {
    // The length is passed, so NUL bytes are sent as well; flush then hands the bytes to the
    // kernel at once instead of at a later pass of the event loop.
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket.flush();
  }

  // Declared before m_server, so it is destroyed after it and the server never holds a dead
  // observer.
  RecordingObserver m_serverEvents;
  std::unique_ptr<CSocketManager> m_server;
  int m_port = 0;
};

TEST_F(TransportTest, RoundTripBothWays) {
  RecordingObserver clientEvents;
  auto client = ConnectClient(clientEvents);
  ASSERT_EQ(clientEvents.Count("connect"), 1);
  ASSERT_EQ(client->GetConnectionCount(), 1);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("accept") == 1; }));
  EXPECT_EQ(m_server->GetConnectionCount(), 1);

  CConnection* toServer = clientEvents.Last("connect");
  CConnection* toClient = m_serverEvents.Last("accept");
  EXPECT_TRUE(toClient->IsLoopback());
  EXPECT_FALSE(toClient->GetPeerAddress().empty());
  toClient->SetName("user1");
  EXPECT_EQ(toClient->GetName(), "user1");

  EXPECT_TRUE(toServer->Send("<xml><command type=\"login\"/></xml>"));
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 1; }));
  EXPECT_EQ(m_serverEvents.Messages()[0], "<xml><command type=\"login\"/></xml>");
  EXPECT_EQ(m_serverEvents.Last("message"), toClient);

  // As UTF-8 these three bytes would be invalid, so a conversion on the way would show. The text
  // is sent without a NUL and arrives without one: Send adds the terminator and the receiver
  // strips it.
  EXPECT_TRUE(toClient->Send("<xml>\xE4\xF6\xFC</xml>"));  // 1252 bytes travel unchanged
  ASSERT_TRUE(WaitUntil([&] { return clientEvents.Count("message") == 1; }));
  EXPECT_EQ(clientEvents.Messages()[0], "<xml>\xE4\xF6\xFC</xml>");
}

TEST_F(TransportTest, MessageSplitOverManySmallWrites) {
  auto raw = RawClient();
  const std::string message = "<xml><command type=\"search\"><word>Haus</word></command></xml>";
  const std::string wire = message + '\0';
  for (char c : wire) {
    WriteRaw(*raw, std::string(1, c));
    Spin(milliseconds(1));
  }
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") >= 1; }));
  Spin(milliseconds(50));
  EXPECT_EQ(m_serverEvents.Messages(), std::vector<std::string>{message});
}

TEST_F(TransportTest, TwoMessagesInOneWriteAreBothDispatched) {
  auto raw = RawClient();
  // The s suffix gives a std::string that keeps the inner NULs; a plain literal would be cut at
  // the first. Two messages are complete here and the third stops inside its end tag, so the count
  // stays at 2 until the rest arrives.
  WriteRaw(*raw, "<xml>1</xml>\0<xml>2</xml>\0<xml>3</x"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 2; }));
  WriteRaw(*raw, "ml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 3; }));
  EXPECT_EQ(m_serverEvents.Messages(), (std::vector<std::string>{"<xml>1</xml>", "<xml>2</xml>", "<xml>3</xml>"}));
}

TEST_F(TransportTest, ObserverRegisteredTwiceHearsTwice) {
  RecordingObserver twice;
  m_server->AddObserver(&twice);
  EXPECT_EQ(m_server->AddObserver(&twice), 2);
  auto raw = RawClient();
  WriteRaw(*raw, "<xml/></xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return twice.Count("message") == 2; }));
  EXPECT_EQ(twice.Count("accept"), 2);
  EXPECT_EQ(m_serverEvents.Count("message"), 1);
}

TEST_F(TransportTest, MessageOverTheLimitClosesTheConnection) {
  m_server->SetMaxMessageSize(1000);
  auto other = RawClient();
  auto raw = RawClient();
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 2; }));
  // A complete message of 13 bytes, then 1001 bytes with no NUL, one more than the limit of 1000.
  // The server has to give up on the size alone, without waiting for an end, yet still deliver the
  // message in front.
  WriteRaw(*raw, "<xml>ok</xml>\0"s + std::string(1001, 'x'));
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == 1; }));
  EXPECT_EQ(m_serverEvents.Messages(), std::vector<std::string>{"<xml>ok</xml>"});
  EXPECT_EQ(m_server->GetConnectionCount(), 1);
  EXPECT_TRUE(WaitUntil([&] { return raw->state() == QAbstractSocket::UnconnectedState; }));
  // The other connection still works.
  WriteRaw(*other, "<xml>still</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 2; }));
}

TEST_F(TransportTest, TextThatIsNoMessageClosesAConnectionOnlyWhereAsked) {
  auto lenient = RawClient();
  // Waiting between the two connects makes the newest accept belong to a known client; Last would
  // otherwise be ambiguous.
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));
  CConnection* first = m_serverEvents.Last("accept");
  auto strict = RawClient();
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 2; }));
  m_serverEvents.Last("accept")->SetCloseOnNonMessage(true);
  // By default such text is dropped and the connection goes on.
  WriteRaw(*lenient, "junk\0<xml>1</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 1; }));
  // Where asked, it ends the connection; what came before still counts.
  WriteRaw(*strict, "<xml>2</xml>\0\x01\xFF junk\0<xml>3</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == 1; }));
  EXPECT_EQ(m_serverEvents.Messages(), (std::vector<std::string>{"<xml>1</xml>", "<xml>2</xml>"}));
  EXPECT_NE(m_serverEvents.Last("close"), first);
  EXPECT_TRUE(WaitUntil([&] { return strict->state() == QAbstractSocket::UnconnectedState; }));
  WriteRaw(*lenient, "<xml>4</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 3; }));
}

TEST_F(TransportTest, LargerLimitForOneConnection) {
  m_server->SetMaxMessageSize(1000);
  // Raises the limit of this one connection from inside the handler; the manager's own limit stays
  // at 1000.
  m_serverEvents.m_onMessage = [](CConnection* c, const std::string&) {
    c->SetMaxMessageSize(CSocketManager::kAdminMaxMessageSize);  // as after an administrator's login
  };
  auto raw = RawClient();
  WriteRaw(*raw, "<xml>syslogin</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 1; }));
  const std::string big = "<xml>" + std::string(200000, 'i') + "</xml>";
  WriteRaw(*raw, big + '\0');
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("message") == 2; }));
  EXPECT_EQ(m_serverEvents.Messages()[1], big);
  EXPECT_EQ(m_serverEvents.Count("close"), 0);
}

TEST_F(TransportTest, PeerClosingIsReportedOnBothSides) {
  RecordingObserver clientEvents;
  auto client = ConnectClient(clientEvents);
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));

  // A client that sends its last message and closes at once: the message
  // still counts, then the close is reported once.
  auto raw = RawClient();
  WriteRaw(*raw, "<xml>bye</xml>\0"s);
  raw->disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == 1; }));
  EXPECT_EQ(m_serverEvents.Messages(), std::vector<std::string>{"<xml>bye</xml>"});
  EXPECT_EQ(m_server->GetConnectionCount(), 1);

  // The server going away is reported to the client, whose sends then fail.
  CConnection* toServer = clientEvents.Last("connect");
  bool sendInCloseFailed = false;
  clientEvents.m_onClose = [&](CConnection* c) { sendInCloseFailed = !c->Send("<xml/></xml>"); };
  m_server.reset();
  ASSERT_TRUE(WaitUntil([&] { return clientEvents.Count("close") == 1; }));
  EXPECT_EQ(clientEvents.Last("close"), toServer);
  EXPECT_TRUE(sendInCloseFailed);
  EXPECT_EQ(client->GetConnectionCount(), 0);
  Spin(milliseconds(50));
  EXPECT_EQ(clientEvents.Count("close"), 1);
}

TEST_F(TransportTest, DestroyingTheManagerTellsNoObserver) {
  RecordingObserver clientEvents;
  auto client = ConnectClient(clientEvents);
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));
  client.reset();
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == 1; }));
  // Checked after the server has seen the close, so the loop has run since the reset and a late
  // notification would have had its chance to appear.
  EXPECT_EQ(clientEvents.Count("close"), 0);
}

TEST_F(TransportTest, ObserverMayRemoveTheConnectionWhileHandlingAMessage) {
  m_serverEvents.m_onMessage = [&](CConnection* c, const std::string&) { m_server->RemoveConnection(c); };
  auto raw = RawClient();
  WriteRaw(*raw, "<xml>1</xml>\0<xml>2</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == 1; }));
  Spin(milliseconds(50));
  EXPECT_EQ(m_serverEvents.Messages(), std::vector<std::string>{"<xml>1</xml>"});
  EXPECT_EQ(m_server->GetConnectionCount(), 0);
  EXPECT_TRUE(WaitUntil([&] { return raw->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(TransportTest, ObserverMayDestroyTheManager) {
  // While handling a message: the second message of the read is not delivered.
  RecordingObserver later;
  // Registered second: the first observer destroys the manager during the message, and the
  // notification must not go on to this one.
  m_server->AddObserver(&later);
  // The manager dies while its own notification is still on the call stack, so the calling code
  // may not touch it after the return.
  m_serverEvents.m_onMessage = [&](CConnection*, const std::string&) { m_server.reset(); };
  auto raw = RawClient();
  WriteRaw(*raw, "<xml>1</xml>\0<xml>2</xml>\0"s);
  ASSERT_TRUE(WaitUntil([&] { return m_server == nullptr; }));
  Spin(milliseconds(50));
  EXPECT_EQ(m_serverEvents.Messages(), std::vector<std::string>{"<xml>1</xml>"});
  EXPECT_EQ(later.Count("message"), 0);
  EXPECT_TRUE(WaitUntil([&] { return raw->state() == QAbstractSocket::UnconnectedState; }));

  // While being told of a close.
  RecordingObserver clientEvents;
  auto client = std::make_unique<CSocketManager>();
  auto server = std::make_unique<CSocketManager>();
  server->SetConfig("<xml><connection><type>socket</type></connection></xml>");
  ASSERT_TRUE(server->Listen());
  client->SetConfig(ConfigFor(server->GetListenPort()));
  client->AddObserver(&clientEvents);
  clientEvents.m_onClose = [&](CConnection*) { client.reset(); };
  ASSERT_TRUE(client->Connect());
  ASSERT_TRUE(WaitUntil([&] { return server->GetConnectionCount() == 1; }));
  server.reset();
  ASSERT_TRUE(WaitUntil([&] { return client == nullptr; }));
  Spin(milliseconds(50));
  EXPECT_EQ(clientEvents.Count("close"), 1);
}

TEST_F(TransportTest, ClientThatStopsReadingDoesNotStallOthers) {
  // Each message below takes 60012 bytes on the wire with its NUL, so five of them waiting, 300060
  // bytes, exceed these 262144. The sockets' own buffers fill up first, which is why the loop may
  // send many more.
  m_server->SetMaxOutputQueue(256 * 1024);
  auto stalled = RawClient();
  stalled->setReadBufferSize(4096);  // takes almost nothing off the wire
  std::string received;
  auto healthy = RawClient();
  QObject::connect(healthy.get(), &QTcpSocket::readyRead, [&] { received += healthy->readAll().toStdString(); });
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 2; }));
  CConnection* toStalled = nullptr;
  CConnection* toHealthy = nullptr;
  // Clients are accepted in the order they connected, so the first accept is the stalled one and
  // the second the healthy one.
  for (const Event& e : m_serverEvents.m_events) {
    if (e.kind != "accept") continue;
    (toStalled ? toHealthy : toStalled) = e.connection;
  }

  const std::string message = "<xml>" + std::string(60000, 'm') + "</xml>";
  int sentToHealthy = 0;
  bool stalledFailed = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Bounded by count, about 120 MB, and by time, so a server that queues without end fails the
  // test instead of filling memory.
  for (int i = 0; i < 2000 && !stalledFailed && std::chrono::steady_clock::now() < end; ++i) {
    stalledFailed = !toStalled->Send(message);
    ASSERT_TRUE(toHealthy->Send(message));
    ++sentToHealthy;
    // The event loop has to run between sends: it moves queued data to the sockets and lets the
    // healthy client read.
    Spin(milliseconds(1));
  }
  ASSERT_TRUE(stalledFailed) << "the stalled peer was never cut off";
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == 1; }));
  EXPECT_EQ(m_serverEvents.Last("close"), toStalled);
  const std::size_t expected = static_cast<std::size_t>(sentToHealthy) * (message.size() + 1);
  ASSERT_TRUE(WaitUntil([&] { return received.size() >= expected; }, milliseconds(60000)));
  EXPECT_EQ(received.size(), expected);
  EXPECT_EQ(m_server->GetConnectionCount(), 1);
}

// Open descriptors of this process.
int OpenDescriptors() {
  // The iterator's own descriptor is counted too, the same in each call, so comparisons between
  // two calls hold.
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(TransportTest, VanishingClientsLeaveNothingBehind) {
  const int baseline = OpenDescriptors();
  constexpr int kClients = 50;
  for (int i = 0; i < kClients; ++i) {
    auto raw = RawClient();
    // Flushed by WriteRaw before the abort below, which would throw away unsent data. With no NUL
    // it never becomes a message.
    WriteRaw(*raw, "<xml><command type=\"search\">");  // half a request
    if (i % 2 == 0) {  // close with a reset instead of a FIN
      // Linger on with a time of 0 makes closing the socket send a reset; this covers the 25 even
      // rounds of 50.
      const linger reset{1, 0};
      ::setsockopt(static_cast<int>(raw->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    raw->abort();
  }
  ASSERT_TRUE(WaitUntil([&] { return m_serverEvents.Count("close") == kClients; }));
  EXPECT_EQ(m_serverEvents.Count("accept"), kClients);
  EXPECT_EQ(m_serverEvents.Count("message"), 0);
  EXPECT_EQ(m_server->GetConnectionCount(), 0);
  // Removed connections are deleted from the event loop.
  EXPECT_TRUE(WaitUntil([&] {
    // Objects handed to deleteLater are freed by DeferredDelete events, which processEvents does
    // not deliver outside a running event loop, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return OpenDescriptors() <= baseline;
  }));
}

TEST_F(TransportTest, RestartedServerListensOnTheSamePortAgain) {
  RecordingObserver clientEvents;
  auto client = ConnectClient(clientEvents);
  ASSERT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));
  m_server.reset();  // the server closes first, so its side of the connection lingers
  // The client closes its end in answer, which leaves the server's end in TIME_WAIT on the port;
  // listening there again needs address reuse.
  ASSERT_TRUE(WaitUntil([&] { return clientEvents.Count("close") == 1; }));
  CSocketManager restarted;
  restarted.SetConfig(ConfigFor(m_port));
  EXPECT_TRUE(restarted.Listen());
  EXPECT_EQ(restarted.GetListenPort(), m_port);
}

TEST_F(TransportTest, ConnectToAPortNobodyListensOnFails) {
  const int port = FreePort();
  CSocketManager client;
  RecordingObserver events;
  client.AddObserver(&events);
  client.SetConfig(ConfigFor(port, "127.0.0.1", 2));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(client.GetConnectionCount(), 0);
  EXPECT_EQ(events.Count("connect"), 0);
  ASSERT_TRUE(client.HasErrors());
  EXPECT_EQ(client.GetFirstErrorCode(), 0x101u);
  // The error text repeats the port in each of its three languages, which are joined by a bar in
  // the order German, English, French.
  const std::string p = std::to_string(port);
  EXPECT_EQ(client.GetFirstError(),
            "Keine Verbindung zum Server!\n\nAktuelle Verbindungseinstellung:\n\nServer=127.0.0.1\nPort=" + p +
                "|No connection to server!\n\nActual connection settings:\n\nServer=127.0.0.1\nPort=" + p +
                "|Aucune connexion avec le serveur!\n\nParam\xE8tres actuels de connexion:\n\nserveur=127.0.0.1"
                "\nport=" +
                p);
}

TEST_F(TransportTest, ConnectWithoutPortOrServerFails) {
  // No port, no server, and a port above 65535. Each element has to be a std::string, or the type
  // of the list could not be deduced, hence the s suffix.
  for (const std::string& config :
       {"<xml><connection><type server=\"127.0.0.1\">socket</type></connection></xml>"s,
        "<xml><connection><type port=\"" + std::to_string(m_port) + "\">socket</type></connection></xml>",
        "<xml><connection><type port=\"99999\" server=\"127.0.0.1\">socket</type></connection></xml>"s}) {
    CSocketManager client;
    client.SetConfig(config);
    EXPECT_FALSE(client.Connect()) << config;
    EXPECT_EQ(client.GetFirstErrorCode(), 0x101u) << config;
  }
}

TEST(CommunicatorTest, ConfigurationFileLinesAreTrimmedAndJoined) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kelmorad-config-" + std::to_string(::getpid()) + ".xml");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is loaded. Binary mode keeps the CR LF line ends as written.
  std::ofstream(file, std::ios::binary) << "<xml>\r\n  <connection>\r\n\t<type port=\"46048\" "
                                           "server=\"host1\">socket</type>\r\n  </connection>  \r\n</xml>\r\n";
  CCommunicator communicator;
  communicator.SetConfig("<xml>old</xml>");
  EXPECT_FALSE(communicator.LoadConfigFile(file.string() + ".missing"));
  EXPECT_EQ(communicator.GetConfig(), "<xml>old</xml>");
  EXPECT_TRUE(communicator.LoadConfigFile(file.string()));
  EXPECT_EQ(communicator.GetConfig(),
            "<xml><connection><type port=\"46048\" server=\"host1\">socket</type></connection></xml>");
  std::filesystem::remove(file);
}

}  // namespace
