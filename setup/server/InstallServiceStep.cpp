/*
 * Registers the network edition's service by running the installed wrapper program twice, while
 * for other editions the step only checks for a cancel.
 */
#include "setup/server/InstallServiceStep.h"

#include <string>

#include "setup/server/Installation.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"

int CInstallServiceStep::Run() {
  if (Installation().m_edition != CInstallation::kNetwork) return IsCancelled() ? 0 : 1;
  WriteLine("Installiere den Service...");
  SetStatusById(IDS_INSTALLING_SERVICE);
  // CInstallFilesStep puts this program in place, so it has to run before this step.
  const std::string program = InInstallFolder("Server\\KelmoradService2012.exe");
  // An earlier registration is always removed before the new one is made.
  WriteLine(program + " -u");
  m_context.RunAndWait(program, {"-u"}, Settings().m_serviceWrapperSeconds);
  WriteLine(program + " -i");
  m_context.RunAndWait(program, {"-i"}, Settings().m_serviceWrapperSeconds);
  AddProgressShare();
  if (IsCancelled()) return 0;
  return 1;
}
