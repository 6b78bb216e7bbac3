/*
 * Holds the console's session with the local server and its decisions, and leaves all showing to
 * the view. Control ids become XML commands; the server's answers and pushes arrive in OnMessage,
 * change the stored state and lead to one repaint notice. A lost connection passes through two
 * timers before one new login, and a login that fails there, at start or for a command ends the
 * console. Waits let other events run, so m_connecting, m_ended and the error queue's flags keep
 * handlers from nesting, and messages that must not interrupt go through RunWhenIdle.
 */
#include "console/AdminDeskModel.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "console/AdminDialogModels.h"
#include "console/ConnectionFile.h"
#include "console/ConsoleStrings.h"
#include "foundation/HexCodec.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"
#include "foundation/serveradmin/AdminToken.h"

using namespace console;

namespace {

// Clears a flag when the scope ends.
class FlagScope {
 public:
  // Sets the flag at once and clears it on every way out of the scope, early returns included. It
  // does not restore an earlier value, so an inner scope over the same flag would clear it for the
  // outer one.
  explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~FlagScope() { m_flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& m_flag;
};

// Formats whole seconds as minutes and seconds: 125 s gives "02:05". The minutes wrap at 60, so
// after one hour the text begins again at "00:00".
std::string ConnectingTimeText(std::chrono::steady_clock::duration elapsed) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", (seconds / 60) % 60, seconds % 60);
  return text;
}

// The name of the account the console runs as (for the group advice).
std::string UserName() {
  // The strings of entry point into this buffer, so it has to live until the name is converted.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return platform::Utf8To1252(found->pw_name);
  // An account without a readable password entry is named by its numeric id, so the text never
  // lacks a name.
  return std::to_string(::geteuid());
}

CRegValue WindowValue(platform::RegRoot root, const char* name) {
  return CRegValue(root, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "Window\\", name);
}

CRegValue ReplaceCompTextsValue() {
  return CRegValue(HKEY_LOCAL_MACHINE, kProductRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\",
                   "ReplaceCompTexts");
}

}  // namespace

CAdminDeskModel::CAdminDeskModel(CAdminDeskApp& app, IAdminDeskView& view, CAdminDeskTimings timings)
    : m_app(app), m_view(view), m_timings(timings) {
  SetTimeout(m_timings.confirmationWait);
  // Each timer fires once per start; where a handler needs another try, it starts the timer again
  // itself.
  for (QTimer* timer : {&m_reconnectTimer, &m_reconnectWait, &m_startWait, &m_stateNotice})
    timer->setSingleShot(true);
  // Repaint notices take this way round so that several changes in one turn of the event loop cost
  // the view a single OnStateChanged.
  QObject::connect(&m_stateNotice, &QTimer::timeout, Context(), [this] {
    if (!m_ended) NotifyState();
  });
  QObject::connect(&m_reconnectTimer, &QTimer::timeout, Context(), [this] { OnReconnectTimer(); });
  QObject::connect(&m_reconnectWait, &QTimer::timeout, Context(), [this] { Reconnect(); });
  QObject::connect(&m_startWait, &QTimer::timeout, Context(), [this] { FinishStart(); });
}

CAdminDeskModel::~CAdminDeskModel() {
  m_stateNotice.stop();
  m_reconnectTimer.stop();
  m_reconnectWait.stop();
  m_startWait.stop();
}

// ----------------------------------------------------------------- start-up

void CAdminDeskModel::Start() {
  // A console started into the tray waits first, which gives a server starting at the same time a
  // chance to come up. Until FinishStart is done m_bReady stays false and no window position is
  // stored.
  if (m_app.IsMinimized()) {
    m_startWait.start(m_timings.minimizedStartWait);
  } else {
    FinishStart();
  }
}

// Makes the first login and completes the start. A failure here is final: the error is shown and
// the console ends without a further try.
void CAdminDeskModel::FinishStart() {
  if (!ConnectToServer()) {
    ShowConnectionError();
    End();
    return;
  }
  m_bReplaceCompTexts = ReadReplaceCompTexts();
  m_view.OnStarted(m_app.IsMinimized());
  ApplyTexts();
  // Set last: earlier moves and resizes, such as restoring the position, must not overwrite the
  // stored rectangle.
  m_bReady = true;
}

