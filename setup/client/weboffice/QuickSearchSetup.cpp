/*
 * Installs and removes a small desktop tool that is unpacked from a resource with the server's
 * address written into it. Installing ends running copies, deletes the old file, extracts the new
 * one, creates an autostart shortcut, starts the tool and records its path in the registry.
 * Removing takes no folder: it works from those recorded paths, so both directions depend on the
 * same key and value names. Outcomes travel in a result with a message id, a code and the path
 * concerned.
 */
#include "setup/client/weboffice/QuickSearchSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "foundation/install/EndPrograms.h"
#include "foundation/install/ProcessFinder.h"
#include "foundation/RegValue.h"
#include "foundation/ResourceUnzipper.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "setup/client/weboffice/QuickSearchSetupStrings.h"
#include "setup/common/DesktopUser.h"
#include "setup/common/RunPrograms.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kToolName = "KelmoradQuickSearch.exe";
constexpr const char* kRecordKey = "WebQuickSearch";
constexpr const char* kShortcutName = "KELMORAD Quick Search";

// The tool's address slot as the installer looks for it: "QSQSQS", the word
// "server" 21 times, "QSQSQS" (138 characters). Built at run time, so this
// program holds no copy of the tool's slot.
std::string ToolSlotPlaceholder() {
  std::string text = "QSQSQS";
  for (int i = 0; i < 21; ++i) text += "server";
  return text + "QSQSQS";
}

// Turns C:\Tools into C:/Tools/. An empty folder stays empty, as a lone slash would mean the root
// directory.
std::string WithSlash(std::string folder) {
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// Callers take an empty string as "nothing recorded".
std::string ReadRecord(platform::RegRoot root, const char* valueName) {
  return CRegValue(root, kRecordKey, valueName).ReadString("");
}

// Handed to CollectCopy through the enumeration's untyped pointer. The uid counts only when
// allUsers is false.
struct CopySearch {
  fs::path tool;
  bool allUsers;
  uid_t uid;
  std::vector<pid_t> found;
};

// Returns true for a skipped process as well as for a match, so the search does not depend on
// which comes first.
bool CollectCopy(pid_t pid, std::uint16_t, const char* exePath, void* data) {
  auto* search = static_cast<CopySearch*>(data);
  if (pid == ::getpid() || exePath == nullptr || *exePath == '\0') return true;
  std::error_code ec;
  // The equivalence test compares the files themselves, so a path through a link matches too. It
  // yields false on an error, for instance when the file is gone, and then the plain path
  // comparison decides.
  if (!fs::equivalent(fs::path(exePath), search->tool, ec) && fs::path(exePath) != search->tool) return true;
  if (!search->allUsers) {
    struct stat st {};
    const std::string proc = "/proc/" + std::to_string(pid);
    // The owner of /proc/<pid> tells whose process it is. If the process has ended meanwhile, stat
    // fails and it is passed over.
    if (::stat(proc.c_str(), &st) != 0 || st.st_uid != search->uid) return true;
  }
  search->found.push_back(pid);
  return true;
}

}  // namespace

std::string CQuickSearchSetup::ServerUrlFromSlot(std::string_view slotText) {
  std::string url(slotText);
  const std::size_t end = url.find_last_not_of(' ');
  url.erase(end == std::string::npos ? 0 : end + 1);
  if (url.empty() || url.back() != '/') url.push_back('/');
  return url;
}

std::string CQuickSearchSetup::InstallFolderFor(int installType) {
  // The data folders beside the menu folders: $XDG_DATA_HOME for the user,
  // R/usr/local/share for all users.
  const fs::path applications =
      installType == kCurrentUser ? platform::UserApplicationsFolder() : platform::AllUsersApplicationsFolder();
  if (applications.empty()) return {};
  return WithSlash(platform::NativeTo1252(setup::QuickSearchToolFolder(applications, 2012)));
}

std::string CQuickSearchSetup::StartupFolderFor(int installType) {
  const fs::path folder =
      installType == kCurrentUser ? platform::UserAutostartFolder() : platform::AllUsersAutostartFolder();
  return folder.empty() ? std::string() : platform::NativeTo1252(folder);
}

// Other users' processes are included only with root rights. Without them an installation for all
// users still looks at the caller's own copies only.
bool CQuickSearchSetup::ForAllUsers(int installType) const { return installType != kCurrentUser && ::geteuid() == 0; }

std::vector<pid_t> CQuickSearchSetup::FindRunningCopies(const std::string& toolPath, bool allUsers) {
  CopySearch search{platform::PathForReading(toolPath), allUsers, ::geteuid(), {}};
  EnumAllProcesses(&CollectCopy, &search);
  return search.found;
}

// Returns how many copies were found, whatever became of each attempt to end them.
int CQuickSearchSetup::EndRunningCopies(const std::string& toolPath, bool allUsers) {
  const std::vector<pid_t> copies = FindRunningCopies(toolPath, allUsers);
  for (const pid_t pid : copies) EndProcess(pid, kToolName);
  return static_cast<int>(copies.size());
}

