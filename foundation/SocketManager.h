#pragma once
// The XML transport over TCP: a manager that either listens (the server) or
// connects (clients), owns its connections and reports to its observers.
// Everything runs on the thread that made the manager, from its Qt event
// loop; observers are called from there and never from inside a Send.
//
// Framing: each message is a text followed by one NUL (see CMessageFramer).
// Limits: a message longer than the connection's limit closes that
// connection; so does a Send to a peer that has stopped reading once its
// queue of unsent bytes would pass the output limit. Either way the
// observers hear OnClose.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "foundation/Communicator.h"
#include "foundation/MessageFramer.h"

class CSocketManager;

// The manager's listening socket: all local addresses, address reuse, so a
// restarted server can bind its port again at once.
class CListenSocket {
 public:
  explicit CListenSocket(CSocketManager* owner);
  // Starts listening on `port` (0: any free port). False when it cannot.
  bool Listen(std::uint16_t port);
  // The port listened on; 0 when not listening.
  std::uint16_t GetPort() const;
  // The next pending connection (owned by the caller), or null.
  std::unique_ptr<QTcpSocket> TakePending();

 private:
  CSocketManager* m_owner;
  QTcpServer m_server;
};

// One TCP connection of a manager.
class CConnectionSocket : public QObject, public CConnection {
 public:
  // Takes over the connected `socket`.
  CConnectionSocket(CSocketManager* owner, std::unique_ptr<QTcpSocket> socket, std::size_t maxMessageSize,
                    std::size_t maxOutputQueue);
  ~CConnectionSocket() override;

  bool Send(std::string_view text) override;
  std::string GetPeerAddress() const override;
  bool IsLoopback() const override;
  void SetMaxMessageSize(std::size_t bytes) override { m_framer.SetMaxMessageSize(bytes); }
  void SetCloseOnNonMessage(bool close) override { m_framer.SetStopAtNonMessage(close); }

  // Cuts the tie to the owner: no more notifications (the owner is going away).
  void Detach();
  // True while one of this connection's own handlers is running.
  bool IsBusy() const { return m_busy > 0; }
  // Marks the connection as being removed; false when it already was.
  bool BeginRemoval() { return !std::exchange(m_removing, true); }
  // Bytes queued for the peer that the system has not taken yet.
  std::size_t GetUnsentBytes() const;

 private:
  void OnReadyRead();
  // Dispatches at most kDispatchBatch waiting messages, then gives the event
  // loop back (and comes again) so that one peer sending many requests at
  // once cannot keep every other connection waiting.
  void DispatchPending();
  void ScheduleContinue();
  void OnPeerGone();
  // Drops the connection on our side; the owner hears of it from the event loop.
  void CloseLater();
  void ReportClosed();

  static constexpr std::size_t kDispatchBatch = 8;

  CSocketManager* m_owner;
  std::unique_ptr<QTcpSocket> m_socket;
  CMessageFramer m_framer;
  std::deque<std::string> m_waiting;  // messages read, not yet dispatched
  bool m_overflowed = false;          // close once the waiting ones are done
  bool m_continueScheduled = false;
  std::size_t m_maxOutputQueue;
  bool m_closed = false;
  bool m_removing = false;
  int m_busy = 0;
};

class CSocketManager : public CCommunicator {
 public:
  static constexpr int kDefaultPort = 702;
  static constexpr int kDefaultRetryCount = 5;
  // Limits of a message received: the default, and the larger one a server
  // gives connections that may import whole user dictionaries.
  static constexpr std::size_t kDefaultMaxMessageSize = std::size_t{64} << 20;
  static constexpr std::size_t kAdminMaxMessageSize = std::size_t{256} << 20;
  // Unsent bytes a connection may queue before the peer counts as stalled.
  static constexpr std::size_t kDefaultMaxOutputQueue = std::size_t{64} << 20;

  CSocketManager() = default;
  // Closes and deletes every connection without telling the observers.
  ~CSocketManager() override;

  // Listens on the configured port (702 without a <type> element; 0 when its
  // port attribute is missing or no number, which takes any free port). False
  // when the port cannot be listened on; nothing is recorded.
  bool Listen() override;
  // Connects to the configured server and port ("localhost", 702 without a
  // <type> element) with up to maxretry (0 or missing: 5) further attempts
  // within 10 seconds. On success the connection is listed and every
  // observer hears OnConnect; on failure error 0x101 (a German, English and
  // French text naming server and port) is added to this object's error list.
  bool Connect() override;
  int GetConnectionCount() const override { return static_cast<int>(m_connections.size()); }
  // Accepts one pending connection, lists it and tells every observer
  // (OnAccept). False when there is none.
  bool OnAccept() override;
  // Tells every observer OnClose(connection), then unlists the connection
  // and deletes it from the event loop. Nothing happens for a connection
  // that is not listed.
  void RemoveConnection(CConnection* connection) override;

  // The port listened on (useful with port 0); 0 when not listening.
  int GetListenPort() const;
  // Bytes queued on all connections that have not gone out yet; a server
  // that is about to close everything waits a bounded time for this to reach 0.
  std::size_t GetUnsentBytes() const;
  // Limits for connections made from now on (see the constants above).
  void SetMaxMessageSize(std::size_t bytes) { m_maxMessageSize = bytes; }
  void SetMaxOutputQueue(std::size_t bytes) { m_maxOutputQueue = bytes; }

 private:
  CConnectionSocket* AddConnection(std::unique_ptr<QTcpSocket> socket);

  std::unique_ptr<CListenSocket> m_listenSocket;
  std::vector<std::unique_ptr<CConnectionSocket>> m_connections;
  int m_defaultRetryCount = kDefaultRetryCount;
  std::size_t m_maxMessageSize = kDefaultMaxMessageSize;
  std::size_t m_maxOutputQueue = kDefaultMaxOutputQueue;
};

// The text of error 0x101 for `server` and `port`.
std::string NoConnectionErrorText(const std::string& server, int port);
