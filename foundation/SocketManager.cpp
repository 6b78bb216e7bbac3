#include "foundation/SocketManager.h"

#include <algorithm>
#include <utility>

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>

#include "foundation/ConnectRetryPolicy.h"
#include "platform/text/Cp1252.h"

namespace {

constexpr qint64 kReadPiece = 65536;
constexpr qint64 kReadBufferBytes = 4 * kReadPiece;
constexpr std::uint32_t kNoConnectionError = 0x101;
constexpr int kListenBacklog = 128;

// Keeps a connection marked busy while one of its handlers runs, so that an
// owner destroyed meanwhile defers deleting it.
class BusyScope {
 public:
  explicit BusyScope(int& counter) : m_counter(counter) { ++m_counter; }
  ~BusyScope() { --m_counter; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& m_counter;
};

}  // namespace

std::string NoConnectionErrorText(const std::string& server, int port) {
  const std::string p = std::to_string(port);
  return "Keine Verbindung zum Server!\n\nAktuelle Verbindungseinstellung:\n\nServer=" + server + "\nPort=" + p +
         "|No connection to server!\n\nActual connection settings:\n\nServer=" + server + "\nPort=" + p +
         "|Aucune connexion avec le serveur!\n\nParam\xE8tres actuels de connexion:\n\nserveur=" + server +
         "\nport=" + p;
}

// ---------------------------------------------------------------- CListenSocket

CListenSocket::CListenSocket(CSocketManager* owner) : m_owner(owner) {
  m_server.setListenBacklogSize(kListenBacklog);
  QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
    while (m_owner->OnAccept()) {
    }
  });
}

bool CListenSocket::Listen(std::uint16_t port) {
  // QTcpServer sets SO_REUSEADDR on Unix; QHostAddress::Any is IPv4 and IPv6.
  return m_server.listen(QHostAddress::Any, port);
}

std::uint16_t CListenSocket::GetPort() const { return m_server.isListening() ? m_server.serverPort() : 0; }

std::unique_ptr<QTcpSocket> CListenSocket::TakePending() {
  std::unique_ptr<QTcpSocket> socket(m_server.nextPendingConnection());
  if (socket) socket->setParent(nullptr);  // owned by the connection from now on
  return socket;
}

// ------------------------------------------------------------ CConnectionSocket

CConnectionSocket::CConnectionSocket(CSocketManager* owner, std::unique_ptr<QTcpSocket> socket,
                                     std::size_t maxMessageSize, std::size_t maxOutputQueue)
    : m_owner(owner), m_socket(std::move(socket)), m_framer(maxMessageSize), m_maxOutputQueue(maxOutputQueue) {
  // A peer that vanished without closing is noticed eventually.
  m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // Bytes not read yet stay with the system (its flow control slows the
  // peer down) instead of piling up in the socket's own buffer.
  m_socket->setReadBufferSize(kReadBufferBytes);
  QObject::connect(m_socket.get(), &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
  QObject::connect(m_socket.get(), &QTcpSocket::disconnected, this, [this] { OnPeerGone(); });
  QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    if (m_socket->state() != QAbstractSocket::ConnectedState) OnPeerGone();
  });
}

CConnectionSocket::~CConnectionSocket() {
  if (m_socket) {
    QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
    m_socket->abort();
  }
}

void CConnectionSocket::Detach() {
  m_owner = nullptr;
  m_closed = true;
  QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
}

bool CConnectionSocket::Send(std::string_view text) {
  if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState) return false;
  const qint64 size = static_cast<qint64>(text.size()) + 1;
  const qint64 queued = m_socket->bytesToWrite();
  // One message always fits an empty queue; beyond that the peer is not reading.
  if (queued > 0 && static_cast<std::size_t>(queued + size) > m_maxOutputQueue) {
    CloseLater();
    return false;
  }
  std::string wire(text);
  wire.push_back('\0');
  return m_socket->write(wire.data(), size) == size;
}

std::string CConnectionSocket::GetPeerAddress() const {
  return m_socket->peerAddress().toString().toStdString();
}

bool CConnectionSocket::IsLoopback() const {
  const QHostAddress peer = m_socket->peerAddress();
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);  // also unwraps ::ffff:a.b.c.d
  return isV4 ? QHostAddress(v4).isLoopback() : peer.isLoopback();
}

std::size_t CConnectionSocket::GetUnsentBytes() const {
  if (m_closed || !m_socket) return 0;
  return static_cast<std::size_t>(m_socket->bytesToWrite());
}

void CConnectionSocket::OnReadyRead() {
  if (m_closed) return;
  const BusyScope busy(m_busy);
  // While messages wait, the socket is left alone: unread bytes stay with
  // the system, whose flow control then slows the peer down.
  if (m_waiting.empty() && !m_overflowed) {
    std::vector<std::string> messages;
    char buffer[kReadPiece];
    const qint64 n = m_socket->read(buffer, kReadPiece);
    if (n > 0) m_overflowed = !m_framer.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), messages);
    for (std::string& message : messages) m_waiting.push_back(std::move(message));
  }
  DispatchPending();
}

void CConnectionSocket::DispatchPending() {
  if (m_closed) return;
  const BusyScope busy(m_busy);
  for (std::size_t i = 0; i < kDispatchBatch && !m_waiting.empty(); ++i) {
    if (m_closed || !m_owner) return;  // closed or detached by an observer
    const std::string message = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_owner->DispatchMessage(this, message);
  }
  if (m_closed || !m_owner) return;
  if (!m_waiting.empty() || (!m_overflowed && m_socket->bytesAvailable() > 0)) {
    ScheduleContinue();
  } else if (m_overflowed) {
    CloseLater();
  }
}

