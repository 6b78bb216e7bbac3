#pragma once
// CServerSession: the quick-search tool's session with its search backend
// and the rules of what may run when.
//
// - The session opens at the first search (Connect) and closes 30 s after
//   the last search, paste-back or minimise (timer 2, TIMER_DISCONNECT,
//   restarted by RestartDisconnectTimer), and at the end.
// - One request at a time: a request runs aside (the host's RunRequest)
//   while the event loop goes on; meanwhile no other request, capture or
//   paste-back starts (IsInRequest).
// - A capture or a paste-back (a flow: BeginFlow ... EndFlow) pumps the
//   event loop while it waits; meanwhile no second flow starts (IsBusy).
// - The end: OnExit logs out when nothing runs; else the exit waits (a
//   request is cancelled) and FinishPendingExit, which each flow and search
//   calls when it is done, logs out and ends the program through the view.
//   The logout at the end is bounded to a few seconds (the backend's
//   DisconnectForExit). OnTerminate (the session ends) is OnExit, and from
//   then on nothing more is shown or searched (IsTerminating).
//
// CQuickSearchModel owns one session and gives it its window and itself as
// the host (trace lines); both must outlive the session.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quicksearch/QuickSearchView.h"
#include "quicksearch/SearchBackend.h"

class CServerSession {
 public:
  static constexpr int TIMER_DISCONNECT = 2;
  static constexpr int kDisconnectMs = 30000;

  CServerSession(IQuickSearchView& view, CSearchHost& host) : m_view(view), m_host(host) {}
  CServerSession(const CServerSession&) = delete;
  CServerSession& operator=(const CServerSession&) = delete;

  void SetBackend(std::unique_ptr<CSearchBackend> backend) { m_backend = std::move(backend); }
  CSearchBackend* GetBackend() const { return m_backend.get(); }

  // ---- the session (each false without a backend or while a request runs)
  bool Connect();
  // The logout; the next search starts a new session.
  bool Disconnect();
  bool SendSearch(const std::string& searchWord, const std::string& likePattern,
                  std::vector<CResultEntry>& results);
  // A search may start now: no request runs and the tool is not ending.
  bool CanStartRequest() const { return !m_bInRequest && !m_bExiting && !m_bTerminating; }
  // The 30 s to the logout start again.
  void RestartDisconnectTimer();
  // Timer 2: the logout.
  void OnDisconnectTimer();

  // ---- flows
  // A capture or paste-back starts: false (nothing changes) while another
  // one or a request runs, or the tool is ending.
  bool BeginFlow();
  void EndFlow() { m_bBusy = false; }

  // ---- the end
  // The exit command: true when the program may end now (after the logout).
  bool OnExit();
  bool OnTerminate();
  // Ends the program when an exit waited for what has just finished.
  void FinishPendingExit();

  bool IsBusy() const { return m_bBusy; }
  bool IsInRequest() const { return m_bInRequest; }
  bool IsConnected() const { return m_bConnected; }
  bool IsTerminating() const { return m_bTerminating; }

 private:
  // The logout at the program's end.
  void DisconnectForExit();
  // Runs one call of the backend, marked as the request under way.
  bool CallBackend(const std::function<bool()>& call);

  IQuickSearchView& m_view;
  CSearchHost& m_host;
  std::unique_ptr<CSearchBackend> m_backend;
  bool m_bConnected = false;
  bool m_bBusy = false;
  bool m_bInRequest = false;
  bool m_bExitPending = false;
  bool m_bExiting = false;
  bool m_bTerminating = false;
};
