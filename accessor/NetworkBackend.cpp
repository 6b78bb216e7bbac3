/*
 * Turns the events of a socket manager into queued replies and sends commands over its connection.
 * Init builds a fresh manager and connects; OnConnect stores the connection that Init and Execute
 * then send on. m_connection is the sole sign of being connected, and OnClose clears it.
 */
#include "accessor/NetworkBackend.h"

#include "foundation/SocketManager.h"
#include "foundation/XmlDoc.h"

CNetworkBackend::CNetworkBackend(CResultSink* owner) : CBackend(owner) {}

CNetworkBackend::~CNetworkBackend() {
  // The manager closes its connections without telling its observers.
  m_connection = nullptr;
  m_socketManager.reset();
}

bool CNetworkBackend::Init(const std::string& sessionId, const std::string& configuration) {
  CBackend::Init(sessionId, configuration);
  m_server.clear();
  CXmlDoc doc;
  doc.SetDoc(configuration);
  if (doc.FindElem("xml") && doc.FindChildElem("connection") && doc.IntoElem()) {
    doc.ResetChildPos();
    if (doc.FindChildElem("type")) m_server = doc.GetChildAttrib("server");
  }
  m_connection = nullptr;
  m_socketManager.reset();
  m_socketManager = std::make_unique<CSocketManager>();
  m_socketManager->SetConfig(configuration);
  // Observing has to start before Connect, since the check below relies on OnConnect having set
  // m_connection by the time Connect returns.
  m_socketManager->AddObserver(this);
  m_socketManager->Connect();
  if (m_connection == nullptr) {
    while (m_socketManager->HasErrors()) {
      AddErrorText(m_socketManager->GetFirstError(), m_socketManager->GetFirstErrorCode());
      m_socketManager->RemoveFirstError();
    }
    if (Owner() != nullptr) Owner()->OnConnectFailed();
    return false;
  }
  const std::string login = "<xml><command type=\"login\" app=\"book\" session=\"" + XmlEscape(sessionId) +
                            "\" ip=\"" + XmlEscape(m_server) + "\"></command></xml>";
  return m_connection->Send(login);
}

bool CNetworkBackend::Execute(const std::string& command) {
  if (m_connection == nullptr) return false;
  return m_connection->Send(command);
}

void CNetworkBackend::OnConnect(CConnection* connection) { m_connection = connection; }

void CNetworkBackend::OnClose(CConnection* connection) {
  // The close of a connection other than the current one must not end the current one.
  if (connection != m_connection) return;
  m_connection = nullptr;
  QueueReply(kConnectionAborted);
}

void CNetworkBackend::OnMessage(CConnection* connection, const std::string& text) {
  (void)connection;
  CXmlDoc doc;
  // Text that does not parse or lacks an <xml> element is dropped; the rest is queued unchanged.
  if (doc.SetDoc(text) && doc.FindElem("xml")) QueueReply(text);
}
