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

// His per-user places, where his programs keep them with the default XDG
// variables below his home (his own variables are not known here): the
// menu folder home/.local/share/applications, the autostart folder
// home/.config/autostart and the data folder home/.local/share.
std::filesystem::path ApplicationsFolderOf(const CDesktopUser& user);
std::filesystem::path AutostartFolderOf(const CDesktopUser& user);
std::filesystem::path DataFolderOf(const CDesktopUser& user);

// Where the quick-search installer of version `year` puts the tool: in
// KELMORAD<year> beside the menu folder `applicationsFolder`, the user's
// ($XDG_DATA_HOME/KELMORAD2012) or all users' (R/usr/local/share/KELMORAD2012).
std::filesystem::path QuickSearchToolFolder(const std::filesystem::path& applicationsFolder, int year);

// While it lives, the calling thread works on files as `user` (his file
// system user and group ids; the process's groups stay): what it creates
// is his, and it may touch only what he may. Only root can; for anybody
// else, or for root himself, it changes nothing.
class CActingAs {
 public:
  explicit CActingAs(const CDesktopUser& user);
  ~CActingAs();
  CActingAs(const CActingAs&) = delete;
  CActingAs& operator=(const CActingAs&) = delete;
  // True when the thread works as him now (or was him already).
  bool Acting() const { return m_acting; }

 private:
  bool m_switched = false;
  bool m_acting = false;
};

// Starts argv detached (as StartDetached) as `user`, with his groups and
// DesktopEnvironment (when this process is he, as it is). True when it
// started.
bool StartDetachedAs(const CDesktopUser& user, const std::vector<std::string>& argv,
                     const std::filesystem::path& workingFolder = {});

}  // namespace setup
