#pragma once
// Message boxes behind an interface: programs show real ones, tests install a
// scripted one that records what would have been shown and answers from a
// queue (platform/ui/testing/ScriptedMessageBox.h).
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Button sets and icons, combined with "|" as the callers know them.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_RETRYCANCEL = 0x05;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_TYPEMASK = 0x0F;
inline constexpr unsigned MB_ICONMASK = 0xF0;

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows `text` with `caption` (Windows-1252) and the buttons and icon of
  // `type`, modally over `owner` (may be null), and returns the button chosen
  // (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY; Escape or the close box give
  // IDCANCEL, or IDNO/IDOK where the set has no cancel button).
  virtual int Show(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) = 0;
};

// The message box of the running program: the Qt one unless one was
// installed. Not owned by the caller.
IMessageBox& MessageBoxes();
// Installs `box` (not owned; must outlive its use) as the program's message
// box; null restores the Qt one. Returns the one installed before (null for
// the Qt one).
IMessageBox* SetMessageBoxes(IMessageBox* box);

// MessageBoxes().Show(...): the short form callers use.
int ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption, unsigned type = MB_OK);

// One button of a message box: the answer it gives and its text
// (Windows-1252).
struct MessageBoxButton {
  int answer;  // IDOK, IDCANCEL, IDYES, IDNO, IDRETRY
  std::string text;
};

// The buttons of the set in `type` (MB_OK ... MB_RETRYCANCEL; another set
// is MB_OK's) in the interface language `language`: "DE" ("Ja", "Nein",
// "Abbrechen", "Wiederholen"), "FR" ("Oui", "Non", "Annuler", "Réessayer"),
// any other code English. In the order of the set's name (OK before
// Cancel, Yes before No).
std::vector<MessageBoxButton> MessageBoxButtons(unsigned type, std::string_view language);

// The real message box (QMessageBox). Its buttons speak the program's
// interface language, the one last given to SetQtTextsLanguage
// (platform/ui/ApplicationLook.h); English before any.
class CQtMessageBox : public IMessageBox {
 public:
  int Show(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) override;
};

}  // namespace platform
