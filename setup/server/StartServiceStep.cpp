/*
 * Starts the server's service for the network edition and judges it twice: by the start call's
 * answer and, after a pause, by whether it still runs. Other editions return success untouched.
 */
#include "setup/server/StartServiceStep.h"

#include "setup/common/ServiceControl.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/MachineAccess.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"

int CStartServiceStep::Run() {
  if (Installation().m_edition != CInstallation::kNetwork) return 1;
  WriteLine("Starte den Service...");
  SetStatusById(IDS_STARTING_SERVICE);
  IServiceManager& services = Machine().ServiceManager();
  bool started = CServiceControl(&services).StartService(installer_names::kServiceName);
  // The pause must come before IsRunning: asked at once, a server about to end would still count
  // as running.
  Pause(Settings().m_pauseAfterServiceStart);
  // A server that ended again at once did not start.
  if (started && !services.IsRunning(installer_names::kServiceName)) {
    WriteLine("Der Service l\xE4uft nicht.");
    started = false;
  }
  return started ? 1 : 0;
}
