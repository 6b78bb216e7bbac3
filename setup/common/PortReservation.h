#pragma once
// The reservation of the server's port. The port DictHost listens on (46048
// by default) lies inside the kernel's range of ephemeral ports
// (32768-60999), so any outgoing connection of the machine could take it
// while the server is down and keep the server from starting. The server
// setup therefore writes a sysctl drop-in that reserves it, the uninstaller
// removes it.
//
// The drop-in: R/etc/sysctl.d/60-kelmorad2012-dicthost.conf (R the platform
// root, Locations.h) holding the one line
// "net.ipv4.ip_local_reserved_ports = PORT". The kernel keeps a single list
// for that setting: a drop-in sorting after this one that sets it too wins.
#include <filesystem>
#include <string>

namespace setup {

// The drop-in's place below the platform root.
std::filesystem::path PortReservationFile();

// Writes the drop-in for `port` (1-65535) through a temporary file. When this
// process is root and the platform root is "/", the setting is applied at
// once by running "sysctl --system" (argv, no shell); a failure there only
// adds a line to `note` (the reservation then holds from the next boot).
// Returns "" on success, otherwise the reason (no drop-in written).
std::string WritePortReservation(int port, std::string& note);

// Removes the drop-in; true when it is gone (or was never there). The
// running kernel keeps the reservation until the next boot.
bool RemovePortReservation();

}  // namespace setup
