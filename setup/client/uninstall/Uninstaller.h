#pragma once
// CUninstaller: the server uninstaller's steps (the program Uninstall). It
// removes a server installation of any edition: closes the system's running
// programs, removes the intranet's virtual web directory and web files,
// stops the server and removes its service, runs the installed client
// uninstaller, deletes every file, help file and shortcut the install
// records name (with the frame's guards, UninstallFrame.h), removes the
// emptied folders and the installation's key tree, and at the end its own
// program file.
//
// Steps of RunSteps, with the status text and the bar's position:
//    1 ReadRootFolder         10002     5
//    2 ClosePrograms          -         -
//    3 RemoveWebDirectory     10010/11  10, 15 + 5*i/n (only with a recorded directory)
//    4 RemoveService          10009     15
//    5 RemoveClient           10003     20
//    6 DeleteInstalledFiles   10004     25, then 20 + 20*i/n
//    7 DeleteHelpFiles        10005     40 + 20*i/n
//    8 DeleteShortcuts        10006     60 + 10*i/n
//    9 RemoveFolders          10007     70
//   10 DeleteSettings         10008     80
//   11 WriteSelfDelete        -         -
#include <memory>
#include <string>

#include "setup/client/uninstall/MetabaseHelper.h"
#include "setup/client/uninstall/UninstallFrame.h"
#include "setup/common/ServiceControl.h"

class CUninstaller : public CUninstallFrame {
 public:
  static constexpr const char* kProductKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server";
  // The uninstaller keeps the shared default base: its language and the
  // intranet's virtual directory are read below it.
  static constexpr const char* kLanguageKey = "Software\\ZQV\\Settings";
  static constexpr const char* kVirtualDirectoryKey = "Software\\ZQV\\Server\\VDir";
  static constexpr const char* kWebInstalledFiles = "WebInstalledFiles";
  static constexpr const char* kServiceName = "KelmoradService2012";
  static constexpr const char* kWebServiceName = "w3svc";
  // The lock DictHost holds while it runs.
  static constexpr const char* kServerInstanceName = "KelmoradNWEPServer2012";
  static constexpr const char* kWindowTitle = "Kelmorad 2012";
  static constexpr std::uint16_t kAccessFlags = 513;
  // The application pool the setup makes for the virtual directory.
  static constexpr const char* kAppPoolName = "KelmoradIntranet2012";

  CUninstaller();

  // The service manager of the service steps (not owned; null: the
  // machine's, CreateServiceManager()).
  void SetServiceManager(IServiceManager* manager) { m_serviceManager = manager; }
  CMetabaseHelper& GetMetabaseHelper() { return m_metabase; }

  void RunSteps() override;

  // Asks the windows titled "Kelmorad 2012" to quit and ends the system's
  // programs (never this process).
  virtual bool ClosePrograms();
  // Only when a virtual directory is recorded: stops the web service,
  // deletes the directory and the web files, starts the web service again.
  virtual bool RemoveWebDirectory();
  // Deletes the recorded virtual directory from the recorded site (0 is
  // site 1), then the setup's application pool unless another directory
  // runs in it; a directory that cannot be deleted is an error line. The
  // record goes with the directory.
  virtual bool DeleteVirtualDirectory();
  virtual bool StopWebService();
  virtual bool StartWebService();
  // Stops the service and waits (up to the settings' checks) for the
  // server's end; a server that keeps running is message 10109 (not when
  // silent), a log line and a failed run, and its service is not removed.
  // Otherwise the service wrapper removes the service ("-u") and the port
  // reservation of the setup goes (setup/common/PortReservation.h).
  virtual bool RemoveService();
  // True while DictHost runs (its lock is held).
  virtual bool IsServerRunning();
  // Runs the installed client uninstaller with "-silent 1".
  virtual bool RemoveClient();

 private:
  IServiceManager* m_serviceManager = nullptr;
  CMetabaseHelper m_metabase;
};
