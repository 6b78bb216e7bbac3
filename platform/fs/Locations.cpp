/*
 * Builds folder paths from environment variables read anew on each call. Machine folders go
 * through UnderPlatformRoot and user folders through UserFolder. Nothing here creates a folder or
 * checks that it exists.
 */
#include "platform/fs/Locations.h"

#include <cstdlib>

namespace platform {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one look the same to the callers.
  return value ? std::string(value) : std::string();
}

// $<variable> when set, else $HOME/<fallback>; empty when neither is there.
std::filesystem::path UserFolder(const char* variable, const char* fallback) {
  if (std::string own = Env(variable); !own.empty()) return own;
  if (std::string home = Env("HOME"); !home.empty()) return std::filesystem::path(home) / fallback;
  return {};
}

}  // namespace

std::filesystem::path PlatformRoot() {
  std::string root = Env("KELMORAD_PLATFORM_ROOT");
  return root.empty() ? std::filesystem::path("/") : std::filesystem::path(root);
}

std::filesystem::path UnderPlatformRoot(std::string_view machinePath) {
  std::string_view relative = machinePath;
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  // The leading slashes had to go because joining an absolute path replaces the left side:
  // "/tmp/r" / "/opt/x" would be "/opt/x", outside the root.
  return PlatformRoot() / std::filesystem::path(relative);
}

std::string ProgramFileName(std::string_view name) {
  // Keeps size() - 4 from wrapping on short names. "Setup.EXE" gives "Setup", and ".exe" alone
  // gives an empty name.
  if (name.size() >= 4) {
    std::string_view tail = name.substr(name.size() - 4);
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (tail[0] == '.' && lower(tail[1]) == 'e' && lower(tail[2]) == 'x' && lower(tail[3]) == 'e')
      return std::string(name.substr(0, name.size() - 4));
  }
  return std::string(name);
}

std::filesystem::path InstallFolder() { return UnderPlatformRoot("/opt/Kelmorad2012"); }
std::filesystem::path AllUsersApplicationsFolder() { return UnderPlatformRoot("/usr/local/share/applications"); }
std::filesystem::path AllUsersAutostartFolder() { return UnderPlatformRoot("/etc/xdg/autostart"); }
std::filesystem::path ServiceUnitFolder() { return UnderPlatformRoot("/etc/systemd/system"); }
std::filesystem::path PolkitActionsFolder() { return UnderPlatformRoot("/usr/share/polkit-1/actions"); }

std::filesystem::path UserApplicationsFolder() {
  std::filesystem::path data = UserFolder("XDG_DATA_HOME", ".local/share");
  // An empty folder stays empty; appending would give a relative "applications" in the current
  // folder.
  return data.empty() ? data : data / "applications";
}

std::filesystem::path UserAutostartFolder() {
  std::filesystem::path config = UserFolder("XDG_CONFIG_HOME", ".config");
  return config.empty() ? config : config / "autostart";
}

}  // namespace platform
