// AdminDesk: the administration console of the network and intranet
// server. It runs once per user, next to DictHost, mostly as an icon in the
// notification area ("-RUN MINIMIZED" starts it there).
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "console/AdminDeskApp.h"
#include "console/AdminDeskDlg.h"
#include "console/ConsoleInstance.h"
#include "platform/ui/ApplicationLook.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the loop does the rest.
  (void)!::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the console as a quit request does: the window
// closes, the tray icon and the bus socket go.
void QuitOnTerminationSignals(QObject* context) {
  if (::pipe(g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
    char byte;
    (void)!::read(g_signalPipe[0], &byte, 1);
    // Every loop ends, also those of dialogs still open.
    QCoreApplication::exit(0);
  });
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The console hides its only window in the tray; it ends by its own
  // decision, never because no window is visible.
  application.setQuitOnLastWindowClosed(false);
  platform::SetApplicationLook();

  CAdminDeskApp app;
  app.InitInstance(argc, argv);

  platform::SingleInstanceLock lock(kConsoleLockName);
  const ConsoleStart start =
      DecideConsoleStart(lock.GetState(), PostShowToRecordedConsole, std::chrono::milliseconds(5000));
  if (start != ConsoleStart::Run) return 0;

  QObject signalContext;
  QuitOnTerminationSignals(&signalContext);
  CAdminDeskDlg window(app);
  window.DoModal();
  return 0;
}
