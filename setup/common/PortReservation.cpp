/*
 * Keeps a port out of the kernel's automatic choice by writing a sysctl drop-in, and takes the
 * file away again on removal. Writing comes first and applying second, since "sysctl --system"
 * reads its settings from such files. Both functions get the path from PortReservationFile, so
 * they work on the same file under any platform root.
 */
#include "setup/common/PortReservation.h"

#include <unistd.h>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/Locations.h"
#include "setup/common/RunPrograms.h"

namespace setup {

namespace {
constexpr const char* kDropIn = "/etc/sysctl.d/60-kelmorad2012-dicthost.conf";
constexpr const char* kSysctl = "/usr/sbin/sysctl";
constexpr int kSysctlSeconds = 30;
}  // namespace

std::filesystem::path PortReservationFile() { return platform::UnderPlatformRoot(kDropIn); }

std::string WritePortReservation(int port, std::string& note) {
  if (port < 1 || port > 65535) return "no port to reserve: " + std::to_string(port);
  const std::filesystem::path file = PortReservationFile();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return "cannot create " + file.parent_path().string() + ": " + ec.message();
  const std::string text = "# The port of the dictionary server (DictHost).\n"
                           "net.ipv4.ip_local_reserved_ports = " + std::to_string(port) + "\n";
  // A non-empty reason means failure and ends the function here, before the kernel is told
  // anything.
  if (std::string reason = platform::WriteFileAtomically(file, text); !reason.empty()) return reason;
  // Only the real machine's kernel is told; a test's platform root never is.
  if (::geteuid() == 0 && platform::PlatformRoot() == "/") {
    const int code = RunAndWaitArgv({kSysctl, "--system"}, kSysctlSeconds);
    // A failed run, including the 259 reported for a timeout or a program that did not start, only
    // adds to note; the function still returns success because the file is in place.
    if (code != 0) note += std::string(kSysctl) + " --system: exit code " + std::to_string(code) + "\n";
  }
  return {};
}

bool RemovePortReservation() {
  std::error_code ec;
  std::filesystem::remove(PortReservationFile(), ec);
  // remove returns false for a file that was not there, so the error code decides, not the return
  // value.
  return !ec;
}

}  // namespace setup
