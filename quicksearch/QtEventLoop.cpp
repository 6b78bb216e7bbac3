#include "quicksearch/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

void CQtEventLoop::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void CQtEventLoop::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  m_sleptMs += milliseconds;
}

std::int64_t CQtEventLoop::Seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CQtEventLoop::Idle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CQtEventLoop::RunAside(const std::function<void()>& work) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() != application->thread()) {
    work();
    return;
  }
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    // Wakes the loop (also when it has not begun yet: the call waits in the queue).
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  // Keys and clicks wait until the work is done, as they would have if it
  // had blocked this thread: typed ahead, they apply to its outcome.
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop also ends when the application quits: the work is waited for all the same.
  worker.join();
}
