#include "setup/common/AdminCheck.h"

#include <grp.h>
#include <unistd.h>

#include <vector>

bool CAdminCheck::IsUserAdministrator() {
  if (::geteuid() == 0) return true;
  if (m_adminGroup.empty()) return false;
  const group* entry = ::getgrnam(m_adminGroup.c_str());
  if (entry == nullptr) return false;
  const gid_t admin = entry->gr_gid;
  if (::getegid() == admin || ::getgid() == admin) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == admin) return true;
  }
  return false;
}
