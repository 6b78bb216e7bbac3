#pragma once
// DictHost's own transport: the XML-over-TCP framing of the clients'
// transport (each message a text and one NUL), served by several epoll event
// loops, each on its own thread and owning the connections the acceptor
// handed it (round-robin). The observers (the server object) hear every
// notification on the thread of the loop that owns the connection, so they
// must guard what several connections share.
//
// Settings, as attributes of <connection> in the configuration (all
// optional):
//   threads="N"            event loops (1..64; default: the processor count, at most 16)
//   logintimeout="MS"      a connection that has not logged in after MS ms is closed (default 60000)
//   messagetimeout="MS"    a message begun and then silent for MS ms closes its connection (default 30000);
//                          a client's message must end within ten times MS (see CConnectionTimeOuts)
//   preloginbytes="N"      bytes all connections that have not logged in may hold together (default 64 MiB)
//   preloginpeers="N"      connections that have not logged in, at one time (default 1024)
//   clientbytes="N"        bytes the unfinished messages of logged-in clients and their
//                          messages waiting for a deferred reply may hold together (default 64 MiB)
// The port is that of <connection><type port="..."> as for every transport.
//
// Bounds a peer cannot push past:
//   - a message longer than the connection's limit closes the connection as
//     soon as the bytes read show it (each read is at most kReadPiece bytes);
//     so do more bytes than that limit in all before the peer logged in;
//   - connections that have not logged in hold at most preloginbytes
//     together, and at most preloginpeers of them are open: each loop keeps
//     its share of both, and when a new connection or a read would pass its
//     share, the loop closes connections until it is within it again: those
//     of the address that holds the most (connections, or bytes when those
//     passed the bound), and of that address the one that waited longest (a
//     client logs in at once, so the peers that only hold the server up go
//     first, while new clients, also from other addresses during a flood
//     from one, are still taken and logged-in ones served on). What stays:
//     a flood spread over many addresses (any local user may connect from
//     all of 127.0.0.0/8) holds as much from each address as a client does,
//     so the oldest go first, and a client that is slow to log in goes
//     with them: measured with 4,096 loopback addresses, a client that
//     logged in at once stayed (20 of 20), 0.1 s after connecting 16 of
//     20, 0.5 s after 2 of 20;
//   - logged-in clients (not administrators) hold at most clientbytes
//     together in unfinished messages and in messages whose reply is
//     deferred (changes waiting for the change thread): a connection whose
//     unfinished message cannot grow within the bound is not read until
//     there is room, in the order they came (its peer waits; it is not
//     closed). The first read of a message is always taken. So that one
//     message can always be finished, one connection at a time may pass the
//     bound with the message it could not read further (up to the
//     connection's message limit), until that message was served. While
//     others wait, it must keep its message coming (CConnectionTimeOuts:
//     a kilobyte every three seconds) or it is closed and the next waiting
//     one passes; and every client's message must end within ten message
//     time-outs of its first byte, the server's waits not counted. So peers
//     that fill the bound with messages they never end hold it for that
//     long at most, and meanwhile the others' messages pass it one after
//     the other. What stays: a peer that keeps its message coming at that
//     rate is a slow line to the server, and holds the pass as long as its
//     message may take;
//   - unsent replies are queued up to the output limit (one message always
//     fits an empty queue); a peer whose queue would pass it is closed;
//   - when the process is down to its last kReservedDescriptors free
//     descriptors (or out of them), accepting pauses for kAcceptPause and
//     the connections it has are served meanwhile;
//   - a loop serves the events of its logged-in peers at every round, and
//     of those that have not logged in a few a round (the others at the
//     next), so that a flood of them delays the others little.
// The parts, each tested alone: CMessageReader (a connection's messages as
// they are read), COutputQueue (its replies not sent yet),
// CConnectionTimeOuts, CPreLoginAccount (what a loop's connections hold
// before login) and CClientBytes (the bound of the clients' bytes and the
// clients waiting for room).
// The threads are named "accept" (the acceptor) and "loop".
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

#include "foundation/Communicator.h"
#include "server/ClientBytes.h"
#include "server/ConnectionTimeOuts.h"
#include "server/MessageReader.h"
#include "server/OutputQueue.h"
#include "server/PreLoginAccount.h"

