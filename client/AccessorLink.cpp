/*
 * Runs the client's dealings with the accessor object and turns each outcome into a dialog state,
 * an error dialog and a result for the caller. One flag, m_requestUnderWay, is claimed by
 * BeginRequest before a request goes out; going offline through SetState gives it back, and a
 * success path clears it itself. RunLogin walks the whole path alone, while other requests pass
 * through RequestSent, WaitForAnswer and RequestFailed. LastCallFailed is asked after accessor
 * calls because a plain result cannot tell a failed call from a real answer.
 */
#include "client/AccessorLink.h"

#include <cstdio>

#include "client/ClientStrings.h"
#include "client/DisplayText.h"
#include "client/SearchReply.h"
#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "platform/automation/Variant.h"

namespace {

// The accessor's error for a language whose dictionaries did not open.
constexpr int kLanguageInitError = 515;

}  // namespace

CAccessorLink::CAccessorLink(IClientMainView& view, ICOMConnectionDriver& accessor, IClientClock& clock,
                             const std::string& uiLanguage, IAccessorLinkEvents& events)
    : m_view(view), m_accessor(accessor), m_clock(clock), m_uiLanguage(uiLanguage), m_events(events) {}

std::string CAccessorLink::Text(std::uint32_t id) const { return client::ClientText(id, m_uiLanguage); }

// ---------------------------------------------------------------- connection

bool CAccessorLink::Connect(IProgramStarter& starter, const std::string& programFolder) {
  // Kept even when connecting fails; ShowLoginErrors looks for the key file relative to this
  // folder.
  m_programFolder = programFolder;
  const CAccessorConnector::Result created = CAccessorConnector::Connect(m_accessor, m_clock, starter, programFolder);
  if (!created.created) {
    char code[16];
    // The cast prints the code as unsigned hex, so E_FAIL shows as "80004005"; those eight digits
    // and the terminator fit the buffer.
    std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(created.error));
    CErrorDialogContent content;
    content.hasTitle = true;
    content.title = Text(client::IDS_ERROR_TITLE);
    content.message = Text(client::IDS_INIT_FAILED) + "\n\n" + platform::HResultText(created.error) + " (" + code + ")";
    content.german = GermanUi();
    m_view.ShowErrorDialog(content);
    return false;
  }
  // ShowLoginErrors compares this edition with "EP", so Connect has to succeed before Login for
  // the key file message to be possible.
  m_edition = m_accessor.GetAppType();
  m_view.OnFeaturesChanged();
  return true;
}

void CAccessorLink::Login() {
  // Set before the attempt, so a login that fails now is still repeated by the poll.
  m_autoLogin = true;
  m_loginRefused = !RunLogin(false);
  // The poll runs from now on, also offline: it brings the client back.
  m_view.StartTimer(TIMER_CONNECTIONPOLL, 10000);
}

bool CAccessorLink::RunLogin(bool quiet) {
  if (!BeginRequest()) return false;
  SetState(STATE_CONNECTING);
  m_view.SetWaitCursor(true);
  // The state changes before the dialog, so the window has been told and the wait cursor is off by
  // the time the message shows.
  const auto fail = [&](const std::string& shown) {
    SetState(STATE_OFFLINE);
    if (!quiet && !shown.empty()) ShowError(shown, 0, false);
    m_requestUnderWay = false;
    m_view.SetWaitCursor(false);
    return false;
  };
  const std::string error = m_accessor.Login("book");
  // Asked before the text is looked at: a failed call returns an empty string, which would
  // otherwise pass for an accepted request.
  if (m_accessor.LastCallFailed()) return fail(Text(client::IDS_CONNECTION_LOST));
  if (!error.empty()) {
    SetState(STATE_OFFLINE);
    if (!quiet) ShowLoginErrors(error);
    m_requestUnderWay = false;
    m_view.SetWaitCursor(false);
    return false;
  }
  // No error check is passed here, unlike in WaitForAnswer: a queued server message must not cut
  // the login short. The queue is sorted into news and failures after the wait.
  const WaitOutcome outcome = WaitForRequest(
      m_clock, [this] { return m_accessor.GetLoginFinished(); }, {}, [this] { return m_accessor.LastCallFailed(); });
  if (outcome == WaitOutcome::CALL_FAILED) return fail(Text(client::IDS_CONNECTION_LOST));
  // Server messages without an error number are news, not failures.
  while (m_accessor.GetHasErrors() != 0 && !m_accessor.LastCallFailed()) {
    const std::string e = m_accessor.GetLastError();
    // The first numbered error stays in the queue, and the check after the loop then fails the
    // login with it.
    if (GetErrorNumber(e) != 0) break;
    if (!quiet) ShowError(SelectLanguagePart(e, m_uiLanguage), 0, false, Text(client::IDS_SERVER_MESSAGE).c_str());
    m_accessor.RemoveLastError();
  }
  if (m_accessor.LastCallFailed()) return fail(Text(client::IDS_CONNECTION_LOST));
  // A numbered error fails the login even when the wait finished, and it is checked before the
  // timeout so that the specific reason is shown instead of "no answer".
  if (m_accessor.GetHasErrors() != 0) {
    const std::string e = m_accessor.GetLastError();
    m_accessor.RemoveLastError();
    return fail(SelectLanguagePart(e, m_uiLanguage));
  }
  if (outcome == WaitOutcome::TIMED_OUT) return fail(Text(client::IDS_NO_ANSWER));

  m_events.OnLoginAccepted();
  // The claim is released before OnLoggedIn, so that handler can begin a request of its own;
  // OnLoginAccepted still runs with the claim held.
  m_requestUnderWay = false;
  SetState(STATE_READY);
  m_view.SetWaitCursor(false);
  m_events.OnLoggedIn();
  return true;
}

