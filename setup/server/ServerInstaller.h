#pragma once
// CServerInstaller: the server setup's installer, as the wizard and the
// tests see it. The wizard's pages fill in the settings of one installation
// (edition, install folder, server address and port, contact person); the
// progress page then runs the installation once on a worker thread
// (StartRunThread), which calls Run: the step list of the edition, each
// step a virtual operation done by its own step object (InstallSteps.h),
// moving the progress bar and the status text through the user interface
// (IInstallerUi) and writing install.log. When Run ends it posts the window
// message 0x1400 to the notify window (wParam 1 success, 0 failure; lParam
// 1 when the user cancelled).
//
// The step list (InstallSequence.h says how an entry joins the chain):
//    1 CheckSettings             all        first
//    2 StopService               all        chained, always succeeds
//    3 EndRunningPrograms        all        chained, always succeeds
//    4 CarryOverUserDictionary   all        update of a found previous version, result unused
//    5 RemovePrevious2009        all        together with 4, chained
//    6 InstallClientSupport      1, 2       chained
//    7 StopWebService            3          always (result not used)
//    8 InstallFiles              all        chained
//      CreateWebDirectory        3          result unused: the virtual directory on the site the
//                                           web-directory page chose (SetWebSite), in the web
//                                           folder just written; a failure is message 10528
//    9 WriteServerConfig         all        chained (writes only for 2)
//   10 CreateShortcuts           all        chained
//   11 CreateAutostart           all        chained (link only for 2)
//   12 WriteServerRegistry       all        chained
//   13 InstallService            2          chained
//   14 StartService              2          chained
//   15 StartConsole              2          chained
//   16 StartDataHolder           3          always (result not used)
//   17 SetPermissions            3          always (result not used)
//   18 StartWebService           3          always (result not used)
// A cancel (Cancel, from the window's thread) is honoured at each step's
// check points: the step then fails, and so the run.
//
// Once CheckSettings accepted the install folder, the run records it
// (RootDir) before anything else; a run that then fails or is cancelled
// leaves the uninstaller and its menu entry (CUninstallerEntry), so that
// what it installed can be removed.
//
// Where the installation goes on Linux: the install folder is normally
// platform::InstallFolder() (R/opt/Kelmorad2012/); programs are written
// under their Linux program names ("DictHost.exe" -> DictHost); shortcuts
// are desktop entries in the all-users menu and autostart folders; the
// service is registered with the machine's service manager (systemd, or our
// stand-in service table); the web server steps of the intranet edition work
// on the web server stand-in (setup/common/WebServerStandIn.h); rights the
// intranet data needs go to a dedicated group, never to everyone.
//
// Texts (paths, names, messages) are Windows-1252; paths may be written with
// "\" or "/".
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/LogFile.h"
#include "setup/server/InstallContext.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerUi.h"
#include "setup/server/MachineAccess.h"
#include "setup/server/RunControl.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupTexts.h"
#include "setup/server/WebSiteTool.h"

struct CInstallSteps;

class CServerInstaller : public CLogFile, public IProgramRunner {
 public:
  // The message posted to the notify window when Run ends.
  static constexpr std::uint32_t kInstallEndedMessage = 0x1400;

  enum : std::uint16_t {
    kWorkstation = CInstallation::kWorkstation,
    kNetwork = CInstallation::kNetwork,
    kIntranet = CInstallation::kIntranet
  };

  // The intranet's virtual directory on the web server.
  static constexpr const char* kVirtualDirectoryName = installer_names::kVirtualDirectoryName;

  // Server "localhost", port "46049", no selection blocks, German texts,
  // the media folder empty (the program's folder), the install log's time
  // stamps off and the file installer's log going to this log. Registers the
  // setup's texts and sets the registry base kSetupRegistryBase.
  CServerInstaller();
  // Waits for a worker thread that still runs (after cancelling it).
  ~CServerInstaller() override;
  CServerInstaller(const CServerInstaller&) = delete;
  CServerInstaller& operator=(const CServerInstaller&) = delete;

  // ---------------------------------------------------------- settings
  // Set on the window's thread before the run.

