#pragma once
// CQuestionDialog: a yes/no question on the "BGQUESTION" banner with a
// do-not-ask-again check box. Results: IDYES (a yes button, or Enter unless a
// no button has the focus), IDNO (a no button, or Enter on a no button),
// IDCANCEL (Escape or the close box). After yes and no the member
// m_notAgain holds the check box; after cancel it keeps what the caller set.
// The dialog does not store the choice: each caller keeps it where it wants.
// The quick-search tool's form adds French buttons and the answer keys J/Y
// (yes) and N (no). A question of a form marked unasked drops the keys typed
// on from elsewhere until the user can have seen it (CTypingGuard).
//
// Use: construct with the template for the language (QuestionTemplateFor),
// set question, title and m_notAgain, DoModal; or AskQuestion
// (MessageDialogs.h).
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/desktop/MessageDialogs.h"
#include "foundation/desktop/SkinDialog.h"
#include "foundation/desktop/SkinRules.h"

class CQuestionDialog : public CSkinDialog {
 public:
  static constexpr int IDC_QUESTION = 1016;
  static constexpr int IDC_NOT_AGAIN = 1018;
  static constexpr int IDC_YES_DE = 1040;
  static constexpr int IDC_YES_EN = 1041;
  static constexpr int IDC_YES_FR = 1045;
  static constexpr int IDC_NO_EN = 1042;
  static constexpr int IDC_NO_DE = 1043;
  static constexpr int IDC_NO_FR = 1044;

  explicit CQuestionDialog(int templateId, QWidget* parent = nullptr,
                           QuestionDialogForm form = QuestionDialogForm::Client());

  bool OnInitDialog() override;
  // The question and the check box.
  bool DoDataExchange(bool save) override;
  // Enter: the data exchange, then IDNO when a no button has the focus,
  // IDYES otherwise.
  void OnOK() override;
  void OnCommand(int id) override;
  // The base width fit, then the yes buttons and, 10 pixels to their right,
  // the no buttons, the pair centred, at the form's top (220).
  void FitWidthToBackground() override;

  const QuestionDialogForm& Form() const { return m_form; }

  // The typing guard's settle and quiet times of every question made after
  // the call (tests make them long or zero); returns the ones before.
  static std::pair<std::chrono::milliseconds, std::chrono::milliseconds> SetTypingGuardTimes(
      std::chrono::milliseconds settle, std::chrono::milliseconds quiet);

  std::string m_question;
  std::string m_title;
  std::uint32_t m_notAgain = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The answer keys; true when the key answered.
  bool AnswerKey(QKeyEvent* event);
  void Answer(int result);

  const QuestionDialogForm m_form;
  CTypingGuard m_typingGuard;
  CHoverBitmapButton* m_yesGerman = nullptr;
  CHoverBitmapButton* m_yesEnglish = nullptr;
  CHoverBitmapButton* m_yesFrench = nullptr;
  CHoverBitmapButton* m_noGerman = nullptr;
  CHoverBitmapButton* m_noEnglish = nullptr;
  CHoverBitmapButton* m_noFrench = nullptr;
};
