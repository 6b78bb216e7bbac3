#pragma once
// CAdminDeskDlg: the administration console's only main window (template
// 102). It shows the server's feature switches and offers the
// administration commands; what it decides lives in CAdminDeskModel, which
// it drives and which tells it what to show (IAdminDeskView). It lives in
// the notification area most of the time: Enter, Escape and the close box
// only minimise it, and it has no command that ends the console. It ends
// when its server is lost for good, or on a quit request through the
// message bus (WM_QUIT_REQUEST, as setups send before they replace the
// programs).
//
// The switch buttons show the state the server last pushed: the "YES"
// button (1010 user dictionaries, 1013 macro access) while the feature is
// on, the "NO" button (1011, 1012) while it is off, both on one place, each
// with the text of its tip beside it. A click only sends the request; the
// buttons follow when the server's push comes back.
//
// A second console asks this one to show itself (WM_SHOW_CONSOLE, 0x1700,
// through the message bus): the window always shows, comes to the front and
// loses its tray icon, wherever it was.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "console/AdminDeskApp.h"
#include "console/AdminDeskModel.h"
#include "console/AdminDeskView.h"
#include "console/AdminImportDlg.h"
#include "foundation/desktop/TrayDialog.h"

class CConnectingDlg;
class CHoverBitmapButton;
class QLabel;

class CAdminDeskDlg : public CTrayDialog, public IAdminDeskView {
 public:
  static constexpr int kTemplateId = 102;
  // The window's margin: the first switch sits in its top-left corner.
  static constexpr int kLayoutMargin = 12;
  // The application icon (window and tray).
  static constexpr int kIconId = 128;
  // Timer 5 brings the tray icon back while the window is out of sight;
  // timer 6 brings a shown window to the front once more after a show request.
  static constexpr std::uintptr_t kTrayCheckTimer = 5;
  static constexpr unsigned kTrayCheckMs = 2000;
  static constexpr std::uintptr_t kForegroundTimer = 6;
  static constexpr unsigned kForegroundMs = 100;

  // `app` must outlive the window. `tray`: the notification area (tests give
  // a scripted one); null: the desktop's.
  explicit CAdminDeskDlg(CAdminDeskApp& app, CAdminDeskTimings timings = {},
                         std::unique_ptr<platform::ITrayIcon> tray = nullptr, QWidget* parent = nullptr);
  ~CAdminDeskDlg() override;

  // Icon and tip, the title by edition, the stored position, the window on
  // the message bus, then the connection (after the wait of a minimised
  // start). A console that cannot reach its server shows the connection
  // error and ends here.
  bool OnInitDialog() override;
  // Enter and Escape (and the close box): to the notification area.
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;
  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void OnTimer(std::uintptr_t id) override;

  // The commands behind the buttons.
  void OnImport(CAdminImportDlg::Kind kind);
  void OnBuildSetup();
  void OnConnectionSettings();
  void OnContact();
  // The About box (button 1039 and the tray menu's item 16).
  void OnAbout();
  // Ends the console at once (a quit request, SIGTERM or SIGINT): the model
  // stops waiting and showing, every dialog and message box still open
  // closes, and the window's run returns.
  void EndConsoleNow();

  CAdminDeskModel& Model() { return m_model; }
  CAdminDeskApp& App() { return m_app; }
  // The text shown beside the button `controlId` (its tip); empty when none.
  std::string GetLabelText(int controlId) const;
  // The connecting window (null before the first login wait).
  CConnectingDlg* ConnectingWindow() const { return m_connecting.get(); }

  // IAdminDeskView.
  void ShowError(const CAdminErrorInfo& info) override;
  int ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                  MessageButtons buttons) override;
  void ShowConnecting(bool visible) override;
  void SetConnectingTime(const std::string& elapsed) override;
  void OnStateChanged() override;
  void OnStarted(bool hideToTray) override;
  void EndConsole() override;
  std::uint32_t WindowHandle() const override { return m_busHandle; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CHoverBitmapButton* AddBitmapButton(int id, const char* caption);
  void StoreRect();
  void OpenTarget(const std::string& target);

  CAdminDeskApp& m_app;
  CAdminDeskModel m_model;
  std::map<int, QLabel*> m_labels;  // the texts beside the buttons, by button id
  std::unique_ptr<CConnectingDlg> m_connecting;
  std::uint32_t m_busHandle = 0;
};