void CAccessorLink::Logout() {
  // Cleared first, so no later poll logs in again; the state goes offline even when the accessor
  // returns an error text.
  m_autoLogin = false;
  const std::string error = m_accessor.Logout();
  if (!error.empty()) ShowError(SelectLanguagePart(error, m_uiLanguage), 0, false);
  SetState(STATE_OFFLINE);
}

void CAccessorLink::PollConnection() {
  if (IsBusy()) return;
  if (m_state != STATE_READY) {
    if (!m_autoLogin) return;
    // An accessor that ended is started again through its registration.
    if (!m_accessor.HasObject() && !m_accessor.Create(nullptr)) return;
    // A request that timed out leaves the state offline although the connection and the login may
    // still be alive. In that case the state is simply restored, without a new login and without
    // OnLoggedIn.
    if (m_accessor.GetIsConnected() != 0 && !m_accessor.LastCallFailed() && m_state == STATE_OFFLINE &&
        m_accessor.GetLoginFinished() != 0) {
      SetState(STATE_READY);
      return;
    }
    RunLogin(true);
    return;
  }
  if (m_accessor.GetIsConnected() == 0 || m_accessor.LastCallFailed()) {
    ConnectionLost();
    return;
  }
  const bool userDic = m_accessor.GetUserDicEnabled() != 0;
  // The window is told only when the switch changes. The field starts as true, so a first poll
  // that reads 0 counts as a change.
  if (userDic != m_userDicEnabled) {
    m_userDicEnabled = userDic;
    m_view.OnFeaturesChanged();
  }
  if (m_accessor.GetBookEnabled() == 0 && !m_accessor.LastCallFailed()) {
    // The timer and the automatic login are stopped before the message, so the poll does not come
    // round again while the dialog is open.
    m_view.KillTimer(TIMER_CONNECTIONPOLL);
    m_autoLogin = false;
    ShowError(Text(client::IDS_SERVER_MESSAGE) + "\n" + Text(client::IDS_CLIENT_REJECTED), 0, false);
    m_view.EndDialog(ID_CANCEL);
    return;
  }
  if (m_accessor.GetMacrosEnabled() == 0 && !m_accessor.LastCallFailed() && m_quickSearch != nullptr &&
      m_quickSearch->IsQuickSearchRunning()) {
    m_quickSearch->StopQuickSearch();
  }
}

// Stores the state before telling the window, so a handler that asks State() gets the new value.
// Only STATE_OFFLINE releases the request claim; STATE_READY leaves it alone, which is why
// RunLogin clears it separately.
void CAccessorLink::SetState(int state) {
  m_state = state;
  if (state == STATE_READY) {
    m_view.StartTimer(TIMER_CONNECTIONPOLL, 10000);
    m_view.SetWaitCursor(false);
  } else if (state == STATE_CONNECTING) {
    m_view.SetWaitCursor(true);
  } else if (state == STATE_OFFLINE) {
    m_requestUnderWay = false;
    m_view.SetWaitCursor(false);
  }
  m_view.OnStateChanged(state);
  m_view.OnStatusChanged();
}

