/*
 * Serves automation objects to local callers from the Qt event loop, with one listening socket per
 * registered class and at most one object per connection. Bytes go from OnReadable into the frame
 * reader, ProcessFrames takes out one request at a time, Handle runs it, and Queue and Flush send
 * the reply, with OnWritable finishing what a slow caller could not take. While a factory or
 * member runs, m_inCall is set and requests from other connections wait in m_deferred. Timers and
 * socket signals name a connection by id and look it up again, as it may have closed.
 * CheckLifetime decides when an idle server ends.
 */
#include "platform/automation/LocalServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/fs/FileLock.h"

namespace platform {

// Held by pointer in m_classes, so its address stays the same for the notifier's callback and for
// Connection::owner when the vector grows.
struct CLocalServer::ClassEntry {
  std::string clsid;
  Factory factory;
  std::filesystem::path socketPath;
  UniqueFd listener;
  std::unique_ptr<QSocketNotifier> notifier;
};

struct CLocalServer::Connection {
  std::uint64_t id = 0;
  ClassEntry* owner = nullptr;  // null once its class is revoked
  std::string clsid;
  UniqueFd fd;
  std::unique_ptr<QSocketNotifier> reader;
  std::unique_ptr<QSocketNotifier> writer;
  wire::FrameReader frames;
  // The one encoded reply being sent. While it is not empty, no further request of this connection
  // is started.
  std::string output;
  std::size_t outputSent = 0;
  std::unique_ptr<CAutomationObject> object;
  bool busy = false;        // a request of this connection is being handled
  bool awaitingReply = false;  // its member deferred the reply (CDeferredReply)
  bool closeAfter = false;  // closed meanwhile: close once it is handled
};

void CLocalServer::Retire(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  // A notifier may be closed from inside its own signal: free it from the loop.
  notifier->setEnabled(false);
  m_retired.push_back(std::move(notifier));
  // Only the first notifier of a batch posts the timer, which frees the later ones too. Once the
  // destructor has dropped m_context, it clears the list itself.
  if (m_retired.size() == 1 && m_context) {
    QTimer::singleShot(0, m_context.get(), [this] { m_retired.clear(); });
  }
}

namespace {

// The call a member of this thread's server runs now, for DeferReply.
struct CurrentCall {
  // Refers to the server's m_self, which the destructor resets, so a reply completed too late
  // finds no server instead of a dangling pointer.
  std::weak_ptr<CLocalServer*> server;
  std::uint64_t connection = 0;
  std::uint8_t type = 0;
  std::uint32_t callId = 0;
  std::shared_ptr<CDeferredReply> deferred;
};
thread_local CurrentCall* t_currentCall = nullptr;

}  // namespace

void CDeferredReply::Complete(HRESULT hr, const CVariant& result) {
  if (m_done) return;
  // Set before the server is called, so the first completion wins and Handle can tell that a
  // member has already completed its reply.
  m_done = true;
  const std::shared_ptr<CLocalServer*> server = m_server.lock();
  if (server && *server != nullptr) (*server)->CompleteDeferred(*this, hr, result);
}

// Returns null when no Invoke is running on this thread. Asking twice during one call gives the
// same object. It copies the connection and call ids, because the CurrentCall lives on Handle's
// stack and is gone when the member returns.
std::shared_ptr<CDeferredReply> CLocalServer::DeferReply() {
  CurrentCall* call = t_currentCall;
  if (call == nullptr) return nullptr;
  if (!call->deferred) {
    call->deferred = std::make_shared<CDeferredReply>();
    call->deferred->m_server = call->server;
    call->deferred->m_connection = call->connection;
    call->deferred->m_type = call->type;
    call->deferred->m_callId = call->callId;
  }
  return call->deferred;
}

CLocalServer::CLocalServer() : CLocalServer(Options()) {}

CLocalServer::CLocalServer(Options options)
    : m_options(options),
      m_context(std::make_unique<QObject>()),
      m_onShutdown([] { QCoreApplication::exit(0); }),
      m_self(std::make_shared<CLocalServer*>(this)) {}

CLocalServer::~CLocalServer() {
  m_self.reset();  // deferred replies completed from here on send nothing
  RevokeClassObjects();
  m_context.reset();  // no timer may call back now
  // Close erases from m_connections, so the ids are gathered before any of them is closed.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, connection] : m_connections) ids.push_back(id);
  m_shutDown = true;  // closing below must not start another shutdown
  for (std::uint64_t id : ids) Close(id);
  m_retired.clear();
}

// The steps that can be refused come before the entry is stored, so a failed registration leaves
// m_classes as it was.
bool CLocalServer::RegisterClassObject(std::string_view clsid, Factory factory, std::string& error) {
  auto entry = std::make_unique<ClassEntry>();
  if (!NormalizeClsid(clsid, entry->clsid)) {
    error = "not a class id: " + std::string(clsid);
    return false;
  }
  for (const auto& existing : m_classes) {
    if (existing->clsid == entry->clsid) {
      error = entry->clsid + " is registered already";
      return false;
    }
  }
  std::filesystem::path folder;
  if (!AutomationRuntimeFolder(folder, error)) return false;
  entry->socketPath = ServerSocketPath(folder, entry->clsid);
  if (!ListenLocal(entry->socketPath, entry->listener, error)) return false;
  entry->factory = std::move(factory);
  ClassEntry* raw = entry.get();
  entry->notifier = std::make_unique<QSocketNotifier>(entry->listener.Get(), QSocketNotifier::Read);
  QObject::connect(entry->notifier.get(), &QSocketNotifier::activated, m_context.get(),
                   [this, raw] { OnAcceptable(*raw); });
  m_classes.push_back(std::move(entry));

  // Started with the first class only. The grace period gives a new server time to get its first
  // caller; after it, a server that never created an object may end as well.
  if (!m_graceStarted) {
    m_graceStarted = true;
    QTimer::singleShot(m_options.startGrace, m_context.get(), [this] {
      m_graceOver = true;
      CheckLifetime();
    });
  }
  return true;
}

void CLocalServer::RevokeClassObjects() {
  for (auto& entry : m_classes) {
    Retire(entry->notifier);
    // While we listened no one else could bind the path, so the file is ours.
    if (entry->listener.Valid()) ::unlink(entry->socketPath.c_str());
    // Closed only after the unlink: the other way round, a new server could take the path in
    // between and lose its socket file to us.
    entry->listener.Reset();
  }
  // Open connections outlive the class: an object already created goes on answering calls, but a
  // null owner refuses new ones. This must precede the clear, which frees the entries that `owner`
  // points to.
  for (auto& [id, connection] : m_connections) connection->owner = nullptr;
  m_classes.clear();
}

// A held lock keeps the server running without connections. Surplus unlocks stop at zero and do
// not cancel a later lock.
void CLocalServer::LockServer(bool lock) {
  if (lock) {
    ++m_locks;
    return;
  }
  if (m_locks > 0) --m_locks;
  CheckLifetime();
}

void CLocalServer::OnAcceptable(ClassEntry& entry) {
  while (AcceptPending(entry)) {
  }
}

// True means "try again", not "a caller was added": it is also returned for a refused peer, an
// interrupted call or an aborted connection. False ends the caller's loop.
bool CLocalServer::AcceptPending(ClassEntry& entry) {
  if (!entry.listener.Valid()) return false;
  const int fd = ::accept4(entry.listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return errno == EINTR || errno == ECONNABORTED;
  UniqueFd socket(fd);
  if (!CheckSocketPeer(socket.Get())) {
    std::fprintf(stderr, "automation: refused a caller of another user on %s\n", entry.clsid.c_str());
    return true;
  }
  auto connection = std::make_unique<Connection>();
  // Ids count up and are not reused, so a late timer cannot hit a newer connection.
  const std::uint64_t id = m_nextId++;
  connection->id = id;
  connection->owner = &entry;
  connection->clsid = entry.clsid;
  connection->fd = std::move(socket);
  connection->reader = std::make_unique<QSocketNotifier>(connection->fd.Get(), QSocketNotifier::Read);
  connection->writer = std::make_unique<QSocketNotifier>(connection->fd.Get(), QSocketNotifier::Write);
  // An idle socket is nearly always writable, so this notifier would fire without pause if left
  // on.
  connection->writer->setEnabled(false);
  QObject::connect(connection->reader.get(), &QSocketNotifier::activated, m_context.get(),
                   [this, id] { OnReadable(id); });
  QObject::connect(connection->writer.get(), &QSocketNotifier::activated, m_context.get(),
                   [this, id] { OnWritable(id); });
  m_connections.emplace(id, std::move(connection));
  // An open connection holds off shutdown, so a caller that connects and creates nothing is
  // dropped after this time.
  QTimer::singleShot(m_options.handshakeTimeout, m_context.get(), [this, id] {
    const auto found = m_connections.find(id);
    if (found != m_connections.end() && !found->second->object) Close(id);
  });
  return true;
}

void CLocalServer::OnReadable(std::uint64_t id) {
  const auto found = m_connections.find(id);
  if (found == m_connections.end()) return;
  Connection& connection = *found->second;
  if (m_inCall) {
    // A member is running a local event loop: this caller waits its turn.
    connection.reader->setEnabled(false);
    m_deferred.push_back(id);
    return;
  }
  char buffer[64 * 1024];
  // At most 16 reads of 64 KiB, 1 MiB in all, per signal, so one busy caller cannot hold the loop;
  // what is left raises the signal again.
  for (int round = 0; round < 16; ++round) {
    const ssize_t got = ::recv(connection.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      connection.frames.Append(buffer, static_cast<std::size_t>(got));
      if (static_cast<std::size_t>(got) < sizeof buffer) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Close(id);  // end of stream or a broken connection: the caller is gone
    return;
  }
  ProcessFrames(connection);
}

// Requests of one connection run strictly in turn: the next starts only when the last reply is
// fully sent and no deferred reply is due. If two requests arrive in one read and the first reply
// gets stuck, the second stays in `frames` until OnWritable calls here again.
void CLocalServer::ProcessFrames(Connection& connection) {
  const std::uint64_t id = connection.id;
  while (!m_inCall && connection.output.empty() && !connection.awaitingReply) {
    wire::Message request;
    const auto result = connection.frames.Next(request);
    if (result == wire::FrameReader::Result::NeedMore) return;
    if (result == wire::FrameReader::Result::Broken) {
      Close(id);
      return;
    }
    wire::Message reply;
    // While busy is set, Close only marks the connection, so it and its object stay alive until
    // the running member has returned.
    connection.busy = true;
    const bool replyNow = Handle(connection, request, reply);
    connection.busy = false;
    if (connection.closeAfter) {
      Close(id);
      return;
    }
    if (!replyNow) continue;  // the member replies later (or replied already)
    Queue(connection, reply);
    if (!Flush(connection)) {
      Close(id);
      return;
    }
  }
}

// Returns true when `reply` is to be sent now, false when the member took a CDeferredReply. Type
// and callId are echoed so that the caller can match the answer to its request.
bool CLocalServer::Handle(Connection& connection, const wire::Message& request, wire::Message& reply) {
  reply.type = static_cast<std::uint8_t>(request.type | wire::kReply);
  reply.callId = request.callId;
  switch (request.type) {
    case wire::kCreate: {
      std::string clsid;
      // A connection gets one object, of the class whose socket it connected to; a second create
      // is refused with E_UNEXPECTED.
      if (connection.object || request.protocol != wire::kProtocolVersion) {
        reply.hr = E_UNEXPECTED;
      } else if (!NormalizeClsid(request.text, clsid) || clsid != connection.clsid ||
                 connection.owner == nullptr || m_shutDown) {
        reply.hr = CLASS_E_CLASSNOTAVAILABLE;
      } else {
        // A factory may run an event loop too, so it is guarded like a member call.
        m_inCall = true;
        connection.object = connection.owner->factory();
        m_inCall = false;
        if (connection.object) {
          ++m_objects;
          m_everCreated = true;
          reply.hr = S_OK;
        } else {
          reply.hr = E_OUTOFMEMORY;
        }
        ResumeDeferred();
      }
      return true;
    }
    case wire::kGetIDsOfNames:
      reply.hr = connection.object ? connection.object->GetIDsOfNames(request.text, reply.dispid) : E_UNEXPECTED;
      return true;
    case wire::kInvoke: {
      if (!connection.object) {
        reply.hr = E_UNEXPECTED;
        return true;
      }
      std::vector<CVariant> args = request.args;
      // reply.type already carries the reply bit, so a deferred reply needs nothing more from the
      // request.
      CurrentCall call{m_self, connection.id, reply.type, reply.callId, nullptr};
      CurrentCall* const outer = t_currentCall;
      t_currentCall = &call;
      m_inCall = true;
      reply.hr = connection.object->Invoke(request.dispid, request.flags, args, reply.result, reply.argErr);
      m_inCall = false;
      t_currentCall = outer;
      // A member that completed its deferred reply at once has queued it.
      if (call.deferred && !call.deferred->m_done) connection.awaitingReply = true;
      ResumeDeferred();
      // False even if the deferred reply is already complete: CompleteDeferred has queued it, and
      // a second reply would overwrite it. What Invoke itself returned is then dropped.
      return !call.deferred;
    }
    default: reply.hr = E_UNEXPECTED; return true;
  }
}

void CLocalServer::CompleteDeferred(CDeferredReply& deferred, HRESULT hr, const CVariant& result) {
  const auto found = m_connections.find(deferred.m_connection);
  if (found == m_connections.end()) return;  // the caller left
  Connection& connection = *found->second;
  wire::Message reply;
  reply.type = deferred.m_type;
  reply.callId = deferred.m_callId;
  reply.hr = hr;
  reply.result = result;
  connection.awaitingReply = false;
  Queue(connection, reply);
  const std::uint64_t id = connection.id;
  // From the loop: the completer may be a member running now, or the code
  // that deferred the reply, and neither expects requests to run inside it.
  QTimer::singleShot(0, m_context.get(), [this, id] {
    // Looked up again because the connection may have closed before the timer ran.
    const auto again = m_connections.find(id);
    if (again == m_connections.end()) return;
    if (again->second->busy) return;  // its Handle is on the stack and goes on by itself
    if (!Flush(*again->second)) {
      Close(id);
      return;
    }
    // Another member is running, so ProcessFrames would stop at once. Requests already read raise
    // no new socket signal, so ResumeDeferred has to pick this connection up.
    if (m_inCall) {
      again->second->reader->setEnabled(false);
      m_deferred.push_back(id);
      return;
    }
    ProcessFrames(*again->second);
  });
}

// Replaces the whole output, so the previous reply must be gone; ProcessFrames ensures this by
// starting no request while output remains.
void CLocalServer::Queue(Connection& connection, const wire::Message& reply) {
  std::string frame = wire::EncodeFrame(reply);
  if (frame.empty()) {  // a result too large for one frame
    wire::Message failure;
    failure.type = reply.type;
    failure.callId = reply.callId;
    failure.hr = E_OUTOFMEMORY;
    frame = wire::EncodeFrame(failure);
  }
  connection.output = std::move(frame);
  connection.outputSent = 0;
}

// True means the connection is still usable, not that everything went out; callers test output for
// that. If 60 of 100 bytes are taken, outputSent is 60 and OnWritable sends the other 40. After
// false the caller must close the connection.
bool CLocalServer::Flush(Connection& connection) {
  while (connection.outputSent < connection.output.size()) {
    // MSG_NOSIGNAL turns a vanished caller into an error return instead of a SIGPIPE that would
    // end the process.
    const ssize_t sent = ::send(connection.fd.Get(), connection.output.data() + connection.outputSent,
                                connection.output.size() - connection.outputSent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      connection.outputSent += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The caller reads slowly: read no more requests until it has this reply.
      connection.reader->setEnabled(false);
      connection.writer->setEnabled(true);
      return true;
    }
    return false;
  }
  connection.output.clear();
  connection.outputSent = 0;
  connection.writer->setEnabled(false);
  connection.reader->setEnabled(true);
  return true;
}

void CLocalServer::OnWritable(std::uint64_t id) {
  const auto found = m_connections.find(id);
  if (found == m_connections.end()) return;
  Connection& connection = *found->second;
  if (!Flush(connection)) {
    Close(id);
    return;
  }
  // Requests read earlier sit in `frames` and raise no readable signal, so they have to be
  // continued from here.
  if (connection.output.empty()) ProcessFrames(connection);
}

void CLocalServer::ResumeDeferred() {
  if (m_deferred.empty()) return;
  std::vector<std::uint64_t> waiting;
  // The list is emptied before the timer runs, so a connection that must wait again joins a fresh
  // one.
  waiting.swap(m_deferred);
  // From the loop, so the caller whose call just ended gets its reply first.
  QTimer::singleShot(0, m_context.get(), [this, waiting] {
    for (std::uint64_t id : waiting) {
      const auto found = m_connections.find(id);
      if (found == m_connections.end()) continue;
      // With a reply still unsent the reader stays off; Flush turns it on when the reply is out.
      if (found->second->output.empty()) found->second->reader->setEnabled(true);
      ProcessFrames(*found->second);
    }
  });
}

void CLocalServer::Close(std::uint64_t id) {
  const auto found = m_connections.find(id);
  if (found == m_connections.end()) return;
  if (found->second->busy) {
    found->second->closeAfter = true;
    return;
  }
  std::unique_ptr<Connection> connection = std::move(found->second);
  // Taken out of the map before the object is destroyed, so a destructor that leads back here
  // finds nothing left to close.
  m_connections.erase(found);
  // Both notifiers are switched off before the descriptor closes, because they must not watch a
  // number the system may hand out again.
  Retire(connection->reader);
  Retire(connection->writer);
  connection->fd.Reset();
  if (connection->object) {
    connection->object.reset();  // the release
    --m_objects;
  }
  CheckLifetime();
}

// Any connection counts, even one without an object. Once an object has been created, the last
// close leads straight to shutdown; before that, only the end of the grace period does.
void CLocalServer::CheckLifetime() {
  if (m_shutDown || !m_connections.empty() || m_locks > 0) return;
  if (m_everCreated || m_graceOver) TryShutdown();
}

void CLocalServer::TryShutdown() {
  if (m_shutDown || m_inCall) return;
  std::vector<std::unique_ptr<FileLock>> locks;
  for (const auto& entry : m_classes) {
    // The same lock ConnectClassServer holds while it connects or starts a server. A zero wait
    // keeps the event loop from blocking, and m_shutdownRetry keeps one retry timer pending at a
    // time.
    auto lock = std::make_unique<FileLock>(entry->socketPath, std::chrono::milliseconds(0));
    if (!lock->Locked()) {
      // A caller is connecting or starting a server: look again shortly.
      if (!m_shutdownRetry) {
        m_shutdownRetry = true;
        QTimer::singleShot(20, m_context.get(), [this] {
          m_shutdownRetry = false;
          CheckLifetime();
        });
      }
      return;
    }
    locks.push_back(std::move(lock));
  }
  // A caller that connected before we held the locks is served.
  bool accepted = false;
  for (const auto& entry : m_classes) {
    while (AcceptPending(*entry)) accepted = true;
  }
  // The connections are tested as well, since AcceptPending also returns true for callers it
  // refused. A caller taken in here leads back to CheckLifetime when it closes.
  if (accepted && !m_connections.empty()) return;
  m_shutDown = true;
  RevokeClassObjects();
  // Released only after the socket files are gone, so the next caller finds no listener and starts
  // a new server instead of reaching this one as it ends.
  locks.clear();
  if (m_onShutdown) m_onShutdown();
}

}  // namespace platform
