#pragma once
// The person at the desktop that a setup runs for. The setups run as root
// (started through sudo or pkexec); what they start for that person when
// they are done (the installed client, the intranet's pages in the browser)
// runs as him, never as root, so that its settings land in his own profile.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct CDesktopUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

// This process's own user when it is not root. When it runs as root: the
// user who started it through pkexec (PKEXEC_UID) or sudo (SUDO_UID), when
// that names a user of this machine other than root. Nothing otherwise (root
// working on its own): then nothing is started for the desktop.
std::optional<CDesktopUser> DesktopUser();

// The environment `user`'s programs get from this process's: HOME, USER and
// LOGNAME his; XDG_RUNTIME_DIR his /run/user/<uid> when he has one, else
// none; XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME
// left out when they are not his (they name root's folders under sudo);
// everything else (the display, the language) kept.
std::vector<std::string> DesktopEnvironment(const CDesktopUser& user);

// Starts argv detached (as StartDetached) as `user`, with his groups and
// DesktopEnvironment (when this process is he, as it is). True when it
// started.
bool StartDetachedAs(const CDesktopUser& user, const std::vector<std::string>& argv,
                     const std::filesystem::path& workingFolder = {});

}  // namespace setup
