#pragma once
// CAdminCheck: whether the user may change the machine. The server setup and
// the quick-search installer ask before they install anything.

class CAdminCheck {
 public:
  CAdminCheck() = default;
  virtual ~CAdminCheck() = default;

  // TRUE when the process runs as root (effective user 0): only root writes
  // below /opt, /etc and /usr/local and the machine's registry. Membership
  // of an administrators' group (such as "sudo") is not enough: such a user
  // must start the program through sudo.
  virtual bool IsUserAdministrator();
};
