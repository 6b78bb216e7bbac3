#include "server/ServerTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/TextHelpers.h"

namespace {

constexpr int kDefaultPort = 702;
constexpr int kMaxEvents = 256;
// Events of connections that have not logged in served in one round of a
// loop: the others wait for the next round (the level-triggered wait names
// them again), so that a flood of such peers holds a round up only so long.
constexpr int kPreLoginEventsPerRound = 8;

thread_local CEventLoopThread* t_loop = nullptr;

// The decimal number of an attribute; `fallback` when missing or no number.
long long AttributeNumber(const std::string& text, long long fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return fallback;
  return value;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool IsV4Loopback(std::uint32_t hostOrder) { return (hostOrder >> 24) == 127; }

PeerAddress AddressOf(const sockaddr_storage& peer) {
  PeerAddress address;
  if (peer.ss_family == AF_INET) {
    address.bytes[10] = address.bytes[11] = 0xFF;
    std::memcpy(&address.bytes[12], &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, 4);
  } else if (peer.ss_family == AF_INET6) {
    std::memcpy(address.bytes.data(), &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, 16);
  }
  return address;
}

}  // namespace

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// ------------------------------------------------------------ CServerConnection

CServerConnection::CServerConnection(CEventLoopThread* loop, int fd, const sockaddr_storage& peer,
                                     std::size_t maxMessageSize)
    : m_loop(loop),
      m_fd(fd),
      m_peer(peer),
      m_reader(maxMessageSize),
      m_marks(CConnectionTimeOuts::Clock::now()),
      m_beforeLogin(AddressOf(peer)) {}

CServerConnection::~CServerConnection() {
  if (m_fd >= 0) ::close(m_fd);
}

CConnection::DeferredReply CServerConnection::DeferReply() {
  if (t_loop != m_loop || m_closed || m_closing) return nullptr;
  m_reader.Defer();
  m_marks.WaitBegan(CConnectionTimeOuts::Clock::now());
  m_loop->UpdateEvents(*this);
  return [self = shared_from_this()](std::string reply) {
    self->m_loop->PostDeferredReply(self, std::move(reply));
  };
}

void CServerConnection::Drop() {
  if (t_loop == m_loop) m_loop->MarkForClose(*this);
}

bool CServerConnection::Send(std::string_view text) {
  if (t_loop == m_loop) return m_loop->SendHere(*this, text);
  m_loop->Post(shared_from_this(), std::string(text));
  return true;
}

std::string CServerConnection::GetPeerAddress() const {
  char text[INET6_ADDRSTRLEN] = {};
  if (m_peer.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(m_peer);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  } else if (m_peer.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(m_peer);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
      ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
    } else {
      ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
  }
  return text;
}

CClientBytes::Holding CServerConnection::GetClientHolding() const {
  if (m_closed || m_closing || !IsCountedClient()) return {};
  return {m_reader.GetUnfinished().size(), m_reader.GetDeferredBytes(), m_reader.GetUnfinishedNumber(),
          m_reader.GetDeferredNumber()};
}

bool CServerConnection::IsLoopback() const {
  if (m_peer.ss_family == AF_INET) {
    return IsV4Loopback(ntohl(reinterpret_cast<const sockaddr_in&>(m_peer).sin_addr.s_addr));
  }
  if (m_peer.ss_family != AF_INET6) return false;
  const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(m_peer).sin6_addr;
  if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
  if (!IN6_IS_ADDR_V4MAPPED(&a)) return false;
  std::uint32_t v4 = 0;
  std::memcpy(&v4, &a.s6_addr[12], 4);
  return IsV4Loopback(ntohl(v4));
}

// ------------------------------------------------------------- CEventLoopThread

CEventLoopThread::CEventLoopThread(CServerTransport& owner, const Limits& limits)
    : m_owner(owner),
      m_timeOuts(limits.timeOuts),
      m_preLogin(limits.preLoginBytes, limits.preLoginPeers),
      m_readBuffer(CServerTransport::kReadPiece) {}

CEventLoopThread::~CEventLoopThread() {
  Stop();
  CloseFd(m_wake);
  CloseFd(m_epoll);
}

bool CEventLoopThread::Start() {
  m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
  m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_epoll < 0 || m_wake < 0) return false;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.ptr = nullptr;  // the wake-up descriptor
  if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev) != 0) return false;
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CEventLoopThread::RequestStop() {
  m_stop.store(true);
  if (m_wake >= 0) Wake();
}