class CEventLoopThread;

// One accepted connection. Owned by its event loop; an observer may keep the
// pointer until its OnClose for the connection returns.
class CServerConnection : public CConnection, public std::enable_shared_from_this<CServerConnection> {
 public:
  CServerConnection(CEventLoopThread* loop, int fd, const sockaddr_storage& peer, std::size_t maxMessageSize);
  ~CServerConnection() override;
  CServerConnection(const CServerConnection&) = delete;
  CServerConnection& operator=(const CServerConnection&) = delete;

  // On the owning loop's thread the text is written at once as far as the
  // socket takes it and only the rest is queued; from any other thread it is
  // handed to the owning loop. False when the connection is closed or the
  // queue would pass the output limit (the connection is then closed after
  // the running handler returned, never from inside Send).
  bool Send(std::string_view text) override;
  std::string GetPeerAddress() const override;
  bool IsLoopback() const override;
  void SetMaxMessageSize(std::size_t bytes) override { m_reader.SetLimit(bytes); }
  // Stops reading (and dispatching) this connection until the reply comes;
  // the bytes of a read that were not dispatched yet wait with it. The
  // returned function may be called on any thread; the time-outs do not
  // close a connection while it waits for its reply.
  DeferredReply DeferReply() override;
  // The peer introduced itself (login or syslogin): the login time-out and
  // the bounds of connections that have not logged in end for it.
  void SetLoggedIn() { m_loggedIn.store(true, std::memory_order_relaxed); }
  // The peer logged in as an administrator: what the clients' messages may
  // hold together does not bound its messages (its own limit does).
  void SetAdministrator() {
    m_administrator.store(true, std::memory_order_relaxed);
    SetLoggedIn();
  }
  // Closes the connection once the running handler returned (on the owning
  // loop's thread; nothing happens elsewhere).
  void Drop();

 private:
  friend class CEventLoopThread;
  friend class CServerTransport;

  bool IsLoggedIn() const { return m_loggedIn.load(std::memory_order_relaxed); }
  // Whether the bound of the clients' bytes counts its messages.
  bool IsCountedClient() const { return IsLoggedIn() && !m_administrator.load(std::memory_order_relaxed); }
  // What it holds as that bound counts it (nothing once it no longer counts).
  CClientBytes::Holding GetClientHolding() const;

  CEventLoopThread* m_loop;
  int m_fd;
  sockaddr_storage m_peer;
  std::atomic<bool> m_loggedIn{false};
  std::atomic<bool> m_administrator{false};
  // Loop-thread state.
  CMessageReader m_reader;
  COutputQueue m_output;
  bool m_writeWatched = false;        // EPOLLOUT is on
  bool m_closing = false;             // to be closed once the running handler returned
  bool m_closed = false;
  bool m_clientBytesWaiting = false;  // not read until there is room for its message
  CConnectionTimeOuts::Marks m_marks;
  CPreLoginAccount::Peer m_beforeLogin;
  // Guarded by the lock of the transport's CClientBytes.
  CClientBytes::Share m_clientShare;
};

class CServerTransport : public CCommunicator {
 public:
  static constexpr std::size_t kReadPiece = 65536;
  static constexpr int kMaxThreads = 64;
  static constexpr int kDefaultMaxThreads = 16;
  static constexpr std::chrono::milliseconds kDefaultLoginTimeout = CConnectionTimeOuts::kDefaultLogin;
  static constexpr std::chrono::milliseconds kDefaultMessageTimeout = CConnectionTimeOuts::kDefaultMessage;
  static constexpr std::chrono::milliseconds kAcceptPause{100};
  // What all connections that have not logged in may hold together, and how
  // many of them may be open.
  static constexpr std::size_t kDefaultPreLoginBytes = std::size_t{64} << 20;
  static constexpr std::size_t kDefaultPreLoginPeers = 1024;
  // What the unfinished and waiting messages of logged-in clients may hold
  // together (beyond it one message at a time, see above).
  static constexpr std::size_t kDefaultClientBytes = std::size_t{64} << 20;
  // Descriptors kept free for the engines' and the registry's files: no
  // connection is accepted into them.
  static constexpr int kReservedDescriptors = 16;
  // Unsent bytes one connection may queue: a few times the largest reply.
  static constexpr std::size_t kDefaultMaxOutputQueue = std::size_t{4} << 20;

