#pragma once
// Helpers of the main window's tests: starting the window as the program
// does (without its modal loop, so the test drives it), driving its
// controls as a user would, and settings and user dictionary dialogs that
// only count their runs.
#include <QPoint>
#include <functional>
#include <string>

#include "client/ClientDialogs.h"
#include "client/ClientMainDialog.h"

class QTextBrowser;
class CResultRichEdit;

namespace client_test {

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000);

// Start-up of `dialog` as DoModal runs it, then the window shows; true once
// the login and the first search are over (the window is ready and free).
bool StartWindow(CClientMainDialog& dialog, int timeoutMs = 30000);

// Types `text` (UTF-8) into the search field, as a user does, and presses
// `key` (Enter: the search). Returns when the window is free again.
void TypeAndSearch(CClientMainDialog& dialog, const std::string& text, int key = Qt::Key_Return);
// Clicks the control with `id` and waits until the window is free again.
void Click(CClientMainDialog& dialog, int id);
// Presses `key` with `modifiers` on the focused control (or the window).
void Press(CClientMainDialog& dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Where the link to `href` stands in `browser` (viewport coordinates);
// (-1, -1) when the page has no such link.
QPoint LinkPoint(QTextBrowser& browser, const std::string& href);
// Where link `index` of `page` stands (viewport coordinates).
QPoint RichLinkPoint(CResultRichEdit& page, std::size_t index);
// Moves the mouse there and clicks, as a user does; waits until the search
// it starts is over.
void ClickAt(CClientMainDialog& dialog, QWidget& viewport, QPoint point);

// The settings and user dictionary dialogs, counted and not shown.
class CountingDialogs : public IClientDialogs {
 public:
  int RunSettingsDialog(QWidget* parent, CClientMainModel& model) override;
  int RunUserDictionaryDialog(QWidget* parent, CClientMainModel& model) override;
  int settings = 0;
  int userDictionary = 0;
  bool busyWhileOpen = false;  // the model was busy while a dialog ran
};

// The plain text of the HTML view and of a rich page (UTF-8).
std::string BrowserText(const CClientMainDialog& dialog);
std::string PageText(const CClientMainDialog& dialog, int index);

}  // namespace client_test
