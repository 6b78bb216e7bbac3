#include "setup/common/ServiceControl.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/ini/IniReader.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp1252.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/RunPrograms.h"

namespace fs = std::filesystem;
using platform::RegistryKey;
using platform::RegResult;

namespace {

std::string TableKey(std::string_view name) {
  return std::string(CStandInServiceManager::kServiceTableKey) + "\\" + std::string(name);
}

// Paths go into the registry as Windows-1252 text through this function and come back through
// FromText.
std::string To1252(const fs::path& path) { return platform::NativeTo1252(path); }
fs::path FromText(std::string_view text) { return platform::MapWindowsPath(text); }

// The program file a running process executes, without the mark the kernel
// adds when the file was replaced since.
fs::path ProcessProgram(pid_t pid) {
  // The link cannot be read once the process is gone or has become a zombie; the empty path then
  // tells the caller that no program was found.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return {};
  std::string text = exe.string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (text.size() > kDeleted.size() && text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
  return text;
}

// Compares resolved paths, so two spellings or a symbolic link to the same file match.
// weakly_canonical accepts parts that do not exist, which matters when the program file was
// deleted while its process runs on.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path ca = fs::weakly_canonical(a, ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

// A word of an ExecStart line: quoted when it holds anything but plain
// characters; "%" and "$" doubled so that systemd expands nothing.
std::string UnitWord(std::string_view word) {
  // The word is escaped in one pass and wrapped at the end if some character called for it: a b$
  // becomes "a b$$". Quotes and backslashes get a backslash in front, and line ends become blanks
  // so that the word cannot break the line.
  std::string escaped;
  // An empty word has to appear as "" or the argument would be lost.
  bool quote = word.empty();
  for (char c : word) {
    if (c == '%') {
      escaped += "%%";
    } else if (c == '$') {
      escaped += "$$";
    } else if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += c;
      quote = true;
    } else {
      const auto u = static_cast<unsigned char>(c);
      if (u <= 0x20 || c == '\'' || c == ';') quote = true;
      escaped += (c == '\n' || c == '\r') ? ' ' : c;
    }
  }
  return quote ? "\"" + escaped + "\"" : escaped;
}

// A one-line value: line ends become blanks, "%" doubled.
std::string UnitValue(std::string_view text) {
  // A line end inside a value would start a new line of the unit file, and systemd would read the
  // rest as a setting of its own.
  std::string value;
  for (char c : text) {
    if (c == '%') {
      value += "%%";
    } else {
      value += (c == '\n' || c == '\r') ? ' ' : c;
    }
  }
  return value;
}

}  // namespace

bool IsValidServiceName(std::string_view name) {
  // The name becomes part of file names, a registry key and systemctl arguments. A leading "-"
  // could be read as an option, and without slashes or backslashes the name cannot lead into
  // another folder or key. With at most 200 characters it stays below the usual 255-byte limit for
  // file names even with ".service" added.
  if (name.empty() || name.size() > 200 || name.front() == '-' || name.front() == '.') return false;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string FormatSystemdUnit(const CServiceDefinition& definition) {
  std::string exec = UnitWord(definition.m_program.string());
  for (const std::string& argument : definition.m_arguments) exec += " " + UnitWord(argument);
  const fs::path folder =
      definition.m_workingFolder.empty() ? definition.m_program.parent_path() : definition.m_workingFolder;
  std::string text;
  text += "[Unit]\n";
  text += "Description=" + UnitValue(definition.m_description.empty() ? definition.m_name : definition.m_description) +
          "\n";
  text += "After=network.target\n";
  text += "\n[Service]\n";
  text += "Type=simple\n";
  text += "ExecStart=" + exec + "\n";
  text += "WorkingDirectory=" + UnitWord(folder.string()) + "\n";
  // Without this line systemd runs a system service as root.
  if (!definition.m_user.empty()) text += "User=" + UnitValue(definition.m_user) + "\n";
  if (!definition.m_group.empty()) text += "Group=" + UnitValue(definition.m_group) + "\n";
  if (!definition.m_runtimeFolder.empty()) {
    text += "RuntimeDirectory=" + UnitValue(definition.m_runtimeFolder) + "\n";
    // Keeps the runtime folder when the service stops or restarts; by default systemd would delete
    // it at that point.
    text += "RuntimeDirectoryPreserve=yes\n";
  }
  for (const std::string& setting : definition.m_environment) text += "Environment=" + UnitWord(setting) + "\n";
  // systemd starts the service again 5 seconds after it ends, even after a clean exit. Only a stop
  // through systemctl keeps it down, so signalling the process directly would not stop the service
  // for good.
  text += "Restart=always\n";
  text += "RestartSec=5\n";
  text += "\n[Install]\n";
  text += "WantedBy=multi-user.target\n";
  return text;
}

// ------------------------------------------------------------------ systemd

CSystemdServiceManager::CSystemdServiceManager(CommandRunner runner) : m_runner(std::move(runner)) {
  if (!m_runner) {
    // Calling an empty std::function would throw, so a default is put in. A systemctl that does
    // not finish within 60 seconds, or cannot be started, gives 259, which the callers treat like
    // any other failure code.
    m_runner = [](const std::vector<std::string>& argv) { return setup::RunAndWaitArgv(argv, 60); };
  }
}

int CSystemdServiceManager::Systemctl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kSystemctl);
  return m_runner(arguments);
}

