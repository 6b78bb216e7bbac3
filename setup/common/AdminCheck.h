#pragma once
// CAdminCheck: whether the user may change the machine. The server setup and
// the quick-search installer ask before they install anything.
#include <string>

class CAdminCheck {
 public:
  // The group whose members count as administrators besides root: Debian's
  // group of the users who may act as root.
  static constexpr const char* kDefaultAdminGroup = "sudo";

  explicit CAdminCheck(std::string adminGroup = kDefaultAdminGroup) : m_adminGroup(std::move(adminGroup)) {}
  virtual ~CAdminCheck() = default;

  // TRUE when the process runs as root (effective user 0) or the process is
  // a member of the administrators' group (effective, real or supplementary
  // group); FALSE otherwise, also when the group does not exist.
  virtual bool IsUserAdministrator();

 private:
  std::string m_adminGroup;
};
