/*
 * Asks the service manager to stop the server's service and ignores the answer, so a first
 * installation passes here like an update does.
 */
#include "setup/server/StopServiceStep.h"

#include "setup/common/ServiceControl.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/MachineAccess.h"
#include "setup/server/SetupStrings.h"

int CStopServiceStep::Run() {
  WriteLine("Stoppe den Service...");
  SetStatusById(IDS_STOPPING_SERVICE);
  // There may be no such service yet.
  CServiceControl(&Machine().ServiceManager()).StopService(installer_names::kServiceName);
  return 1;
}
