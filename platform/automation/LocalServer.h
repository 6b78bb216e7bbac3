#pragma once
// The server half of out-of-process automation: the class-object table of a
// server program (one factory per CLSID, each for multiple use) on the Qt
// event loop of the program's main thread.
//
// Each registered class listens on its per-user socket (LocalSocket.h). A
// caller's connection becomes one object, made by the class's factory when
// the caller asks for it; closing the connection releases the object, so a
// caller that dies releases everything it held. Calls are handled one at a
// time on the main thread; the objects' own Qt events (their sockets and
// timers) are delivered between calls. A connection whose peer is another
// user (not root) is closed at once.
//
// Lifetime, as a local server started for its callers: every connection
// (with or without its object yet) and every LockServer(true) holds the
// server. When the count falls to 0 after an object was made, or when no
// object was made within the start-up grace period, the server stops
// listening and calls its shutdown handler (by default it ends the Qt event
// loop with exit code 0). The stop is done under the class's start lock so
// that a caller either reaches this server before it stops listening or
// finds no socket and starts a new one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/DispatchTable.h"
#include "platform/automation/LocalSocket.h"
#include "platform/automation/WireFormat.h"

class QObject;
class QSocketNotifier;
class QTimer;

namespace platform {

class CLocalServer;

// The reply of a call that a member finishes later, from the event loop (a
// timer, a reply from elsewhere): the member takes it with
// CLocalServer::DeferReply while it runs and returns at once; its caller
// waits for the reply while the server serves every other connection. The
// caller's connection reads no further request meanwhile. When the caller
// leaves first, its object is released as always (which should end whatever
// would have completed the reply) and Complete does nothing.
class CDeferredReply {
 public:
  // Sends `hr` and `result` as the call's reply; only the first call counts.
  // Nothing is sent when the caller has left or the server is gone.
  void Complete(HRESULT hr, const CVariant& result = CVariant());

 private:
  friend class CLocalServer;
  std::weak_ptr<CLocalServer*> m_server;
  std::uint64_t m_connection = 0;
  std::uint8_t m_type = 0;
  std::uint32_t m_callId = 0;
  bool m_done = false;
};

class CLocalServer {
 public:
  using Factory = std::function<std::unique_ptr<CAutomationObject>()>;

  struct Options {
    // End when no object has been made this long after the first class
    // object was registered.
    std::chrono::milliseconds startGrace{60000};
    // A connection must ask for its object within this time.
    std::chrono::milliseconds handshakeTimeout{10000};
  };

  // Needs a QCoreApplication before RegisterClassObject is called.
  CLocalServer();
  explicit CLocalServer(Options options);
  // Revokes the class objects, closes every connection and frees every
  // object. Destroy it before the QCoreApplication.
  ~CLocalServer();
  CLocalServer(const CLocalServer&) = delete;
  CLocalServer& operator=(const CLocalServer&) = delete;

  // Makes `factory` the class object of `clsid` and starts listening for it.
  // False with a reason when the CLSID is no GUID, it is registered already,
  // the socket folder is not safe, or another server listens for the class.
  bool RegisterClassObject(std::string_view clsid, Factory factory, std::string& error);
  // Stops listening for every class (objects that live keep being served).
  void RevokeClassObjects();

  // A lock a caller takes on the server, as on a class object.
  void LockServer(bool lock);
  // Living objects.
  int ObjectCount() const { return m_objects; }
  // Replaces what happens when the server ends (see above).
  void SetShutdownHandler(std::function<void()> handler) { m_onShutdown = std::move(handler); }
  bool IsShutDown() const { return m_shutDown; }

  // Called by a member while a server runs it (inside Invoke): the call's
  // reply is sent when the returned object's Complete is called, not when
  // the member returns. Null outside such a call (a member called directly,
  // in-process), where the member must finish before it returns.
  static std::shared_ptr<CDeferredReply> DeferReply();

 private:
  friend class CDeferredReply;
  struct ClassEntry;
  struct Connection;

  void OnAcceptable(ClassEntry& entry);
  bool AcceptPending(ClassEntry& entry);  // true when a connection was taken
  void OnReadable(std::uint64_t id);
  void OnWritable(std::uint64_t id);
  void ProcessFrames(Connection& connection);
  // False when the member deferred its reply (nothing to send now).
  bool Handle(Connection& connection, const wire::Message& request, wire::Message& reply);
  void CompleteDeferred(CDeferredReply& deferred, HRESULT hr, const CVariant& result);
  void Queue(Connection& connection, const wire::Message& reply);
  bool Flush(Connection& connection);
  void Close(std::uint64_t id);
  void ResumeDeferred();
  void CheckLifetime();
  void TryShutdown();
  void Retire(std::unique_ptr<QSocketNotifier>& notifier);

  Options m_options;
  std::unique_ptr<QObject> m_context;  // owns timers and lambdas' lifetime
  std::vector<std::unique_ptr<ClassEntry>> m_classes;
  std::map<std::uint64_t, std::unique_ptr<Connection>> m_connections;
  std::uint64_t m_nextId = 1;
  int m_objects = 0;
  int m_locks = 0;
  bool m_everCreated = false;
  bool m_graceOver = false;
  bool m_graceStarted = false;
  bool m_inCall = false;
  bool m_shutDown = false;
  bool m_shutdownRetry = false;
  std::vector<std::uint64_t> m_deferred;  // connections that wait for a call to end
  std::vector<std::unique_ptr<QSocketNotifier>> m_retired;  // closed, freed from the loop
  std::function<void()> m_onShutdown;
  // What deferred replies find the server by; reset first when it goes.
  std::shared_ptr<CLocalServer*> m_self;
};

}  // namespace platform