void CAdminDeskModel::ApplyTexts() {
  StoreWindowTitle();
  NotifyState();
}

// ------------------------------------------------------- connection and login

std::string CAdminDeskModel::ConnectionDocument(int port) {
  // The console connects to localhost whatever address is configured for the clients; only the
  // port comes from DictHost.xml.
  return "<xml><connection><type port=\"" + std::to_string(port) +
         "\" server=\"localhost\">socket</type></connection></xml>";
}

std::string CAdminDeskModel::SysLoginCommand(const std::string& token) {
  return std::string("<xml><command type=\"syslogin\" ") + kAdminTokenAttribute + "=\"" + token +
         "\"></command></xml>";
}

// Makes one complete login: read token and port, connect, send syslogin, wait for the answer. It
// returns true only when the server has answered; otherwise the reason is left in m_login for
// LoginFailureText. It blocks its caller while events go on, so m_connecting marks the whole span
// for the reconnect handlers.
bool CAdminDeskModel::ConnectToServer() {
  if (m_ended) return false;
  const FlagScope connecting(m_connecting);
  // Cleared before connecting, so an earlier login cannot satisfy the wait below.
  m_bLoggedIn = false;
  // Read anew for every login: a restarted server has a new token.
  m_login.Begin(ReadLoginToken(), FindConfiguredPort(m_app.ReadDictHostConfig(), kDefaultServerPort));
  // Connected first: whether the server runs decides what a failure means.
  if (!Connect(ConnectionDocument(m_login.Port()))) return false;
  if (m_login.FailureOfToken() != LoginFailure::None) {
    // A token problem found earlier is recorded only now that the server is known to run. Nothing
    // is sent without a token, and the connection is given up again.
    m_login.SetFailure(m_login.FailureOfToken());
    DropConnection();
    return false;
  }
  if (!SendRaw(SysLoginCommand(m_login.Token().token))) return false;

  m_view.ShowConnecting(true);
  m_view.SetConnectingTime(ConnectingTimeText({}));
  const auto start = std::chrono::steady_clock::now();
  // OnMessage sets m_bLoggedIn while this wait lets events in. The second callback runs on each
  // tick and renews the elapsed time in the connecting window.
  const bool loggedIn =
      WaitUntil([this] { return m_bLoggedIn; }, m_timings.loginWait, true,
                [&] { m_view.SetConnectingTime(ConnectingTimeText(std::chrono::steady_clock::now() - start)); },
                m_timings.loginTick);
  m_view.ShowConnecting(false);
  if (loggedIn) {
    // A reconnect scheduled before is done.
    m_reconnectTimer.stop();
    m_reconnectWait.stop();
    m_login.SetFailure(LoginFailure::None);
  } else if (IsConnected()) {
    // The server took the connection but not the login: it answers no
    // syslogin whose token is not its own.
    m_login.SetFailure(LoginFailure::TokenRefused);
  }
  return loggedIn;
}

// Sends at once on a live connection; when there is none or the send fails, it logs in anew and
// sends the text once more. A failed login shows the error and ends the console, so a caller must
// expect the window to be closing when this returns false.
bool CAdminDeskModel::SendCommand(const std::string& text) {
  if (m_ended) return false;
  if (IsConnected() && SendRaw(text)) return true;
  if (!ConnectToServer()) {
    ShowConnectionError();
    End();
    return false;
  }
  return SendRaw(text);
}

// Reacts only to the step from connected to not connected, so the state is read before the base
// class handles the close. If a shutdown notice has already started the timer, starting it again
// replaces the remaining shutdownDelay with closeDelay.
void CAdminDeskModel::OnClose(CConnection* connection) {
  const bool wasConnected = IsConnected();
  CAdminSession::OnClose(connection);
  if (!wasConnected || IsConnected() || m_ended) return;
  // A login that is being awaited fails by itself; its caller decides.
  if (!m_connecting) m_reconnectTimer.start(m_timings.closeDelay);
}

