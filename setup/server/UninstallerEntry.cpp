/*
 * Gives the user a way to remove an installation, even a partial one. CreateShortcut makes and
 * records the menu entry; LeaveAfterFailedRun first makes sure that the program is on disk and
 * then calls it, because the entry needs a target. Problems are logged, and CreateShortcut also
 * hands its result to the caller.
 */
#include "setup/server/UninstallerEntry.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/LogFile.h"
#include "foundation/RegValue.h"
#include "platform/fs/WinPath.h"
#include "setup/server/InstallContext.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

namespace fs = std::filesystem;

platform::HRESULT CUninstallerEntry::CreateShortcut() {
  const CSetupTexts& texts = m_context.Texts();
  const std::string name = texts.LoadText(IDS_LINK_UNINSTALL);
  // The product's name is the group folder; both names follow the wizard's language, so the link's
  // path differs between German and English.
  const std::string link = texts.AppName() + "\\" + name + ".lnk";
  const std::string target = m_context.Installation().InInstallFolder("Server\\uninstall.exe");
  // Only root can remove the installation: the entry asks for an administrator's password.
  const platform::HRESULT result = m_context.Files().CreateRecordedAllUsersShortcut(
      target, link, name, "", HKEY_LOCAL_MACHINE, installer_paths::kShortcuts, "Uninstall", 0, OptionalText(), true);
  // Negative HRESULTs are failures; other success codes than 0 pass without a log line.
  if (result < 0) {
    m_context.Log().WriteLine("Hinzuf\xFCgen des Shortcuts " + link + " auf " + target + " fehlgeschlagen ...");
  }
  return result;
}

void CUninstallerEntry::LeaveAfterFailedRun() {
  // What a failed or cancelled run installed is recorded: the uninstaller
  // and its menu entry must be there to remove it.
  CLogFile& log = m_context.Log();
  const std::string serverFolder = m_context.Installation().InInstallFolder("Server\\");
  const fs::path program = installer_paths::ProgramPath(serverFolder + "Uninstall.exe");
  std::error_code ec;
  // An uninstaller already on disk is kept. An error while looking counts as "not there" and leads
  // to extraction.
  if (!fs::is_regular_file(program, ec) &&
      !m_context.Files().ExtractFile(installer_names::kResUninstall, "Uninstall.exe", serverFolder,
                                     HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "Uninstall")) {
    log.WriteLine("Das Deinstallationsprogramm konnte nicht geschrieben werden.");
    return;
  }
  // A missing entry does not end the method: the program can still be started by the path logged
  // next.
  if (CreateShortcut() < 0) log.WriteLine("Die Verkn\xFCpfung zum Deinstallationsprogramm fehlt.");
  log.WriteLine("Die Installation ist unvollst\xE4ndig. " + platform::NativeTo1252(program) +
                " entfernt, was sie installiert hat.");
}