void CEventLoopThread::Stop() {
  if (m_thread.joinable()) {
    RequestStop();
    m_thread.join();
  }
  // Without notifications: the observers are going away.
  for (auto& [fd, connection] : m_connections) {
    connection->m_closed = true;
    ::close(connection->m_fd);
    connection->m_fd = -1;
  }
  m_connections.clear();
  m_marked.clear();
  m_arrivals.clear();
  m_preLogin.Clear();
  const std::lock_guard<std::mutex> lock(m_mailLock);
  for (Adopted& a : m_adopted) ::close(a.fd);
  m_adopted.clear();
  m_posted.clear();
  m_count.store(0);
  m_unsent.store(0);
}

bool CEventLoopThread::IsOwnThread() const { return t_loop == this; }

void CEventLoopThread::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

void CEventLoopThread::Adopt(int fd, const sockaddr_storage& peer, std::size_t maxMessageSize) {
  {
    const std::lock_guard<std::mutex> lock(m_mailLock);
    m_adopted.push_back(Adopted{fd, peer, maxMessageSize});
  }
  Wake();
}

void CEventLoopThread::Mail(Posted posted) {
  m_unsent.fetch_add(posted.message.size() + 1, std::memory_order_relaxed);
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(m_mailLock);
    wake = m_posted.empty();
    m_posted.push_back(std::move(posted));
  }
  if (wake) Wake();
}

void CEventLoopThread::Post(std::shared_ptr<CServerConnection> connection, std::string message) {
  Mail(Posted{std::move(connection), std::move(message), Posted::Kind::kSend});
}

void CEventLoopThread::PostDeferredReply(std::shared_ptr<CServerConnection> connection, std::string reply) {
  Mail(Posted{std::move(connection), std::move(reply), Posted::Kind::kDeferredReply});
}

void CEventLoopThread::PostClientRoom(std::shared_ptr<CServerConnection> connection) {
  Mail(Posted{std::move(connection), std::string(), Posted::Kind::kClientRoom});
}

void CEventLoopThread::TakeMail() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
  std::vector<Adopted> adopted;
  std::vector<Posted> posted;
  {
    const std::lock_guard<std::mutex> lock(m_mailLock);
    adopted.swap(m_adopted);
    posted.swap(m_posted);
  }
  for (const Adopted& a : adopted) {
    auto connection = std::make_shared<CServerConnection>(this, a.fd, a.peer, a.maxMessageSize);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.ptr = connection.get();
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, a.fd, &ev) != 0) continue;  // the destructor closes it
    m_connections.emplace(a.fd, connection);
    m_count.fetch_add(1, std::memory_order_relaxed);
    m_preLogin.Admit(connection->m_beforeLogin);
    m_arrivals.push_back(connection);
    for (CCommObserver* observer : m_owner.m_observers) observer->OnAccept(connection.get());
  }
  if (!adopted.empty()) KeepPreLoginBounds();
  for (Posted& p : posted) {
    m_unsent.fetch_sub(p.message.size() + 1, std::memory_order_relaxed);
    CServerConnection& connection = *p.connection;
    if (connection.m_closed) continue;
    switch (p.kind) {
      case Posted::Kind::kSend:
        SendHere(connection, p.message);
        break;
      case Posted::Kind::kDeferredReply:
        if (!p.message.empty()) SendHere(connection, p.message);
        Resume(connection);
        break;
      case Posted::Kind::kClientRoom:
        // The wait was the server's, not the peer's.
        connection.m_clientBytesWaiting = false;
        connection.m_marks.WaitEnded(CConnectionTimeOuts::Clock::now());
        UpdateEvents(connection);
        break;
    }
  }
}

