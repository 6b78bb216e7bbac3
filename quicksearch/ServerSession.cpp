/*
 * Runs the backend's calls one at a time and decides when the program may end. CallBackend marks
 * the call under way, BeginFlow and EndFlow mark a capture or paste-back, and either mark holds
 * back the exit. An exit held back is only noted; FinishPendingExit carries it out once both marks
 * are gone. The flags are plain booleans without a lock, which fits use from one thread only.
 */
#include "quicksearch/ServerSession.h"

bool CServerSession::Connect() {
  m_host.Trace("CKelmoradOfficeIntDlg::Connect entered");
  m_bConnected = m_backend != nullptr && !m_bInRequest && CallBackend([this] { return m_backend->Connect(); });
  m_host.Trace("CKelmoradOfficeIntDlg::Connect exit");
  return m_bConnected;
}

bool CServerSession::Disconnect() {
  m_host.Trace("CKelmoradOfficeIntDlg::Disconnect entered");
  // Not in the middle of another request (the time-out of the session while
  // a search waits): the search starts the session's time again.
  if (m_bInRequest) {
    m_host.Trace("CKelmoradOfficeIntDlg::Disconnect exit, a request is running");
    return false;
  }
  const bool result = m_backend != nullptr && CallBackend([this] { return m_backend->Disconnect(); });
  // Cleared whatever the logout returned, so a failed logout still counts as a closed session.
  m_bConnected = false;
  m_host.Trace("CKelmoradOfficeIntDlg::Disconnect exit");
  return result;
}

bool CServerSession::SendSearch(const std::string& searchWord, const std::string& likePattern,
                                std::vector<CResultEntry>& results) {
  m_host.Trace("CKelmoradOfficeIntDlg::SendSearch entered");
  const bool result = m_backend != nullptr && !m_bInRequest &&
                      CallBackend([&] { return m_backend->SendSearch(searchWord, likePattern, results); });
  m_host.Trace("CKelmoradOfficeIntDlg::SendSearch exit");
  return result;
}

void CServerSession::RestartDisconnectTimer() {
  m_view.KillTimer(TIMER_DISCONNECT);
  m_view.SetTimer(TIMER_DISCONNECT, kDisconnectMs);
}

void CServerSession::OnDisconnectTimer() {
  m_host.Trace("got timer TIMER_DISCONNECT");
  // Stopped first, so the timer fires once for each restart.
  m_view.KillTimer(TIMER_DISCONNECT);
  Disconnect();
}

bool CServerSession::BeginFlow() {
  if (m_bBusy || m_bInRequest || m_bExiting) return false;
  m_bBusy = true;
  return true;
}

bool CServerSession::OnExit() {
  // A request in flight is cut short: the program ends once it is back.
  if (m_bInRequest && m_backend != nullptr) {
    m_host.Trace("exit: cancelling the request in flight");
    m_backend->Cancel();
  }
  // Asked again while the logout of the end runs: that cancel is all.
  if (m_bExiting) return false;
  if (m_bBusy || m_bInRequest) {
    m_bExitPending = true;
    return false;
  }
  DisconnectForExit();
  return true;
}

bool CServerSession::OnTerminate() {
  m_host.Trace("the tool is asked to end");
  m_bTerminating = true;
  return OnExit();
}

void CServerSession::FinishPendingExit() {
  if (!m_bExitPending || m_bBusy || m_bInRequest) return;
  // Cleared before the logout, so a nested call during it returns at the first line and cannot log
  // out twice.
  m_bExitPending = false;
  DisconnectForExit();
  m_view.EndDialog();
}

void CServerSession::DisconnectForExit() {
  // Set before the backend is called, because BeginFlow and CanStartRequest must already refuse
  // while the logout waits. It is not reset: after this the session is only good for ending.
  m_bExiting = true;
  m_host.Trace("CKelmoradOfficeIntDlg::Disconnect entered");
  if (m_backend != nullptr) CallBackend([this] { return m_backend->DisconnectForExit(); });
  m_bConnected = false;
  m_host.Trace("CKelmoradOfficeIntDlg::Disconnect exit");
}

bool CServerSession::CallBackend(const std::function<bool()>& call) {
  m_bInRequest = true;
  const bool result = call();
  m_bInRequest = false;
  return result;
}
