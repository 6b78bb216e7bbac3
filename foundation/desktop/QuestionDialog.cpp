/*
 * Runs the question from its fixed layout to one answer. OnInitDialog shows the yes and no buttons
 * of the language, hooks the key filter where the form needs it, and places the button pair.
 * Clicks, Enter and the answer keys then all meet in Answer, which reads the check box before
 * closing. For an unasked question, key events pass the typing guard first, whose clock starts
 * when the dialog is shown.
 */
#include "foundation/desktop/QuestionDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>

#include "foundation/desktop/Artwork.h"
#include "foundation/desktop/SkinRules.h"
#include "platform/ui/UiText.h"

namespace {

// One pair shared by all questions, created at first use with the guard's own defaults. It is
// returned by reference so that SetTypingGuardTimes can replace it in place.
std::pair<std::chrono::milliseconds, std::chrono::milliseconds>& TypingGuardTimes() {
  static std::pair<std::chrono::milliseconds, std::chrono::milliseconds> times{CTypingGuard::kSettle,
                                                                               CTypingGuard::kQuiet};
  return times;
}

}  // namespace

std::pair<std::chrono::milliseconds, std::chrono::milliseconds> CQuestionDialog::SetTypingGuardTimes(
    std::chrono::milliseconds settle, std::chrono::milliseconds quiet) {
  // The old pair is handed back so that a caller can restore it. Questions already built are not
  // affected, as the times are read in the constructor.
  return std::exchange(TypingGuardTimes(), {settle, quiet});
}

CQuestionDialog::CQuestionDialog(int templateId, QWidget* parent, QuestionDialogForm form)
    : CSkinDialog(templateId, parent),
      m_form(form),
      m_typingGuard(TypingGuardTimes().first, TypingGuardTimes().second) {
  m_germanBanner = desktop_art::BGQUESTION;
  m_englishBanner = desktop_art::BGQUESTION;
  if (m_form.threeLanguages) m_frenchBanner = desktop_art::BGQUESTION;
  m_transparent = {IDC_QUESTION, IDC_NOT_AGAIN};

  const MessageTemplateTexts& texts = TemplateTexts(templateId);
  SetWindowText(texts.productTitle);
  auto* question = AddControl(IDC_QUESTION, new QLabel(this));
  question->setWordWrap(true);
  question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  question->setGeometry(14, 70, 372, 116);
  // The caption follows the template id, while the visible buttons follow GetLanguage(), so the
  // caller's template should match the dialog's language.
  AddControl(IDC_NOT_AGAIN, new QCheckBox(platform::ToQString(texts.notAgain), this))->setGeometry(14, 190, 372, 20);
  // Placed by FitWidthToBackground.
  AddControl(IDC_YES_DE, new CHoverBitmapButton(desktop_art::YES_DE_, this))->setGeometry(100, 220, 90, 26);
  AddControl(IDC_YES_EN, new CHoverBitmapButton(desktop_art::YES_EN_, this))->setGeometry(100, 220, 90, 26);
  AddControl(IDC_NO_DE, new CHoverBitmapButton(desktop_art::NO_DE_, this))->setGeometry(200, 220, 90, 26);
  AddControl(IDC_NO_EN, new CHoverBitmapButton(desktop_art::NO_EN_, this))->setGeometry(200, 220, 90, 26);
  if (m_form.threeLanguages) {
    AddControl(IDC_YES_FR, new CHoverBitmapButton(desktop_art::YES_FR_, this))->setGeometry(100, 220, 90, 26);
    AddControl(IDC_NO_FR, new CHoverBitmapButton(desktop_art::NO_FR_, this))->setGeometry(200, 220, 90, 26);
  }
  SetDialogSize(400, 256);
}

bool CQuestionDialog::DoDataExchange(bool save) {
  if (save) {
    // The question is shown but not read back; the check box is the one value the user can change.
    m_notAgain = static_cast<std::uint32_t>(IsDlgButtonChecked(IDC_NOT_AGAIN));
  } else {
    SetDlgItemText(IDC_QUESTION, m_question);
    CheckDlgButton(IDC_NOT_AGAIN, static_cast<int>(m_notAgain));
  }
  return true;
}

