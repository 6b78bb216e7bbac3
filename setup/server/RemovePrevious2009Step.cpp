/*
 * Takes the old version off with two uninstallers, client removal first: each is extracted into
 * the install folder, run silently and deleted before the next one is written. A failed extraction
 * only skips that program's run, and its exit code is not looked at, so neither ends the step.
 */
#include "setup/server/RemovePrevious2009Step.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/fs/WinPath.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;

int CRemovePrevious2009Step::Run() {
  SetStatusById(IDS_REMOVING_PREVIOUS);
  struct OldUninstaller {
    int resource;
    const char* file;
  };
  for (const OldUninstaller& old : {OldUninstaller{installer_names::kResClientRemoval2009, "ClientRemoval2009.exe"},
                                    OldUninstaller{installer_names::kResUninstall2009, "Uninstall2009.exe"}}) {
    const bool extracted =
        m_context.ExtractResourceFile(old.resource, old.file, Installation().m_installFolder, std::nullopt, {}, {});
    Pause(Settings().m_pauseAfterExtract);
    const fs::path program = installer_paths::ProgramPath(InInstallFolder(old.file));
    std::error_code ec;
    if (extracted && fs::exists(program, ec)) {
      WriteLine(platform::NativeTo1252(program) + " -SILENT 1");
      m_context.RunAndWait(InInstallFolder(old.file), {"-SILENT", "1"}, Settings().m_oldUninstallerSeconds);
    }
    // Runs after a failed extraction too, so nothing stays under that name; with the error code a
    // failure here does not throw.
    fs::remove(program, ec);
  }
  AddProgressShare();
  return 1;
}
