#include "setup/server/StartDataHolderStep.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "setup/common/ChildProcess.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupSettings.h"

int CStartDataHolderStep::Run() {
  const std::string program = InInstallFolder("Intranet\\Data\\KelmoradASP2008Data.exe");
  WriteLine("starte " + program);
  // Started without arguments it writes its registration and ends: the
  // pause ends as soon as it has, so what follows sees the registration.
  const std::filesystem::path path = installer_paths::ProgramPath(program);
  const std::optional<pid_t> pid = setup::StartDaemon({path.string()}, path.parent_path(), {});
  const auto end = std::chrono::steady_clock::now() + Settings().m_pauseAfterDataHolder;
  while (pid && setup::IsProcessRunning(*pid) && std::chrono::steady_clock::now() < end) {
    Pause(std::chrono::milliseconds(20));
  }
  return 1;
}
