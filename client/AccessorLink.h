#pragma once
// CAccessorLink: the main model's link to the accessor object. It owns the
// dialog state (STATE_OFFLINE, STATE_CONNECTING, STATE_READY), the login and
// the logout, the connection poll (a lost connection, the user-dictionary,
// book and macros switches, and the quiet login again while offline that
// brings the client back with its server), the rule of one request at a time
// and the waits for it, and the error dialogs of failed requests and of the
// accessor's queued errors.
//
// CClientMainModel owns one link and gives it the window (IClientMainView),
// the accessor driver, the clock, its interface language and itself as
// IAccessorLinkEvents; all of them must outlive the link. The search session
// and the user-words sender run their requests through the link:
//
//   if (!link.BeginRequest()) return false;       // one at a time
//   if (!link.RequestSent(accessor.Search(...))) return false;
//   WaitOutcome outcome = link.WaitForAnswer(...);
//   if (outcome != WaitOutcome::FINISHED) return link.RequestFailed(outcome);
//   ...
//   link.EndRequest();
//
// Every failure on that path sets STATE_OFFLINE (which ends the request) and
// shows why.
#include <cstdint>
#include <functional>
#include <string>

#include "client/AccessorConnector.h"
#include "client/ClientClock.h"
#include "client/ClientMainView.h"
#include "client/ComConnectionDriver.h"
#include "client/UserDicServices.h"

// What the link tells its owner about a login.
class IAccessorLinkEvents {
 public:
  virtual ~IAccessorLinkEvents() = default;
  // The server accepted a login; the state becomes STATE_READY right after
  // (the window title takes the accessor's names here).
  virtual void OnLoginAccepted() = 0;
  // A login made the state STATE_READY.
  virtual void OnLoggedIn() = 0;
};

class CAccessorLink {
 public:
  // `uiLanguage` is the owner's interface language, read whenever a message
  // is shown. The state starts as none of the three (-1).
  CAccessorLink(IClientMainView& view, ICOMConnectionDriver& accessor, IClientClock& clock,
                const std::string& uiLanguage, IAccessorLinkEvents& events);
  CAccessorLink(const CAccessorLink&) = delete;
  CAccessorLink& operator=(const CAccessorLink&) = delete;

  // ---- start-up and connection
  // Creates the accessor object (see CAccessorConnector). On failure shows
  // the error dialog 10210/10209 with the failure's description and code and
  // returns false; on success reads the edition.
  bool Connect(IProgramStarter& starter, const std::string& programFolder);
  // The quick-search program the poll stops when macros are switched off;
  // null (the default) for none. It must outlive the link.
  void SetQuickSearchControl(IQuickSearchControl* control) { m_quickSearch = control; }
  // Logs in with "book" (see RunLogin) and starts the connection poll, which
  // from then on runs also offline.
  void Login();
  // The last Login was refused (the user was told why); the poll's quiet
  // logins do not change it.
  bool LoginRefused() const { return m_loginRefused; }
  // Logs out (STATE_OFFLINE); the poll no longer logs in again.
  void Logout();
  // The connection poll: in STATE_READY it checks the connection (lost:
  // STATE_OFFLINE and "Connection to server lost!"), the user-dictionary
  // switch, the book switch (off: the message, and the window ends) and the
  // macros switch (off: the quick search is stopped). Offline it logs in
  // again quietly, so the client recovers once the server is back. Nothing
  // while IsBusy().
  void PollConnection();
  // Sets the state: STATE_READY starts the poll timer, STATE_OFFLINE ends
  // the request under way; the window is told.
  void SetState(int state);
  int State() const { return m_state; }
  bool Ready() const { return m_state == STATE_READY; }

  // ---- requests
  // Marks a request under way; false (nothing changed) when one already is.
  bool BeginRequest();
  // Ends the request under way.
  void EndRequest() { m_requestUnderWay = false; }
  bool RequestUnderWay() const { return m_requestUnderWay; }
  // A modal command (the user-dictionary or settings dialog) runs: while it
  // does, the connection poll and the new-version note wait (the command's
  // own requests still run).
  void SetBusy(bool busy) { m_modalBusy = busy; }
  // A request is under way or a modal command runs.
  bool IsBusy() const { return m_requestUnderWay || m_modalBusy; }
  // After a request method with its error text: true when the request went
  // out; otherwise the failure is shown (STATE_OFFLINE) and the result is
  // false.
  bool RequestSent(const std::string& error);
  // Waits for a search or change request by the wait rule (ClientClock.h);
  // queued errors end the wait as well.
  WaitOutcome WaitForAnswer(const std::function<std::int32_t()>& finished);
  // Finishes a wait that did not end with the request finished: STATE_OFFLINE
  // and the reason shown. Returns false.
  bool RequestFailed(WaitOutcome outcome);
  // The accessor failed below the object, or says the connection is gone:
  // STATE_OFFLINE and "Connection to server lost!".
  void ConnectionLost();

  // ---- messages
  // Shows `text` message by message (SplitErrorMessages), each reduced to
  // its language part with `select`, with `code` (0: none), the title
  // `title` (null: the template's) and the administrator contact.
  void ShowError(const std::string& text, int code, bool select, const char* title = nullptr);
  // Shows the oldest queued error (reduced to its language part) and removes it.
  void ShowOldestError();

  // ---- what the accessor said
  // The edition ("EP", "NW" or "WEB"; empty before Connect succeeded).
  const std::string& Edition() const { return m_edition; }
  // The accessor's user-dictionary switch as last polled (on at first).
  bool UserDictionaryEnabled() const { return m_userDicEnabled; }

 private:
  // Logs in: STATE_CONNECTING, the request, the wait, server messages
  // without an error number shown as "Message from server", then
  // STATE_READY or STATE_OFFLINE with the error shown (nothing shown when
  // `quiet`). False when no login was made.
  bool RunLogin(bool quiet);
  // The errors of a refused login (an error text of the accessor's Login),
  // each shown as ShowError does; in the workstation edition, when the
  // dictionaries' key file beside the accessor cannot be read, that file and
  // what to do are shown once in place of the languages' failures
  // (the accessor's error 515) it causes.
  void ShowLoginErrors(const std::string& errors);
  std::string Text(std::uint32_t id) const;
  bool GermanUi() const { return m_uiLanguage == "DE"; }

  IClientMainView& m_view;
  ICOMConnectionDriver& m_accessor;
  IClientClock& m_clock;
  const std::string& m_uiLanguage;
  IAccessorLinkEvents& m_events;
  IQuickSearchControl* m_quickSearch = nullptr;

  int m_state = -1;
  bool m_requestUnderWay = false;
  bool m_modalBusy = false;
  bool m_autoLogin = true;  // offline, the poll logs in again (until a logout)
  bool m_userDicEnabled = true;
  bool m_loginRefused = false;
  std::string m_edition;
  std::string m_programFolder;  // the client's, as Connect was given it
};
