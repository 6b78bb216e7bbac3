#pragma once
// Services: programs the system keeps running in the background, known by a
// name. The network edition's server DictHost runs as the service
// "KelmoradService2012" (written and removed by the service wrapper of that
// name); the intranet edition's web server is the service "w3svc".
//
// Two service managers stand behind one interface:
//   - systemd, where it runs the machine (PID 1 is systemd and the platform
//     root is "/"): a unit file per service in platform::ServiceUnitFolder(),
//     run as a dedicated system user, Restart=always; started and stopped
//     through /usr/bin/systemctl;
//   - our own stand-in elsewhere (containers, CI, a test's platform root):
//     a service table in the machine registry (kServiceTableKey, one key per
//     service) and a pid file per running service below the platform root
//     (R/run/kelmorad/services/<name>.pid). A started service runs as a
//     daemon; nothing restarts it when it ends.
// CreateServiceManager picks one (KELMORAD_SERVICE_MANAGER=systemd|standin
// overrides the choice).
//
// Service names are letters, digits and "._-" only; anything else is
// refused, so a name can never become a path or an option.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a service runs.
struct CServiceDefinition {
  std::string m_name;                      // "KelmoradService2012"
  std::string m_description;               // one line for the service list
  std::filesystem::path m_program;         // absolute path of the program
  std::vector<std::string> m_arguments;    // its arguments ("-run", "minimized")
  std::filesystem::path m_workingFolder;   // empty: the program's folder
  std::string m_user;                      // the account it runs as (systemd); empty: root
  std::string m_group;                     // its group (systemd); empty: the user's
  std::string m_runtimeFolder;             // a folder below /run the service owns and keeps (systemd); empty: none
  std::vector<std::string> m_environment;  // "NAME=value" settings of its environment (systemd)
};

class IServiceManager {
 public:
  virtual ~IServiceManager() = default;
  // Registers (or re-registers) the service; true when it is registered.
  virtual bool Install(const CServiceDefinition& definition) = 0;
  // Stops the service when it runs and removes its registration; true when
  // no registration is left (also when there was none).
  virtual bool Remove(std::string_view name) = 0;
  // Starts a registered service; false when it is not registered, already
  // runs, or cannot be started.
  virtual bool Start(std::string_view name) = 0;
  // Asks a running service to stop and returns without waiting for it; false
  // when it is not registered or does not run.
  virtual bool Stop(std::string_view name) = 0;
  // True when the service is registered / runs now.
  virtual bool IsInstalled(std::string_view name) = 0;
  virtual bool IsRunning(std::string_view name) = 0;
};

// True for a usable service name (see above).
bool IsValidServiceName(std::string_view name);

// The unit file text of a service for systemd (Type=simple, Restart=always,
// WantedBy=multi-user.target; a runtime folder kept across restarts).
std::string FormatSystemdUnit(const CServiceDefinition& definition);

// systemd. Commands go through `runner` (argv; returns the exit code), by
// default RunAndWaitArgv with 60 s; tests give their own.
class CSystemdServiceManager : public IServiceManager {
 public:
  using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;
  static constexpr const char* kSystemctl = "/usr/bin/systemctl";

  explicit CSystemdServiceManager(CommandRunner runner = {});
  bool Install(const CServiceDefinition& definition) override;
  bool Remove(std::string_view name) override;
  bool Start(std::string_view name) override;
  bool Stop(std::string_view name) override;
  bool IsInstalled(std::string_view name) override;
  bool IsRunning(std::string_view name) override;

 private:
  int Systemctl(std::vector<std::string> arguments);
  std::filesystem::path UnitFile(std::string_view name) const;

  CommandRunner m_runner;
};

// The stand-in: table in the registry, pid files and the services' output
// ("<name>.log") below the platform root; Remove deletes both.
class CStandInServiceManager : public IServiceManager {
 public:
  // The table: HKLM kServiceTableKey\<name> with "ImagePath" (REG_SZ, the
  // program), "Arguments" (REG_MULTI_SZ), "WorkingDirectory", "Description".
  static constexpr const char* kServiceTableKey = "SYSTEM\\CurrentControlSet\\Services";

  bool Install(const CServiceDefinition& definition) override;
  bool Remove(std::string_view name) override;
  bool Start(std::string_view name) override;
  bool Stop(std::string_view name) override;
  bool IsInstalled(std::string_view name) override;
  bool IsRunning(std::string_view name) override;

  // The registration of `name`, when there is one.
  std::optional<CServiceDefinition> Lookup(std::string_view name);
  // The process id of the running service; nothing when it does not run.
  // A pid file whose process is gone, or is now another program, is removed.
  std::optional<pid_t> RunningPid(std::string_view name);
  // The folder of the pid files, R/run/kelmorad/services.
  static std::filesystem::path PidFolder();
};

// The service manager of this machine (see above).
std::unique_ptr<IServiceManager> CreateServiceManager();

// Stops and starts services by name, on the manager of this machine (or one
// given). The installer and the uninstaller each hold one.
class CServiceControl {
 public:
  // `manager`: not owned, null for CreateServiceManager() on every call.
  explicit CServiceControl(IServiceManager* manager = nullptr) : m_manager(manager) {}
  virtual ~CServiceControl() = default;

  // Asks the service to stop; does not wait. FALSE when it is not installed
  // or not running.
  virtual bool StopService(const std::string& serviceName);
  // Starts the service; the arguments are not passed on (no caller has
  // any). FALSE when it is not installed, runs already, or cannot start.
  virtual bool StartService(const std::string& serviceName, int argc = 0, const char** argv = nullptr);

 private:
  template <class F>
  bool WithManager(F&& call);

  IServiceManager* m_manager;
};
