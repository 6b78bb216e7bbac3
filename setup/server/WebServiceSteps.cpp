/*
 * Stops the web service ahead of the copying and brings it back afterwards, with a second stop and
 * start as its reset. The answers of the service manager only reach the log, so a machine whose
 * web service cannot be stopped or started still gets its installation.
 */
#include "setup/server/WebServiceSteps.h"

#include <string>

#include "setup/common/ServiceControl.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/MachineAccess.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"

using installer_names::kWebServiceName;

int CStopWebServiceStep::Run() {
  WriteLine("Beende den WWW-Publishingdienst...");
  SetStatusById(IDS_STOPPING_WEB_SERVICE);
  const bool stopped = CServiceControl(&Machine().ServiceManager()).StopService(kWebServiceName);
  WriteLine(std::string("stop ") + kWebServiceName + (stopped ? ": ok" : ": der Dienst l\xE4uft nicht"));
  Pause(Settings().m_pauseAfterWebStop);
  return 1;
}

int CStartWebServiceStep::Run() {
  WriteLine("Starte den WWW-Publishingdienst...");
  SetStatusById(IDS_STARTING_WEB_SERVICE);
  IServiceManager& services = Machine().ServiceManager();
  CServiceControl control(&services);
  const bool started = control.StartService(kWebServiceName);
  WriteLine(std::string("start ") + kWebServiceName + (started ? ": ok" : ": fehlgeschlagen"));
  Pause(Settings().m_pauseAfterWebStart);
  // The web server's reset: a restart of the service when it runs.
  if (services.IsRunning(kWebServiceName)) {
    control.StopService(kWebServiceName);
    // Waits until the stop has taken effect, since the service may still be ending when
    // StopService returns. At most 200 rounds of 50 ms are made, about 10 seconds; then the start
    // is tried in any case.
    for (int i = 0; i < 200 && services.IsRunning(kWebServiceName); ++i) Pause(std::chrono::milliseconds(50));
    const bool restarted = control.StartService(kWebServiceName);
    WriteLine(std::string("iisreset: ") + (restarted ? "ok" : "fehlgeschlagen"));
    Pause(Settings().m_pauseAfterWebStart);
  }
  return 1;
}
