#pragma once
// CAdminDeskModel: everything the console's main window (CAdminDeskDlg)
// decides, without widgets. It connects to the local DictHost and logs in as
// administrator ("syslogin"), follows the server's pushes (feature switches,
// errors, shutdown), reconnects after a shutdown or a closed connection,
// sends the administration commands, and knows which controls show, which
// texts they carry and what the registry keeps for the window.
//
// The console talks only to "localhost" on the port of the first `port="`
// of DictHost.xml in its program folder (46048 when there is none); the
// server takes syslogin only from a peer on its own machine that brings the
// administration token of the server's run (foundation/serveradmin/AdminToken.h, read from
// "run/AdminToken" in the same program folder), and system tasks only on a
// connection that did syslogin. A console that may not read the token cannot
// log in: its connection error says so and what to do (run as root or as a
// member of the group "kelmorad"), as it says when the token is missing or
// refused; only when no server answers does it ask for a running server.
//
// The model is a facade over parts kept apart and tested alone: the session
// layer it derives from (CAdminSession), the queue of error messages
// (CAdminErrorQueue), the record of the last login (CAdminLoginRecord) and
// what the server told of itself (CAdminServerState).
//
// Waits (the login, confirmations, the delays before a reconnect) run the
// event loop or a timer and never block the window. Messages to the user go
// through IAdminDeskView; error messages raised by a server push are shown
// from the event loop once no wait runs, never from inside the transport's
// notification.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QTimer>

#include "console/AdminDeskApp.h"
#include "console/AdminDeskView.h"
#include "console/AdminErrorQueue.h"
#include "console/AdminLoginRecord.h"
#include "console/AdminServerState.h"
#include "console/AdminSession.h"
#include "console/LoginToken.h"

// Control ids of the main window (template 102).
inline constexpr int IDC_USERDICTYES = 1010;
inline constexpr int IDC_USERDICTNO = 1011;
inline constexpr int IDC_MACROSNO = 1012;
inline constexpr int IDC_MACROSYES = 1013;
inline constexpr int IDC_SWITCHLANGUAGE = 1014;
inline constexpr int IDC_USERDATA = 1023;
inline constexpr int IDC_CLIENTDEPLOY = 1024;
inline constexpr int IDC_IPCONFIG = 1025;
inline constexpr int IDC_HELP = 1026;
inline constexpr int IDC_REPLACE_NOTE = 1027;
inline constexpr int IDC_IMPORT2003 = 1028;
inline constexpr int IDC_IMPORTCSV = 1008;
inline constexpr int IDC_IMPORTSTAR = 1009;
inline constexpr int IDC_KELMORAD = 1035;
inline constexpr int IDC_CLIENTDEPLOY_TEXT = 1037;
inline constexpr int IDC_UPDATE = 1038;
inline constexpr int IDC_REPLACECOMPTEXTS = 1004;
// The About box's button of the main window.
inline constexpr int IDC_ABOUT = 1039;
// The About command of the tray menu.
inline constexpr int IDM_ABOUTBOX = 16;

// The durations of the console's waits; tests shorten them.
struct CAdminDeskTimings {
  std::chrono::milliseconds loginWait{15000};           // the connecting dialog gives up after this
  std::chrono::milliseconds loginTick{100};             // its clock
  std::chrono::milliseconds confirmationWait{15000};    // a numbered request's confirmation
  std::chrono::milliseconds shutdownDelay{200};         // "servershutdown" push -> reconnect
  std::chrono::milliseconds closeDelay{20};             // closed connection -> reconnect
  std::chrono::milliseconds reconnectWait{10000};       // the server's time to come back
  std::chrono::milliseconds minimizedStartWait{10000};  // a "-RUN MINIMIZED" start waits for the server
};

class CAdminDeskModel : public CAdminSession {
 public:
  static constexpr int kDefaultServerPort = 46048;

  // The syslogin command carrying `token`.
  static std::string SysLoginCommand(const std::string& token);
  // The fixed commands.
  static constexpr const char* kUserDicOff =
      "<xml><command type=\"system\" task=\"userdic\" enable=\"0\"></command></xml>";
  static constexpr const char* kUserDicOn =
      "<xml><command type=\"system\" task=\"userdic\" enable=\"1\"></command></xml>";
  static constexpr const char* kMacrosOff =
      "<xml><command type=\"system\" task=\"macros\" enable=\"0\"></command></xml>";
  static constexpr const char* kMacrosOn =
      "<xml><command type=\"system\" task=\"macros\" enable=\"1\"></command></xml>";
  static constexpr const char* kRestartServer = "<xml><command type=\"system\" task=\"restartserver\"></command></xml>";

  // `app` and `view` must outlive the model. The view must not destroy the
  // model from inside one of its calls.
  CAdminDeskModel(CAdminDeskApp& app, IAdminDeskView& view, CAdminDeskTimings timings = {});
  ~CAdminDeskModel() override;