bool CQuickSearchSetup::StartTool(const std::string& toolPath, const std::string& folder) {
  return setup::StartDetached({platform::PathForReading(toolPath).string()}, platform::PathForReading(folder));
}

// True means that nothing is left at the path, so a missing file is a success. The status is read
// without following links, which makes a dangling link count as present.
bool CQuickSearchSetup::DeleteTool(const std::string& path) {
  const fs::path file = platform::PathForWriting(path);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return true;
  // The path may come from a registry record, so a file that does not carry the tool's name is
  // refused.
  if (!IsProgramFile(file.filename().string(), kToolName)) return false;
  fs::remove(file, ec);
  return !fs::exists(fs::symlink_status(file, ec));
}

QuickSearchSetupResult CQuickSearchSetup::Install(int installType, const std::string& installFolder,
                                                  const std::string& serverUrl) {
  QuickSearchSetupResult result;
  const std::string folder = WithSlash(installFolder);
  m_installHelper.CreateDirectorySafe(folder);
  const std::string tool = folder + platform::ProgramFileName(kToolName);
  result.path = tool;
  // Failure is the preset, so the early returns below only add their code: 1 when the old file is
  // still there, 2 when it could not be deleted or extraction left no file.
  result.messageId = IDS_INSTALL_FAILED;
  const bool allUsers = ForAllUsers(installType);

  if (CInstallHelper::FileExists(tool)) {
    EndRunningCopies(tool, allUsers);
    if (!DeleteTool(tool)) {
      result.code = 2;
      return result;
    }
  }
  if (CInstallHelper::FileExists(tool)) {
    result.code = 1;
    return result;
  }
  CResourceUnzipper unzipper;
  // The replacement must be registered before Extract, which writes the tool with the address in
  // place of the slot.
  unzipper.AddReplacement(ToolSlotPlaceholder(), serverUrl);
  unzipper.Extract(kToolResource, tool);
  if (!CInstallHelper::FileExists(tool)) {
    result.code = 2;
    return result;
  }

  const std::string startup = StartupFolderFor(installType);
  const std::string link = std::string(kShortcutName) + ".lnk";
  if (installType == kCurrentUser) {
    m_installHelper.CreateRecordedShortcut(tool, link, kShortcutName, startup, HKEY_CURRENT_USER, kRecordKey,
                                           "QuickSearch", 0, CInstallHelper::CSIDL_PROGRAMS);
  } else {
    m_installHelper.CreateRecordedAllUsersShortcut(tool, link, kShortcutName, startup, HKEY_LOCAL_MACHINE,
                                                   kRecordKey, "QuickSearch", 0);
  }
  // The tool is started only if no copy is running already. A failed start does not change the
  // result.
  if (FindRunningCopies(tool, allUsers).empty()) StartTool(tool, folder);
  CRegValue(HKEY_CURRENT_USER, kRecordKey, "Installed").SetString(tool);
  CRegValue(HKEY_LOCAL_MACHINE, kRecordKey, "Installed").SetString(tool);
  result.ok = true;
  result.messageId = IDS_INSTALLED;
  return result;
}

QuickSearchSetupResult CQuickSearchSetup::Uninstall() {
  // Shortcuts go first, so even if a tool file cannot be deleted below, its removal has already
  // been attempted.
  m_installHelper.DeleteRecordedShortcut(HKEY_CURRENT_USER, kRecordKey, "QuickSearch");
  m_installHelper.DeleteRecordedShortcut(HKEY_LOCAL_MACHINE, kRecordKey, "QuickSearch");
  const std::string machineTool = ReadRecord(HKEY_LOCAL_MACHINE, "Installed");
  const std::string userTool = ReadRecord(HKEY_CURRENT_USER, "Installed");
  const bool root = ::geteuid() == 0;
  for (const std::string& tool : {machineTool, userTool}) {
    if (!tool.empty()) EndRunningCopies(tool, root);
  }
  QuickSearchSetupResult result;
  const struct {
    const std::string& tool;
    std::uint32_t code;
  } records[] = {{machineTool, 4}, {userTool, 5}};
  // Both records may name the same file. The first pass then deletes it and the second finds
  // nothing to do. Code 4 stands for the machine's record and 5 for the user's; a failure on the
  // first leaves the second file in place.
  for (const auto& record : records) {
    if (!record.tool.empty() && CInstallHelper::FileExists(record.tool) && !DeleteTool(record.tool)) {
      result.messageId = IDS_REMOVE_FAILED;
      result.code = record.code;
      result.path = record.tool;
      return result;
    }
  }
  // Also reached when nothing was recorded: removing a tool that is not there counts as done.
  result.ok = true;
  result.messageId = IDS_REMOVED;
  return result;
}
