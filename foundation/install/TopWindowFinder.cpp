/*
 * Searches windows by text in two places: the bus directory for top-level windows, and Qt's object
 * tree for the controls inside one window. WindowTextOf supplies the text for the second search.
 * Both compare no more than the first 256 bytes.
 */
#include "foundation/install/TopWindowFinder.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "platform/text/Cp1252.h"

namespace {

// Window texts are read as far as a buffer of 257 characters holds.
constexpr std::size_t kMaxWindowText = 256;

// The text is cut before the search, so a match has to lie wholly within the limit. An empty part
// is found in every text, even an empty one.
bool TextContains(const std::string& text, std::string_view part) {
  return std::string_view(text).substr(0, kMaxWindowText).find(part) != std::string_view::npos;
}

}  // namespace

std::string WindowTextOf(const QWidget* widget) {
  QString text;
  // The widget must not be null, since the last branch uses it unchecked. QTextEdit and
  // QPlainTextEdit are unrelated classes, so each needs its own branch.
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    text = label->text();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    text = button->text();
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    text = edit->text();
  } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
    text = box->title();
  } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
    text = rich->toPlainText();
  } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
    text = plain->toPlainText();
  } else {
    text = widget->windowTitle();
  }
  return platform::Utf8To1252(text.toStdString());
}

CTopWindowFinder::CTopWindowFinder(platform::CMessageBus* bus)
    : m_bus(bus != nullptr ? bus : &platform::CMessageBus::Instance()) {}

CTopWindowFinder::~CTopWindowFinder() = default;

int CTopWindowFinder::FindTopWindows(std::vector<platform::WindowHandle>& windows, std::string_view text,
                                     platform::TitleMatch match) {
  m_text = std::string(text);
  std::vector<platform::BusWindow> directory;
  m_bus->EnumWindows(directory);
  for (const platform::BusWindow& window : directory) {
    // Needed for an empty search text, which would otherwise match untitled windows too.
    if (window.title.empty()) continue;
    const std::string_view title = std::string_view(window.title).substr(0, kMaxWindowText);
    if (platform::TitleContains(title, m_text, match)) windows.push_back(window.handle);
  }
  return static_cast<int>(windows.size());
}

QWidget* CTopWindowFinder::FindChildWindows(QWidget* parent, std::string_view text, bool descend) {
  if (parent == nullptr) return nullptr;
  m_text = std::string(text);
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // The children of a QWidget also include layouts and other objects that are no widgets.
    if (child == nullptr || child->isWindow()) continue;
    if (TextContains(WindowTextOf(child), m_text)) return child;
    if (descend) {
      // The nested call assigns m_text anew, so it is given a copy that does not point into that
      // member.
      const std::string kept = m_text;
      if (QWidget* found = FindChildWindows(child, kept, true)) return found;
    }
  }
  return nullptr;
}