fs::path CSystemdServiceManager::UnitFile(std::string_view name) const {
  return platform::ServiceUnitFolder() / (std::string(name) + ".service");
}

bool CSystemdServiceManager::Install(const CServiceDefinition& definition) {
  if (!IsValidServiceName(definition.m_name) || !definition.m_program.is_absolute()) return false;
  std::error_code ec;
  fs::create_directories(platform::ServiceUnitFolder(), ec);
  // WriteFileAtomically returns the reason for a failure, so an empty result means the unit file
  // was written.
  if (!platform::WriteFileAtomically(UnitFile(definition.m_name), FormatSystemdUnit(definition)).empty()) {
    return false;
  }
  // The reload comes first so that systemd knows the new unit file before enabling it. Enabling
  // arranges the start at boot; the service does not run until Start is called.
  return Systemctl({"daemon-reload"}) == 0 && Systemctl({"enable", definition.m_name + ".service"}) == 0;
}

bool CSystemdServiceManager::Remove(std::string_view name) {
  if (!IsValidServiceName(name)) return false;
  const std::string unit = std::string(name) + ".service";
  // Has to happen while the unit file is still there, as systemctl works from it: --now stops the
  // service, and disable removes the links that start it at boot. The exit code is not used,
  // because success is judged by the unit file being gone.
  if (IsInstalled(name)) Systemctl({"disable", "--now", unit});
  std::error_code ec;
  fs::remove(UnitFile(name), ec);
  Systemctl({"daemon-reload"});
  return !fs::exists(UnitFile(name), ec);
}

bool CSystemdServiceManager::Start(std::string_view name) {
  // A service that already runs also gives false, so false does not mean that the service is down.
  if (!IsValidServiceName(name) || !IsInstalled(name) || IsRunning(name)) return false;
  return Systemctl({"start", std::string(name) + ".service"}) == 0;
}

bool CSystemdServiceManager::Stop(std::string_view name) {
  if (!IsValidServiceName(name) || !IsRunning(name)) return false;
  // With --no-block systemctl returns once the stop is queued. True therefore means the request
  // was accepted; a caller that needs the service gone has to wait until IsRunning turns false.
  return Systemctl({"stop", "--no-block", std::string(name) + ".service"}) == 0;
}

bool CSystemdServiceManager::IsInstalled(std::string_view name) {
  std::error_code ec;
  // Only the unit file is looked at, not whether the service is enabled or running.
  return IsValidServiceName(name) && fs::is_regular_file(UnitFile(name), ec);
}

bool CSystemdServiceManager::IsRunning(std::string_view name) {
  // is-active exits with 0 only for an active unit. Each call runs systemctl, which counts when
  // polling.
  return IsValidServiceName(name) && Systemctl({"is-active", "--quiet", std::string(name) + ".service"}) == 0;
}

// ------------------------------------------------------------------ stand-in

fs::path CStandInServiceManager::PidFolder() { return platform::UnderPlatformRoot("/run/kelmorad/services"); }

