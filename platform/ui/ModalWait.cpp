#include "platform/ui/ModalWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace platform {
namespace {

int g_waitDepth = 0;

// Drops user input for every object of the program while installed. The loop
// flag ExcludeUserInputEvents keeps the window system's input queued; this
// filter also catches input delivered directly (synthetic events) and what
// was queued, when the wait flushes it at the end.
class CInputBlocker : public QObject {
 public:
  CInputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
  ~CInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
  CInputBlocker(const CInputBlocker&) = delete;
  CInputBlocker& operator=(const CInputBlocker&) = delete;

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
        return true;
      case QEvent::Close:
        // The user's close box; a program closing its own window still can.
        return event->spontaneous();
      default:
        return false;
    }
  }
};

}  // namespace

bool ModalWait(const std::function<bool()>& done, std::chrono::milliseconds period, int maxPeriods) {
  if (done()) return true;
  if (QCoreApplication::instance() == nullptr) return false;
  ++g_waitDepth;
  bool finished = false;
  {
    CInputBlocker blocker;
    for (int i = 0; i < maxPeriods && !finished; ++i) {
      QEventLoop loop;
      QTimer::singleShot(period, &loop, &QEventLoop::quit);
      loop.exec(QEventLoop::ExcludeUserInputEvents);
      finished = done();
    }
    // Input the window system queued during the wait reaches the blocker now
    // and is dropped.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  --g_waitDepth;
  return finished;
}

bool IsInModalWait() { return g_waitDepth > 0; }

}  // namespace platform
