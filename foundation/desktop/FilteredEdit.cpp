/*
 * Filters in two stages. Typed keys go through FilterKey before they reach the text, and every
 * change, pasted or set by code as well, goes through FilterChange afterwards. Only the first
 * stage makes capitals, so pasted small letters are removed unless the set contains them. Typed
 * pass-through characters such as a blank skip the first stage but are likewise removed by the
 * second if not in the set.
 */
#include "foundation/desktop/FilteredEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/text/Cp1252.h"
#include "platform/ui/WindowMessage.h"

namespace {

bool IsAllowed(char c, std::string_view allowed) { return allowed.find(c) != std::string_view::npos; }

}  // namespace

CFilteredKey FilterKey(char c, std::size_t length, std::size_t selected, std::string_view allowed, int maxChars) {
  if (IsPassThroughChar(static_cast<unsigned char>(c))) return {CFilteredKey::PassThrough, c};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!IsAllowed(c, allowed)) return {CFilteredKey::DropAndBeep, c};
  // Counts what remains once the selection is replaced; the min keeps the unsigned subtraction
  // from wrapping. With maxChars 5, length 5 and 2 selected leave 3 and insert, 4 kept insert and
  // report full, and 5 kept drop the key.
  const std::size_t kept = length - std::min(selected, length);
  // Signed arithmetic lets a maximum of 0 give -1 below, which never matches, so the key is
  // dropped.
  const long long max = maxChars;
  if (static_cast<long long>(kept) == max - 1) return {CFilteredKey::InsertAndFull, c};
  if (static_cast<long long>(kept) >= max) return {CFilteredKey::Drop, c};
  return {CFilteredKey::Insert, c};
}

std::string FilterChange(std::string_view text, std::string_view allowed, int maxChars, bool& changed) {
  std::string kept;
  for (const char c : text) {
    if (IsAllowed(c, allowed)) kept.push_back(c);
  }
  // Cuts after filtering, so removed characters use up no room: "A1B2C3" with digits allowed and a
  // maximum of 2 gives "12". A negative maximum counts as 0.
  if (kept.size() > static_cast<std::size_t>(std::max(maxChars, 0)))
    kept.resize(static_cast<std::size_t>(std::max(maxChars, 0)));
  changed = kept != text;
  return kept;
}

CFilteredEdit::CFilteredEdit(QWidget* parent) : QLineEdit(parent) {
  QObject::connect(this, &QLineEdit::textChanged, this, [this] { OnChange(); });
}

void CFilteredEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Keys without a character (arrows, Delete, Home) and control
  // combinations keep their usual meaning.
  if (typed.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // A character without a Windows-1252 code becomes 0x7F, which is not a pass-through code and so
  // beeps unless the set holds it.
  const std::string bytes = platform::Utf8To1252(typed.toStdString(), '\x7F');
  const char c = bytes.empty() ? '\x7F' : bytes.front();
  const CFilteredKey key = FilterKey(c, static_cast<std::size_t>(text().size()),
                                     static_cast<std::size_t>(selectedText().size()), m_allowed, m_maxChars);
  switch (key.action) {
    case CFilteredKey::PassThrough: QLineEdit::keyPressEvent(event); return;
    // Posted, not sent, so the parent handles it after the insertion below and already finds the
    // complete text.
    case CFilteredKey::InsertAndFull: PostToParent(WM_FILTEREDEDIT_FULL); [[fallthrough]];
    case CFilteredKey::Insert:
      insert(QString::fromStdString(platform::Cp1252ToUtf8(std::string(1, key.character))));
      event->accept();
      return;
    case CFilteredKey::DropAndBeep: QApplication::beep(); [[fallthrough]];
    case CFilteredKey::Drop: event->accept(); return;
  }
}

void CFilteredEdit::OnChange() {
  bool changed = false;
  const std::string now = platform::Utf8To1252(text().toStdString(), '\x7F');
  const std::string filtered = FilterChange(now, m_allowed, m_maxChars, changed);
  // Setting the text comes back here once more, which then changes nothing.
  if (changed) setText(QString::fromStdString(platform::Cp1252ToUtf8(filtered)));
  // A change that needed filtering posts this twice, once from the nested call and once here.
  PostToParent(WM_FILTEREDEDIT_CHANGED);
}

void CFilteredEdit::PostToParent(std::uint32_t message) {
  if (QWidget* parent = parentWidget()) {
    QCoreApplication::postEvent(parent, new platform::CWindowMessageEvent(message, 0, 0));
  }
}
