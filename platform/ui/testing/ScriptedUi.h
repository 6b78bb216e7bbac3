#pragma once
// A scripted user for tests of code that shows message boxes and modal
// dialogs: while a CScriptedUi lives, every message box and every CDialog's
// DoModal is answered from its queue instead of waiting for a person, and
// what would have been shown is recorded.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace platform::testing {

// One window the code under test showed.
struct ShownWindow {
  bool isDialog = false;
  int templateId = 0;                // dialogs
  unsigned type = 0;                 // message boxes: MB_* flags
  std::string caption;               // title (Windows-1252)
  std::string text;                  // message boxes: the message
  std::map<int, std::string> texts;  // dialogs: text of every control by id
  std::set<int> hidden;              // dialogs: ids of hidden controls
  int answer = 0;
};

class CScriptedUi : public IMessageBox {
 public:
  // Answers a dialog after looking at it (or changing it: ticking a box).
  using DialogAnswer = std::function<int(CDialog&)>;

  // Installs itself as the program's message box and modal hook.
  CScriptedUi();
  // Restores the message box and hook that were there before.
  ~CScriptedUi() override;
  CScriptedUi(const CScriptedUi&) = delete;
  CScriptedUi& operator=(const CScriptedUi&) = delete;

  // The answer of the next window shown (message box or dialog), in order.
  void QueueAnswer(int answer);
  void QueueAnswer(DialogAnswer answer);
  // Answers when the queue is empty: message boxes take their first button
  // (IDOK, IDYES, IDRETRY), dialogs IDCANCEL.
  const std::vector<ShownWindow>& Shown() const { return m_shown; }

  int Show(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) override;

 private:
  int AnswerDialog(CDialog& dialog);

  std::deque<std::variant<int, DialogAnswer>> m_answers;
  std::vector<ShownWindow> m_shown;
  IMessageBox* m_previousBox;
};

}  // namespace platform::testing
