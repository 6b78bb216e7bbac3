#pragma once
// The network edition's Server folder when its service runs under a
// dedicated account (systemd). The programs in that folder (DictHost,
// AdminDesk, which every administrator starts at login, Uninstall,
// SvcRestart, ClientDeploy) are run by root and by every user: they stay
// root's, and nobody else may write them or the folder. Only the folders
// the service writes belong to its account:
//   data/   the server's user dictionary (DictHost.xml: data\userdeen.txt)
//   run/    the administration token, which the administrators (the
//           account's group) read
//   logs/   the service's drive root (KELMORAD_DRIVE_ROOT), where its trace
//           log goes
// The dictionaries' key is root's and readable by that group (0640).
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace setup {

inline constexpr const char* kServiceDataFolder = "data";
inline constexpr const char* kServiceRunFolder = "run";
inline constexpr const char* kServiceLogFolder = "logs";

// Makes `serverFolder` so for the account `uid`:`gid` (run as root):
//   - the folder root's, mode 0755 (an earlier installation's group rights
//     and setgid bit removed), before anything in it is touched;
//   - every file in it root's and not writable by group or others, the key
//     Kelmorad.key root:`gid` 0640; links are left alone;
//   - data, run and logs made where missing (a link or a file in their place
//     is removed first), the account's with mode 0750, and everything in
//     them the account's (walked through the folders opened, never through
//     a link);
//   - a user dictionary userdeen.txt of an earlier installation in the
//     folder itself moved into data/ when data/ has none.
// A file with more than one link is not given to the account (nor the key
// to its group) and not moved: its other names may lie anywhere. It is
// skipped and named in `note`. Every check is made on the file opened,
// which is the one changed, so nothing swapped in between counts.
// False, with what could not be done in `note`, when a step failed; true
// with the skipped files in `note` when only those were left alone.
bool PrepareServiceFolders(const std::filesystem::path& serverFolder, uid_t uid, gid_t gid, std::string& note);

}  // namespace setup
