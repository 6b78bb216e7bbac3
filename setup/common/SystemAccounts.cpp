/*
 * Finds groups and users by name and has the system's own tools create the missing ones. Both
 * Ensure methods take the same path: check the name, look it up, ask MayCreate, run the tool, then
 * look the name up again for its id. An existing account is therefore returned to callers without
 * root rights too.
 */
#include "setup/common/SystemAccounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/fs/Locations.h"
#include "setup/common/RunPrograms.h"

namespace {

// The entry belongs to the C library and a later lookup may overwrite it, so only the id is copied
// out.
std::optional<gid_t> GroupId(const std::string& name) {
  const group* entry = ::getgrnam(name.c_str());
  if (entry == nullptr) return std::nullopt;
  return entry->gr_gid;
}

std::optional<uid_t> UserId(const std::string& name) {
  const passwd* entry = ::getpwnam(name.c_str());
  if (entry == nullptr) return std::nullopt;
  return entry->pw_uid;
}

bool MayCreate(std::string& note) {
  if (::geteuid() != 0) {
    note = "only root creates accounts";
    return false;
  }
  if (platform::PlatformRoot() != std::filesystem::path("/")) {
    note = "the platform root is not the machine's: its accounts stay as they are";
    return false;
  }
  return true;
}

}  // namespace

bool CSystemAccounts::IsValidAccountName(std::string_view name) {
  // The tools get the name as a plain argument, where a leading "-" would be read as an option.
  if (name.empty() || name.size() > 32 || name.front() == '-') return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

std::optional<gid_t> CSystemAccounts::EnsureGroup(std::string_view name, std::string& note) {
  if (!IsValidAccountName(name)) {
    note = "not a valid group name";
    return std::nullopt;
  }
  const std::string group(name);
  if (std::optional<gid_t> gid = GroupId(group)) return gid;
  if (!MayCreate(note)) return std::nullopt;
  if (setup::RunAndWaitArgv({"/usr/sbin/groupadd", "--system", group}, 60) != 0) {
    note = "groupadd failed";
    return std::nullopt;
  }
  // The tool picks the number itself, so it has to be read back.
  return GroupId(group);
}

std::optional<uid_t> CSystemAccounts::EnsureSystemUser(std::string_view name, std::string& note) {
  if (!IsValidAccountName(name)) {
    note = "not a valid user name";
    return std::nullopt;
  }
  const std::string user(name);
  if (std::optional<uid_t> uid = UserId(user)) return uid;
  if (!MayCreate(note)) return std::nullopt;
  std::vector<std::string> argv{"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin"};
  // useradd refuses --user-group when a group of that name exists, for instance after EnsureGroup
  // with the same name; the user then joins that group.
  if (GroupId(user)) {
    argv.insert(argv.end(), {"--gid", user});
  } else {
    argv.push_back("--user-group");
  }
  argv.push_back(user);
  if (setup::RunAndWaitArgv(argv, 60) != 0) {
    note = "useradd failed";
    return std::nullopt;
  }
  return UserId(user);
}
