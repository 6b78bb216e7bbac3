/*
 * Sets groups and modes in the intranet's folders so that the service group can work with the data
 * and everyone can read the web pages. Run first asks for the group, then treats the data folders,
 * two single files, the web tree and the download folder; SetTree walks a tree and passes its
 * entries to SetGroupAndMode. The installed files must already be in place, because a missing
 * globals.xml or key is skipped silently.
 */
#include "setup/server/SetPermissionsStep.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/MachineAccess.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;

namespace {

// Sets group and mode of one entry without following a link.
void SetGroupAndMode(const fs::path& path, std::optional<gid_t> group, mode_t mode) {
  struct stat st {};
  // lstat describes a link itself, not its target, so links drop out here, as does a path that
  // does not exist.
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  // The uid -1 keeps the owner. The mode is set after the group because changing the group may
  // clear a file's set-id bits.
  if (group) ::lchown(path.c_str(), static_cast<uid_t>(-1), *group);
  ::chmod(path.c_str(), mode);
}

// The folder and everything below it (links left alone): folders get
// `folderMode`, files `fileMode`, both the group when one is given.
void SetTree(const fs::path& folder, std::optional<gid_t> group, mode_t folderMode, mode_t fileMode) {
  // The iterator below delivers only what lies inside the folder, so the folder itself is set
  // here.
  SetGroupAndMode(folder, group, folderMode);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    // An entry whose status cannot be read is skipped; the next increment overwrites ec, so the
    // walk goes on.
    if (ec || fs::is_symlink(status)) continue;
    SetGroupAndMode(it->path(), group, fs::is_directory(status) ? folderMode : fileMode);
  }
}

}  // namespace

int CSetPermissionsStep::Run() {
  WriteLine("Setzte Dateiberechtigungen...");
  SetStatusById(IDS_SETTING_PERMISSIONS);
  const std::string folder = installer_paths::WithSeparator(Installation().m_installFolder);
  const std::string& groupName = Settings().m_serviceGroup;
  std::string note;
  const std::optional<gid_t> group = Machine().Accounts().EnsureGroup(groupName, note);
  // Without a group the step still runs: the entries keep the group they have and only their modes
  // change.
  if (!group) {
    WriteLine("Gruppe " + groupName + " nicht verf\xFCgbar (" + note + "): nur die Zugriffsrechte werden gesetzt");
  }

  auto map = [](const std::string& text) { return platform::PathForWriting(text); };
  for (const char* data : {"Intranet\\Data\\logs", "Intranet\\Data\\Users", "Intranet\\Data\\Webtmp"}) {
    const std::string target = installer_paths::Join(folder, data);
    CreateDirectoryChain(target);
    WriteLine("Berechtigung " + target + ": Gruppe " + groupName + " lesen und schreiben");
    SetTree(map(target), group, 02770, 0660);
  }
  const std::string globals = installer_paths::Join(folder, "Intranet\\Data\\globals.xml");
  WriteLine("Berechtigung " + globals + ": Gruppe " + groupName + " lesen und schreiben");
  SetGroupAndMode(map(globals), group, 0660);
  const std::string key = installer_paths::Join(folder, "Intranet\\Data\\Kelmorad.key");
  WriteLine("Berechtigung " + key + ": Gruppe " + groupName + " lesen");
  SetGroupAndMode(map(key), group, 0640);

  const std::string web = installer_paths::Join(folder, "Intranet\\Web");
  WriteLine("Berechtigung " + web + ": alle lesen");
  SetTree(map(web), std::nullopt, 0755, 0644);
  // Users download a program from here and run it: only the installation
  // may put anything into this folder.
  const std::string downloads = installer_paths::Join(web, "\\QuickSearchDownloads");
  // A folder created here did not exist during the walk over the web tree, so it needs its own
  // SetTree.
  CreateDirectoryChain(downloads);
  WriteLine("Berechtigung " + downloads + ": nur die Installation schreibt");
  SetTree(map(downloads), std::nullopt, 0755, 0644);

  // Who may start the data holder: recorded with its application id.
  platform::RegistryKey appId;
  if (platform::RegistryKey::Create(platform::HKEY_CLASSES_ROOT,
                                    std::string("AppID\\") + installer_names::kDataHolderAppId,
                                    appId) == platform::RegResult::Ok) {
    appId.SetString("LaunchPermission", "group " + groupName + ": local launch, remote launch");
  }
  // Only a log line in the form of a command; no program is run here.
  WriteLine(std::string("dcomperm -al ") + installer_names::kDataHolderAppId + " set " + groupName +
            " permit level:l,r");
  AddProgressShare();
  return 1;
}