  CServerTransport();
  // Stops the loops; closes every connection without notifications.
  ~CServerTransport() override;

  // Reads the settings, listens on the configured port (all addresses, IPv6
  // and IPv4; 702 without a <type> element; 0 takes any free port) and
  // starts the acceptor and the loops. False when the port cannot be
  // listened on (nothing runs then). Observers must be registered before.
  bool Listen() override;
  // Stops accepting, ends and joins every loop, closes every connection
  // without telling the observers. Idempotent; not from a loop's thread.
  void Stop();

  // The port <connection><type port="..."> names (702 without a <type>
  // element), as Listen takes it: one beyond 65535 is refused.
  int GetConfiguredPort();

  int GetConnectionCount() const override;
  int GetListenPort() const { return m_port; }
  int GetThreadCount() const { return static_cast<int>(m_loops.size()); }
  // Bytes of replies not yet taken by the sockets (queued or handed to a loop).
  std::size_t GetUnsentBytes() const;
  // Bytes read from all connections so far.
  std::uint64_t GetBytesRead() const;
  // Open connections that have not logged in, and the bytes they hold.
  std::size_t GetPreLoginCount() const;
  std::size_t GetPreLoginBytes() const;

  // Limits for connections accepted from now on.
  void SetMaxMessageSize(std::size_t bytes) { m_maxMessageSize = bytes; }
  void SetMaxOutputQueue(std::size_t bytes) { m_maxOutputQueue = bytes; }
  // Called by every loop once per round, before it serves that round's
  // requests (set before Listen).
  void SetRoundHook(std::function<void()> hook) { m_roundHook = std::move(hook); }

  // True on the thread of one of this process's event loops.
  static bool OnLoopThread();

 private:
  friend class CEventLoopThread;
  void ReadSettings();
  void AcceptLoop();
  bool HasDescriptorsToSpare() const;
  void PauseAccepting(bool& watching, struct epoll_event* events);

  std::vector<std::unique_ptr<CEventLoopThread>> m_loops;
  std::function<void()> m_roundHook;
  int m_threads = 0;
  CConnectionTimeOuts m_timeOuts;
  std::size_t m_preLoginBytes = kDefaultPreLoginBytes;
  std::size_t m_preLoginPeers = kDefaultPreLoginPeers;
  std::size_t m_maxMessageSize = std::size_t{1} << 20;
  // The bytes of logged-in clients (each loop counts its own connections').
  CClientBytes m_clientBytes{kDefaultClientBytes, kReadPiece};
  std::size_t m_maxOutputQueue = kDefaultMaxOutputQueue;
  int m_listenFd = -1;
  int m_acceptEpoll = -1;
  int m_acceptWake = -1;
  int m_port = 0;
  std::thread m_acceptor;
  std::atomic<bool> m_stopping{false};
};

// Raises this process's soft limit of open descriptors to its hard limit, so
// that many peers can be served; a server calls it once at start.
void RaiseOpenFileLimit();

// One event loop and its thread.
class CEventLoopThread {
 public:
  // The time-outs, and this loop's share of the bounds of connections that
  // have not logged in.
  struct Limits {
    CConnectionTimeOuts timeOuts;
    std::size_t preLoginBytes;
    std::size_t preLoginPeers;
  };
  CEventLoopThread(CServerTransport& owner, const Limits& limits);
  ~CEventLoopThread();
  CEventLoopThread(const CEventLoopThread&) = delete;
  CEventLoopThread& operator=(const CEventLoopThread&) = delete;