bool CQuestionDialog::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  SetWindowText(m_title);
  if (m_form.threeLanguages) {
    SetupLanguageButtons3(m_yesGerman, m_yesEnglish, m_yesFrench, IDC_YES_DE, IDC_YES_EN, IDC_YES_FR, kHoverCursorId);
    SetupLanguageButtons3(m_noGerman, m_noEnglish, m_noFrench, IDC_NO_DE, IDC_NO_EN, IDC_NO_FR, kHoverCursorId);
    // SetupLanguageButtons3 leaves the visibility alone for such a code, which would stack three
    // buttons on each place.
    if (VariantOf3(GetLanguage()) == LanguageVariant::kNone) {
      // A code without a variant of its own shows the English buttons, so the
      // question can always be answered.
      for (const int id : {IDC_YES_DE, IDC_YES_FR, IDC_NO_DE, IDC_NO_FR}) ShowItem(id, false);
    }
  } else {
    SetupLanguageButtons2(m_yesGerman, m_yesEnglish, IDC_YES_DE, IDC_YES_EN, kHoverCursorId);
    SetupLanguageButtons2(m_noGerman, m_noEnglish, IDC_NO_DE, IDC_NO_EN, kHoverCursorId);
  }
  // Qt delivers a key to the focused control first, so the dialog's own keyPressEvent would miss
  // keys a control uses up. The filter goes on the children that exist now; a control added later
  // would not have it.
  if (m_form.answerKeys || m_form.unasked) {
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  }
  // Covers keys delivered to the dialog itself, which the filters on its children do not see.
  if (m_form.unasked) installEventFilter(this);
  FitWidthToBackground();
  return true;
}

void CQuestionDialog::FitWidthToBackground() {
  CSkinDialog::FitWidthToBackground();
  if (GetDlgItem(IDC_YES_DE) == nullptr) return;
  const platform::CRect button = GetItemRect(IDC_YES_DE);
  const int w = button.Width();
  const int h = button.Height();
  // The German yes button gives the size for all of them. With 90-pixel buttons, a gap of 10 and a
  // client width of 400, the pair is 190 wide: yes starts at 105 and no at 205. The client width
  // is read after the base fit, which may have changed it.
  const int x = ButtonPairLeft(GetClientRect().Width(), w, m_form.buttonGap);
  const int top = m_form.buttonTop;
  for (const int id : {IDC_YES_DE, IDC_YES_EN, IDC_YES_FR}) MoveDlgItem(id, x, top, x + w, top + h);
  const int right = x + w + m_form.buttonGap;
  for (const int id : {IDC_NO_DE, IDC_NO_EN, IDC_NO_FR}) MoveDlgItem(id, right, top, right + w, top + h);
}

// The exchange has to come before EndDialog so that m_notAgain is current when DoModal returns.
// Cancelling does not come through here.
void CQuestionDialog::Answer(int result) {
  UpdateData(true);
  EndDialog(result);
}

void CQuestionDialog::OnOK() {
  const int focus = GetFocusId();
  Answer(QuestionEnterResult(focus == IDC_NO_DE || focus == IDC_NO_EN || focus == IDC_NO_FR));
}

void CQuestionDialog::OnCommand(int id) {
  switch (id) {
    case IDC_YES_DE:
    case IDC_YES_EN:
    case IDC_YES_FR: Answer(platform::IDYES); break;
    case IDC_NO_DE:
    case IDC_NO_EN:
    case IDC_NO_FR: Answer(platform::IDNO); break;
    default: CSkinDialog::OnCommand(id); break;
  }
}

bool CQuestionDialog::AnswerKey(QKeyEvent* event) {
  // Shift is not in the mask, so capital letters answer too, while a shortcut such as Ctrl+N does
  // not.
  if (!m_form.answerKeys || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  const QString text = event->text();
  // Keys without text, such as the arrows, give size 0. The range test comes before the cast to
  // char, which could otherwise turn another character into an answer letter.
  if (text.size() != 1 || text[0].unicode() > 0x7F) return false;
  const std::optional<int> result = QuestionKeyResult(static_cast<char>(text[0].unicode()));
  if (!result) return false;
  Answer(*result);
  return true;
}

void CQuestionDialog::showEvent(QShowEvent* event) {
  CSkinDialog::showEvent(event);
  m_typingGuard.Shown(CTypingGuard::Clock::now());
}

// The guard is asked before AnswerKey, so with both flags set a J still being typed for another
// window is dropped and not taken as yes. Returning true ends the delivery of the event.
bool CQuestionDialog::eventFilter(QObject* watched, QEvent* event) {
  // Keys typed on from elsewhere never reach the controls of an unasked
  // question: a blank would tick its box, Enter answer it.
  if (m_form.unasked && event->type() == QEvent::KeyPress &&
      !m_typingGuard.KeyPress(CTypingGuard::Clock::now())) {
    return true;
  }
  if (m_form.unasked && event->type() == QEvent::KeyRelease && !m_typingGuard.KeyRelease()) return true;
  // The answer keys come before the controls' own key handling.
  if (event->type() == QEvent::KeyPress && AnswerKey(static_cast<QKeyEvent*>(event))) return true;
  return CSkinDialog::eventFilter(watched, event);
}

// Needed beside the filter: the dialog filters its own events only for unasked questions, so this
// catches answer keys sent straight to it.
void CQuestionDialog::keyPressEvent(QKeyEvent* event) {
  if (AnswerKey(event)) return;
  CSkinDialog::keyPressEvent(event);
}
