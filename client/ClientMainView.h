#pragma once
// IClientMainView: what the desktop client's main model asks of its window,
// with the dialog states, search modes, views, timers and dialog results the
// model and the window share. The window (CClientMainDialog) implements it
// and keeps it live while its model (CClientMainModel) exists.
#include <string>

// Dialog states.
inline constexpr int STATE_READY = 1041;
inline constexpr int STATE_CONNECTING = 1042;
inline constexpr int STATE_OFFLINE = 1043;

// Search modes (the radio group 1037-1039).
inline constexpr int MODE_LEXICON = 0;
inline constexpr int MODE_EXTENDED = 1;
inline constexpr int MODE_MULTIWORD = 2;

// Views.
inline constexpr int VIEW_RICHTEXT = 0;
inline constexpr int VIEW_HTML = 1;

// Timers of the main window.
inline constexpr int TIMER_LOGIN = 1;            // 100 ms, once
inline constexpr int TIMER_CONNECTIONPOLL = 4;   // 10 s
inline constexpr int TIMER_NEWVERSION = 5;       // 60 s, once

// Dialog results.
inline constexpr int ID_OK = 1;
inline constexpr int ID_CANCEL = 2;

// One error dialog: its title (none: the template's), message, code (0:
// none), the German or the English template, and the administrator contact
// lines.
struct CErrorDialogContent {
  bool hasTitle = false;
  std::string title;
  std::string message;
  int code = 0;
  bool german = true;
  std::string contactName, contactPhone, contactEmail;
};

// What the model asks of its window. Every operation has a default that
// does nothing, so a window (or a test) implements what it needs.
class IClientMainView {
 public:
  virtual ~IClientMainView() = default;
  // The state changed: enable the controls (SearchControlsEnabled), show the
  // rich view's frame set of the state, lay out again.
  virtual void OnStateChanged(int state) { (void)state; }
  virtual void SetWaitCursor(bool on) { (void)on; }
  // Shows an error dialog and returns when it is closed.
  virtual void ShowErrorDialog(const CErrorDialogContent& content) { (void)content; }
  // Asks the new-version question (template by `german`); true for yes.
  // `notAgain` receives the state of the do-not-ask-again box. The question
  // comes unasked: keys typed into the window must not answer it.
  virtual bool AskQuestion(const std::string& title, const std::string& text, bool german, bool& notAgain) {
    (void)title, (void)text, (void)german;
    notAgain = false;
    return false;
  }
  // Shows an information dialog (template by `german`).
  virtual void ShowInfo(const std::string& title, const std::string& text, bool german) {
    (void)title, (void)text, (void)german;
  }
  // A page of results was drawn: show HtmlPage() or the rich pages, with the
  // page buttons (PrevPageEnabled, NextPageEnabled).
  virtual void OnPageRendered() {}
  // The status line (StatusLine) or the history buttons changed.
  virtual void OnStatusChanged() {}
  virtual void OnTitleChanged(const std::string& title) { (void)title; }
  // The interface language or the direction changed: renew texts, tooltips,
  // direction tabs and language buttons (Tooltip, DirectionTabEnabled, ...).
  virtual void OnLanguageTextsChanged() {}
  // The search mode changed (write the radio buttons).
  virtual void OnSearchModeChanged(int mode) { (void)mode; }
  // Empty the search field and close its list.
  virtual void ClearSearchField() {}
  // The list of earlier search words changed (SearchWords).
  virtual void OnSearchWordsChanged() {}
  // The view changed: hide the old one, show View().
  virtual void OnViewChanged(int view) { (void)view; }
  // The feature switches changed (UserDictionaryEnabled, SettingsEnabled).
  virtual void OnFeaturesChanged() {}
  // The search field's special-letter replacement is switched (see
  // ReplaceUmlauts in SearchWordList.h).
  virtual void SetReplaceUmlauts(bool on) { (void)on; }
  // Tell the other windows of the system that the interface language
  // changed (message 0x1800 to every top-level window whose title holds the
  // product word, this window excepted).
  virtual void BroadcastLanguageChanged() {}
  virtual void StartTimer(int id, int milliseconds) { (void)id, (void)milliseconds; }
  virtual void KillTimer(int id) { (void)id; }
  // Ends the main window with `result` (which ends the program).
  virtual void EndDialog(int result) { (void)result; }
  // Opens a web address or a document with the desktop's handler.
  virtual void OpenDocument(const std::string& address) { (void)address; }
};
