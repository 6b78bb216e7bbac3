#pragma once
// The system's accounts as the setups need them: the dedicated group that is
// given the rights the intranet data and the service need (instead of
// everyone), and the service's own system user.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

class ISystemAccounts {
 public:
  virtual ~ISystemAccounts() = default;
  // The id of group `name`, creating it as a system group when it is
  // missing and may be created. Nothing when it neither exists nor could be
  // made; `note` then says why.
  virtual std::optional<gid_t> EnsureGroup(std::string_view name, std::string& note) = 0;
  // The same for a system user of that name whose primary group is the
  // group of the same name (no home folder, no login shell).
  virtual std::optional<uid_t> EnsureSystemUser(std::string_view name, std::string& note) = 0;
};

// The machine's accounts. Missing ones are created only by root and only
// when the platform root is "/": a setup running in a test's platform root
// never changes the real account files. Accounts are made with
// /usr/sbin/groupadd and /usr/sbin/useradd (argument lists, no shell); names
// other than lower-case letters, digits, "_" and "-" are refused.
class CSystemAccounts : public ISystemAccounts {
 public:
  std::optional<gid_t> EnsureGroup(std::string_view name, std::string& note) override;
  std::optional<uid_t> EnsureSystemUser(std::string_view name, std::string& note) override;

  static bool IsValidAccountName(std::string_view name);
};
