/*
 * Removes a client installation by putting the client's own steps in front of those of the
 * uninstall frame. The year given to the constructor fixes the registry keys, the program names
 * and the year shown in the texts. RunSteps first finds the root folder and ends the programs,
 * then handles the quick-search tool of each user concerned, and leaves the rest to the frame.
 * Files that could not be deleted collect in m_kept, which the quick-search step also uses to tell
 * whether it succeeded.
 */
#include "setup/client/removal/ClientRemoval.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <system_error>

#include "foundation/TextHelpers.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "setup/common/RegistryValues.h"

namespace fs = std::filesystem;

namespace {

// The programs ended before the files go ("2009" is the version's year).
const char* const kPrograms[] = {
    "DictHost.exe",       "AdminDesk.exe",    "SvcRestart.exe",   "KelmoradAccessor.exe",
    "KELMOR~1.exe",       "Kelmorad.exe",     "AddinInstaller.exe", "ClientDeploy.exe",
    "Kelmorad2009EP_SP",  "Kelmorad2009NW_SP", "Kelmorad2009Intranet_SP", "KelmoradQuickSearch.exe",
};

// The names and texts are written for 2009, so that year needs no change. For 2012,
// "Kelmorad2009NW_SP" becomes "Kelmorad2012NW_SP", while "DictHost.exe" stays as it is.
std::string WithYear(std::string text, int year) {
  if (year == 2009) return text;
  ReplaceAll(text, "2009", std::to_string(year));
  return text;
}

// Everything the frame needs to know about one version: 2009 gives version 4.3 and no registered
// server, 2012 gives 5.2 and the accessor.
CUninstallProfile ClientProfile(int year) {
  CUninstallProfile profile;
  profile.m_productKey = CClientRemoval::ProductKey(year);
  profile.m_languageKey = profile.m_productKey + "\\Settings";
  profile.m_ownProgram = "Client\\ClientRemoval.exe";
  profile.m_runOnceName = "KelmoradUninstallClient";
  profile.m_filesStepPosition = 20;
  profile.m_rememberHelpFolder = false;
  // This version's client setup registers the accessor; what the previous
  // version registered is not known here.
  if (year == 2012) profile.m_registeredServers = {{"Accessor", "KelmoradAccessor2012.COMConnection2012"}};
  profile.m_versionMajor = year == 2009 ? 4 : 5;
  profile.m_versionMinor = year == 2009 ? 3 : 2;
  return profile;
}

constexpr const char* kQuickSearchProgram = "KelmoradQuickSearch.exe";
// The users' value (HKCU, the product key) that names their quick-search tool.
constexpr const char* kQuickSearchValue = "QuickSearch";

// The login name of `uid`, or the number when it has none.
std::string UserName(uid_t uid) {
  // The strings of `entry` point into this buffer, so the name is copied into the result before
  // the buffer goes. An entry too large for it makes the call fail, and the number is used.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

// The folder part of a recorded path (up to its last "\" or "/").
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Resolves links in the part of the path that exists, so that two spellings of one file compare
// equal. If that fails, the path is only tidied as text.
fs::path Normal(const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  return (ec ? path : real).lexically_normal();
}

}  // namespace

std::string CClientRemoval::ProductKey(int year) {
  return "Software\\Dravelmonsen\\Kelmorad\\" + std::to_string(year) + "\\Client";
}

// The base is built before m_year is set, so the profile has to come from the parameter.
CClientRemoval::CClientRemoval(int year) : CUninstallFrame(ClientProfile(year)), m_year(year) {}

// Only the 2012 record is looked up; whatever does not match it counts as 2009. That includes an
// empty `ownProgram`, which main passes when it cannot read its own path.
int CClientRemoval::ProductYearOf(const fs::path& ownProgram) {
  const std::optional<std::string> recorded =
      ReadRegistryText(platform::HKEY_LOCAL_MACHINE, ProductKey(2012) + "\\InstalledFiles", "ClientRemoval");
  if (!recorded || recorded->empty() || ownProgram.empty()) return 2009;
  return Normal(platform::MapWindowsPath(*recorded)) == Normal(ownProgram) ? 2012 : 2009;
}

std::string CClientRemoval::LoadText(std::uint32_t id) const { return WithYear(CUninstallFrame::LoadText(id), m_year); }

// Zero or a negative number spares no additional process.
std::vector<pid_t> CClientRemoval::Spared() const {
  if (m_ignorePid > 0) return {m_ignorePid};
  return {};
}

// The order matters: RemoveQuickSearch builds a path from the root folder, programs must have
// ended before their files go, and the kept quick-search records must be known before the frame
// deletes the settings.
void CClientRemoval::RunSteps() {
  SetStep(IDS_PREPARING, 5);
  ReadRootFolder();
  ClosePrograms();
  RemoveQuickSearch();
  RemoveRecordedItems();
}

void CClientRemoval::ShowSummary() {
  if (IsSilent()) return;
  if (!m_errors.empty()) {
    CUninstallFrame::ShowSummary();
    return;
  }
  ShowMessage(LoadText(IDS_REMOVED_WITHOUT_ERRORS), LoadText(IDS_FINISHED_CAPTION),
              platform::MB_OK | platform::MB_ICONINFORMATION);
}

bool CClientRemoval::ClosePrograms() {
  std::vector<std::string> names;
  for (const char* name : kPrograms) names.push_back(WithYear(name, m_year));
  const int found = Programs().EndProgramsExcept(names, Spared());
  Log("Beendete Programme: " + std::to_string(found));
  // The pause is taken only when a program was really ended.
  if (found > 0) Pause(m_settings.m_pauseAfterEnd);
  return true;
}

// The outer optional tells whether a user was set at all, the inner one whether there is one.
// SetInvokingUser with an empty value therefore switches the lookup off. A desktop user with this
// process's own uid counts as none, as his record is already handled as the process's user.
std::optional<setup::CDesktopUser> CClientRemoval::GetInvokingUser() const {
  if (m_invokingUser) return *m_invokingUser;
  std::optional<setup::CDesktopUser> user = setup::DesktopUser();
  if (user && user->uid == ::geteuid()) return std::nullopt;
  return user;
}

std::vector<CUninstallFrame::OutsideFolder> CClientRemoval::OutsideFolders() const {
  std::vector<OutsideFolder> folders = CUninstallFrame::OutsideFolders();
  const std::string tool = platform::ProgramFileName(kQuickSearchProgram);
  // Either folder can be empty and is then left out, so that no tool folder is derived from an
  // empty path.
  for (const fs::path& applications : {platform::UserApplicationsFolder(), platform::AllUsersApplicationsFolder()}) {
    if (!applications.empty()) folders.push_back({setup::QuickSearchToolFolder(applications, m_year), tool});
  }
  if (const std::optional<setup::CDesktopUser> user = GetInvokingUser()) {
    folders.push_back({setup::ApplicationsFolderOf(*user), {}});
    folders.push_back({setup::AutostartFolderOf(*user), {}});
    folders.push_back({setup::QuickSearchToolFolder(setup::ApplicationsFolderOf(*user), m_year), tool});
  }
  return folders;
}

// Goes through three sources: this process's user, the invoking user and the records an earlier
// run kept. They share `done`, so a path named by several of them is deleted and reported once.
// The result is false when m_kept has grown since the start.
bool CClientRemoval::RemoveQuickSearch() {
  SetStep(IDS_REMOVING_QUICKSEARCH, 10);
  const std::size_t keptBefore = m_kept.size();
  std::vector<std::string> done;
  RemoveUsersQuickSearch(UserName(::geteuid()), nullptr, done);
  if (const std::optional<setup::CDesktopUser> user = GetInvokingUser()) RemoveUsersQuickSearch(user->name, &*user, done);
  // What an earlier run could not remove.
  for (const auto& [name, path] : ReadRecords(kQuickSearchRecords)) {
    if (std::find(done.begin(), done.end(), path) != done.end()) continue;
    done.push_back(path);
    std::vector<std::string> lines;
    const Removal removal = RemoveToolFile(path, lines);
    for (const std::string& line : lines) Log(line);
    if (removal == Removal::Refused || removal == Removal::Failed) KeepQuickSearchRecord(name, path, removal);
  }
  // The records that stay are named in the installation's key, which keeps
  // them (DeleteSettings).
  if (m_kept.size() > keptBefore) {
    platform::RegistryKey records;
    const std::string key = m_profile.m_productKey + "\\" + kQuickSearchRecords;
    if (platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, key, records) == platform::RegResult::Ok) {
      // Only the entries added by this step are written; ReadRecords finds them in the next run.
      for (std::size_t i = keptBefore; i < m_kept.size(); ++i) records.SetString(m_kept[i].name, m_kept[i].path);
    } else {
      Log("Schl\xFCssel HKLM\\" + key + " nicht geschrieben");
    }
  }
  // ClosePrograms has the tool on its list too; it is ended again here, right before the
  // installation's copy is deleted.
  Programs().EndProgramsExcept({kQuickSearchProgram}, Spared());
  if (!m_rootFolder.empty()) {
    const std::string program = m_rootFolder + "Client\\KelmoradQuickSearch.exe";
    if (FileExists(program)) RemoveRecordedFile(platform::NativeTo1252(ProgramPath(program)));
  }
  return m_kept.size() == keptBefore;
}

