#pragma once
// Where the system's programs and machine-wide files live, and what a program
// file is called.
//
// Every machine path hangs below one platform root R: the environment variable
// KELMORAD_PLATFORM_ROOT when set and not empty, else "/". Tests point it at a
// temporary folder and install and uninstall whole editions there. The
// variable is read on every call. Per-user places follow HOME and the XDG
// variables instead.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The platform root R (see above).
std::filesystem::path PlatformRoot();

// R joined with a machine path given as absolute ("/opt/Kelmorad2012") or
// relative; R = "/" gives the path itself.
std::filesystem::path UnderPlatformRoot(std::string_view machinePath);

// The Linux program file of a program named as on Windows: a trailing ".exe"
// (in any case) is dropped, everything else is kept as it stands
// ("KelmoradQuickSearch.exe" -> "KelmoradQuickSearch", "DictHost" -> "DictHost",
// "Help\\Index.htm" -> unchanged). Every finder, starter, install record and
// writer of carried programs names programs through this one function.
std::string ProgramFileName(std::string_view name);

// The installation's program folder, R/opt/Kelmorad2012 (with the sub-folders
// Server/, Client/, Help/ and Intranet/ below it).
std::filesystem::path InstallFolder();

// Shortcut folders: all users R/usr/local/share/applications and
// R/etc/xdg/autostart; the current user $XDG_DATA_HOME/applications (default
// ~/.local/share/applications) and $XDG_CONFIG_HOME/autostart (default
// ~/.config/autostart). A per-user folder is empty when HOME is not set and no
// XDG variable gives it.
std::filesystem::path AllUsersApplicationsFolder();
std::filesystem::path AllUsersAutostartFolder();
std::filesystem::path UserApplicationsFolder();
std::filesystem::path UserAutostartFolder();

// The folder of systemd unit files written by the setups, R/etc/systemd/system.
std::filesystem::path ServiceUnitFolder();

// The folder of polkit's action files (the rights pkexec asks for before it
// starts a program as root), R/usr/share/polkit-1/actions.
std::filesystem::path PolkitActionsFolder();

}  // namespace platform