// Takes in one document from the server, which may hold several system elements, and handles them
// in their order. The base class sees the text first. Text that is not XML or lacks the xml root
// counts as a broken protocol.
void CAdminDeskModel::OnMessage(CConnection* connection, const std::string& text) {
  CAdminSession::OnMessage(connection, text);
  CXmlDoc doc;
  if (!doc.SetDoc(text) || !doc.FindElem("xml")) {
    OnProtocolBroken();
    return;
  }
  bool changed = false;
  doc.ResetChildPos();
  while (doc.FindChildElem("system")) {
    const std::string type = doc.GetChildAttrib("type");
    if (type == "syslogin") {
      // Called on a line of its own: inside the || below, an earlier change would skip the call
      // and the names would be lost. The first syslogin of a connection counts as a change even if
      // the names are the same.
      const bool namesChanged = m_server.TakeSysLogin(doc);
      changed = changed || !m_bLoggedIn || namesChanged;
      m_bLoggedIn = true;
    } else if (type == "userdict" || type == "macros") {
      // Also kept out of the ||, so each pushed switch is stored even when an earlier element has
      // already changed something.
      const bool switched = m_server.TakeSwitch(type, doc.GetChildAttrib("enabled"));
      changed = changed || switched;
    } else if (type == "error") {
      // The text arrives hex-encoded. It is queued, not shown, because a modal dialog opened here
      // would run inside the message handling.
      QueueError(HexDecode(doc.GetChildData()), m_app.Text(IDS_ERROR_TITLE));
    } else if (type == "servershutdown") {
      // The server announces its end before the connection closes; a countdown already running is
      // left as it is.
      if (!m_ended && !m_reconnectTimer.isActive()) m_reconnectTimer.start(m_timings.shutdownDelay);
    }
  }
  // However many pushes come, the window is told once they are handled.
  if (changed && !m_stateNotice.isActive()) m_stateNotice.start(0);
}

void CAdminDeskModel::OnProtocolBroken() {
  if (m_ended || m_protocolBroken) return;
  // Not from inside the transport's notification: the transport goes.
  m_protocolBroken = true;
  QTimer::singleShot(0, Context(), [this] {
    m_protocolBroken = false;
    // The console may have ended or lost the connection before this deferred call runs; then there
    // is nothing left to drop.
    if (m_ended || !IsConnected()) return;
    // What is not the server's protocol ends the connection; the console
    // connects anew after the usual wait, as after any closed connection.
    DropConnection();
    // Dropping the connection may already have started the timer by way of OnClose; a running
    // countdown is not restarted.
    if (!m_connecting && !m_reconnectTimer.isActive()) m_reconnectTimer.start(m_timings.closeDelay);
  });
}

void CAdminDeskModel::OnReconnectTimer() {
  if (m_ended) return;
  // Not in the middle of a wait or a message: try again once it is over.
  if (IsWaiting() || m_connecting || m_errorQueue.showing) {
    m_reconnectTimer.start(m_timings.closeDelay);
    return;
  }
  // First half of a reconnect: the old connection goes now, and Reconnect follows after
  // reconnectWait.
  DropConnection();
  m_reconnectWait.start(m_timings.reconnectWait);
}

// Second half of a reconnect. It gives way to a running wait, login or error dialog by trying
// again after closeDelay, then makes one login attempt; if that fails, the console ends.
void CAdminDeskModel::Reconnect() {
  if (m_ended) return;
  if (IsConnected() && m_bLoggedIn) return;  // a command reconnected meanwhile
  if (IsWaiting() || m_connecting || m_errorQueue.showing) {
    m_reconnectWait.start(m_timings.closeDelay);
    return;
  }
  if (!ConnectToServer()) {
    ShowConnectionError();
    End();
    return;
  }
  NotifyState();
}

CLoginToken CAdminDeskModel::ReadLoginToken() const {
  return CLoginToken::Read(platform::MapWindowsPath(m_app.GetProgramFolder()));
}

std::string CAdminDeskModel::LoginFailureText() const { return m_login.FailureText(m_app, UserName()); }

// Tells why the login failed, in one message. The transport's errors are emptied first, so they do
// not turn up later as reasons for another request.
void CAdminDeskModel::ShowConnectionError() {
  // The transport's own reasons name server and port; the message says it all.
  while (HasErrors()) RemoveFirstError();
  ShowError(LoginFailureText(), m_app.Text(IDS_ERROR_TITLE));
}

