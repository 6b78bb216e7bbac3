/*
 * Sends synthetic mouse and key events to the window's real controls and then runs the event loop
 * until the window is no longer busy, so a test can read the model right after a call. The link
 * helpers turn a link's place in the document into viewport coordinates, which ClickAt takes.
 */
#include "client/tests/window_support.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "client/ResultBrowser.h"
#include "client/ResultRichEdit.h"
#include "client/SearchComboBox.h"
#include "foundation/desktop/HoverBitmapButton.h"

namespace client_test {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

namespace {

bool Free(CClientMainDialog& dialog) { return !dialog.IsBusy(); }

}  // namespace

bool StartWindow(CClientMainDialog& dialog, int timeoutMs) {
  dialog.OnInitDialog();
  dialog.show();
  // A ready and free window alone is not enough: the entry in the history shows that the first
  // search has run too.
  return WaitFor(
      [&] {
        return Free(dialog) && dialog.Model().GetState() == STATE_READY && dialog.Model().History().Size() > 0;
      },
      timeoutMs);
}

void TypeAndSearch(CClientMainDialog& dialog, const std::string& text, int key) {
  QLineEdit* edit = dialog.SearchField()->lineEdit();
  edit->setFocus();
  // The first key typed replaces the selected text; without the selection the new text would be
  // mixed with the old.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromUtf8(text.c_str()));
  // With `key` 0 the text is only typed and no key follows it.
  if (key != 0) QTest::keyClick(edit, static_cast<Qt::Key>(key));
  WaitFor([&] { return Free(dialog); });
}

void Click(CClientMainDialog& dialog, int id) {
  QWidget* control = dialog.GetDlgItem(id);
  // An unknown id does nothing and reports nothing, so the caller notices it only by its own
  // checks.
  if (control == nullptr) return;
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
  WaitFor([&] { return Free(dialog); });
}

void Press(CClientMainDialog& dialog, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  // If the focus is nowhere or in another window, the key goes to the dialog itself.
  QTest::keyClick(focus != nullptr && focus->window() == &dialog ? focus : &dialog, static_cast<Qt::Key>(key),
                  modifiers);
  WaitFor([&] { return Free(dialog); });
}

QPoint LinkPoint(QTextBrowser& browser, const std::string& href) {
  const QString wanted = QString::fromStdString(href);
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.charFormat().anchorHref() != wanted) continue;
      QTextCursor cursor(browser.document());
      // The cursor is put behind the link's first character, and the point taken lies two pixels
      // to the left of it, on that character. A fragment starting at 10 gives cursor position 11.
      // The first fragment with this address wins.
      cursor.setPosition(fragment.position() + 1);
      const QRect rect = browser.cursorRect(cursor);
      return QPoint(rect.left() - 2, rect.center().y());
    }
  }
  return QPoint(-1, -1);
}

QPoint RichLinkPoint(CResultRichEdit& page, std::size_t index) {
  const auto& links = page.Page()->Links();
  if (index >= links.size()) return QPoint(-1, -1);
  QTextCursor cursor(page.document());
  // The same first-character rule as in LinkPoint.
  cursor.setPosition(links[index].start + 1);
  const QRect rect = page.cursorRect(cursor);
  return QPoint(rect.left() - 2, rect.center().y());
}

// Right after the click the window may still look free, and WaitFor would return before the search
// had begun; the short wait in between lets it start.
void ClickAt(CClientMainDialog& dialog, QWidget& viewport, QPoint point) {
  QTest::mouseMove(&viewport, point);
  QTest::mouseClick(&viewport, Qt::LeftButton, Qt::NoModifier, point);
  // The click's search starts once the mouse message is over.
  QTest::qWait(20);
  WaitFor([&] { return Free(dialog); });
}

int CountingDialogs::RunSettingsDialog(QWidget* /*parent*/, CClientMainModel& model) {
  ++settings;
  // Holds the state of the latest run only, since both dialogs write the same field. Both also
  // report a cancel to their caller.
  busyWhileOpen = model.IsBusy();
  return platform::IDCANCEL;
}

int CountingDialogs::RunUserDictionaryDialog(QWidget* /*parent*/, CClientMainModel& model) {
  ++userDictionary;
  busyWhileOpen = model.IsBusy();
  return platform::IDCANCEL;
}

std::string BrowserText(const CClientMainDialog& dialog) { return dialog.HtmlView()->toPlainText().toStdString(); }

std::string PageText(const CClientMainDialog& dialog, int index) {
  return dialog.RichPage(index)->toPlainText().toStdString();
}

}  // namespace client_test
