/*
 * Turns a set of MB_ flags into a modal Qt message box and its result back into an ID answer. A
 * call to ShowMessageBox goes through MessageBoxes(), which picks the installed box or the Qt one.
 * MessageBoxButtons is the one source of which answers a set has and how they read, so the box,
 * its relabelling and its Escape rule draw on the same list. StandardButtonOf and the switch at
 * the end of Show are inverse mappings and have to change together.
 */
#include "platform/ui/MessageBox.h"

#include <QMessageBox>

#include <QAbstractButton>
#include <QEvent>

#include "platform/ui/ApplicationLook.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiText.h"

namespace platform {
namespace {

IMessageBox*& Installed() {
  static IMessageBox* box = nullptr;
  return box;
}

// One row per language, in Windows-1252 bytes like all texts here, so a row passes through
// ToQString before Qt sees it.
struct ButtonTexts {
  const char* language;
  const char* ok;
  const char* cancel;
  const char* yes;
  const char* no;
  const char* retry;
};

// The first row is the one of every language not listed.
constexpr ButtonTexts kButtonTexts[] = {
    {"EN", "OK", "Cancel", "Yes", "No", "Retry"},
    {"DE", "OK", "Abbrechen", "Ja", "Nein", "Wiederholen"},
    {"FR", "OK", "Annuler", "Oui", "Non", "R\xE9" "essayer"},
};

QMessageBox::StandardButton StandardButtonOf(int answer) {
  switch (answer) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    case IDRETRY: return QMessageBox::Retry;
    default: return QMessageBox::Ok;
  }
}

// A box whose buttons carry the texts of the interface language, also
// after a change of the language while it is open (Qt then gives its
// standard buttons its own texts again).
class CLanguageMessageBox : public QMessageBox {
 public:
  CLanguageMessageBox(QWidget* owner, unsigned type) : QMessageBox(owner), m_type(type) {
    QMessageBox::StandardButtons set;
    for (const MessageBoxButton& button : MessageBoxButtons(m_type, QtTextsLanguage()))
      set |= StandardButtonOf(button.answer);
    // The buttons must exist before SetButtonTexts runs, since it looks each one up by its
    // standard button.
    setStandardButtons(set);
    SetButtonTexts();
  }

 protected:
  // After the button row has taken the change itself.
  bool event(QEvent* event) override {
    // The base class goes first: its handling of the change rewrites the button texts, and ours
    // would be lost in the other order.
    const bool done = QMessageBox::event(event);
    if (event->type() == QEvent::LanguageChange) SetButtonTexts();
    return done;
  }

 private:
  // Asks for the language on each call, so a box that is already open picks up the new one.
  void SetButtonTexts() {
    for (const MessageBoxButton& button : MessageBoxButtons(m_type, QtTextsLanguage())) {
      if (QAbstractButton* shown = this->button(StandardButtonOf(button.answer))) shown->setText(ToQString(button.text));
    }
  }

  unsigned m_type;
};

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(unsigned type, std::string_view language) {
  const ButtonTexts* texts = &kButtonTexts[0];
  for (const ButtonTexts& row : kButtonTexts) {
    // An exact comparison: "DE" picks the second row, while "de" matches none and keeps the
    // English first row.
    if (language == row.language) texts = &row;
  }
  // The icon bits are masked off first: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0x0F is
  // 0x04, the Yes/No set.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, texts->ok}, {IDCANCEL, texts->cancel}};
    case MB_YESNOCANCEL: return {{IDYES, texts->yes}, {IDNO, texts->no}, {IDCANCEL, texts->cancel}};
    case MB_YESNO: return {{IDYES, texts->yes}, {IDNO, texts->no}};
    case MB_RETRYCANCEL: return {{IDRETRY, texts->retry}, {IDCANCEL, texts->cancel}};
    default: return {{IDOK, texts->ok}};
  }
}

IMessageBox& MessageBoxes() {
  static CQtMessageBox qtBox;
  return Installed() != nullptr ? *Installed() : qtBox;
}

IMessageBox* SetMessageBoxes(IMessageBox* box) {
  IMessageBox* previous = Installed();
  Installed() = box;
  return previous;
}

int ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) {
  return MessageBoxes().Show(owner, text, caption, type);
}

int CQtMessageBox::Show(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) {
  CLanguageMessageBox box(owner, type);
  box.setText(ToQString(text));
  box.setWindowTitle(ToQString(caption));
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Escape and the close box: Cancel where the set has it, else No, else OK.
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  // For Yes/No/Cancel, escape goes from OK to No and then to Cancel; for Yes/No it stops at No.
  // The test against Cancel keeps Cancel even if No came later in the list.
  for (const MessageBoxButton& button : MessageBoxButtons(type, QtTextsLanguage())) {
    if (button.answer == IDCANCEL || (button.answer == IDNO && escape != QMessageBox::Cancel)) {
      escape = StandardButtonOf(button.answer);
    }
  }
  box.setEscapeButton(escape);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Cancel: return IDCANCEL;
    default: break;
  }
  // Closed without a button: the escape button's answer.
  return escape == QMessageBox::No ? IDNO : escape == QMessageBox::Ok ? IDOK : IDCANCEL;
}

}  // namespace platform