  // ------------------------------------------------------------ start-up
  // The window's initialisation from its connection on: when started
  // minimised, waits (by timer) for the server to come up; then connects and
  // logs in. Success: the view hears OnStarted (hiding to the tray when
  // started minimised), the title is stored and moves and sizes are stored
  // from now on. Failure: the connection error, then EndConsole.
  void Start();
  // True once the start-up connection succeeded.
  bool IsReady() const { return m_bReady; }
  // True once the console has to end (the view heard EndConsole); the model
  // does nothing more then.
  bool HasEnded() const { return m_ended; }
  // Stores the window title for the language and tells the view to apply
  // its texts anew (after the login and after each language switch).
  void ApplyTexts();

  // ------------------------------------------------- connection and login
  // Why the last login failed.
  using LoginFailure = AdminLoginFailure;
  // Reads the server's administration token, connects to localhost on the
  // configured port, sends syslogin with the token and waits for the reply
  // (the connecting dialog, at most the login wait). True when logged in on
  // the new connection. Clears the login first, so that a reconnect counts
  // only the new server's reply. On failure GetLoginFailure tells why.
  virtual bool ConnectToServer();
  LoginFailure GetLoginFailure() const { return m_login.Failure(); }
  // The connection error for the last failure: 10226 when no server runs,
  // else what is wrong with the token and what to do.
  std::string LoginFailureText() const;
  // Sends an unnumbered command; without a working connection it reconnects
  // once and sends again. When the reconnect fails: the connection error,
  // then EndConsole, and false.
  virtual bool SendCommand(const std::string& text);
  // The connection document for `port`.
  static std::string ConnectionDocument(int port);

  // Transport notifications (the session's handling first).
  void OnClose(CConnection* connection) override;
  void OnMessage(CConnection* connection, const std::string& text) override;

  // -------------------------------------------------------------- state
  bool IsLoggedIn() const { return m_bLoggedIn; }
  const std::string& GetFullAppName() const { return m_server.FullAppName(); }
  const std::string& GetAppName() const { return m_server.AppName(); }
  // The switches as the server last pushed them (on until it says otherwise,
  // as the window's template shows them).
  bool IsUserDicEnabled() const { return m_server.IsUserDicEnabled(); }
  bool IsMacrosEnabled() const { return m_server.IsMacrosEnabled(); }
  // Whether a switch button shows: the "YES" button while its feature is on,
  // the "NO" button while it is off; every other control shows.
  bool IsControlVisible(int controlId) const;
  // True while a reconnect waits to run (after a shutdown notice or a close).
  bool IsReconnecting() const { return m_reconnectTimer.isActive() || m_reconnectWait.isActive(); }

  // ------------------------------------------------------------ commands
  // The switch buttons 1010, 1011, 1013 and 1012: each sends its fixed
  // command; the buttons follow when the server's push comes back.
  bool OnSwitchButton(int controlId);
  // Asks the server to restart (unnumbered); the console reconnects after
  // the server's shutdown notice.
  bool RestartServer();
  // The import task the console sends (numbered by the session layer) for
  // the insert items `items` (BuildInsertItems of engine/import/ImportReaders.h).
  static std::string ImportRequest(std::string_view items);
  // Sends the import of `items` (insert items, BuildInsertItems) numbered
  // and waits for its confirmation; then tells the user the outcome: 10219 on
  // success; 10228 and every error the server sent on failure; 10241 when
  // the server did not answer in time (its late answer is reported when it
  // comes). While an earlier import may still run on the server nothing is
  // sent (10242), so no word is imported twice. True when confirmed.
  bool ImportUserWords(const std::string& items);
  // Asks the server to write the quick-search installer for `address`
  // (hex-coded in the buildwebofficesetup task) and reports the outcome:
  // 10225, or one error message of 10224 followed by the reasons the server
  // sent (or that it named none; 10243 when it did not answer in time). An
  // address the installer cannot carry (CAdminWebOfficeModel::CheckAddress)
  // is not sent: the message says why. True when confirmed.
  bool BuildWebOfficeSetup(const std::string& address);
  // Takes over new connection data: rewrites the connection tag of
  // DictHost.xml (port, address) and then, when it holds text, of
  // KelmoradAccessor.xml (port, "localhost") in the program folder, and asks
  // the server to restart. A file that cannot be rewritten stops there with
  // 10214 (a file written before stays written) and no restart. The values
  // must have passed CAdminConnectionModel::Validate. True when both files
  // were written and the restart was sent.
  bool ApplyConnectionSettings(const std::string& address, const std::string& port);
  // The check box 1004 was set to `checked`: checking asks first (10229,
  // Yes/No) and stores 1 on Yes; unchecking stores 0. Returns the state the
  // check box must show: unchecked again after No; the stored state, after
  // an error message, when the value cannot be written.
  bool OnReplaceCompTexts(bool checked);
  // HKLM Settings\ReplaceCompTexts of the product (0 when absent).
  bool ReadReplaceCompTexts() const;
  // "DE" becomes "EN", every other language "DE"; the language is stored and
  // the texts are applied again.
  void ToggleLanguage();

