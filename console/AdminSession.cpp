/*
 * Matches numbered requests with the confirmations that arrive later on the same thread. Send
 * enters the number as waiting and runs a nested event loop; OnMessage, called from within that
 * loop, marks the number and wakes the loop, and the wait then reads and removes the mark. A
 * number that times out moves to the abandoned set, where a late confirmation or the loss of the
 * connection settles it. The connection serial changes whenever a connection comes or goes, which
 * lets a wait notice that its own is gone.
 */
#include "console/AdminSession.h"

#include <algorithm>
#include <cstdint>

#include <QEventLoop>
#include <QTimer>

#include "foundation/SocketManager.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"

namespace {

constexpr int kWaiting = 0;
constexpr int kConfirmed = 1;
constexpr int kFailed = 2;

// The number of an errorno attribute ("" and garbage give 0; one beyond the
// int range gives its bound).
int ErrorNumber(const std::string& text) {
  return static_cast<int>(LeadingNumber(text, INT32_MAX, NumberRule::kAtol));
}

}  // namespace

CAdminSession::CAdminSession() : m_context(std::make_unique<QObject>()) {}

CAdminSession::~CAdminSession() {
  // Cleared first, so an OnClose raised while the transport is torn down would match no connection
  // and return at once.
  m_pConnection = nullptr;
  m_pManager.reset();
}

bool CAdminSession::Connect(const std::string& config) {
  DropConnection();
  m_pManager = std::make_unique<CSocketManager>();
  m_pManager->SetConfig(config);
  // Observing must begin before Connect, since OnConnect is what supplies the connection pointer.
  m_pManager->AddObserver(this);
  const bool connected = m_pManager->Connect();
  if (!connected) {
    while (m_pManager->HasErrors()) {
      AddErrorText(m_pManager->GetFirstError(), m_pManager->GetFirstErrorCode());
      m_pManager->RemoveFirstError();
    }
  }
  return connected;
}

bool CAdminSession::SendRaw(const std::string& text) { return m_pConnection != nullptr && m_pConnection->Send(text); }

void CAdminSession::AbortWaits() {
  m_aborted = true;
  WakeWaits();
}

void CAdminSession::DropConnection() {
  m_pConnection = nullptr;
  ++m_connectionSerial;  // ends the waits on the old connection
  m_pManager.reset();
  if (!m_abandoned.empty()) {
    // The numbers are copied and the set is emptied before the call, so a derived class finds no
    // abandoned requests left and may start anew.
    const std::vector<std::string> lost(m_abandoned.begin(), m_abandoned.end());
    m_abandoned.clear();
    OnAbandonedLost(lost);
  }
  WakeWaits();
}

bool CAdminSession::Send(const std::string& request) {
  if (m_pConnection == nullptr) return false;
  std::string number;
  std::string numbered = request;
  CXmlDoc doc;
  if (doc.SetDoc(request) && doc.FindElem("xml") && doc.FindChildElem("session")) {
    number = doc.GetChildData();
  } else {
    number = std::to_string(m_nNextSession++);
    // With the counter at 0, "<xml><a/></xml>" is sent as "<xml><session>0</session><a/></xml>".
    ReplaceAll(numbered, "<xml>", "<xml><session>" + number + "</session>");
  }
  m_abandoned.erase(number);  // a number used again is waited for anew
  // Entered before sending, so the confirmation is recognised however early it arrives.
  m_pending[number] = kWaiting;
  if (!m_pConnection->Send(numbered)) {
    m_pending.erase(number);
    return false;
  }
  return WaitForConfirmation(number);
}

bool CAdminSession::WaitForConfirmation(const std::string& number) {
  auto state = [&] {
    const auto it = m_pending.find(number);
    return it == m_pending.end() ? kWaiting : it->second;
  };
  const std::uint64_t serial = m_connectionSerial;
  WaitUntil([&] { return state() != kWaiting; }, m_nTimeout, true);
  // Must be read before the entry is erased, because a missing entry reads as still waiting.
  const int result = state();
  m_pending.erase(number);
  // The server may still be at work: its answer is awaited beside the next requests.
  if (result == kWaiting && m_pConnection != nullptr && m_connectionSerial == serial) m_abandoned.insert(number);
  return result == kConfirmed;
}

void CAdminSession::OnConnect(CConnection* connection) {
  m_pConnection = connection;
  ++m_connectionSerial;
  // The server's messages to the console are small and always XML; a longer
  // one, or text that is no message, ends the connection.
  connection->SetMaxMessageSize(kMaxMessageBytes);
  connection->SetCloseOnNonMessage(true);
}