void CEventLoopThread::Run() {
  t_loop = this;
  ::pthread_setname_np(::pthread_self(), "loop");
  using Clock = CConnectionTimeOuts::Clock;
  epoll_event events[kMaxEvents];
  Clock::time_point nextSweep = Clock::now() + m_timeOuts.GetSweepInterval();
  while (!m_stop.load(std::memory_order_relaxed)) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextSweep - Clock::now()).count() + 1;
    const int n = ::epoll_wait(m_epoll, events, kMaxEvents, static_cast<int>(std::max<long long>(wait, 0)));
    if (n < 0 && errno != EINTR) break;
    if (m_stop.load(std::memory_order_relaxed)) break;
    // Changes made elsewhere are brought in before this round's requests.
    if (n > 0 && m_owner.m_roundHook) m_owner.m_roundHook();
    int preLogin = 0;
    for (int i = 0; i < n; ++i) {
      auto* connection = static_cast<CServerConnection*>(events[i].data.ptr);
      if (!connection) {
        TakeMail();
        continue;
      }
      if (connection->m_closed || connection->m_closing) continue;
      // Logged-in peers first: those that have not logged in, a few a round.
      if (!connection->IsLoggedIn() && ++preLogin > kPreLoginEventsPerRound) continue;
      if (events[i].events & EPOLLOUT) OnWritable(*connection);
      if (connection->m_closed || connection->m_closing) continue;
      if (connection->m_reader.IsDeferred() || connection->m_clientBytesWaiting) {
        // Not read until its reply came (or room for it); a connection that
        // broke goes now.
        if (events[i].events & (EPOLLHUP | EPOLLERR)) Close(*connection, true);
      } else if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        OnReadable(*connection);
      }
    }
    CloseMarked();
    const Clock::time_point now = Clock::now();
    if (now >= nextSweep) {
      Sweep(now);
      CloseMarked();
      nextSweep = now + m_timeOuts.GetSweepInterval();
    }
  }
  t_loop = nullptr;
}

void CEventLoopThread::Dispatch(CServerConnection& connection, std::string&& message) {
  const auto& observers = m_owner.m_observers;
  for (std::size_t i = 0; i < observers.size(); ++i) {
    // The last one may keep the message.
    if (i + 1 == observers.size()) {
      observers[i]->OnMessageToKeep(&connection, std::move(message));
    } else {
      observers[i]->OnMessage(&connection, message);
    }
    if (connection.m_closed) return;
  }
}

void CEventLoopThread::OnReadable(CServerConnection& connection) {
  // A client's unfinished message grows only as far as the bound of the
  // clients' bytes lets it; until there is room the connection is not read.
  if (!connection.m_reader.GetUnfinished().empty() && connection.IsCountedClient() &&
      !TakeClientBytes(connection, m_readBuffer.size())) {
    connection.m_clientBytesWaiting = true;
    connection.m_marks.WaitBegan(CConnectionTimeOuts::Clock::now());
    UpdateEvents(connection);
    return;
  }
  // Before login no more than it may still send (and one byte that shows it
  // sent too much): a peer that floods costs a small read, not a large one.
  std::size_t piece = m_readBuffer.size();
  if (!connection.IsLoggedIn()) piece = connection.m_reader.GetPieceBeforeLogin(piece);
  // read, not recv: the process's I/O counters then show what peers sent.
  const ssize_t n = ::read(connection.m_fd, m_readBuffer.data(), piece);
  if (n == 0) {
    Close(connection, true);  // the peer is gone; a message begun is lost with it
    return;
  }
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Close(connection, true);
    return;
  }
  const auto size = static_cast<std::size_t>(n);
  m_bytesRead.fetch_add(size, std::memory_order_relaxed);
  connection.m_marks.Heard(CConnectionTimeOuts::Clock::now(), size);
  if (connection.IsLoggedIn() || connection.m_reader.CountBeforeLogin(size)) {
    Consume(connection, m_readBuffer.data(), size);
    return;
  }
  // Before login all it sends counts as one message would: past that, it is
  // closed unless what it sent logged it in (a login with requests after it).
  const std::shared_ptr<CServerConnection> keep = connection.shared_from_this();
  Consume(connection, m_readBuffer.data(), size);
  if (!connection.m_closed && !connection.IsLoggedIn()) Close(connection, true);
}

