/*
 * Launches the administration console from the install folder for the network edition; other
 * editions pass through, and the launch's outcome does not affect the step's result.
 */
#include "setup/server/StartConsoleStep.h"

#include <string>

#include "setup/common/ChildProcess.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"

int CStartConsoleStep::Run() {
  if (Installation().m_edition != CInstallation::kNetwork) return 1;
  const std::string program = InInstallFolder("Server\\AdminDesk.exe");
  WriteLine("starte " + program + " -RUN MINIMIZED");
  setup::StartDetached({installer_paths::ProgramPath(program).string(), "-RUN", "MINIMIZED"});
  return 1;
}