  bool Start();
  // Tells the thread to end (any thread); returns at once.
  void RequestStop();
  // Ends and joins the thread, then closes its connections without notifications.
  void Stop();
  // Hands an accepted socket to this loop (any thread).
  void Adopt(int fd, const sockaddr_storage& peer, std::size_t maxMessageSize);
  // Hands a message for one of this loop's connections to the loop (any thread).
  void Post(std::shared_ptr<CServerConnection> connection, std::string message);
  // The same for the deferred reply of a connection: sent (unless empty),
  // then the connection is read again.
  void PostDeferredReply(std::shared_ptr<CServerConnection> connection, std::string reply);
  // Room was kept for a connection waiting for the clients' bytes: it is read again.
  void PostClientRoom(std::shared_ptr<CServerConnection> connection);

  bool IsOwnThread() const;
  int GetConnectionCount() const { return m_count.load(std::memory_order_relaxed); }
  // Connections of this loop that have not logged in, and the bytes they hold.
  std::size_t GetPreLoginCount() const { return m_preLogin.GetCount(); }
  std::size_t GetPreLoginBytes() const { return m_preLogin.GetBytes(); }
  std::size_t GetUnsentBytes() const { return m_unsent.load(std::memory_order_relaxed); }
  std::uint64_t GetBytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }

 private:
  friend class CServerConnection;
  struct Adopted {
    int fd;
    sockaddr_storage peer;
    std::size_t maxMessageSize;
  };
  struct Posted {
    enum class Kind { kSend, kDeferredReply, kClientRoom };
    std::shared_ptr<CServerConnection> connection;
    std::string message;
    Kind kind = Kind::kSend;
  };

  void Run();
  void Wake();
  void Mail(Posted posted);
  void TakeMail();
  void OnReadable(CServerConnection& connection);
  // Cuts `bytes` (just read, or held while a reply was deferred) into
  // messages and dispatches them.
  void Consume(CServerConnection& connection, const char* bytes, std::size_t size);
  // Reading goes on after a deferred reply.
  void Resume(CServerConnection& connection);
  // The events the connection is watched for, as its state says.
  void UpdateEvents(CServerConnection& connection);
  void OnWritable(CServerConnection& connection);
  // Sends on the loop's thread (see CServerConnection::Send).
  bool SendHere(CServerConnection& connection, std::string_view text);
  void WatchWrite(CServerConnection& connection, bool on);
  void MarkForClose(CServerConnection& connection);
  // Tells the observers (when `notify`), then unlists and closes.
  void Close(CServerConnection& connection, bool notify);
  void CloseMarked();
  void Sweep(CConnectionTimeOuts::Clock::time_point now);
  void Dispatch(CServerConnection& connection, std::string&& message);
  // Brings the counts of connections that have not logged in up to date for
  // `connection` (its buffer, its login, its end).
  void CountBeforeLogin(CServerConnection& connection);
  // Closes (after the running round) connections that have not logged in
  // while this loop's share of either bound is passed: of the address that
  // holds the most, the one that waited longest.
  void KeepPreLoginBounds();
  // The oldest connection not logged in of the address that holds the most
  // connections (`byBytes`: bytes); null when there is none.
  std::shared_ptr<CServerConnection> PreLoginPeerToClose(bool byBytes);
  // Whether `connection`, reading an unfinished message, may read `bytes`
  // more within the bound of the clients' bytes (see CClientBytes::Take).
  bool TakeClientBytes(CServerConnection& connection, std::size_t bytes);
  // Brings what the clients' bytes count for `connection` up to date.
  void SettleClientBytes(CServerConnection& connection);

  CServerTransport& m_owner;
  const CConnectionTimeOuts m_timeOuts;
  int m_epoll = -1;
  int m_wake = -1;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_mailLock;
  std::vector<Adopted> m_adopted;
  std::vector<Posted> m_posted;
  std::unordered_map<int, std::shared_ptr<CServerConnection>> m_connections;
  std::vector<std::shared_ptr<CServerConnection>> m_marked;
  // Connections in the order they came, for the bounds before login (those
  // that logged in or closed meanwhile are skipped and dropped).
  std::deque<std::weak_ptr<CServerConnection>> m_arrivals;
  CPreLoginAccount m_preLogin;
  std::vector<char> m_readBuffer;
  std::atomic<int> m_count{0};
  std::atomic<std::size_t> m_unsent{0};
  std::atomic<std::uint64_t> m_bytesRead{0};
};