void CEventLoopThread::Consume(CServerConnection& connection, const char* bytes, std::size_t size) {
  // The shared_ptr keeps the connection while its handlers run.
  const std::shared_ptr<CServerConnection> keep = connection.shared_from_this();
  // What it holds (or no longer holds, once it logged in) counts at the end.
  struct Recount {
    CEventLoopThread& loop;
    CServerConnection& connection;
    ~Recount() {
      if (connection.m_closed) return;
      loop.SettleClientBytes(connection);
      if (!connection.m_beforeLogin.IsCounted()) return;
      loop.CountBeforeLogin(connection);
      loop.KeepPreLoginBounds();
    }
  } recount{*this, connection};
  CMessageReader& reader = connection.m_reader;
  const bool begun = !reader.GetUnfinished().empty();
  const std::uint64_t number = reader.GetUnfinishedNumber();
  const bool fits = reader.Feed(bytes, size, [this, &connection](CMessageReader::Ended& message) {
    if (message.IsXml()) Dispatch(connection, message.Take());
    return !connection.m_closed && !connection.m_closing;
  });
  // A message past the limit closes at once.
  if (!fits) {
    Close(connection, true);
    return;
  }
  // The whole message's time runs from its first byte.
  if (!reader.GetUnfinished().empty() && (!begun || reader.GetUnfinishedNumber() != number)) {
    connection.m_marks.Began(CConnectionTimeOuts::Clock::now());
  }
}

void CEventLoopThread::Resume(CServerConnection& connection) {
  std::string held = connection.m_reader.Resume();
  connection.m_marks.WaitEnded(CConnectionTimeOuts::Clock::now());  // the wait was the server's, not the peer's
  UpdateEvents(connection);
  if (held.empty()) {
    SettleClientBytes(connection);
    return;
  }
  Consume(connection, held.data(), held.size());
}

void CEventLoopThread::UpdateEvents(CServerConnection& connection) {
  epoll_event ev{};
  const bool reading = !connection.m_reader.IsDeferred() && !connection.m_clientBytesWaiting;
  ev.events = (reading ? EPOLLIN | EPOLLRDHUP : 0u) | (connection.m_writeWatched ? EPOLLOUT : 0u);
  ev.data.ptr = &connection;
  ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.m_fd, &ev);
}

bool CEventLoopThread::SendHere(CServerConnection& connection, std::string_view text) {
  if (connection.m_closed || connection.m_closing) return false;
  const std::size_t size = text.size() + 1;
  COutputQueue& output = connection.m_output;
  if (output.IsEmpty()) {
    static const char kNul = '\0';
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>(&kNul), 1}};
    msghdr header{};
    header.msg_iov = parts;
    header.msg_iovlen = 2;
    ssize_t written = ::sendmsg(connection.m_fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        MarkForClose(connection);
        return false;
      }
      written = 0;
    }
    const std::size_t done = static_cast<std::size_t>(written);
    if (done == size) return true;
    // One message always fits an empty queue.
    output.Push(text, done);
    m_unsent.fetch_add(size - done, std::memory_order_relaxed);
    WatchWrite(connection, true);
    return true;
  }
  // Beyond that the peer is not reading.
  if (output.GetSize() + size > m_owner.m_maxOutputQueue) {
    MarkForClose(connection);
    return false;
  }
  output.Push(text);
  m_unsent.fetch_add(size, std::memory_order_relaxed);
  return true;
}