  // Where progress, status texts and messages go (not owned; null: nowhere,
  // and every message box answers OK).
  virtual void SetUserInterface(IInstallerUi* ui) { m_feedback.SetUserInterface(ui); }
  // The receiver of the end message (a platform::CWindowMessageEvent with
  // message 0x1400, posted to its thread); null: none.
  virtual void SetNotifyWindow(QObject* window) { m_notifyWindow = window; }
  // The user-interface language of the texts: "EN" for English, anything
  // else German.
  virtual void SetLanguage(const std::string& code) { m_installation.m_language = code; }
  const std::string& GetLanguageCode() const { return m_installation.m_language; }

  // The folder of the setup's medium (files not carried in the program);
  // empty: the running program's folder.
  virtual void SetMediaFolder(const std::string& folder);
  const std::string& GetMediaFolder() const { return m_installation.m_mediaFolder; }
  // Stores the install folder (a separator is added when missing) and puts
  // install.log there, unless the folder fails InstallFolderProblemText
  // (then nothing is logged until the run's check).
  virtual void SetInstallFolder(const std::string& folder);
  // Why `folder` cannot be the install folder, in the user-interface
  // language: others may change it or a folder above it, it or a folder
  // above it is a file, or this process cannot create or write it. Empty
  // when it can.
  std::string InstallFolderProblemText(const std::string& folder) const;
  virtual std::string GetInstallFolder() const { return m_installation.m_installFolder; }
  virtual void SetServer(const std::string& server) { m_installation.m_server = server; }
  virtual std::string GetServer() const { return m_installation.m_server; }
  virtual void SetPort(const std::string& port) { m_installation.m_port = port; }
  const std::string& GetPort() const { return m_installation.m_port; }
  virtual void SetContactName(const std::string& text) { m_installation.m_contactName = text; }
  virtual void SetContactEMail(const std::string& text) { m_installation.m_contactEMail = text; }
  virtual void SetContactPhone(const std::string& text) { m_installation.m_contactPhone = text; }
  const std::string& GetContactName() const { return m_installation.m_contactName; }
  const std::string& GetContactEMail() const { return m_installation.m_contactEMail; }
  const std::string& GetContactPhone() const { return m_installation.m_contactPhone; }

  // The installation data (before the page list is built).
  virtual void SetEdition(std::uint16_t edition) { m_installation.m_edition = edition; }
  std::uint16_t GetEdition() const { return m_installation.m_edition; }
  virtual void SetDictionaryNumber(unsigned number) { m_installation.m_dictionaryNumber = number; }
  unsigned GetDictionaryNumber() const { return m_installation.m_dictionaryNumber; }
  virtual void SetUpdate(bool update) { m_installation.m_update = update; }
  bool IsUpdate() const { return m_installation.m_update; }
  // The contents of the DE and EN selection files (.DIC); nothing: absent.
  virtual void SetSelectionData(std::optional<std::string> de, std::optional<std::string> en);

  // The product's settings (addresses, accounts, limits, pauses).
  void SetSettings(const CSetupSettings& settings) { m_settings = settings; }
  const CSetupSettings& GetSettings() const { return m_settings; }
  // The service manager the service steps use (not owned; null: the
  // machine's, CreateServiceManager()).
  void SetServiceManager(IServiceManager* manager) { m_machine.SetServiceManager(manager); }
  // The control that ends running programs (not owned; null: the program's,
  // ProgramControl()).
  void SetProgramControl(IProgramControl* control) { m_machine.SetProgramControl(control); }
  // The accounts the permission step asks for its group (not owned; null:
  // the machine's).
  void SetSystemAccounts(ISystemAccounts* accounts) { m_machine.SetSystemAccounts(accounts); }

  // ---------------------------------------------------------- run

  // The step list (see the table above). Returns 1 on success, 0 on
  // failure, after posting the end message. Runs on the worker thread.
  virtual int Run();
  // Starts Run on a worker thread, once. False when a run was started before.
  bool StartRunThread();
  // Waits for the worker thread to end (nothing when there is none).
  void WaitRunThread() { m_run.Wait(); }
  // Sets the cancel flag; the running step fails at its next check point.
  virtual void Cancel() { m_run.Cancel(); }
  int GetCancelFlag() const { return m_run.CancelFlag(); }
  // The pause of the cancel question: the worker stops at its next call to
  // the user interface, check point or wait cycle until ResumeRun.
  void SuspendRun() { m_run.Suspend(); }
  void ResumeRun() { m_run.Resume(); }

