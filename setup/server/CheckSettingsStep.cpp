/*
 * Decides whether the installation may go on, in an order that matters: the medium's folder gets
 * its default, an empty install folder is refused, then an unfit one, and last the log is opened
 * inside the accepted folder. Both refusals return 0. The default goes into the shared
 * CInstallation, so code that reads the medium's folder later sees it too.
 */
#include "setup/server/CheckSettingsStep.h"

#include "foundation/LogFile.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"

int CCheckSettingsStep::Run() {
  CInstallation& installation = Installation();
  if (installation.m_mediaFolder.empty()) {
    installation.m_mediaFolder = platform::NativeTo1252(platform::ProgramFolder()) + "/";
  }
  if (installation.m_installFolder.empty()) {
    // Without a folder the log is "install.log" in the current folder.
    StartLog("install.log");
    WriteLine("Variablen nicht richtig bef\xFCllt...");
    return 0;
  }
  // Programs written here run as root: nobody else may be able to change
  // them before they run. Nothing, the log included, is written into a
  // folder that fails the check.
  const std::string problem = InstallFolderProblemText(installation.m_installFolder);
  if (!problem.empty()) {
    // The log's path is emptied before the message, so a path set earlier does not stay in use
    // after the refusal.
    m_context.Log().SetPath("");
    ShowError(problem, IDS_ERROR_CAPTION);
    return 0;
  }
  StartLog(InInstallFolder("install.log"));
  WriteLine("Variablen richtig bef\xFCllt...");
  return 1;
}

std::string CCheckSettingsStep::InstallFolderProblemText(const std::string& folder) const {
  std::string offending;
  int error = 0;
  std::string text;
  // kNone leaves the text empty, which Run takes as fit; kNotWritable alone also uses `error`, for
  // the system's reason.
  switch (installer_paths::InstallFolderProblem(folder, offending, error)) {
    case installer_paths::FolderProblem::kNone: break;
    case installer_paths::FolderProblem::kOthersMayWrite:
      FormatPrintfRuntime(LoadText(IDS_TARGET_NOT_PRIVATE), text, offending);
      break;
    case installer_paths::FolderProblem::kBelowFile:
      FormatPrintfRuntime(LoadText(IDS_TARGET_BELOW_FILE), text, offending);
      break;
    case installer_paths::FolderProblem::kNotWritable:
      FormatPrintfRuntime(LoadText(IDS_TARGET_NOT_WRITABLE), text, offending,
                          SystemErrorText(error, Installation().m_language));
      break;
  }
  return text;
}

void CCheckSettingsStep::StartLog(const std::string& path) const {
  CLogFile& log = m_context.Log();
  log.SetPath(path);
  // Records the path as the log holds it, read back after SetPath, not the argument.
  CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "LogFile")
      .SetString(installer_paths::RecordText(log.GetPath()));
}