void CEventLoopThread::OnWritable(CServerConnection& connection) {
  COutputQueue& output = connection.m_output;
  while (!output.IsEmpty()) {
    const ssize_t n = ::send(connection.m_fd, output.GetData(), output.GetSize(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EINTR) continue;
      MarkForClose(connection);
      return;
    }
    output.Taken(static_cast<std::size_t>(n));
    m_unsent.fetch_sub(static_cast<std::size_t>(n), std::memory_order_relaxed);
  }
  WatchWrite(connection, false);
}

void CEventLoopThread::WatchWrite(CServerConnection& connection, bool on) {
  if (connection.m_writeWatched == on) return;
  connection.m_writeWatched = on;
  UpdateEvents(connection);
}

void CEventLoopThread::MarkForClose(CServerConnection& connection) {
  if (connection.m_closing || connection.m_closed) return;
  connection.m_closing = true;
  m_marked.push_back(connection.shared_from_this());
}

void CEventLoopThread::CloseMarked() {
  while (!m_marked.empty()) {
    std::vector<std::shared_ptr<CServerConnection>> marked;
    marked.swap(m_marked);
    for (auto& connection : marked) Close(*connection, true);
  }
}

void CEventLoopThread::Close(CServerConnection& connection, bool notify) {
  if (connection.m_closed) return;
  connection.m_closed = true;
  const std::shared_ptr<CServerConnection> keep = connection.shared_from_this();
  if (notify) {
    for (CCommObserver* observer : m_owner.m_observers) observer->OnClose(&connection);
  }
  // A message begun is lost with the connection.
  connection.m_reader.Clear();
  CountBeforeLogin(connection);
  // Only a peer that logged in may wait for room or have bytes counted.
  if (connection.IsLoggedIn()) m_owner.m_clientBytes.Forget(connection.m_clientShare);
  ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.m_fd, nullptr);
  m_unsent.fetch_sub(connection.m_output.GetSize(), std::memory_order_relaxed);
  connection.m_output.Clear();
  // Unlisted before the descriptor is closed: its number may come back at once.
  m_connections.erase(connection.m_fd);
  m_count.fetch_sub(1, std::memory_order_relaxed);
  ::close(connection.m_fd);
  connection.m_fd = -1;
}

void CEventLoopThread::CountBeforeLogin(CServerConnection& connection) {
  if (!connection.m_beforeLogin.IsCounted()) return;
  const bool gone = connection.m_closed || connection.m_closing || connection.IsLoggedIn();
  // The buffer's capacity, not its length: that is what it takes.
  m_preLogin.Count(connection.m_beforeLogin, connection.m_reader.GetUnfinished().capacity(), gone);
}

std::shared_ptr<CServerConnection> CEventLoopThread::PreLoginPeerToClose(bool byBytes) {
  // Entries of connections that logged in or went meanwhile are dropped
  // from the front; the others stay in the order they came.
  auto waiting = [](const std::shared_ptr<CServerConnection>& connection) {
    return connection && connection->m_beforeLogin.IsCounted() && !connection->m_closing;
  };
  while (!m_arrivals.empty() && !waiting(m_arrivals.front().lock())) m_arrivals.pop_front();
  const std::size_t most = m_preLogin.GetMost(byBytes);
  // The first come of those holding the most: with as much held everywhere
  // (one connection from each address), simply the one that waited longest.
  // So a flood spread over as many addresses as it has connections (any
  // local user may use all of 127.0.0.0/8) closes the oldest, and among
  // them a client that is slow to log in: its login must come before the
  // flood has pushed it to the front (see ServerTransport.h for figures).
  for (const auto& entry : m_arrivals) {
    std::shared_ptr<CServerConnection> connection = entry.lock();
    if (waiting(connection) && m_preLogin.HoldsAsMuch(connection->m_beforeLogin, most, byBytes)) return connection;
  }
  return nullptr;
}

