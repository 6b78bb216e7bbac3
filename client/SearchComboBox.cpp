/*
 * An editable combo box whose word list can be replaced while the user is typing. SetWords puts
 * the text, caret and selection back after refilling the list. When umlaut replacement is on, each
 * user edit is passed through ReplaceUmlauts, and the caret or selection is set again afterwards.
 * Callers deal in std::string, and the conversion to and from QString happens here.
 */
#include "client/SearchComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include "client/SearchWordList.h"
#include "platform/ui/UiText.h"

CSearchComboBox::CSearchComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Pressing Enter does not add the typed text to the list.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
  // The field offers no completion from its list: what is typed stays typed.
  setCompleter(nullptr);
  // textEdited reports the user's edits only, so setting the text from here
  // does not come back.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { OnEditChange(); });
}

// Returns the old setting so that a caller can put it back.
bool CSearchComboBox::SetReplaceUmlauts(bool replace) {
  const bool previous = m_replaceUmlauts;
  m_replaceUmlauts = replace;
  return previous;
}

std::string CSearchComboBox::Text() const { return platform::FromQString(currentText()); }

void CSearchComboBox::SetText(const std::string& text1252) { setEditText(platform::ToQString(text1252)); }

void CSearchComboBox::SetWords(const std::vector<std::string>& words) {
  // Everything is read before clear(), which empties the edit field along with the list.
  const QString text = currentText();
  QLineEdit* edit = lineEdit();
  const int cursor = edit->cursorPosition();
  const bool selected = edit->hasSelectedText();
  const int selStart = edit->selectionStart();
  const int selLength = edit->selectedText().size();
  clear();
  for (const std::string& word : words) addItem(platform::ToQString(word));
  // Adding to an empty list selects its first entry; the field keeps its own text.
  setCurrentIndex(-1);
  setEditText(text);
  if (selected) edit->setSelection(selStart, selLength);
  else edit->setCursorPosition(cursor);
}

// Empties the field only; the words stay in the list.
void CSearchComboBox::Clear() {
  hidePopup();
  setCurrentIndex(-1);
  clearEditText();
}

void CSearchComboBox::FocusAndSelectAll() {
  setFocus(Qt::OtherFocusReason);
  lineEdit()->selectAll();
}

bool CSearchComboBox::IsListOpen() const { return view() != nullptr && view()->isVisible(); }

void CSearchComboBox::OnEditChange() {
  if (!m_replaceUmlauts) return;
  QLineEdit* edit = lineEdit();
  std::string text = platform::FromQString(edit->text());
  int start = edit->cursorPosition();
  int end = start;
  // Remembers which end of the selection holds the caret, so that extending it with the keyboard
  // goes on from the same end.
  const bool caretAtStart = edit->hasSelectedText() && edit->cursorPosition() == edit->selectionStart();
  if (edit->hasSelectedText()) {
    start = edit->selectionStart();
    end = start + static_cast<int>(edit->selectedText().size());
  }
  // Without a replacement the field is not touched, since setText would move the caret and drop
  // the undo history.
  if (!ReplaceUmlauts(text, start, end)) return;
  edit->setText(platform::ToQString(text));
  if (start == end) {
    edit->setCursorPosition(end);
  } else if (caretAtStart) {
    // A negative length selects backwards: start 2 and end 5 give setSelection(5, -3), which
    // leaves the caret at 2.
    edit->setSelection(end, start - end);
  } else {
    edit->setSelection(start, end - start);
  }
}
