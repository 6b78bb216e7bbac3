// KelmoradService2012: the service wrapper of the network edition. It lies
// in the installation's Server folder beside DictHost.
//   KelmoradService2012 -i   registers the service "KelmoradService2012",
//                            which keeps DictHost (in this program's folder)
//                            running with "-run minimized";
//   KelmoradService2012 -u   stops the service and removes its registration.
// The service manager is the machine's (systemd, or the stand-in service
// table; see setup/common/ServiceControl.h). Under systemd the server runs
// as the system user "kelmorad", which is made when missing, with
// /run/kelmorad as its runtime folder; the Server folder and its programs
// stay root's, and only the folders the server writes (data, run, logs)
// are given to that account (setup/common/ServiceFolders.h); a file there
// that it leaves alone is reported to the event log.
// Exit code 0 on success, 1 on failure, 2 for a bad command line.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/eventlog/EventLog.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/ServiceFolders.h"
#include "setup/common/SystemAccounts.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kServiceName = "KelmoradService2012";
constexpr const char* kServiceAccount = "kelmorad";

int Install(IServiceManager& manager, bool systemd) {
  const fs::path folder = platform::ProgramFolder();
  CServiceDefinition definition;
  definition.m_name = kServiceName;
  definition.m_description = "KELMORAD 2012 Server";
  definition.m_program = folder / platform::ProgramFileName("DictHost.exe");
  definition.m_arguments = {"-run", "minimized"};
  definition.m_workingFolder = folder;
  std::error_code ec;
  if (!fs::is_regular_file(definition.m_program, ec)) {
    std::fprintf(stderr, "%s: %s is missing\n", kServiceName, definition.m_program.c_str());
    return 1;
  }
  if (systemd) {
    CSystemAccounts accounts;
    std::string note;
    const std::optional<uid_t> user = accounts.EnsureSystemUser(kServiceAccount, note);
    const group* entry = user ? ::getgrnam(kServiceAccount) : nullptr;
    if (!user || entry == nullptr) {
      std::fprintf(stderr, "%s: no account %s for the service: %s\n", kServiceName, kServiceAccount, note.c_str());
      return 1;
    }
    definition.m_user = kServiceAccount;
    definition.m_group = kServiceAccount;
    // The server's lock lies where root's programs look for it (the setup
    // refuses to run while it is held), in a folder the service may write.
    definition.m_runtimeFolder = "kelmorad";
    definition.m_environment = {"KELMORAD_RUNTIME_DIR=/run/kelmorad",
                                "KELMORAD_DRIVE_ROOT=" + (folder / setup::kServiceLogFolder).string()};
    if (!setup::PrepareServiceFolders(folder, *user, entry->gr_gid, note)) {
      std::fprintf(stderr, "%s: %s\n", kServiceName, note.c_str());
      return 1;
    }
    // Files it left alone (more than one link) are the administrator's to look at.
    if (!note.empty()) platform::ReportErrorEvent(kServiceName, note);
  }
  if (!manager.Install(definition)) {
    std::fprintf(stderr, "%s: the service cannot be registered\n", kServiceName);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc == 2 ? argv[1] : "";
  if (command != "-i" && command != "-u" && command != "/i" && command != "/u") {
    std::fprintf(stderr, "usage: %s -i | -u\n", kServiceName);
    return 2;
  }
  const std::unique_ptr<IServiceManager> manager = CreateServiceManager();
  const bool systemd = dynamic_cast<CSystemdServiceManager*>(manager.get()) != nullptr;
  if (command[1] == 'i') return Install(*manager, systemd);
  return manager->Remove(kServiceName) ? 0 : 1;
}