void CEventLoopThread::KeepPreLoginBounds() {
  for (;;) {
    const bool overBytes = m_preLogin.IsOverBytes();
    if (!overBytes && !m_preLogin.IsOverPeers()) break;
    const std::shared_ptr<CServerConnection> peer = PreLoginPeerToClose(overBytes);
    if (!peer) break;
    CountBeforeLogin(*peer);  // it may have logged in just now
    if (!peer->m_beforeLogin.IsCounted()) continue;
    // Closed after the running round, as a time-out is (other connections'
    // events of this round may still name it); what it held goes now.
    MarkForClose(*peer);
    peer->m_reader.DropUnfinished();
    CountBeforeLogin(*peer);
  }
  // Entries of connections that logged in stay until they come to the
  // front; keep them from piling up behind a long-lived waiting one.
  if (m_arrivals.size() > 2 * m_preLogin.GetCount() + 64) {
    std::deque<std::weak_ptr<CServerConnection>> waiting;
    for (const auto& entry : m_arrivals) {
      const auto connection = entry.lock();
      if (connection && connection->m_beforeLogin.IsCounted() && !connection->IsLoggedIn()) {
        waiting.push_back(entry);
      }
    }
    m_arrivals.swap(waiting);
  }
}

void CEventLoopThread::Sweep(CConnectionTimeOuts::Clock::time_point now) {
  using Peer = CConnectionTimeOuts::Peer;
  for (auto& [fd, connection] : m_connections) {
    if (connection->m_closing) continue;
    // A connection waiting for a deferred reply (or for room for its
    // message) is not read meanwhile.
    const CMessageReader& reader = connection->m_reader;
    const bool messageOwed =
        !reader.IsDeferred() && !connection->m_clientBytesWaiting && !reader.GetUnfinished().empty();
    const Peer peer = !connection->IsLoggedIn()          ? Peer::kNotLoggedIn
                      : connection->IsCountedClient() ? Peer::kClient
                                                        : Peer::kAdministrator;
    // The client that passes the bound of the clients' bytes and lets its
    // message stall while others wait for room makes way for them.
    const bool stalledPass = messageOwed && peer == Peer::kClient &&
                             CConnectionTimeOuts::HasStalled(connection->m_marks, now) &&
                             m_owner.m_clientBytes.PassesTheBoundWhileOthersWait(connection->m_clientShare,
                                                                                 reader.GetUnfinishedNumber());
    if (stalledPass || m_timeOuts.IsDue(connection->m_marks, now, peer, messageOwed)) MarkForClose(*connection);
  }
}

// ------------------------------------------------------------- CServerTransport

CServerTransport::CServerTransport() = default;

CServerTransport::~CServerTransport() { Stop(); }

bool CServerTransport::OnLoopThread() { return t_loop != nullptr; }