bool CStandInServiceManager::Install(const CServiceDefinition& definition) {
  if (!IsValidServiceName(definition.m_name) || !definition.m_program.is_absolute()) return false;
  RegistryKey key;
  if (RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, TableKey(definition.m_name), key) != RegResult::Ok) {
    return false;
  }
  std::vector<std::string> arguments;
  for (const std::string& argument : definition.m_arguments) arguments.push_back(platform::Utf8To1252(argument));
  // Lookup reads these values back under the same names, so a changed name or encoding must be
  // changed in both. The chain stops at the first failed write and leaves the values written
  // before it in the key.
  return key.SetString("ImagePath", To1252(definition.m_program)) == RegResult::Ok &&
         key.SetValue("Arguments", platform::REG_MULTI_SZ, platform::JoinIniSectionLines(arguments)) == RegResult::Ok &&
         key.SetString("WorkingDirectory", To1252(definition.m_workingFolder)) == RegResult::Ok &&
         key.SetString("Description", definition.m_description) == RegResult::Ok &&
         key.SetString("ObjectName", definition.m_user) == RegResult::Ok;
}

std::optional<CServiceDefinition> CStandInServiceManager::Lookup(std::string_view name) {
  if (!IsValidServiceName(name)) return std::nullopt;
  RegistryKey key;
  if (RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, TableKey(name), key) != RegResult::Ok) return std::nullopt;
  CServiceDefinition definition;
  definition.m_name = std::string(name);
  const std::string image = RegistryKeyText(key, "ImagePath");
  // A key without a program path does not count as a service, so IsInstalled is false for it as
  // well.
  if (image.empty()) return std::nullopt;
  definition.m_program = FromText(image);
  platform::RegValueData arguments;
  // Read as raw data because the list has NULs between its texts, which SplitMultiString needs. A
  // missing value leaves the service without arguments.
  if (key.QueryValue("Arguments", arguments) == RegResult::Ok) {
    for (const std::string& argument : SplitMultiString(arguments.data)) {
      definition.m_arguments.push_back(platform::Cp1252ToUtf8(argument));
    }
  }
  const std::string folder = RegistryKeyText(key, "WorkingDirectory");
  // Left empty when nothing was stored, so that Start falls back to the program's folder.
  if (!folder.empty()) definition.m_workingFolder = FromText(folder);
  definition.m_description = RegistryKeyText(key, "Description");
  definition.m_user = RegistryKeyText(key, "ObjectName");
  return definition;
}

bool CStandInServiceManager::IsInstalled(std::string_view name) { return Lookup(name).has_value(); }

