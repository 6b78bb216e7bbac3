/*
 * Stands in for the user by taking over the global message box and the modal hook of dialogs. Both
 * draw from one queue, so answers are used up in the order the windows ask for them, whatever
 * their kind. A window is recorded once its answer is known.
 */
#include "platform/ui/testing/ScriptedUi.h"

#include <QWidget>

namespace platform::testing {

CScriptedUi::CScriptedUi() : m_previousBox(SetMessageBoxes(this)) {
  CDialog::SetModalHook([this](CDialog& dialog) -> std::optional<int> { return AnswerDialog(dialog); });
}

CScriptedUi::~CScriptedUi() {
  CDialog::SetModalHook({});
  SetMessageBoxes(m_previousBox);
}

void CScriptedUi::QueueAnswer(int answer) { m_answers.emplace_back(answer); }

void CScriptedUi::QueueAnswer(DialogAnswer answer) { m_answers.emplace_back(std::move(answer)); }

int CScriptedUi::Show(QWidget* /*owner*/, std::string_view text, std::string_view caption, unsigned type) {
  ShownWindow shown;
  shown.type = type;
  shown.caption = caption;
  shown.text = text;
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: shown.answer = IDYES; break;
    case MB_RETRYCANCEL: shown.answer = IDRETRY; break;
    default: shown.answer = IDOK; break;
  }
  if (!m_answers.empty()) {
    // A queued function needs a dialog to work on: a message box uses it up uncalled and keeps its
    // default answer.
    if (const int* answer = std::get_if<int>(&m_answers.front())) shown.answer = *answer;
    m_answers.pop_front();
  }
  m_shown.push_back(shown);
  return shown.answer;
}

int CScriptedUi::AnswerDialog(CDialog& dialog) {
  ShownWindow shown;
  shown.isDialog = true;
  shown.templateId = dialog.GetTemplateId();
  shown.caption = dialog.GetWindowText();
  for (QWidget* control : dialog.findChildren<QWidget*>()) {
    const int id = GetDlgCtrlID(control);
    // The search also finds controls of dialogs owned by this one; their window() differs, so they
    // are left out.
    if (id == 0 || control->window() != &dialog) continue;
    shown.texts.emplace(id, GetControlText(control));
    if (control->isHidden()) shown.hidden.insert(id);
  }
  shown.answer = IDCANCEL;
  if (!m_answers.empty()) {
    auto answer = std::move(m_answers.front());
    // Taken off before it is called, as the function may itself open a window, which then gets the
    // next answer.
    m_answers.pop_front();
    if (const int* value = std::get_if<int>(&answer)) {
      shown.answer = *value;
    } else {
      shown.answer = std::get<DialogAnswer>(answer)(dialog);
    }
  }
  m_shown.push_back(std::move(shown));
  return m_shown.back().answer;
}

}  // namespace platform::testing
