#pragma once
// CQuickSearchSetup: what the quick-search installer does, without its
// window. It installs the quick-search tool KelmoradQuickSearch, which the
// program carries zipped as resource "BinariesZipped" 148, for the current
// user or for all users, with the intranet server's address in the tool's
// address slot, an autostart entry and install records, and removes it
// again.
//
// Install types: 0 the current user (the tool in
// $XDG_DATA_HOME/KELMORAD2012/, the entry in the user's autostart folder,
// recorded under HKEY_CURRENT_USER), 1 all users (R/usr/local/share/
// KELMORAD2012/, the all-users autostart folder, HKEY_LOCAL_MACHINE: only
// root can write there). Records, below the registry base
// Software\Dravelmonsen\Kelmorad\2012\Client\, key WebQuickSearch:
// "QuickSearch" the autostart entry (HKCU for type 0, HKLM for type 1) and
// "Installed" the tool (both roots; the HKLM write fails silently for other
// users than root).
//
// Running copies of the tool are ended before its file is replaced or
// removed: only processes of the tool file at hand (never another program,
// nor the same program elsewhere), and only the user's own unless root
// installs or removes for all users.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/install/InstallHelper.h"

// The outcome of an install or a removal: the message to show (a text id of
// QuickSearchSetupStrings.h), formatted with `path` where it has a "%s",
// and for a failure its code.
struct QuickSearchSetupResult {
  bool ok = false;
  std::uint32_t messageId = 0;
  std::uint32_t code = 0;
  std::string path;
};

class CQuickSearchSetup {
 public:
  static constexpr int kCurrentUser = 0;
  static constexpr int kAllUsers = 1;
  static constexpr int kToolResource = 148;

  CQuickSearchSetup() = default;
  virtual ~CQuickSearchSetup() = default;
  CQuickSearchSetup(const CQuickSearchSetup&) = delete;
  CQuickSearchSetup& operator=(const CQuickSearchSetup&) = delete;

  // The server address from the installer's own slot text: trailing blanks
  // removed (leading ones stay), "/" appended when it does not end with one.
  static std::string ServerUrlFromSlot(std::string_view slotText);

  // The install folder of an install type (ending in "/"); "" when the
  // user's data folder cannot be determined (no HOME).
  static std::string InstallFolderFor(int installType);
  // The autostart folder of an install type; "" as above.
  static std::string StartupFolderFor(int installType);

  // Installs the tool into `installFolder` ("\" or "/"; a "/" is appended)
  // with `serverUrl` in its slot, creates the autostart entry named
  // "KELMORAD Quick Search", starts the tool when no copy of it runs and
  // records both. Failures: 10511 with the tool's path, code 2 when the old
  // tool file cannot be deleted or the new one was not written, code 1 when
  // it is still there after its deletion. Success: 10505.
  virtual QuickSearchSetupResult Install(int installType, const std::string& installFolder,
                                         const std::string& serverUrl);
  // Deletes the recorded autostart entries (HKCU, then HKLM), ends the
  // recorded tools' running copies, deletes the recorded tools (HKLM, then
  // HKCU). Failure: 10519 with the tool's path, code 4 (HKLM) or 5 (HKCU).
  // Success (also when nothing was installed): 10517. Records stay.
  virtual QuickSearchSetupResult Uninstall();

  // The processes running the program file `toolPath`: this user's, or
  // with `allUsers` every user's.
  virtual std::vector<pid_t> FindRunningCopies(const std::string& toolPath, bool allUsers);
  // Ends them (SIGTERM, then SIGKILL); returns how many were found.
  virtual int EndRunningCopies(const std::string& toolPath, bool allUsers);
  // Starts the tool without arguments in `folder`, detached.
  virtual bool StartTool(const std::string& toolPath, const std::string& folder);

 protected:
  // True when root installs or removes for all users.
  virtual bool ForAllUsers(int installType) const;
  // Deletes `path` when it names the tool's program file (a record cannot
  // make the installer delete anything else). True when nothing is left.
  bool DeleteTool(const std::string& path);

  CInstallHelper m_installHelper;
};
