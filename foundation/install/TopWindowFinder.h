#pragma once
// Finding windows by their text: top-level windows of every program of this
// user by title (the client posts its language change to the product's
// windows), and a control inside one of this program's windows.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/MessageBus.h"

class QWidget;

// The text a control shows, as a window text: a label's or a button's text,
// an edit's content, a group box's title, else the widget's window title.
// Windows-1252.
std::string WindowTextOf(const QWidget* widget);

class CTopWindowFinder {
 public:
  // `bus` is the window directory (nullptr: the process's bus); it must
  // outlive the finder.
  explicit CTopWindowFinder(platform::CMessageBus* bus = nullptr);
  virtual ~CTopWindowFinder();
  CTopWindowFinder(const CTopWindowFinder&) = delete;
  CTopWindowFinder& operator=(const CTopWindowFinder&) = delete;

  // Appends to `windows` every top-level window with a title whose first 256
  // bytes contain `text` (byte for byte unless `match` says otherwise; an
  // empty text: every titled window). Entries already in `windows` stay.
  // Returns the size of `windows`. Each call keeps its own state, so searches
  // may run at the same time.
  virtual int FindTopWindows(std::vector<platform::WindowHandle>& windows, std::string_view text,
                             platform::TitleMatch match = platform::TitleMatch::CaseSensitive);

  // The first child of `parent` (in its stacking order, the order the
  // controls were made in) whose window text (first 256 bytes) contains
  // `text`. With `descend`, a child that does not match has its own children
  // searched the same way before the next sibling. Windows of their own
  // (dialogs owned by `parent`) are not children. nullptr when nothing
  // matches.
  virtual QWidget* FindChildWindows(QWidget* parent, std::string_view text, bool descend);

 protected:
  std::string m_text;

 private:
  platform::CMessageBus* m_bus;
};