void CAdminSession::OnClose(CConnection* connection) {
  if (connection != m_pConnection) return;
  m_pConnection = nullptr;
  // Moving the serial here as well ends a wait on this connection even if a new one is up before
  // the wait looks again.
  ++m_connectionSerial;
  if (!m_abandoned.empty()) {
    const std::vector<std::string> lost(m_abandoned.begin(), m_abandoned.end());
    m_abandoned.clear();
    OnAbandonedLost(lost);
  }
  WakeWaits();
}

void CAdminSession::OnMessage(CConnection* connection, const std::string& text) {
  (void)connection;
  // A wait looks at its condition again once this notification (and what a
  // derived class does with the message) is over.
  WakeWaits();
  CXmlDoc doc;
  if (!doc.SetDoc(text) || !doc.FindElem("xml") || !doc.FindChildElem("confirmation")) return;
  const std::string error = doc.GetChildAttrib("error");
  const std::string errorNoText = doc.GetChildAttrib("errorno");
  const int errorNo = ErrorNumber(errorNoText);
  const bool failed = errorNo != 0 || !error.empty();
  doc.ResetChildPos();
  const std::string number = doc.FindChildElem("session") ? doc.GetChildData() : std::string();
  if (number.empty()) return;
  const auto pending = m_pending.find(number);
  const bool expected = pending != m_pending.end() || m_abandoned.count(number) != 0;
  // Only the errors of requests sent are kept: confirmations nobody waits
  // for add nothing, however many come.
  if (!expected) return;
  // An errorno of 5 without text is kept with code 5, and a text without errorno with code 0. A
  // negative errorno without text fails the request but adds nothing to the list.
  if (errorNo > 0 || (failed && !error.empty())) AddErrorText(error, static_cast<std::uint32_t>(errorNo));
  if (pending != m_pending.end()) {
    // The entry is only marked here; WaitForConfirmation removes it after reading the result.
    pending->second = failed ? kFailed : kConfirmed;
  } else if (m_abandoned.erase(number) != 0) {
    OnLateConfirmation(number, !failed);
  }
}

bool CAdminSession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                              bool endWithConnection, const std::function<void()>& tick,
                              std::chrono::milliseconds tickInterval) {
  if (done() || m_aborted) return done();
  const std::uint64_t serial = m_connectionSerial;
  if (endWithConnection && m_pConnection == nullptr) return false;
  auto connectionGone = [&] { return endWithConnection && (m_pConnection == nullptr || m_connectionSerial != serial); };

  QEventLoop loop;
  bool timedOut = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    // The flag is needed because the loop is also quit by messages and closings, which do not end
    // the wait by themselves.
    timedOut = true;
    loop.quit();
  });
  QTimer ticker;
  if (tick) {
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] { tick(); });
    ticker.start(tickInterval);
  }
  // Started once for the whole wait; being woken and running the loop again does not extend the
  // time.
  deadline.start(timeout);
  // From here WakeWaits reaches this loop, and each wake makes the conditions below be checked
  // again. Waits can nest: an outer one whose condition holds returns only after the inner loops
  // have ended.
  m_waitLoops.push_back(&loop);
  while (!done() && !timedOut && !connectionGone() && !m_aborted) loop.exec(QEventLoop::ExcludeUserInputEvents);
  m_waitLoops.erase(std::find(m_waitLoops.begin(), m_waitLoops.end(), &loop));
  if (m_waitLoops.empty() && !m_idleWork.empty()) {
    // Deferred so that the work runs after this wait has returned to its caller. As m_context is
    // the receiver, the call is dropped if the session is destroyed first.
    QTimer::singleShot(0, m_context.get(), [this] { FlushIdleWork(); });
  }
  return done();
}

void CAdminSession::WakeWaits() {
  for (QEventLoop* loop : m_waitLoops) loop->quit();
}

void CAdminSession::RunWhenIdle(std::function<void()> work) {
  if (m_waitLoops.empty()) {
    // Even with no wait running, the work starts from the event loop and not inside this call.
    QTimer::singleShot(0, m_context.get(), std::move(work));
  } else {
    m_idleWork.push_back(std::move(work));
  }
}

void CAdminSession::FlushIdleWork() {
  if (!m_waitLoops.empty()) return;  // a wait began meanwhile; its end flushes again
  std::vector<std::function<void()>> work;
  // Swapped out first, so work that an item queues does not change the list being run.
  work.swap(m_idleWork);
  for (std::function<void()>& item : work) item();
}