void CAdminDeskModel::End() {
  if (m_ended) return;
  // Set before the view is told: calls that come back during EndConsole return at once, and
  // ShowError, QueueError and Ask show nothing from here on.
  m_ended = true;
  m_reconnectTimer.stop();
  m_reconnectWait.stop();
  m_startWait.stop();
  m_stateNotice.stop();
  m_view.EndConsole();
}

// ------------------------------------------------------------------ state

bool CAdminDeskModel::IsControlVisible(int controlId) const {
  // Both buttons of a pair read the same flag, one of them negated, so exactly one is visible.
  // Controls outside the pairs are always visible.
  switch (controlId) {
    case IDC_USERDICTYES: return m_server.IsUserDicEnabled();
    case IDC_USERDICTNO: return !m_server.IsUserDicEnabled();
    case IDC_MACROSYES: return m_server.IsMacrosEnabled();
    case IDC_MACROSNO: return !m_server.IsMacrosEnabled();
    default: return true;
  }
}

void CAdminDeskModel::NotifyState() { m_view.OnStateChanged(); }

// --------------------------------------------------------------- commands

bool CAdminDeskModel::OnSwitchButton(int controlId) {
  // A button shows the present state, so clicking it asks for the opposite: YES sends the off
  // command. The stored state is not touched; it changes when the server's push arrives in
  // OnMessage.
  switch (controlId) {
    case IDC_USERDICTYES: return SendCommand(kUserDicOff);
    case IDC_USERDICTNO: return SendCommand(kUserDicOn);
    case IDC_MACROSYES: return SendCommand(kMacrosOff);
    case IDC_MACROSNO: return SendCommand(kMacrosOn);
    default: return false;
  }
}

bool CAdminDeskModel::RestartServer() { return SendCommand(kRestartServer); }

// Looks only for imports whose confirmation has not come in time; an open web setup request does
// not block an import.
bool CAdminDeskModel::ImportStillRunning() const {
  for (const auto& [number, kind] : m_outstanding) {
    if (kind == RequestKind::Import) return true;
  }
  return false;
}

// Sends a request that the server has to confirm and tells the outcome. If the wait ends without
// an answer, the request stays in m_outstanding and the user learns that it is unconfirmed;
// OnLateConfirmation or OnAbandonedLost takes it up later. False therefore means refused, not sent
// or still open.
bool CAdminDeskModel::SendNumbered(RequestKind kind, const std::string& request) {
  // Errors queued before belong to other requests.
  while (HasErrors()) RemoveFirstError();
  // Read before sending, while it still names the request about to go out; afterwards it is the
  // key for IsAbandoned and m_outstanding.
  const std::string number = std::to_string(GetNextSession());
  const bool confirmed = Send(request);
  if (!confirmed && IsAbandoned(number)) {
    m_outstanding[number] = kind;
    Ask(m_app.Text(kind == RequestKind::Import ? IDS_IMPORT_UNCONFIRMED : IDS_WEBSETUP_UNCONFIRMED),
                       m_app.Text(IDS_NOTE_TITLE), MessageIcon::Warning, MessageButtons::Ok);
    return false;
  }
  ReportOutcome(kind, confirmed);
  return confirmed;
}

bool CAdminDeskModel::ImportUserWords(const std::string& items) {
  // A second import is refused while an earlier one is unconfirmed, as the user might otherwise
  // repeat words the server is still taking in.
  if (ImportStillRunning()) {
    Ask(m_app.Text(IDS_IMPORT_STILL_RUNNING), m_app.Text(IDS_NOTE_TITLE), MessageIcon::Warning,
                       MessageButtons::Ok);
    return false;
  }
  return SendNumbered(RequestKind::Import, ImportRequest(items));
}

// The items are inserted as they stand, without escaping, so they must already be XML elements.
std::string CAdminDeskModel::ImportRequest(std::string_view items) {
  return "<xml><command type=\"system\" task=\"importuserwords\">" + std::string(items) + "</command></xml>";
}

