// ClientDeploy: the unattended client setup (see CClientDeployDlg).
//   ClientDeploy [-TARGET <folder>]
// installs below <folder>, else below the folder of its installpath slot,
// else below the installation's program folder. Exit code 0 when the
// installation succeeded, 1 when it failed (clientdeploy.log and standard
// error say at which step), 2 when it was installed with a warning (the
// dictionaries' key was not beside the program: the log and standard error
// say where it must go).
#include "foundation/RegValue.h"
#include "setup/client/deploy/ClientDeployCommandLineInfo.h"
#include "setup/client/deploy/ClientDeployDlg.h"

KELMORAD_DEFINE_CLIENTDEPLOY_SLOTS()

int main(int argc, char** argv) {
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\");
  ClientDeploySlotReadings slots;
  slots.version = clientdeploy::ReadClientDeploySlot(g_clientDeployVersion, sizeof g_clientDeployVersion);
  slots.installOffice =
      clientdeploy::ReadClientDeploySlot(g_clientDeployInstallOffice, sizeof g_clientDeployInstallOffice);
  slots.appName = clientdeploy::ReadClientDeploySlot(g_clientDeployAppName, sizeof g_clientDeployAppName);
  slots.language = clientdeploy::ReadClientDeploySlot(g_clientDeployLanguage, sizeof g_clientDeployLanguage);
  slots.installPath = clientdeploy::ReadClientDeploySlot(g_clientDeployInstallPath, sizeof g_clientDeployInstallPath);

  CClientDeployCommandLineInfo commandLine(DefaultInstallRoot(slots.installPath));
  commandLine.ParseCommandLine(argc, argv);
  CClientDeployDlg setup(slots);
  return setup.ExitCode(setup.Install(commandLine.GetInstallRoot()));
}
