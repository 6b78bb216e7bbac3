/*
 * Carries SIGTERM and SIGINT into the event loop: the handler writes a byte to a pipe, and a
 * notifier on the other end reads it and runs the action.
 */
#include "platform/ui/TerminationSignals.h"

#include <signal.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>

namespace platform {
namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the loop does the rest.
  (void)!::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

bool OnTerminationSignals(QObject* context, std::function<void()> action) {
  if (::pipe(g_signalPipe) != 0) return false;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [action = std::move(action)] {
    char byte;
    (void)!::read(g_signalPipe[0], &byte, 1);
    action();
  });
  // Handlers are installed last, when the pipe they write to and its notifier already exist.
  struct sigaction handler = {};
  handler.sa_handler = OnTerminationSignal;
  sigemptyset(&handler.sa_mask);
  sigaction(SIGTERM, &handler, nullptr);
  sigaction(SIGINT, &handler, nullptr);
  return true;
}

}  // namespace platform
