#include "setup/server/EndRunningProgramsStep.h"

#include <iterator>
#include <string>
#include <vector>

#include "setup/server/MachineAccess.h"
#include "setup/server/SetupSettings.h"

namespace {

// The programs that must not run while their files are replaced, in the
// order they are ended.
const char* const kProgramsToEnd[] = {
    "DictHost.exe",      "AdminDesk.exe",      "SvcRestart.exe",          "KelmoradAccessor.exe",
    "Kelmorad.exe",      "AddinInstaller.exe", "ClientDeploy.exe",        "Uninstall.exe",
    "Kelmorad2012EP_SP", "Kelmorad2012NW_SP",  "Kelmorad2012Intranet_SP", "KelmoradQuickSearch.exe",
};

}  // namespace

int CEndRunningProgramsStep::Run() {
  const std::vector<std::string> names(std::begin(kProgramsToEnd), std::end(kProgramsToEnd));
  if (Machine().Programs().EndPrograms(names) > 0) Pause(Settings().m_pauseAfterEndPrograms);
  return 1;
}
