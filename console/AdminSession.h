#pragma once
// CAdminSession: the console's side of its connection to DictHost on the
// XML-over-TCP transport. It owns the transport in client mode, sends
// requests as they are or numbered, and waits for the server's confirmation
// of a numbered request.
//
// A numbered request carries <session>N</session> right after "<xml>"; the
// server echoes N in "<xml><confirmation .../><session>N</session></xml>".
// A confirmation with a non-zero `errorno` or an `error` text reports a
// failure: the request's Send returns false and the error goes to this
// object's error list (code `errorno`; a positive errorno always queues, so
// callers can show what the server said). Confirmations of numbers never
// sent (or already settled) are ignored.
//
// Waiting never freezes a window: a wait runs the event loop without user
// input (timers, sockets and painting go on) until its condition holds, its
// time-out passes or the connection ends. Everything runs on the thread that
// made the object.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "foundation/CommObserver.h"

class CSocketManager;
class QEventLoop;

class CAdminSession : public CCommObserver {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{15000};
  // The longest message taken from the server (its replies, confirmations
  // and pushes are far shorter); a longer one closes the connection.
  static constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;

  CAdminSession();
  // Closes the connection without notifications.
  ~CAdminSession() override;
  CAdminSession(const CAdminSession&) = delete;
  CAdminSession& operator=(const CAdminSession&) = delete;

  // Drops the transport held so far, makes a new one in client mode with the
  // connection document `config` ("<xml><connection><type port=... server=...
  // >socket</type></connection></xml>") and connects. On failure the
  // transport's errors move into this object's error list, in order. Must not
  // be called from inside one of this object's notifications.
  virtual bool Connect(const std::string& config);
  // Numbers `request` and sends it, then waits for its confirmation (see
  // WaitForConfirmation). A request whose <xml> already has a <session> child
  // keeps that number; otherwise every "<xml>" of it gets
  // "<session>N</session>" after it, N counting from 0 over the object's
  // life. False without a connection (nothing is sent), when the send fails,
  // or when the confirmation does not come or reports a failure.
  virtual bool Send(const std::string& request);
  // Runs the event loop (without user input) until the confirmation of
  // request `number` arrives, the time-out passes or the connection it was
  // sent on closes. True for a confirmation without error. A request that
  // timed out while its connection stays up is remembered as abandoned: its
  // late confirmation reaches OnLateConfirmation.
  virtual bool WaitForConfirmation(const std::string& number);

  // Sends `text` as it is on the connection; false without one.
  bool SendRaw(const std::string& text);
  // Ends every wait now and every later one at once (the program is ending).
  void AbortWaits();
  // Forgets the transport and its connection (no notification).
  void DropConnection();
  bool IsConnected() const { return m_pConnection != nullptr; }

  // Transport notifications.
  void OnConnect(CConnection* connection) override;
  void OnClose(CConnection* connection) override;
  void OnMessage(CConnection* connection, const std::string& text) override;

  // The confirmation time-out (15 s by default).
  void SetTimeout(std::chrono::milliseconds timeout) { m_nTimeout = timeout; }
  std::chrono::milliseconds GetTimeout() const { return m_nTimeout; }
  int GetNextSession() const { return m_nNextSession; }
  // True while a numbered request that timed out may still be confirmed.
  bool HasAbandonedRequests() const { return !m_abandoned.empty(); }
  bool IsAbandoned(const std::string& number) const { return m_abandoned.count(number) != 0; }

 protected:
  // A confirmation for a request whose wait had timed out. The base does nothing.
  virtual void OnLateConfirmation(const std::string& number, bool success) {
    (void)number;
    (void)success;
  }
  // The connection closed with abandoned requests outstanding; their outcome
  // is unknown. The base does nothing.
  virtual void OnAbandonedLost(const std::vector<std::string>& numbers) { (void)numbers; }

  // Runs the event loop without user input until `done()` holds, `timeout`
  // passes, or (with `endWithConnection`) the connection present at the start
  // closes; `tick` (when given) runs every `tickInterval` meanwhile. True when
  // `done()` held at the end.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, bool endWithConnection,
                 const std::function<void()>& tick = {},
                 std::chrono::milliseconds tickInterval = std::chrono::milliseconds(100));
  // True while some wait runs its loop.
  bool IsWaiting() const { return !m_waitLoops.empty(); }
  // Runs `work` from the event loop once no wait runs (at once when none does).
  void RunWhenIdle(std::function<void()> work);
  // The object that timers and deferred calls of this session belong to.
  QObject* Context() { return m_context.get(); }

 private:
  void WakeWaits();
  void FlushIdleWork();

  std::unique_ptr<CSocketManager> m_pManager;
  CConnection* m_pConnection = nullptr;  // owned by m_pManager
  std::uint64_t m_connectionSerial = 0;  // counts connections made
  std::map<std::string, int> m_pending;  // number -> 0 waiting, 1 confirmed, 2 confirmed with an error
  std::set<std::string> m_abandoned;     // numbers whose wait timed out
  int m_nNextSession = 0;
  bool m_aborted = false;  // AbortWaits
  std::chrono::milliseconds m_nTimeout = kDefaultTimeout;
  std::vector<QEventLoop*> m_waitLoops;           // the waits running, innermost last
  std::vector<std::function<void()>> m_idleWork;  // held back until no wait runs
  std::unique_ptr<QObject> m_context;
};
