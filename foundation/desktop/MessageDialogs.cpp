/*
 * Turns a language code and a program's form into a template id, and runs the matching dialog
 * modally with the caller's texts. The template id in turn selects the fixed texts the dialog
 * shows, so the two lookups have to stay in step. Each show function builds its dialog on the
 * stack, fills the members, and returns what DoModal returned.
 */
#include "foundation/desktop/MessageDialogs.h"

#include "foundation/desktop/ErrorDialog.h"
#include "foundation/desktop/InfoDialog.h"
#include "foundation/desktop/QuestionDialog.h"

namespace {

// The values are positional and must keep the field order of MessageTemplateTexts. Bytes above
// 0x7F are written as hex escapes, which take in every hex digit that follows; a letter from a to
// f straight after one would need the literal split.
constexpr MessageTemplateTexts kGerman = {
    "DE",
    "Fehler",
    "KELMORAD 2012",
    "Bei weiteren Fragen kontaktieren Sie bitte Ihren Systemadministrator",
    "Ein Update von Dravelmonsen kann diesen Fehler m\xF6glicherweise beheben.",
    "Klicken Sie auf \x84Nach Updates suchen\x93, um im Internet nach einem Update zu suchen.",
    "Diese Frage in Zukunft nicht mehr stellen",
};

constexpr MessageTemplateTexts kEnglish = {
    "EN",
    "Error",
    "KELMORAD 2012",
    "For further questions please contact your system administrator:",
    "An update from Dravelmonsen may remove this error.",
    "Press \"Search for updates\" to look for an update on the Internet.",
    "Don't ask again",
};

constexpr MessageTemplateTexts kFrench = {
    "FR",
    "Erreur",
    "KELMORAD 2012",
    "Pour toute question, veuillez contacter votre administrateur syst\xE8me :",
    "Une mise \xE0 jour de Dravelmonsen peut corriger cette erreur.",
    "Cliquez sur \xAB Rechercher des mises \xE0 jour \xBB pour chercher une mise \xE0 jour sur Internet.",
    "Ne plus poser cette question",
};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it. There
// is no French information template, so a French notice has English texts.
const MessageTemplateTexts& TemplateTexts(int templateId) {
  switch (templateId) {
    case IDD_ERROR_DE:
    case IDD_INFO_DE:
    case IDD_QUESTION_DE: return kGerman;
    case IDD_ERROR_FR:
    case IDD_QUESTION_FR: return kFrench;
    default: return kEnglish;
  }
}

int ErrorTemplateFor(std::string_view language, const ErrorDialogForm& form) {
  if (form.threeLanguages) {
    if (language == "DE") return IDD_ERROR_DE;
    return language == "EN" ? IDD_ERROR_EN : IDD_ERROR_FR;
  }
  // The comparison and the empty test are joined before the choice is made: "" and "DE" give 164,
  // "FR" gives 311. With three languages "" falls to the French 315 instead.
  return language == "DE" || language.empty() ? IDD_ERROR_DE : IDD_ERROR_EN;
}

int InfoTemplateFor(std::string_view language) { return language == "DE" ? IDD_INFO_DE : IDD_INFO_EN; }

// Unlike the client's error dialog, an empty code is not taken as German here: it gives 312, or
// 314 with three languages.
int QuestionTemplateFor(std::string_view language, const QuestionDialogForm& form) {
  if (language == "DE") return IDD_QUESTION_DE;
  if (form.threeLanguages) return language == "EN" ? IDD_QUESTION_EN_TOOL : IDD_QUESTION_FR;
  return IDD_QUESTION_EN;
}

int ShowErrorDialog(QWidget* parent, std::string_view language, std::string_view title, std::string_view message,
                    std::uint32_t code, const ErrorContact& contact, const ErrorDialogForm& form) {
  CErrorDialog dialog(parent, ErrorTemplateFor(language, form), form);
  dialog.m_title = title;
  dialog.m_message = message;
  dialog.m_errorCode = code;
  dialog.m_adminName = contact.name;
  dialog.m_adminPhone = contact.phone;
  dialog.m_adminEmail = contact.email;
  return dialog.DoModal();
}

int ShowInfoDialog(QWidget* parent, std::string_view language, std::string_view text, std::string_view title) {
  CInfoDialog dialog(InfoTemplateFor(language), parent);
  dialog.m_text = text;
  dialog.m_title = title;
  return dialog.DoModal();
}

int AskQuestion(QWidget* parent, std::string_view language, std::string_view question, std::string_view title,
                std::uint32_t& notAgain, const QuestionDialogForm& form) {
  CQuestionDialog dialog(QuestionTemplateFor(language, form), parent, form);
  dialog.m_question = question;
  dialog.m_title = title;
  dialog.m_notAgain = notAgain;
  const int result = dialog.DoModal();
  // Other results leave the caller's variable untouched, so a cancelled question cannot change a
  // stored choice.
  if (result == platform::IDYES || result == platform::IDNO) notAgain = dialog.m_notAgain;
  return result;
}
