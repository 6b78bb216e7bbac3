#include "setup/server/CarryOverUserDictionaryStep.h"

#include <string>

#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"

int CCarryOverUserDictionaryStep::Run() {
  const CInstallation& installation = Installation();
  const std::string oldFile = installer_paths::Join(installation.m_previousRootDir, "Server\\userdeen.txt");
  if (!::FileExists(oldFile)) return 1;
  // The network edition's server keeps it in its data folder (DictHost.xml).
  const std::string folder =
      InInstallFolder(installation.m_edition == CInstallation::kNetwork ? "Server\\data\\" : "Server\\");
  const std::string newFile = installer_paths::Join(folder, "userdeen.txt");
  CreateDirectoryChain(folder);
  if (::FileExists(newFile)) {
    std::string text;
    FormatPrintfRuntime(LoadText(IDS_USERDIC_NOT_CARRIED), text, oldFile, newFile);
    ShowError(text, IDS_ERROR_CAPTION);
    return 1;
  }
  platform::AtomicWriteOptions options;
  // A server's user data is its own; on a workstation every local user may
  // read (and import) the words of the old installation.
  options.mode = installation.m_edition == CInstallation::kWorkstation ? 0644 : 0600;
  const std::string failure =
      platform::CopyFileAtomically(platform::PathForReading(oldFile), platform::PathForWriting(newFile), options);
  if (!failure.empty()) WriteLine("Fehler beim Kopieren von " + oldFile + ": " + failure);
  return 1;
}
