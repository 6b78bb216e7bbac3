#include "client/DialogServices.h"

#include <QApplication>
#include <QFileDialog>

#include "foundation/desktop/InfoDialog.h"
#include "foundation/desktop/MessageDialogs.h"
#include "foundation/desktop/QuestionDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/WindowMessage.h"

namespace {

// The question dialog in the prompts' language, without the
// do-not-ask-again box.
class CPromptQuestionDialog : public CQuestionDialog {
 public:
  CPromptQuestionDialog(const std::string& language, QWidget* parent)
      : CQuestionDialog(QuestionTemplateFor(language), parent) {
    m_language = language;
  }
  bool OnInitDialog() override {
    CQuestionDialog::OnInitDialog();
    ShowItem(IDC_NOT_AGAIN, false);
    return true;
  }
};

class CPromptInfoDialog : public CInfoDialog {
 public:
  CPromptInfoDialog(const std::string& language, QWidget* parent) : CInfoDialog(InfoTemplateFor(language), parent) {
    m_language = language;
  }
};

class CQtFileChooser : public IFileChooser {
 public:
  std::string OpenFile(QWidget* parent, const std::string& filter, bool mustExist) override {
    QFileDialog dialog(parent);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    if (!filter.empty()) dialog.setNameFilter(QString::fromStdString(filter));
    return Run(dialog);
  }
  std::string SaveFile(QWidget* parent) override {
    // QFileDialog asks before it overwrites by default.
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return Run(dialog);
  }

 private:
  // Qt's own dialog, never the desktop's: it speaks the interface language
  // (the desktop's would speak the desktop's).
  static std::string Run(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
  }
};

IFileChooser* g_chooser = nullptr;

}  // namespace

CWindowPrompts::CWindowPrompts(QWidget* parent, std::string language)
    : m_parent(parent), m_language(std::move(language)) {}

CWindowPrompts::~CWindowPrompts() {
  while (m_waitCursors > 0) SetWaitCursor(false);
}

bool CWindowPrompts::Ask(const std::string& question, const std::string& title) {
  CPromptQuestionDialog dialog(m_language, m_parent);
  dialog.m_question = question;
  dialog.m_title = title;
  return dialog.DoModal() == platform::IDYES;
}

void CWindowPrompts::Inform(const std::string& message, const std::string& title) {
  CPromptInfoDialog dialog(m_language, m_parent);
  dialog.m_text = message;
  dialog.m_title = title;
  dialog.DoModal();
}

void CWindowPrompts::ShowError(const std::string& message, const CAdminContact& contact) {
  ShowErrorDialog(m_parent, m_language, {}, message, 0, {contact.m_name, contact.m_phone, contact.m_email});
}

void CWindowPrompts::SetWaitCursor(bool on) {
  if (on) {
    ++m_waitCursors;
    if (qApp != nullptr) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (m_waitCursors > 0) {
    --m_waitCursors;
    if (qApp != nullptr) QApplication::restoreOverrideCursor();
  }
}

PollWait ModalPollWait(std::chrono::milliseconds period, int maxPolls) {
  return [period, maxPolls](const std::function<bool()>& finished) {
    return platform::ModalWait(finished, period, maxPolls);
  };
}

void CMessageBusLanguageBroadcast::PostLanguageChanged() {
  platform::CMessageBus& bus = platform::CMessageBus::Instance();
  const platform::WindowHandle own = m_own ? bus.HandleOf(m_own) : 0;
  m_reached = bus.PostToWindows(kTitlePart, platform::TitleMatch::CaseInsensitive, platform::WM_LANGUAGE_CHANGED, 0,
                                0, own);
}

IFileChooser& FileChooser() {
  static CQtFileChooser qt;
  return g_chooser != nullptr ? *g_chooser : qt;
}

IFileChooser* SetFileChooser(IFileChooser* chooser) {
  IFileChooser* previous = g_chooser;
  g_chooser = chooser;
  return previous;
}
