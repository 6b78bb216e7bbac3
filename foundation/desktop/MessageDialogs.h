#pragma once
// The message dialogs of the system (CErrorDialog, CInfoDialog,
// CQuestionDialog) in place of the plain message box: which template a
// caller takes for a language, the texts each template carries, the forms
// the programs use (the client's, the quick-search tool's with a French
// variant and answer keys, the quick-search installer's small error
// dialog), and one call each to show them.
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

// Template ids.
inline constexpr int IDD_ERROR_DE = 164;
inline constexpr int IDD_ERROR_EN = 311;
inline constexpr int IDD_ERROR_FR = 315;
inline constexpr int IDD_INFO_DE = 324;
inline constexpr int IDD_INFO_EN = 323;
inline constexpr int IDD_QUESTION_DE = 169;
inline constexpr int IDD_QUESTION_EN = 312;
inline constexpr int IDD_QUESTION_EN_TOOL = 167;
inline constexpr int IDD_QUESTION_FR = 314;

// The texts a message dialog template carries itself (Windows-1252).
struct MessageTemplateTexts {
  const char* language;      // "DE", "EN" or "FR": the language of the texts
  const char* errorTitle;    // error templates' title
  const char* productTitle;  // information and question templates' title
  const char* contactHeading;  // 1007
  const char* updateHint;      // 1011
  const char* pressUpdate;     // 1012
  const char* notAgain;        // 1018
};
// The texts of template `templateId` (an unknown id has the English ones).
const MessageTemplateTexts& TemplateTexts(int templateId);

// How a program's error dialog looks: its size, where the close buttons
// stand, which parts it has, its languages.
struct ErrorDialogForm {
  int width = 400;
  int height = 480;
  int buttonTop = -1;         // < 0: the template's place; else centred at this top
  bool contactLines = true;   // 1007-1010, the administrator's contact data
  bool updateHint = true;     // 1011, 1012 and the search-update buttons 1068/1069
  bool threeLanguages = false;  // a French close button 12235 and banner
  bool writesLanguage = false;  // the language found is stored with SetLanguage
  const char* title = nullptr;  // the template's title; null: TemplateTexts'

  // The client's (and the console's): 400 x 480 with contact lines and the
  // update hint.
  static ErrorDialogForm Client() { return {}; }
  // The quick-search tool's: German, English, French; 400 x 350, the close
  // button centred at top 290; its language choice is stored.
  static ErrorDialogForm QuickSearch() { return {400, 350, 290, false, false, true, true, nullptr}; }
  // The quick-search installer's: 400 x 280, the close button centred at
  // top 230, title "KELMORAD 2009".
  static ErrorDialogForm Installer() { return {400, 280, 230, false, false, false, false, "KELMORAD 2009"}; }
};

// How a program's question dialog looks.
struct QuestionDialogForm {
  bool threeLanguages = false;  // French yes/no buttons 1045/1044 and banner
  bool answerKeys = false;      // J and Y answer yes, N answers no
  int buttonTop = 220;
  int buttonGap = 10;
  // The question comes unasked (a timer opens it): keys typed on from
  // elsewhere do not answer it (CTypingGuard, SkinRules.h).
  bool unasked = false;

  static QuestionDialogForm Client() { return {}; }
  static QuestionDialogForm QuickSearch() { return {true, true, 220, 10}; }
  // The client's, for a question that comes unasked.
  static QuestionDialogForm ClientUnasked() {
    QuestionDialogForm form;
    form.unasked = true;
    return form;
  }
};

// The template for a user-interface language. Error: 164 for "DE" (the
// client's also for ""), the French 315 for any other code where the form
// has three languages ("EN" 311), else 311. Information: 324 for "DE", else
// 323. Question: 169 for "DE"; with three languages 167 for "EN" and 314 for
// any other code, else 312.
int ErrorTemplateFor(std::string_view language, const ErrorDialogForm& form = ErrorDialogForm::Client());
int InfoTemplateFor(std::string_view language);
int QuestionTemplateFor(std::string_view language, const QuestionDialogForm& form = QuestionDialogForm::Client());

// The administrator's contact lines of an error dialog.
struct ErrorContact {
  std::string name;
  std::string phone;
  std::string email;
};

// Shows an error dialog in the template for `language` and returns its
// result (IDOK).
int ShowErrorDialog(QWidget* parent, std::string_view language, std::string_view title, std::string_view message,
                    std::uint32_t code, const ErrorContact& contact = {},
                    const ErrorDialogForm& form = ErrorDialogForm::Client());
// Shows an information dialog; returns IDOK.
int ShowInfoDialog(QWidget* parent, std::string_view language, std::string_view text, std::string_view title);
// Asks a question; returns IDYES, IDNO or IDCANCEL. `notAgain` is the
// do-not-ask-again state shown at first and, after yes or no, the state the
// user left (after cancel it keeps its value).
int AskQuestion(QWidget* parent, std::string_view language, std::string_view question, std::string_view title,
                std::uint32_t& notAgain, const QuestionDialogForm& form = QuestionDialogForm::Client());
