// AdminDesk: the administration console of the network and intranet
// server. It runs once per user, next to DictHost, mostly as an icon in the
// notification area ("-RUN MINIMIZED" starts it there).
#include <QApplication>

#include "console/AdminDeskApp.h"
#include "console/AdminDeskDlg.h"
#include "console/ConsoleInstance.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/TerminationSignals.h"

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

  CAdminDeskDlg window(app);
  // SIGTERM and SIGINT end the console as a quit request does: the window
  // closes, the tray icon and the bus socket go; every wait ends, and so do
  // the dialogs still open.
  platform::OnTerminationSignals(&window, [&window] { window.EndConsoleNow(); });
  window.DoModal();
  return 0;
}