  // ------------------------------------------------------------- texts
  // The tip of a control in the current language (empty: no tip).
  std::string TipText(int controlId) const;
  // The texts of 1037, 1038, 1004 and 1027 (empty for other controls).
  std::string ControlText(int controlId) const;
  // "Administration " + the language's part of the full application name.
  std::string WindowTitle() const;
  // The title and tray tip before the login, by edition.
  std::string InitialTitle() const;
  std::string TrayTip() const;
  // Tray menu 130 (German) or 129 (English).
  std::uint32_t TrayMenuId() const;
  // The text of the tray menu's item 32771.
  std::string TrayShowText() const;
  // The tray menu: the show command (32771, its default item), a separator
  // and the About box (16).
  std::vector<std::pair<std::uint32_t, std::string>> TrayMenuItems() const;
  // The About box: its caption (string 101 without its "&"), the product
  // (the language's part of the full application name, "KELMORAD 2012"
  // before the login) and the version: what follows "V. " in that name
  // ("Version 5.02"), else the version of DictHost.xml as the update query
  // has it.
  std::string AboutCaption() const;
  std::string AboutProduct() const;
  std::string AboutVersion() const;
  // True when the setup command builds the quick-search installer
  // (intranet edition) instead of the client setup.
  bool BuildsWebOfficeSetup() const;
  // The help page, the update page and the web site to open.
  std::string HelpPath() const { return m_app.GetHelpPath(); }
  std::string UpdateUrl() const { return m_app.GetUpdateUrl(); }
  std::string WebSiteUrl() const { return CAdminDeskApp::kWebSiteAddress; }

  // ------------------------------------------------------ window records
  // Stores the title under Window\ of HKLM and HKCU and the window's handle
  // (IAdminDeskView::WindowHandle) under HKCU (failed writes are ignored).
  void StoreWindowTitle() const;
  // Stores the window rectangle under Window\ (HKCU) once ready, when left
  // and top are 0 or more.
  void StoreWindowRect(int left, int top, int right, int bottom) const;
  // Where to move the window at start: the stored left and top (0 when
  // absent) when both are 0 or more and the window is at least 100 x 100.
  std::optional<std::pair<int, int>> RestoredPosition(int width, int height) const;

  // ------------------------------------------------------------- errors
  // What the error dialog shows for `text` and `title` (contact from HKLM
  // UserInfo, the update page, the template by language).
  CAdminErrorInfo MakeErrorInfo(const std::string& text, const std::string& title) const;
  // Shows the console's error dialog, one at a time: while one shows, the
  // next waits (at most kMaxQueuedErrors different ones; those beyond are
  // counted and told in one message at the end). Nothing once ended.
  void ShowError(const std::string& text, const std::string& title);
  static constexpr std::size_t kMaxQueuedErrors = CAdminErrorQueue::kMaxQueued;
  // Errors waiting to be shown, and those beyond the queue's bound.
  std::size_t QueuedErrorCount() const { return m_errorQueue.QueuedCount(); }
  std::size_t DroppedErrorCount() const { return m_errorQueue.DroppedCount(); }

  // The program is told to end (a termination signal, a quit request): every
  // wait ends, nothing more is shown or sent, and the view hears EndConsole.
  void Shutdown();

  CAdminDeskApp& App() { return m_app; }
  const CAdminDeskTimings& Timings() const { return m_timings; }

 protected:
  // The server's token for a login (CLoginToken::Read of the program folder).
  virtual CLoginToken ReadLoginToken() const;
  void OnLateConfirmation(const std::string& number, bool success) override;
  void OnAbandonedLost(const std::vector<std::string>& numbers) override;

 private:
  enum class RequestKind { Import, WebOfficeSetup };

  // A message box through the view; once ended, none (a question counts as No).
  int Ask(const std::string& text, const std::string& caption, MessageIcon icon, MessageButtons buttons);
  // An error to show once no other is shown (see ShowError).
  void QueueError(const std::string& text, const std::string& title);
  void ScheduleQueuedErrors();
  void ShowNextQueuedError();
  // A message that is no XML of the server's: the connection ends.
  void OnProtocolBroken();

  void FinishStart();
  void End();
  void OnReconnectTimer();
  void Reconnect();
  void ShowConnectionError();
  // Shows the server's queued errors, oldest first, each removed after it is shown.
  void ShowQueuedErrors();
  void ReportOutcome(RequestKind kind, bool success);
  bool SendNumbered(RequestKind kind, const std::string& request);
  bool ImportStillRunning() const;
  void NotifyState();

  CAdminDeskApp& m_app;
  IAdminDeskView& m_view;
  CAdminDeskTimings m_timings;
  bool m_bReady = false;
  bool m_bLoggedIn = false;
  bool m_bReplaceCompTexts = false;
  CAdminServerState m_server;
  bool m_connecting = false;
  bool m_ended = false;
  QTimer m_reconnectTimer;                           // the reconnect after a shutdown or a close
  QTimer m_reconnectWait;                            // the wait before the reconnect
  QTimer m_startWait;                                // the wait of a minimised start
  QTimer m_stateNotice;                              // tells the view once pushes are handled
  CAdminErrorQueue m_errorQueue;
  bool m_protocolBroken = false;
  std::map<std::string, RequestKind> m_outstanding;  // abandoned requests by number
  CAdminLoginRecord m_login;
};
