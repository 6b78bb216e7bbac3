// The network backend against a listening transport in this process: the
// login document, replies queued one by one, texts that are no XML dropped,
// and a close reported once, after which commands fail at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accessor/NetworkBackend.h"
#include "foundation/SocketManager.h"
#include "testing/AccessorSupport.h"

namespace {

using server_test::WaitUntil;

// Server side of the test. It keeps the last accepted connection so that the test can send replies
// through it, and the texts received in their order. It does not own the connection: OnClose drops
// the pointer, but only when the closed connection is the one held.
class Recorder : public CCommObserver {
 public:
  void OnAccept(CConnection* connection) override { m_connection = connection; }
  void OnClose(CConnection* connection) override {
    if (connection == m_connection) m_connection = nullptr;
  }
  void OnMessage(CConnection*, const std::string& text) override { m_messages.push_back(text); }
  CConnection* m_connection = nullptr;
  std::vector<std::string> m_messages;
};

class Sink : public CResultSink {
 public:
  // Takes exactly one reply per notification, reading it before removing it, so m_replies grows by
  // one each time. m_backend has to be set before Init, because this callback dereferences it.
  void OnResultAvailable() override {
    m_replies.push_back(m_backend->GetReply());
    m_backend->RemoveReply();
  }
  void OnConnectFailed() override { ++m_connectFailed; }
  CBackend* m_backend = nullptr;
  std::vector<std::string> m_replies;
  int m_connectFailed = 0;
};

TEST(NetworkBackend, LogsInQueuesRepliesAndReportsTheCloseOnce) {
  server_test::EnsureApp();
  Recorder recorder;
  auto server = std::make_unique<CSocketManager>();
  // Port 0 lets the system pick a free port. The real number is known only after Listen, so the
  // client's configuration is built from GetListenPort.
  server->SetConfig("<xml><connection><type port=\"0\">socket</type></connection></xml>");
  server->AddObserver(&recorder);
  ASSERT_TRUE(server->Listen());

  Sink sink;
  CNetworkBackend backend(&sink);
  sink.m_backend = &backend;
  ASSERT_TRUE(backend.Init("0123456789ABCDEF0123456789ABCDEF", accessor_test::NetworkConfig(server->GetListenPort())));
  ASSERT_TRUE(WaitUntil([&] { return recorder.m_messages.size() == 1; }));
  EXPECT_EQ(recorder.m_messages[0],
            "<xml><command type=\"login\" app=\"book\" session=\"0123456789ABCDEF0123456789ABCDEF\" ip=\"127.0.0.1\">"
            "</command></xml>");
  ASSERT_NE(recorder.m_connection, nullptr);

  EXPECT_TRUE(backend.Execute("<xml><command type=\"getuserwords\"></command></xml>"));
  ASSERT_TRUE(WaitUntil([&] { return recorder.m_messages.size() == 2; }));
  // Three texts are sent but two replies are expected: the first is no XML and is dropped, so the
  // userwords document lands at index 0.
  recorder.m_connection->Send("no xml at all");
  recorder.m_connection->Send("<xml><userwords></userwords></xml>");
  recorder.m_connection->Send("<xml><system type=\"userchanges\"></system></xml>");
  ASSERT_TRUE(WaitUntil([&] { return sink.m_replies.size() == 2; }));
  EXPECT_EQ(sink.m_replies[0], "<xml><userwords></userwords></xml>");

  // The server goes away (its manager closes every connection at once).
  recorder.m_connection = nullptr;
  server.reset();
  ASSERT_TRUE(WaitUntil([&] { return sink.m_replies.size() == 3; }));
  EXPECT_EQ(sink.m_replies[2], CNetworkBackend::kConnectionAborted);
  EXPECT_FALSE(backend.IsConnected());
  EXPECT_FALSE(backend.Execute("<xml><command type=\"getuserwords\"></command></xml>"));
  // The condition never holds, so this spends the full 100 ms and gives a second close report time
  // to arrive. The count must stay at 3: two replies and one abort.
  WaitUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(sink.m_replies.size(), 3u);
  EXPECT_EQ(sink.m_connectFailed, 0);
}

TEST(NetworkBackend, NoServerGivesTheTransportErrors) {
  server_test::EnsureApp();
  Sink sink;
  CNetworkBackend backend(&sink);
  sink.m_backend = &backend;
  // Nothing is expected to listen on this port. Init fails within the call, the sink is told once,
  // and the failure shows up as an error code instead of a queued reply.
  EXPECT_FALSE(backend.Init("ID", accessor_test::NetworkConfig(server_test::FreePort())));
  EXPECT_EQ(sink.m_connectFailed, 1);
  ASSERT_TRUE(backend.HasErrors());
  EXPECT_EQ(backend.GetFirstErrorCode(), 0x101u);
  EXPECT_TRUE(sink.m_replies.empty());
}

}  // namespace
