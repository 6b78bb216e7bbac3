#pragma once
// The network backend: a TCP client of DictHost. It logs in with the
// object's session id and forwards every command; the server's replies come
// back on the connection from the event loop. When the connection closes
// (the server ended, restarted or vanished) the owner hears a
// "connectionaborted" reply at once, and later commands fail at once. A
// backend never reconnects; the caller logs in again.
#include <memory>
#include <string>

#include "accessor/Backend.h"
#include "foundation/CommObserver.h"

class CSocketManager;

class CNetworkBackend : public CBackend, public CCommObserver {
 public:
  // The reply queued when the connection closes; it never travels on the wire.
  static constexpr const char* kConnectionAborted = "<xml><system type=\"connectionaborted\"></system></xml>";

  explicit CNetworkBackend(CResultSink* owner);
  // Closes the connection without a "connectionaborted" reply.
  ~CNetworkBackend() override;

  // Connects to the server of the configuration's <connection><type> element
  // and sends the login document. False when no connection was made (the
  // transport's errors are in the list and the owner hears OnConnectFailed)
  // or the login could not be sent.
  bool Init(const std::string& sessionId, const std::string& configuration) override;
  // Sends `command` on the connection; false without one.
  bool Execute(const std::string& command) override;

  bool HasErrors() override { return CErrorList::HasErrors(); }
  std::string GetFirstError() override { return CErrorList::GetFirstError(); }
  std::uint32_t GetFirstErrorCode() override { return CErrorList::GetFirstErrorCode(); }
  void RemoveFirstError() override { CErrorList::RemoveFirstError(); }

  void OnConnect(CConnection* connection) override;
  void OnClose(CConnection* connection) override;
  void OnMessage(CConnection* connection, const std::string& text) override;

  bool IsConnected() const { return m_connection != nullptr; }
  const std::string& GetServer() const { return m_server; }

 private:
  std::unique_ptr<CSocketManager> m_socketManager;
  CConnection* m_connection = nullptr;  // owned by the manager
  std::string m_server;
};