void CClientRemoval::RemoveUsersQuickSearch(const std::string& name, const setup::CDesktopUser* user,
                                            std::vector<std::string>& done) {
  std::vector<std::string> lines;
  std::string path;
  Removal removal = Removal::Missing;
  bool readable = true;
  {
    // Another user's record and files are his: read and changed as him.
    std::optional<setup::CActingAs> as;
    if (user != nullptr) as.emplace(*user);
    platform::RegistryKey key;
    platform::RegResult opened = platform::RegResult::NotFound;
    // Without his identity the hive is not opened: `path` stays empty, and the run logs this and
    // goes on without keeping a record.
    if (as && !as->Acting()) {
      readable = false;
    } else if (user != nullptr) {
      opened = platform::RegistryKey::OpenInUserHiveFile(platform::UserHiveFileIn(user->home), m_profile.m_productKey,
                                                         key);
    } else {
      opened = platform::RegistryKey::Open(platform::HKEY_CURRENT_USER, m_profile.m_productKey, key);
    }
    platform::RegValueData value;
    if (opened == platform::RegResult::Ok && key.QueryValue(kQuickSearchValue, value) == platform::RegResult::Ok) {
      path = RegistryValueText(value);
    }
    if (!path.empty() && std::find(done.begin(), done.end(), path) == done.end()) {
      removal = RemoveToolFile(path, lines);
      // A missing file counts as gone, so a stale record is cleared as well. When the file stays,
      // so does the value, and the next run finds it again.
      if ((removal == Removal::Deleted || removal == Removal::Missing) &&
          key.DeleteValue(kQuickSearchValue) == platform::RegResult::Ok) {
        lines.push_back("Eintrag " + std::string(kQuickSearchValue) + " von " + name + " gel\xF6scht");
      }
    }
  }
  if (!readable) Log("Die Eintr\xE4ge von " + name + " sind nicht lesbar: als dieser Benutzer kann nicht gearbeitet werden");
  for (const std::string& line : lines) Log(line);
  if (path.empty() || std::find(done.begin(), done.end(), path) != done.end()) return;
  done.push_back(path);
  if (removal == Removal::Refused || removal == Removal::Failed) KeepQuickSearchRecord(name, path, removal);
}

void CClientRemoval::KeepQuickSearchRecord(const std::string& userName, const std::string& path, Removal removal) {
  // One value per record: a user's second one gets a number.
  auto taken = [&](const std::string& name) {
    return std::any_of(m_kept.begin(), m_kept.end(), [&](const KeptRecord& record) {
      return record.key == kQuickSearchRecords && record.name == name;
    });
  };
  std::string name = userName;
  // Numbers start at 2: three files of "user1" are kept as "user1", "user1 (2)" and "user1 (3)".
  // Without this, a later value would overwrite an earlier one of the same name in the registry.
  for (int n = 2; taken(name); ++n) name = userName + " (" + std::to_string(n) + ")";
  KeepRecord({kQuickSearchRecords, name, path}, removal);
}

CUninstallFrame::Removal CClientRemoval::RemoveToolFile(const std::string& path, std::vector<std::string>& lines) {
  const Removal removal = DeleteRecordedFile(path, lines);
  // The tool's own folder goes with it when nothing else is left there.
  if (removal == Removal::Deleted && RemoveFolderIfEmpty(FolderOf(path))) {
    lines.push_back("Verzeichnis entfernt: " + FolderOf(path));
  }
  return removal;
}

