#pragma once
// What the console's main-window model asks of its window: message boxes,
// the console's error dialog, the connecting dialog, and being told that
// its state changed or that the console must end. The main window
// (CAdminDeskDlg) implements it with real dialogs; tests script it.
#include <cstdint>
#include <string>

// Results of message boxes and modal dialogs.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class MessageIcon { Exclamation, Warning, Question };
enum class MessageButtons { Ok, YesNo };

// Dialog templates of the console's error dialog (CAdminErrorDlg).
inline constexpr std::uint32_t IDD_ADMIN_ERROR_DE = 164;
inline constexpr std::uint32_t IDD_ADMIN_ERROR_EN = 311;

// What the console's error dialog shows.
struct CAdminErrorInfo {
  std::uint32_t templateId = IDD_ADMIN_ERROR_DE;  // 164 while the language is "DE", else 311
  std::string message;
  std::string title;  // empty: the template's own ("Fehler" / "Error")
  std::string name;   // the administrator's contact (HKLM UserInfo)
  std::string phone;
  std::string email;
  std::string updateUrl;  // empty: no update texts and no update button
};

class IAdminDeskView {
 public:
  virtual ~IAdminDeskView() = default;

  // Shows the console's error dialog modally.
  virtual void ShowError(const CAdminErrorInfo& info) = 0;
  // Shows a message box modally; returns IDOK, IDYES or IDNO.
  virtual int ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                          MessageButtons buttons) = 0;
  // The connecting dialog (template 129) appears while the console waits for
  // the server's login reply, and goes again when the wait ends.
  virtual void ShowConnecting(bool visible) { (void)visible; }
  // The time waited so far ("%02d:%02d", minutes modulo 60 and seconds) for
  // control 1000 of the connecting dialog.
  virtual void SetConnectingTime(const std::string& elapsed) { (void)elapsed; }
  // The switches, the names or the language changed: re-read the model
  // (button visibility, texts, title).
  virtual void OnStateChanged() {}
  // The start-up connection succeeded; `hideToTray` when the console was
  // started minimised and goes to the notification area.
  virtual void OnStarted(bool hideToTray) { (void)hideToTray; }
  // The handle under which a second console finds this one's window (the
  // message bus's handle of the main window); 0 without a window.
  virtual std::uint32_t WindowHandle() const { return 0; }
  // The console lost its server for good: close the main window with Cancel
  // (the console ends).
  virtual void EndConsole() = 0;
};