bool CAdminDeskModel::BuildWebOfficeSetup(const std::string& address) {
  const std::string problem = CAdminWebOfficeModel::AddressMessage(address, m_app.GetLanguage());
  if (!problem.empty()) {
    // Nothing the server could write into a working installer: not sent.
    ShowError(problem, m_app.Text(IDS_ERROR_TITLE));
    return false;
  }
  // The address is hex-encoded, so quotes or angle brackets in it cannot break the attribute.
  return SendNumbered(RequestKind::WebOfficeSetup,
                      "<xml><command type=\"system\" task=\"buildwebofficesetup\" server=\"" + HexEncode(address) +
                          "\"></command></xml>");
}

// Shows the result of a confirmed, refused or late request. A failed web setup gathers all reasons
// into one dialog, whereas a failed import shows the failure first and then each reason in a
// dialog of its own. Both ways leave the error list empty.
void CAdminDeskModel::ReportOutcome(RequestKind kind, bool success) {
  const bool import = kind == RequestKind::Import;
  if (success) {
    Ask(m_app.Text(import ? IDS_IMPORT_DONE : IDS_WEBSETUP_DONE),
                       m_app.Text(import ? IDS_IMPORT_DONE_TITLE : IDS_SUCCESS_TITLE), MessageIcon::Exclamation,
                       MessageButtons::Ok);
    return;
  }
  if (!import) {
    // One message: the failure and the server's reasons, or that it gave none.
    std::string text = m_app.Text(IDS_WEBSETUP_FAILED);
    bool reasonGiven = false;
    while (HasErrors()) {
      const std::string reason = GetFirstError();
      RemoveFirstError();
      // An empty reason adds no blank paragraph; if all of them are empty, the text says that the
      // server gave none.
      if (reason.empty()) continue;
      text += "\n\n" + m_app.SelectText(reason);
      reasonGiven = true;
    }
    if (!reasonGiven) text += "\n\n" + m_app.Text(IDS_WEBSETUP_NO_REASON);
    ShowError(text, m_app.Text(IDS_ERROR_TITLE));
    return;
  }
  // The failure is always told, also when the server gave no reason.
  ShowError(m_app.Text(IDS_IMPORT_FAILED), m_app.Text(IDS_ERROR_TITLE));
  ShowQueuedErrors();
}

void CAdminDeskModel::ShowQueuedErrors() {
  while (HasErrors()) {
    std::string text = GetFirstError();
    // Taken off the list before the dialog opens, because events run while it is open and the list
    // may change meanwhile.
    RemoveFirstError();
    if (text.empty()) text = m_app.Text(IDS_SERVER_REFUSED);
    ShowError(m_app.SelectText(text), m_app.Text(IDS_ERROR_TITLE));
  }
}

// Finishes a request that SendNumbered had to leave open. Numbers not in m_outstanding are
// ignored, and the entry is erased before the report, so a new import is possible from then on.
void CAdminDeskModel::OnLateConfirmation(const std::string& number, bool success) {
  const auto it = m_outstanding.find(number);
  if (it == m_outstanding.end()) return;
  const RequestKind kind = it->second;
  m_outstanding.erase(it);
  // Errors of the late confirmation wait in the list until it is shown.
  RunWhenIdle([this, kind, success] { ReportOutcome(kind, success); });
}

void CAdminDeskModel::OnAbandonedLost(const std::vector<std::string>& numbers) {
  // However many open imports went down with the connection, the user gets one message. Other lost
  // requests are just removed from the list.
  bool importLost = false;
  for (const std::string& number : numbers) {
    const auto it = m_outstanding.find(number);
    if (it == m_outstanding.end()) continue;
    importLost = importLost || it->second == RequestKind::Import;
    m_outstanding.erase(it);
  }
  if (importLost) {
    RunWhenIdle([this] {
      Ask(m_app.Text(IDS_IMPORT_OUTCOME_UNKNOWN), m_app.Text(IDS_NOTE_TITLE), MessageIcon::Warning,
                         MessageButtons::Ok);
    });
  }
}

bool CAdminDeskModel::ApplyConnectionSettings(const std::string& address, const std::string& port) {
  const std::string folder = m_app.GetProgramFolder();
  std::string reason;
  // The && writes the second file only after the first has succeeded. DictHost.xml gets the
  // entered address, KelmoradAccessor.xml always localhost; both get the same port.
  const bool written =
      RewriteConnectionFile(platform::PathForReading(folder + "DictHost.xml"), port, address, false, reason) &&
      RewriteConnectionFile(platform::PathForReading(folder + "KelmoradAccessor.xml"), port, "localhost", true, reason);
  if (!written) {
    ShowError(m_app.Text(IDS_CONNECTION_WRITE_FAILED), m_app.Text(IDS_ERROR_TITLE));
    return false;
  }
  // Requested only after both files are written, since the server is to come back with the new
  // settings.
  return RestartServer();
}

