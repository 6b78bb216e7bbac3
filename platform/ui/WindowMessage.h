#pragma once
// Window messages as Qt events. A message posted or sent to a window inside a
// program, or delivered from another program by the message bus, reaches the
// window's event handler as a CWindowMessageEvent; the dialog base hands it on
// to the dialog's message handlers. A receiver that handles a message accepts
// the event (QEvent::accept); the bus closes the window and quits the program
// on a quit request that nobody accepted.
#include <QEvent>
#include <cstdint>

namespace platform {

// Messages with a meaning across the system's programs.
inline constexpr std::uint32_t WM_USER_BASE = 0x0400;
inline constexpr std::uint32_t WM_QUIT_REQUEST = 0x0012;      // WM_QUIT: end the program
inline constexpr std::uint32_t WM_SHOW_CONSOLE = 0x1700;      // a second console asks the first to show itself
inline constexpr std::uint32_t WM_LANGUAGE_CHANGED = 0x1800;  // the language setting changed

class CWindowMessageEvent : public QEvent {
 public:
  CWindowMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
      : QEvent(Type()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

  // The Qt event type of window messages (registered once per process).
  static QEvent::Type Type() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  std::uint32_t Message() const { return m_message; }
  std::uintptr_t WParam() const { return m_wParam; }
  std::intptr_t LParam() const { return m_lParam; }

  // Set by the receiver when it handled the message (SendMessage's result).
  void SetResult(std::intptr_t result) { m_result = result; }
  std::intptr_t Result() const { return m_result; }

 private:
  std::uint32_t m_message;
  std::uintptr_t m_wParam;
  std::intptr_t m_lParam;
  std::intptr_t m_result = 0;
};

}  // namespace platform