std::optional<pid_t> CStandInServiceManager::RunningPid(std::string_view name) {
  if (!IsValidServiceName(name)) return std::nullopt;
  const fs::path pidFile = PidFolder() / (std::string(name) + ".pid");
  std::ifstream in(pidFile);
  long pid = 0;
  // Ids of 1 and below are refused because this value ends up in kill, where 0 and negative
  // numbers address groups of processes and 1 is the init process.
  if (!(in >> pid) || pid <= 1) return std::nullopt;
  in.close();
  const std::optional<CServiceDefinition> definition = Lookup(name);
  // A process that is gone, a zombie, or an id that went to another program
  // since is not the service.
  const fs::path running = ProcessProgram(static_cast<pid_t>(pid));
  if (!definition || running.empty() || !setup::IsProcessRunning(static_cast<pid_t>(pid)) ||
      !SameFile(running, definition->m_program)) {
    std::error_code ec;
    // Asking for the state also cleans up: an outdated pid file is deleted here, so later calls
    // end at the failed read above.
    fs::remove(pidFile, ec);
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

bool CStandInServiceManager::IsRunning(std::string_view name) { return RunningPid(name).has_value(); }

bool CStandInServiceManager::Start(std::string_view name) {
  const std::optional<CServiceDefinition> definition = Lookup(name);
  // IsRunning also clears an outdated pid file, which makes room for the new one written below.
  if (!definition || IsRunning(name)) return false;
  std::error_code ec;
  fs::create_directories(PidFolder(), ec);
  std::vector<std::string> argv{definition->m_program.string()};
  argv.insert(argv.end(), definition->m_arguments.begin(), definition->m_arguments.end());
  const fs::path folder =
      definition->m_workingFolder.empty() ? definition->m_program.parent_path() : definition->m_workingFolder;
  const std::optional<pid_t> pid = setup::StartDaemon(argv, folder, PidFolder() / (std::string(name) + ".log"));
  if (!pid) return false;
  // This file is what links the service's name to its process; IsRunning, Stop and Remove all find
  // the process through it.
  return platform::WriteFileAtomically(PidFolder() / (std::string(name) + ".pid"), std::to_string(*pid) + "\n").empty();
}

bool CStandInServiceManager::Stop(std::string_view name) {
  const std::optional<pid_t> pid = RunningPid(name);
  if (!pid) return false;
  // SIGTERM only asks the process to end, and the call does not wait. The pid file stays until
  // RunningPid finds the process gone.
  return ::kill(*pid, SIGTERM) == 0;
}

bool CStandInServiceManager::Remove(std::string_view name) {
  if (!IsValidServiceName(name)) return false;
  if (const std::optional<pid_t> pid = RunningPid(name)) {
    ::kill(*pid, SIGTERM);
    // A service that does not end in 5 s is ended by force, as a removal
    // leaves nothing running behind.
    // The process itself is waited for: while it ends, its program link is
    // gone already, so the pid file's check says "stopped" a moment early.
    for (int i = 0; i < 100 && setup::IsProcessRunning(*pid); ++i) {
      // 100 rounds of 50 ms make up the 5 seconds; the loop ends sooner when the process does.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The id is looked up again instead of reusing pid, so that the forced kill goes only to a
    // process still running the service's program, not to one that got the same id meanwhile.
    if (const std::optional<pid_t> still = RunningPid(name)) ::kill(*still, SIGKILL);
  }
  std::error_code ec;
  fs::remove(PidFolder() / (std::string(name) + ".pid"), ec);
  // Its output goes with it, and the folder when no other service is left.
  fs::remove(PidFolder() / (std::string(name) + ".log"), ec);
  // remove deletes a folder only when it is empty; with files of other services in it, the call
  // fails, and the error is ignored.
  fs::remove(PidFolder(), ec);
  RegistryKey services;
  // The definition goes last because RunningPid compares the process with it. With the key deleted
  // earlier, a running service would be taken for an outdated pid file and would not be ended.
  if (RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kServiceTableKey, services) == RegResult::Ok) {
    services.DeleteTree(name);
  }
  return !IsInstalled(name);
}

std::unique_ptr<IServiceManager> CreateServiceManager() {
  const char* choice = std::getenv("KELMORAD_SERVICE_MANAGER");
  // Any value other than the two names below, including none, leads to the detection.
  const std::string chosen = choice != nullptr ? choice : "";
  if (chosen == "systemd") return std::make_unique<CSystemdServiceManager>();
  if (chosen == "standin") return std::make_unique<CStandInServiceManager>();
  std::error_code ec;
  const bool systemd = platform::PlatformRoot() == fs::path("/") && fs::is_directory("/run/systemd/system", ec);
  if (systemd) return std::make_unique<CSystemdServiceManager>();
  return std::make_unique<CStandInServiceManager>();
}

// ------------------------------------------------------------------ control

template <class F>
bool CServiceControl::WithManager(F&& call) {
  // A given manager is used as it is and not owned. Otherwise one is created for this call alone,
  // so the environment variable is read anew each time.
  if (m_manager != nullptr) return call(*m_manager);
  const std::unique_ptr<IServiceManager> manager = CreateServiceManager();
  return call(*manager);
}

// The result is the manager's Stop: true means the stop was requested, not that the service has
// ended.
bool CServiceControl::StopService(const std::string& serviceName) {
  return WithManager([&](IServiceManager& manager) { return manager.Stop(serviceName); });
}

// The argument count and list are ignored; the service starts with the arguments stored when it
// was installed.
bool CServiceControl::StartService(const std::string& serviceName, int, const char**) {
  return WithManager([&](IServiceManager& manager) { return manager.Start(serviceName); });
}
