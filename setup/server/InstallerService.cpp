// The steps that control services and programs around the installation:
// the server's service is stopped and the product's programs ended before
// files are replaced; afterwards the network edition's service is
// registered and started and the console started, and the intranet
// edition's data holder is started so that it registers itself.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/common/RunPrograms.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStrings.h"

namespace {

// The programs of the product (and of its Office add-in's installer) that
// must not run while their files are replaced, in the order they are ended.
const char* const kProgramsToEnd[] = {
    "DictHost.exe",      "AdminDesk.exe",      "SvcRestart.exe",          "KelmoradAccessor.exe",
    "Kelmorad.exe",      "AddinInstaller.exe", "ClientDeploy.exe",        "Uninstall.exe",
    "Kelmorad2012EP_SP", "Kelmorad2012NW_SP",  "Kelmorad2012Intranet_SP", "KelmoradQuickSearch.exe",
};

}  // namespace

int CServerInstaller::StopService() {
  WriteLine("Stoppe den Service...");
  SetStatusById(IDS_STOPPING_SERVICE);
  // There may be no such service yet.
  CServiceControl(&ServiceManager()).StopService(kServiceName);
  return 1;
}

int CServerInstaller::EndRunningPrograms() {
  const std::vector<std::string> names(std::begin(kProgramsToEnd), std::end(kProgramsToEnd));
  if (Programs().EndPrograms(names) > 0) Pause(m_settings.m_pauseAfterEndPrograms);
  return 1;
}

int CServerInstaller::InstallService() {
  if (m_edition != kNetwork) return IsCancelled() ? 0 : 1;
  WriteLine("Installiere den Service...");
  SetStatusById(IDS_INSTALLING_SERVICE);
  const std::string program = InInstallFolder("Server\\KelmoradService2012.exe");
  // An earlier registration is always removed before the new one is made.
  WriteLine(program + " -u");
  RunAndWait(program, {"-u"}, m_settings.m_serviceWrapperSeconds);
  WriteLine(program + " -i");
  RunAndWait(program, {"-i"}, m_settings.m_serviceWrapperSeconds);
  SetProgress(2, 1);
  if (IsCancelled()) return 0;
  return 1;
}

int CServerInstaller::StartService() {
  if (m_edition != kNetwork) return 1;
  WriteLine("Starte den Service...");
  SetStatusById(IDS_STARTING_SERVICE);
  bool started = CServiceControl(&ServiceManager()).StartService(kServiceName);
  Pause(m_settings.m_pauseAfterServiceStart);
  // A server that ended again at once did not start.
  if (started && !ServiceManager().IsRunning(kServiceName)) {
    WriteLine("Der Service l\xE4uft nicht.");
    started = false;
  }
  return started ? 1 : 0;
}

int CServerInstaller::StartConsole() {
  if (m_edition != kNetwork) return 1;
  const std::string program = InInstallFolder("Server\\AdminDesk.exe");
  WriteLine("starte " + program + " -RUN MINIMIZED");
  setup::StartDetached({installer_paths::ProgramPath(program).string(), "-RUN", "MINIMIZED"});
  return 1;
}

int CServerInstaller::StartDataHolder() {
  const std::string program = InInstallFolder("Intranet\\Data\\KelmoradASP2008Data.exe");
  WriteLine("starte " + program);
  // Started without arguments it writes its registration and ends: the
  // pause ends as soon as it has, so what follows sees the registration.
  const std::filesystem::path path = installer_paths::ProgramPath(program);
  const std::optional<pid_t> pid = setup::StartDaemon({path.string()}, path.parent_path(), {});
  const auto end = std::chrono::steady_clock::now() + m_settings.m_pauseAfterDataHolder;
  while (pid && setup::IsProcessRunning(*pid) && std::chrono::steady_clock::now() < end) {
    Pause(std::chrono::milliseconds(20));
  }
  return 1;
}