// Returns the state the box has to show, which may differ from the one clicked. Switching on needs
// a Yes; switching off is done without asking.
bool CAdminDeskModel::OnReplaceCompTexts(bool checked) {
  if (checked) {
    const int answer = Ask(m_app.Text(IDS_REPLACE_QUESTION), m_app.Text(IDS_REPLACE_QUESTION_TITLE),
                                          MessageIcon::Question, MessageButtons::YesNo);
    // Nothing is written on No, so the stored value stays as it was before the click.
    if (answer != IDYES) return m_bReplaceCompTexts = false;
  }
  if (!ReplaceCompTextsValue().WriteBinaryDWord(checked ? 1 : 0)) {
    // The box shows what is stored, never a state the clients do not get.
    ShowError(m_app.Text(IDS_REPLACE_WRITE_FAILED), m_app.Text(IDS_ERROR_TITLE));
    return m_bReplaceCompTexts = ReadReplaceCompTexts();
  }
  return m_bReplaceCompTexts = checked;
}

bool CAdminDeskModel::ReadReplaceCompTexts() const { return ReplaceCompTextsValue().ReadDWord(0) != 0; }

void CAdminDeskModel::ToggleLanguage() {
  // Any language other than "DE" switches to "DE", so two calls always lead back to German or
  // English.
  m_app.SetLanguage(m_app.GetLanguage() == "DE" ? "EN" : "DE");
  // The stored title has to be renewed along with the visible texts: it depends on the language,
  // and a second console looks for the window by it.
  ApplyTexts();
}

// ------------------------------------------------------------------ texts

std::string CAdminDeskModel::TipText(int controlId) const {
  // The two buttons of a switch have separate tips, which is how the label beside them can tell
  // the state. A control without a tip gives an empty text.
  std::uint32_t id = 0;
  switch (controlId) {
    case IDC_USERDICTYES: id = IDS_TIP_USERDICT_YES; break;
    case IDC_USERDICTNO: id = IDS_TIP_USERDICT_NO; break;
    case IDC_MACROSYES: id = IDS_TIP_MACROS_YES; break;
    case IDC_MACROSNO: id = IDS_TIP_MACROS_NO; break;
    case IDC_IMPORT2003: id = IDS_TIP_2003; break;
    case IDC_IMPORTCSV: id = IDS_TIP_CSV; break;
    case IDC_IMPORTSTAR: id = IDS_TIP_STAR; break;
    case IDC_CLIENTDEPLOY: id = IDS_TIP_CLIENTDEPLOY; break;
    case IDC_CLIENTDEPLOY_TEXT: id = IDS_TIP_CLIENTDEPLOY_TEXT; break;
    case IDC_IPCONFIG: id = IDS_TIP_IPCONFIG; break;
    case IDC_USERDATA: id = IDS_TIP_USERDATA; break;
    case IDC_SWITCHLANGUAGE: id = IDS_TIP_LANGUAGE; break;
    case IDC_UPDATE: id = IDS_TIP_UPDATE; break;
    case IDC_KELMORAD: id = IDS_TIP_WEBSITE; break;
    default: return std::string();
  }
  return m_app.Text(id);
}

std::string CAdminDeskModel::ControlText(int controlId) const {
  switch (controlId) {
    case IDC_CLIENTDEPLOY_TEXT: return m_app.Text(IDS_CLIENTDEPLOY_BUTTON);
    case IDC_UPDATE: return m_app.Text(IDS_UPDATE_BUTTON);
    case IDC_REPLACECOMPTEXTS: return m_app.Text(IDS_REPLACE_CHECK);
    case IDC_REPLACE_NOTE: return m_app.Text(IDS_REPLACE_NOTE);
    default: return std::string();
  }
}

// Needs the name from the login answer; before that the result is just "Administration " with
// nothing after it.
std::string CAdminDeskModel::WindowTitle() const { return "Administration " + m_app.SelectText(m_server.FullAppName()); }

