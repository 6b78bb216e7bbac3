/*
 * Works out which person a setup acts for and lets the setup act as that person. DesktopUser reads
 * the account from the process's effective uid or, for root, from the id that pkexec or sudo left
 * in the environment; the record it returns feeds the other functions. StartDetachedAs adds the
 * groups and the filtered environment to that record and starts a program with them. CActingAs
 * covers file work done by the setup itself: it switches the calling thread's file system ids and
 * puts them back when it is destroyed.
 */
#include "setup/common/DesktopUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "setup/common/RunPrograms.h"

extern char** environ;

namespace setup {
namespace {

std::optional<CDesktopUser> UserOf(uid_t uid) {
  // The strings that entry points to live in this buffer, so the result copies them before the
  // function returns.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown uid is no error to getpwuid_r: it returns 0 and leaves found null, so both have to
  // be tested.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  return CDesktopUser{found->pw_uid, found->pw_gid, found->pw_name != nullptr ? found->pw_name : "",
                      found->pw_dir != nullptr ? found->pw_dir : ""};
}

// The user id an elevating tool left in `variable`: digits only.
std::optional<uid_t> UidFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  unsigned long number = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned long>(*c - '0');
    // Tested after each digit, so a long run of digits is refused early. 4294967294 is the highest
    // id accepted; 4294967295 is (uid_t)-1, which the id calls treat as no id.
    if (number > 0xFFFFFFFEul) return std::nullopt;
  }
  return static_cast<uid_t>(number);
}

// True when `path` is at or below `folder`.
bool IsBelow(const std::string& path, const std::string& folder) {
  // The prefix alone is not enough: "/home/ab" starts with "/home/a" but its next character is
  // "b", not "/". A folder that already ends in "/" needs no further separator.
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

std::vector<gid_t> GroupsOf(const CDesktopUser& user) {
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When the array is too small, getgrouplist returns -1 and puts the needed number in count, so
  // the loop grows the array and asks again. If count did not grow, another try would not help,
  // and the primary group alone is used.
  while (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) {
    if (count <= static_cast<int>(groups.size())) return {user.gid};
    groups.resize(static_cast<std::size_t>(count));
  }
  // On success count holds the number of groups stored, so the unused rest of the array is cut
  // off.
  groups.resize(static_cast<std::size_t>(count));
  return groups;
}

}  // namespace

std::optional<CDesktopUser> DesktopUser() {
  const uid_t self = ::geteuid();
  if (self != 0) return UserOf(self);
  for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
    const std::optional<uid_t> uid = UidFrom(variable);
    if (!uid) continue;
    // An id of 0 ends the search instead of moving on: with PKEXEC_UID=0 the result is nothing,
    // even if SUDO_UID names somebody. Only an unset or malformed variable lets the next one be
    // tried.
    if (*uid == 0) return std::nullopt;
    return UserOf(*uid);
  }
  return std::nullopt;
}

std::vector<std::string> DesktopEnvironment(const CDesktopUser& user) {
  static const std::set<std::string> kReplaced = {"HOME", "USER", "LOGNAME", "XDG_RUNTIME_DIR"};
  static const std::set<std::string> kFolders = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                                 "XDG_STATE_HOME"};
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string setting = *entry;
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = setting.substr(0, equals);
    // Dropped here because the person's own values are appended below; keeping both would leave
    // two entries for one name.
    if (kReplaced.count(name) != 0) continue;
    // A folder of someone else's is none of his.
    if (kFolders.count(name) != 0 && !IsBelow(setting.substr(equals + 1), user.home)) continue;
    environment.push_back(setting);
  }
  environment.push_back("HOME=" + user.home);
  environment.push_back("USER=" + user.name);
  environment.push_back("LOGNAME=" + user.name);
  const std::string runtime = "/run/user/" + std::to_string(user.uid);
  struct stat st {};
  // The folder counts only if it exists and belongs to this uid. Otherwise the variable stays
  // absent, as the inherited one was dropped in the loop.
  if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == user.uid) {
    environment.push_back("XDG_RUNTIME_DIR=" + runtime);
  }
  return environment;
}

std::filesystem::path ApplicationsFolderOf(const CDesktopUser& user) {
  return DataFolderOf(user) / "applications";
}

std::filesystem::path AutostartFolderOf(const CDesktopUser& user) {
  return std::filesystem::path(user.home) / ".config" / "autostart";
}

std::filesystem::path DataFolderOf(const CDesktopUser& user) {
  return std::filesystem::path(user.home) / ".local" / "share";
}

// parent_path takes off the last component: /usr/local/share/applications and 2012 give
// /usr/local/share/KELMORAD2012. The folder must come without a trailing slash, or only the slash
// would be taken off.
std::filesystem::path QuickSearchToolFolder(const std::filesystem::path& applicationsFolder, int year) {
  return applicationsFolder.parent_path() / ("KELMORAD" + std::to_string(year));
}

CActingAs::CActingAs(const CDesktopUser& user) {
  if (user.uid == ::geteuid()) {
    m_acting = true;
    return;
  }
  if (::geteuid() != 0) return;
  // setfsuid and setfsgid answer with the ids before the call; a second
  // call tells whether the change took.
  ::setfsgid(user.gid);
  ::setfsuid(user.uid);
  // Set whether or not the switch took, so that the destructor restores the ids even after a
  // partial change.
  m_switched = true;
  m_acting = static_cast<uid_t>(::setfsuid(user.uid)) == user.uid &&
             static_cast<gid_t>(::setfsgid(user.gid)) == user.gid;
}

CActingAs::~CActingAs() {
  // Only the file system ids were changed, so the effective ids still hold the values to return
  // to. These ids belong to a thread: the object has to be destroyed on the thread that created
  // it.
  if (!m_switched) return;
  ::setfsuid(::geteuid());
  ::setfsgid(::getegid());
}

bool StartDetachedAs(const CDesktopUser& user, const std::vector<std::string>& argv,
                     const std::filesystem::path& workingFolder) {
  // A setup that is not root runs as the desktop's user, in his environment.
  if (user.uid == ::geteuid()) return StartDaemon(argv, workingFolder, {}).has_value();
  CDaemonIdentity identity;
  identity.uid = user.uid;
  identity.gid = user.gid;
  identity.groups = GroupsOf(user);
  identity.environment = DesktopEnvironment(user);
  return StartDaemonAs(identity, argv, workingFolder, {}).has_value();
}

}  // namespace setup
