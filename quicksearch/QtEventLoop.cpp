#include "quicksearch/QtEventLoop.h"

#include <QCoreApplication>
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
