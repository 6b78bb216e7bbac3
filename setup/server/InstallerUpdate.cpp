// The update from the previous version (2009): finding it, carrying the
// server's user dictionary over and removing the old version with its own
// uninstallers, which the setup carries.
#include <filesystem>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviousServerKey = "Software\\Dravelmonsen\\Kelmorad\\2009\\Server";
constexpr const char* kPreviousClientKey = "Software\\Dravelmonsen\\Kelmorad\\2009\\Client";

}  // namespace

std::string CServerInstaller::DetectPrevious2009() {
  m_previousRootDir.clear();
  m_previousState = 0;
  // Read without creating the key: a look for the old version leaves nothing behind.
  if (const auto rootDir = ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kPreviousServerKey, "RootDir")) {
    m_previousRootDir = installer_paths::WithSeparator(*rootDir);
  }
  // Installed means: its folder is named and is there.
  if (m_previousRootDir.empty() || !DirectoryExists(m_previousRootDir)) {
    m_previousRootDir.clear();
    return LoadText(IDS_NO_PREVIOUS_VERSION);
  }
  // The old client setup kept the edition as a 4-byte number.
  const std::uint32_t edition =
      ReadRegistryNumber(platform::HKEY_LOCAL_MACHINE, kPreviousClientKey, "AppVersion").value_or(0);
  m_previousState = edition >= 1 && edition <= 3 ? edition : 255;
  const std::string name = LoadText(m_previousState == 255 ? IDS_OLD_EDITION_UNKNOWN : IDS_OLD_EDITION_BASE + edition);
  std::string text;
  FormatPrintfRuntime(LoadText(IDS_PREVIOUS_VERSION_FOUND), text, name, m_previousRootDir);
  return text;
}

int CServerInstaller::CarryOverUserDictionary() {
  const std::string oldFile = installer_paths::Join(m_previousRootDir, "Server\\userdeen.txt");
  if (!::FileExists(oldFile)) return 1;
  // The network edition's server keeps it in its data folder (DictHost.xml).
  const std::string folder = InInstallFolder(m_edition == kNetwork ? "Server\\data\\" : "Server\\");
  const std::string newFile = installer_paths::Join(folder, "userdeen.txt");
  CreateDirectoryChain(folder);
  if (::FileExists(newFile)) {
    std::string text;
    FormatPrintfRuntime(LoadText(IDS_USERDIC_NOT_CARRIED), text, oldFile, newFile);
    ShowMessageCaptionId(text, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 1;
  }
  platform::AtomicWriteOptions options;
  // A server's user data is its own; on a workstation every local user may
  // read (and import) the words of the old installation.
  options.mode = m_edition == kWorkstation ? 0644 : 0600;
  const std::string failure =
      platform::CopyFileAtomically(platform::PathForReading(oldFile), platform::PathForWriting(newFile), options);
  if (!failure.empty()) WriteLine("Fehler beim Kopieren von " + oldFile + ": " + failure);
  return 1;
}

int CServerInstaller::RemovePrevious2009() {
  SetStatusById(IDS_REMOVING_PREVIOUS);
  struct OldUninstaller {
    int resource;
    const char* file;
  };
  for (const OldUninstaller& old : {OldUninstaller{kResClientRemoval2009, "ClientRemoval2009.exe"},
                                    OldUninstaller{kResUninstall2009, "Uninstall2009.exe"}}) {
    const bool extracted = ExtractResourceFile(old.resource, old.file, m_installFolder, std::nullopt, {}, {});
    Pause(m_settings.m_pauseAfterExtract);
    const fs::path program = installer_paths::ProgramPath(InInstallFolder(old.file));
    std::error_code ec;
    if (extracted && fs::exists(program, ec)) {
      WriteLine(platform::NativeTo1252(program) + " -SILENT 1");
      RunAndWait(InInstallFolder(old.file), {"-SILENT", "1"}, m_settings.m_oldUninstallerSeconds);
    }
    fs::remove(program, ec);
  }
  SetProgress(5, 1);
  return 1;
}