std::string CAdminDeskModel::InitialTitle() const {
  return m_app.GetEdition() == kEditionIntranet ? "Administration KELMORAD 2012 Intranet Server"
                                                : "Administration KELMORAD 2012 Netzwerkversion Server";
}

std::string CAdminDeskModel::TrayTip() const {
  return m_app.GetEdition() == kEditionIntranet ? "KELMORAD 2012 Intranet Administration"
                                                : "KELMORAD 2012 Netzwerkversion Administration";
}

std::uint32_t CAdminDeskModel::TrayMenuId() const {
  return m_app.GetLanguage() == "DE" ? IDR_TRAYMENU_DE : IDR_TRAYMENU_EN;
}

std::string CAdminDeskModel::TrayShowText() const {
  return m_app.GetLanguage() == "DE" ? "KELMORAD Administration anzeigen" : "Show KELMORAD Administration";
}

std::vector<std::pair<std::uint32_t, std::string>> CAdminDeskModel::TrayMenuItems() const {
  return {{ID_TRAY_SHOW, TrayShowText()}, {0, std::string()}, {IDM_ABOUTBOX, AboutCaption()}};
}

std::string CAdminDeskModel::AboutCaption() const {
  std::string caption = m_app.Text(IDS_ABOUT_MENU);
  // The menu text marks its keyboard letter with '&', which would show up as a plain character in
  // a title or button caption.
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  return caption;
}

std::string CAdminDeskModel::AboutProduct() const {
  return m_server.FullAppName().empty() ? std::string("KELMORAD 2012") : m_app.SelectText(m_server.FullAppName());
}

std::string CAdminDeskModel::AboutVersion() const {
  // As the server names its version ("... V. 5.02"), else as the update query has it.
  const std::string name = m_app.SelectText(m_server.FullAppName());
  const std::size_t mark = name.find("V. ");
  if (mark != std::string::npos) {
    const std::size_t from = mark + 3;
    // The version runs from behind "V. " to the next blank or bar: "V. 5.02 |" gives "5.02".
    // Without either character, find_first_of returns npos and substr takes the rest of the name.
    const std::string version = name.substr(from, name.find_first_of(" |", from) - from);
    if (!version.empty()) return "Version " + version;
  }
  // The number is major * 100 + minor, so 502 becomes "Version 5.02" and 610 "Version 6.10"; %02d
  // keeps the zero of a one-digit minor part.
  const int version = CAdminDeskApp::ParseVersionNumber(m_app.ReadDictHostConfig());
  char text[32];
  std::snprintf(text, sizeof text, "Version %d.%02d", version / 100, version % 100);
  return text;
}

bool CAdminDeskModel::BuildsWebOfficeSetup() const { return m_app.GetEdition() == kEditionIntranet; }

// --------------------------------------------------------- window records

void CAdminDeskModel::StoreWindowTitle() const {
  // Written for the machine and for the user, while the handle goes to the user's record only.
  // This runs after each successful start and language change, when the window is already on the
  // bus.
  const std::string title = WindowTitle();
  WindowValue(HKEY_LOCAL_MACHINE, "title").WriteString(title);
  WindowValue(HKEY_CURRENT_USER, "title").WriteString(title);
  // A second console posts its show request to the window with this title
  // and handle (a stale record, whose handle belongs to no such window any
  // more, blocks nothing).
  WindowValue(HKEY_CURRENT_USER, "hwnd").WriteBinaryDWord(m_view.WindowHandle());
}

void CAdminDeskModel::StoreWindowRect(int left, int top, int right, int bottom) const {
  // A rectangle is kept only after the start is complete and when its corner is not negative;
  // otherwise the last stored one remains.
  if (!m_bReady || left < 0 || top < 0) return;
  WindowValue(HKEY_CURRENT_USER, "left").WriteBinaryDWord(static_cast<std::uint32_t>(left));
  WindowValue(HKEY_CURRENT_USER, "right").WriteBinaryDWord(static_cast<std::uint32_t>(right));
  WindowValue(HKEY_CURRENT_USER, "top").WriteBinaryDWord(static_cast<std::uint32_t>(top));
  WindowValue(HKEY_CURRENT_USER, "bottom").WriteBinaryDWord(static_cast<std::uint32_t>(bottom));
}