void CConnectionSocket::ScheduleContinue() {
  if (m_continueScheduled) return;
  m_continueScheduled = true;
  // Queued, so sockets and timers of the others are served in between; the
  // call is dropped when this connection is deleted first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_continueScheduled = false;
        OnReadyRead();
      },
      Qt::QueuedConnection);
}

void CConnectionSocket::OnPeerGone() {
  if (m_closed) return;
  const BusyScope busy(m_busy);
  // Whole messages that came before the close still count: all of them now.
  while (!m_closed && m_owner && (!m_waiting.empty() || (!m_overflowed && m_socket->bytesAvailable() > 0))) {
    const qint64 available = m_socket->bytesAvailable();
    OnReadyRead();
    if (m_waiting.empty() && m_socket->bytesAvailable() == available) break;  // nothing more to be had
  }
  if (m_closed) return;
  m_closed = true;
  ReportClosed();
}

void CConnectionSocket::CloseLater() {
  if (m_closed) return;
  m_closed = true;
  QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
  m_socket->abort();
  // Not from inside Send or a dispatch: observers must not be re-entered.
  QMetaObject::invokeMethod(this, [this] { ReportClosed(); }, Qt::QueuedConnection);
}

void CConnectionSocket::ReportClosed() {
  const BusyScope busy(m_busy);
  if (m_owner) m_owner->RemoveConnection(this);
}

// --------------------------------------------------------------- CSocketManager

CSocketManager::~CSocketManager() {
  m_listenSocket.reset();
  while (!m_connections.empty()) {
    std::unique_ptr<CConnectionSocket> connection = std::move(m_connections.back());
    m_connections.pop_back();
    connection->Detach();
    // A connection whose handler is running (its observer destroyed us) goes
    // once that handler has returned.
    if (connection->IsBusy()) connection.release()->deleteLater();
  }
}

bool CSocketManager::Listen() {
  m_listenSocket = std::make_unique<CListenSocket>(this);
  int port = kDefaultPort;
  const ConnectionSettings settings = ReadConnectionSettings();
  if (settings.hasType) port = settings.port;
  if (port < 0 || port > 65535) return false;
  return m_listenSocket->Listen(static_cast<std::uint16_t>(port));
}

int CSocketManager::GetListenPort() const { return m_listenSocket ? m_listenSocket->GetPort() : 0; }

std::size_t CSocketManager::GetUnsentBytes() const {
  std::size_t total = 0;
  for (const auto& connection : m_connections) total += connection->GetUnsentBytes();
  return total;
}

bool CSocketManager::Connect() {
  std::string server = "localhost";
  int port = kDefaultPort;
  int retries = m_defaultRetryCount;
  const ConnectionSettings settings = ReadConnectionSettings();
  if (settings.hasType) {
    port = settings.port;
    server = settings.server;
    retries = settings.maxRetry != 0 ? settings.maxRetry : m_defaultRetryCount;
  }

  bool connected = false;
  auto socket = std::make_unique<QTcpSocket>();
  if (port > 0 && port <= 65535 && !server.empty()) {
    const QString host = QString::fromStdString(platform::Cp1252ToUtf8(server));
    CConnectRetryPolicy policy(retries);
    do {
      // The name is looked up here, in this thread: a socket given a name
      // starts a lookup of its own in a thread of Qt's, which may still run
      // when the program ends and then crashes it.
      QList<QHostAddress> addresses;
      if (QHostAddress literal; literal.setAddress(host)) {
        addresses.push_back(literal);
      } else {
        addresses = QHostInfo::fromName(host).addresses();
      }
      // Waiting here runs no event loop, so no observer is entered meanwhile.
      for (const QHostAddress& address : addresses) {
        socket->connectToHost(address, static_cast<quint16>(port));
        connected = socket->waitForConnected(static_cast<int>(policy.AttemptTimeout().count()));
        if (connected) break;
        socket->abort();
      }
    } while (!connected && policy.RetryAfterFailure());
  }
  if (!connected) {
    AddErrorText(NoConnectionErrorText(server, port), kNoConnectionError);
    return false;
  }
  CConnectionSocket* connection = AddConnection(std::move(socket));
  NotifyObservers([&](CCommObserver* observer) { observer->OnConnect(connection); });
  return true;
}

bool CSocketManager::OnAccept() {
  if (!m_listenSocket) return false;
  std::unique_ptr<QTcpSocket> socket = m_listenSocket->TakePending();
  if (!socket) return false;
  CConnectionSocket* connection = AddConnection(std::move(socket));
  return NotifyObservers([&](CCommObserver* observer) { observer->OnAccept(connection); });
}

CConnectionSocket* CSocketManager::AddConnection(std::unique_ptr<QTcpSocket> socket) {
  m_connections.push_back(
      std::make_unique<CConnectionSocket>(this, std::move(socket), m_maxMessageSize, m_maxOutputQueue));
  return m_connections.back().get();
}

void CSocketManager::RemoveConnection(CConnection* connection) {
  auto listed = [&] {
    return std::find_if(m_connections.begin(), m_connections.end(),
                        [&](const std::unique_ptr<CConnectionSocket>& c) {
                          return static_cast<CConnection*>(c.get()) == connection;
                        });
  };
  const auto found = listed();
  if (found == m_connections.end() || !(*found)->BeginRemoval()) return;
  if (!NotifyObservers([&](CCommObserver* observer) { observer->OnClose(connection); })) return;
  // An observer may have removed it meanwhile; look again.
  const auto it = listed();
  if (it == m_connections.end()) return;
  std::unique_ptr<CConnectionSocket> socket = std::move(*it);
  m_connections.erase(it);
  socket->Detach();
  socket.release()->deleteLater();
}