  // After the run: what the finished page may open (the client program's
  // file for editions 1 and 2, the intranet address for 3); empty after a
  // failure.
  virtual std::string GetStartTarget() const { return m_startTarget; }

  // ---------------------------------------------------------- pages
  // Called on the window's thread by the wizard's pages.

  // Reads the previous version's folder, decides whether it is installed
  // and returns the text the update page shows (CPreviousVersion).
  virtual std::string DetectPrevious2009();
  // 0 when no previous version was found, else its edition (1 to 3) or 255
  // when the edition is unknown.
  virtual std::uint32_t GetPrevious2009State() const { return m_installation.m_previousState; }
  const std::string& GetPrevious2009Folder() const { return m_installation.m_previousRootDir; }
  // The intranet pages' work on the web server (CWebSiteTool).
  virtual int CheckDotNet35() { return m_webSites.CheckDotNet35(); }
  virtual int ListWebSites(std::vector<std::string>& sites) { return m_webSites.ListWebSites(sites); }
  virtual int CreateVirtualDirectory(const std::string& site, const std::string& name) {
    return m_webSites.CreateVirtualDirectory(site, name);
  }
  // The site the intranet's virtual directory goes to: made by the run
  // (CreateWebDirectory), so that nothing is made on the web server before
  // the installation, and whatever the run made its uninstaller removes.
  virtual void SetWebSite(const std::string& site) { m_installation.m_webSite = site; }
  const std::string& GetWebSite() const { return m_installation.m_webSite; }
  virtual int CreateAppPool() { return m_webSites.CreateAppPool(); }

  // ---------------------------------------------------------- names

  // APPNAME: string 10280 + edition in the user-interface language.
  virtual std::string GetAppName() const { return m_texts.AppName(); }
  // FULLAPPNAME: "<German name> V. 5.02|<English name> V. 5.02".
  virtual std::string GetFullAppName() const { return m_texts.FullAppName(); }
  // DICNAME (CInstallation::DictionaryNames).
  virtual std::string GetDictionaryNames() const { return m_installation.DictionaryNames(); }
  // The text of DictHost.xml (CWriteServerConfigStep::FormatServerConfig).
  virtual std::string FormatServerConfig() const;
  // The text of `id` in the user-interface language.
  virtual std::string LoadText(std::uint32_t id) const { return m_texts.LoadText(id); }

  // ---------------------------------------------------------- steps
  // Each runs its step object (InstallSteps.h).

  virtual int CheckSettings();
  virtual int StopService();
  virtual int EndRunningPrograms();
  virtual int CarryOverUserDictionary();
  virtual int RemovePrevious2009();
  virtual int InstallClientSupport();
  virtual int RunClientDeploy();
  virtual int StopWebService();
  virtual int InstallFiles();
  virtual int CreateWebDirectory();
  virtual int WriteServerConfig();
  virtual int CreateShortcuts();
  virtual int CreateAutostart();
  virtual int WriteServerRegistry();
  virtual int InstallService();
  virtual int StartService();
  virtual int StartConsole();
  virtual int StartDataHolder();
  virtual int SetPermissions();
  virtual int StartWebService();

  // ---------------------------------------------------------- shared operations

  // Adds `value` to the position (relative) or sets it, and moves the bar.
  virtual void SetProgress(int value, int relative) { m_feedback.SetProgress(value, relative); }
  virtual int GetProgress() const { return m_feedback.GetProgress(); }
  // Runs `program` for the steps (CRunControl::RunAndWait); a derived
  // installer may replace it.
  int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                 const std::function<void()>& onCycle) override;

 private:
  // Declared in the order they are made: each refers to those above it.
  CInstallation m_installation;
  CSetupSettings m_settings;
  CSetupTexts m_texts{m_installation};
  CRunControl m_run;
  CInstallFeedback m_feedback{m_run, m_texts};
  CMachineAccess m_machine;
  CInstallContext m_context{m_installation, m_settings, m_texts, m_feedback, m_run, m_machine, *this, *this};
  std::unique_ptr<CInstallSteps> m_steps;
  CWebSiteTool m_webSites{m_context};
  QPointer<QObject> m_notifyWindow;
  std::string m_startTarget;
};