std::optional<std::pair<int, int>> CAdminDeskModel::RestoredPosition(int width, int height) const {
  // The stored value is unsigned, so it is turned back into a signed one before the test for
  // negatives. Missing values read as 0, which puts a first start at the top-left corner.
  const int left = static_cast<std::int32_t>(WindowValue(HKEY_CURRENT_USER, "left").ReadDWord(0));
  const int top = static_cast<std::int32_t>(WindowValue(HKEY_CURRENT_USER, "top").ReadDWord(0));
  if (left < 0 || top < 0 || width < 100 || height < 100) return std::nullopt;
  return std::make_pair(left, top);
}

// ------------------------------------------------------------------ errors

CAdminErrorInfo CAdminDeskModel::MakeErrorInfo(const std::string& text, const std::string& title) const {
  CAdminErrorInfo info;
  info.templateId = m_app.GetLanguage() == "DE" ? IDD_ADMIN_ERROR_DE : IDD_ADMIN_ERROR_EN;
  info.message = text;
  info.title = title;
  // Loaded for each error, so contact data changed a moment ago already appears in the next
  // dialog.
  CAdminContactModel contact;
  contact.Load();
  info.name = contact.name;
  info.phone = contact.phone;
  info.email = contact.email;
  info.updateUrl = m_app.GetUpdateUrl();
  return info;
}

// Shows one error and returns when it is closed, or queues it if another is open. A caller
// therefore cannot assume that the user has seen the text when this returns.
void CAdminDeskModel::ShowError(const std::string& text, const std::string& title) {
  if (m_ended) return;
  if (m_errorQueue.showing) {
    // One error dialog at a time: the next one once it is closed.
    QueueError(text, title);
    return;
  }
  m_errorQueue.showing = true;
  m_view.ShowError(MakeErrorInfo(text, title));
  m_errorQueue.showing = false;
  // Errors queued while the dialog stood open found showing set and were passed over by
  // ShowNextQueuedError; without this call they would wait for the next error.
  if (!m_errorQueue.IsEmpty()) ScheduleQueuedErrors();
}

void CAdminDeskModel::QueueError(const std::string& text, const std::string& title) {
  if (m_ended) return;
  m_errorQueue.Add(text, title);
  ScheduleQueuedErrors();
}

void CAdminDeskModel::ScheduleQueuedErrors() {
  // One pending callback is enough for any number of queued errors, as each dialog schedules the
  // next when it closes.
  if (m_errorQueue.scheduled || m_ended) return;
  m_errorQueue.scheduled = true;
  RunWhenIdle([this] {
    // Cleared before the dialog opens, so that errors arriving meanwhile can schedule again.
    m_errorQueue.scheduled = false;
    ShowNextQueuedError();
  });
}

void CAdminDeskModel::ShowNextQueuedError() {
  // A dialog shown now schedules the next one when it closes.
  if (m_ended || m_errorQueue.showing) return;
  if (const auto next = m_errorQueue.TakeNext()) {
    ShowError(next->first, next->second);
    return;
  }
  // The count of dropped errors is told only when the queue is empty, after the errors that were
  // kept.
  if (const std::size_t dropped = m_errorQueue.TakeDropped(); dropped > 0) {
    std::string text;
    FormatPrintfRuntime(m_app.Text(IDS_SERVER_ERRORS_DROPPED), text, static_cast<unsigned long long>(dropped));
    ShowError(text, m_app.Text(IDS_ERROR_TITLE));
  }
}

// Messages are not queued like errors: the caller needs the pressed button and waits for it here.
int CAdminDeskModel::Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                         MessageButtons buttons) {
  // Nothing more is shown once the console ends; a question counts as No.
  if (m_ended) return buttons == MessageButtons::YesNo ? IDNO : IDOK;
  return m_view.ShowMessage(text, caption, icon, buttons);
}

// Ends from outside, possibly while a wait is running. Queued errors go first, then the waits are
// aborted so their callers can return, and End stops the timers; calling it on an ended model does
// no harm.
void CAdminDeskModel::Shutdown() {
  m_errorQueue.Clear();
  AbortWaits();
  End();
}