// ------------------------------------------------------------------ requests

bool CAccessorLink::BeginRequest() {
  // Under CEventLoopClock timers and posted events still run during a wait, so a second request
  // can be attempted from inside the first; it is turned away here.
  if (m_requestUnderWay) return false;
  m_requestUnderWay = true;
  return true;
}

bool CAccessorLink::RequestSent(const std::string& error) {
  if (m_accessor.LastCallFailed()) {
    ConnectionLost();
    return false;
  }
  if (!error.empty()) {
    SetState(STATE_OFFLINE);
    ShowError(SelectLanguagePart(error, m_uiLanguage), 0, false);
    return false;
  }
  return true;
}

WaitOutcome CAccessorLink::WaitForAnswer(const std::function<std::int32_t()>& finished) {
  // Error replies set no completion, so queued errors end the wait as well.
  return WaitForRequest(m_clock, finished, [this] { return m_accessor.GetHasErrors(); },
                        [this] { return m_accessor.LastCallFailed(); });
}

// Must not be given FINISHED, which would be treated as a failure. Queued errors and a timeout
// share one path: the queue is read again, so an error that arrived just after the last poll is
// shown instead of "no answer".
bool CAccessorLink::RequestFailed(WaitOutcome outcome) {
  if (outcome == WaitOutcome::CALL_FAILED) {
    ConnectionLost();
    return false;
  }
  SetState(STATE_OFFLINE);
  if (m_accessor.GetHasErrors() != 0 && !m_accessor.LastCallFailed()) {
    ShowOldestError();
  } else {
    ShowError(Text(client::IDS_NO_ANSWER), 0, false);
  }
  return false;
}

void CAccessorLink::ConnectionLost() {
  SetState(STATE_OFFLINE);
  ShowError(Text(client::IDS_CONNECTION_LOST), 0, false);
}

// ------------------------------------------------------------------ messages

void CAccessorLink::ShowError(const std::string& text, int code, bool select, const char* title) {
  // Each message gets its own dialog. The loop copies the message because one shown whole is moved
  // into the dialog's content.
  for (std::string message : SplitErrorMessages(text)) {
    CErrorDialogContent content;
    content.message = select ? SelectLanguagePart(message, m_uiLanguage) : std::move(message);
    content.code = code;
    content.german = GermanUi();
    if (title != nullptr) {
      content.hasTitle = true;
      content.title = title;
    }
    // A failed call gives empty lines, so a dead accessor still lets the message show.
    if (m_accessor.HasObject()) {
      content.contactName = m_accessor.GetSAName();
      content.contactPhone = m_accessor.GetSAPhone();
      content.contactEmail = m_accessor.GetSAEmail();
    }
    m_view.ShowErrorDialog(content);
  }
}

void CAccessorLink::ShowLoginErrors(const std::string& errors) {
  // In the workstation edition the dictionaries open in the accessor, with
  // the key file beside it: when that cannot be read, the languages' failures
  // say nothing the user can act on, so the file and what to do are said
  // once in their place.
  std::string others;
  bool languagesFailed = false;
  for (const std::string& message : SplitErrorMessages(errors)) {
    if (GetErrorNumber(message) == kLanguageInitError) {
      languagesFailed = true;
    } else {
      // Joined without a separator, since ShowError splits the text into messages again.
      others += message;
    }
  }
  std::string keyFile;
  // An empty key together with a file name means the file was identified but gave no key. Without
  // a name there is nothing to point the user to, and the errors are shown as they came.
  if (m_edition == "EP" && languagesFailed &&
      LoadContentKey({JoinPath(m_programFolder, "../Server", true)}, keyFile).empty() && !keyFile.empty()) {
    CErrorDialogContent content;
    content.hasTitle = true;
    content.title = Text(client::IDS_ERROR_TITLE);
    FormatPrintfRuntime(Text(client::IDS_KEY_UNREADABLE), content.message, keyFile);
    content.german = GermanUi();
    m_view.ShowErrorDialog(content);
    if (!others.empty()) ShowError(others, 1, true);
    return;
  }
  // Each error document shows its language part, not its XML.
  ShowError(errors, 1, true);
}

// Handles one entry per call; further errors stay queued in the accessor.
void CAccessorLink::ShowOldestError() {
  const std::string e = m_accessor.GetLastError();
  ShowError(SelectLanguagePart(e, m_uiLanguage), 0, false);
  m_accessor.RemoveLastError();
}