void CServerTransport::ReadSettings() {
  unsigned hardware = std::thread::hardware_concurrency();
  if (hardware == 0) hardware = 1;
  long long threads = std::min<long long>(hardware, kDefaultMaxThreads);
  m_configDoc.ResetPos();
  if (m_configDoc.FindElem("xml") && m_configDoc.FindChildElem("connection")) {
    threads = AttributeNumber(m_configDoc.GetChildAttrib("threads"), threads);
    const long long login = AttributeNumber(m_configDoc.GetChildAttrib("logintimeout"), kDefaultLoginTimeout.count());
    const long long message =
        AttributeNumber(m_configDoc.GetChildAttrib("messagetimeout"), kDefaultMessageTimeout.count());
    m_timeOuts = CConnectionTimeOuts(login > 0 ? std::chrono::milliseconds(login) : m_timeOuts.GetLogin(),
                                     message > 0 ? std::chrono::milliseconds(message) : m_timeOuts.GetMessage());
    const long long bytes = AttributeNumber(m_configDoc.GetChildAttrib("preloginbytes"), 0);
    const long long peers = AttributeNumber(m_configDoc.GetChildAttrib("preloginpeers"), 0);
    const long long clients = AttributeNumber(m_configDoc.GetChildAttrib("clientbytes"), 0);
    if (bytes > 0) m_preLoginBytes = static_cast<std::size_t>(bytes);
    if (peers > 0) m_preLoginPeers = static_cast<std::size_t>(peers);
    if (clients > 0) m_clientBytes.SetBound(static_cast<std::size_t>(clients));
  }
  m_configDoc.ResetPos();
  m_threads = static_cast<int>(std::clamp<long long>(threads, 1, kMaxThreads));
}

int CServerTransport::GetConfiguredPort() {
  // As every number of the settings, except that one beyond the ports stays
  // beyond them, and is refused, rather than reading as 0 (any free port).
  constexpr NumberRule kPort{NumberRule::Blanks::kSpaceTab, NumberRule::Sign::kPlusMinus, NumberRule::Beyond::kLimit};
  int port = kDefaultPort;
  m_configDoc.ResetPos();
  if (m_configDoc.FindElem("xml") && m_configDoc.FindChildElem("connection") && m_configDoc.IntoElem() &&
      m_configDoc.FindChildElem("type")) {
    port = static_cast<int>(LeadingNumber(m_configDoc.GetChildAttrib("port"), 65536, kPort));
  }
  m_configDoc.ResetPos();
  return port;
}

bool CServerTransport::Listen() {
  if (m_listenFd >= 0) return false;
  ReadSettings();
  const int port = GetConfiguredPort();
  if (port < 0 || port > 65535) return false;

  // Both families on one socket where IPv6 exists, IPv4 alone otherwise.
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  const int off = 0;
  bool bound = false;
  if (fd >= 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!bound && errno != EADDRINUSE) CloseFd(fd);
  }
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  if (!bound || ::listen(fd, SOMAXCONN) != 0) {
    CloseFd(fd);
    return false;
  }
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  m_port = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(local).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(local).sin_port);
  m_listenFd = fd;

  m_acceptEpoll = ::epoll_create1(EPOLL_CLOEXEC);
  m_acceptWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  bool ok = m_acceptEpoll >= 0 && m_acceptWake >= 0;
  if (ok) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_acceptWake;
    ok = ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_ADD, m_acceptWake, &ev) == 0;
  }
  // Each loop keeps its share of the bounds before login (peers come to the
  // loops in turn).
  const auto threads = static_cast<std::size_t>(m_threads);
  const CEventLoopThread::Limits limits{m_timeOuts, (m_preLoginBytes + threads - 1) / threads,
                                        (m_preLoginPeers + threads - 1) / threads};
  for (int i = 0; ok && i < m_threads; ++i) {
    m_loops.push_back(std::make_unique<CEventLoopThread>(*this, limits));
    ok = m_loops.back()->Start();
  }
  if (!ok) {
    Stop();
    return false;
  }
  m_acceptor = std::thread([this] { AcceptLoop(); });
  return true;
}

void CServerTransport::AcceptLoop() {
  ::pthread_setname_np(::pthread_self(), "accept");
  std::size_t next = 0;
  bool watching = false;
  epoll_event events[2];
  while (!m_stopping.load(std::memory_order_relaxed)) {
    if (!watching) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = m_listenFd;
      watching = ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_ADD, m_listenFd, &ev) == 0;
    }
    const int n = ::epoll_wait(m_acceptEpoll, events, 2, watching ? -1 : static_cast<int>(kAcceptPause.count()));
    if (m_stopping.load(std::memory_order_relaxed)) break;
    if (n <= 0) continue;
    for (;;) {
      if (!HasDescriptorsToSpare()) {
        // The engines and the registry open files while they serve: the
        // last descriptors stay theirs. The peer waits in the backlog.
        PauseAccepting(watching, events);
        break;
      }
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          PauseAccepting(watching, events);
        }
        break;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // A peer that vanished without closing is noticed eventually.
      ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
      m_loops[next]->Adopt(fd, peer, m_maxMessageSize);
      next = (next + 1) % m_loops.size();
    }
  }
}

