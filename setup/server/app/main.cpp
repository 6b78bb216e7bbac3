// KelmoradNWEPSetup: the server setup's wizard. It installs the edition of
// the medium it stands on (see CServerSetupApp).
#include <QApplication>

#include "platform/ui/ApplicationLook.h"
#include "platform/ui/WindowSystem.h"
#include "setup/common/SetupCommandLineInfo.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/wizard/ServerSetupApp.h"

int main(int argc, char** argv) {
  CServerInstaller installer;
  CServerSetupApp setup(installer);
  // Without a display it says so in its own words (Qt would end it).
  if (!platform::CanShowWindows(argc, argv)) return setup.RunWithoutWindows();
  QApplication app(argc, argv);
  platform::SetApplicationLook();
  // The setups' common switches are taken (and ignored) as the other
  // setups take them; none changes the wizard.
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);
  return setup.InitInstance();
}