bool CServerTransport::HasDescriptorsToSpare() const {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  const auto soft = static_cast<long long>(limit.rlim_cur);
  const long long reserve = std::min<long long>(kReservedDescriptors, soft / 4);
  // The lowest free descriptor: every one below it is in use.
  const int probe = ::fcntl(m_listenFd, F_DUPFD_CLOEXEC, 0);
  if (probe < 0) return false;
  ::close(probe);
  return probe < soft - reserve;
}

void CServerTransport::PauseAccepting(bool& watching, epoll_event* events) {
  // The pending connection stays in the backlog; without a pause the
  // level-triggered wait would report it again at once, forever.
  ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_DEL, m_listenFd, nullptr);
  watching = false;
  // Woken early only by Stop.
  [[maybe_unused]] const int n = ::epoll_wait(m_acceptEpoll, events, 2, static_cast<int>(kAcceptPause.count()));
}

void CServerTransport::Stop() {
  m_stopping.store(true);
  if (m_acceptor.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_acceptWake, &one, sizeof one);
    m_acceptor.join();
  }
  // Every loop ends before any closes its connections: a loop still running
  // could otherwise send to a connection of one already stopped.
  for (auto& loop : m_loops) loop->RequestStop();
  for (auto& loop : m_loops) loop->Stop();
  m_loops.clear();
  m_clientBytes.Clear();
  CloseFd(m_listenFd);
  CloseFd(m_acceptWake);
  CloseFd(m_acceptEpoll);
  m_port = 0;
}

int CServerTransport::GetConnectionCount() const {
  int total = 0;
  for (const auto& loop : m_loops) total += loop->GetConnectionCount();
  return total;
}

std::size_t CServerTransport::GetUnsentBytes() const {
  std::size_t total = 0;
  for (const auto& loop : m_loops) total += loop->GetUnsentBytes();
  return total;
}

std::size_t CServerTransport::GetPreLoginCount() const {
  std::size_t total = 0;
  for (const auto& loop : m_loops) total += loop->GetPreLoginCount();
  return total;
}

std::size_t CServerTransport::GetPreLoginBytes() const {
  std::size_t total = 0;
  for (const auto& loop : m_loops) total += loop->GetPreLoginBytes();
  return total;
}

std::uint64_t CServerTransport::GetBytesRead() const {
  std::uint64_t total = 0;
  for (const auto& loop : m_loops) total += loop->GetBytesRead();
  return total;
}

// ------------------------------------------------------ the clients' bytes

bool CEventLoopThread::TakeClientBytes(CServerConnection& connection, std::size_t bytes) {
  return m_owner.m_clientBytes.Take(connection.m_clientShare, connection.GetClientHolding(), bytes, [&connection] {
    // Read again on its loop once room was kept for it.
    return [self = connection.shared_from_this()] { self->m_loop->PostClientRoom(self); };
  });
}

void CEventLoopThread::SettleClientBytes(CServerConnection& connection) {
  // The common cases, a message read whole and answered at once, or a peer
  // that has not logged in: nothing to count, nothing counted.
  const bool holds = !connection.m_reader.GetUnfinished().empty() || connection.m_reader.GetDeferredBytes() != 0;
  if (connection.m_clientShare.IsEmpty() && !(connection.IsCountedClient() && holds)) return;
  m_owner.m_clientBytes.Settle(connection.m_clientShare, connection.GetClientHolding());
}
