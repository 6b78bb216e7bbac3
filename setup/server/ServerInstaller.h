#pragma once
// CServerInstaller: the server setup's one installer object. The wizard's
// pages fill in the settings of one installation (edition, install folder,
// server address and port, contact person); the progress page then runs the
// installation once on a worker thread (StartRunThread), which calls Run:
// the ordered steps of the edition, each a virtual operation, moving the
// progress bar and the status text through the user interface (IInstallerUi)
// and writing install.log. When Run ends it posts the window message 0x1400
// to the notify window (wParam 1 success, 0 failure; lParam 1 when the user
// cancelled).
//
// Steps, in order (a chained step runs only while everything before it
// succeeded; an "always" step runs whatever happened before):
//    1 CheckSettings             all        first
//    2 StopService               all        chained, always succeeds
//    3 EndRunningPrograms        all        chained, always succeeds
//    4 CarryOverUserDictionary   all        update of a found previous version
//    5 RemovePrevious2009        all        together with 4
//    6 InstallClientSupport      1, 2       chained
//    7 StopWebService            3          always (result not used)
//    8 InstallFiles              all        chained
//    9 WriteServerConfig         all        chained (writes only for 2)
//   10 CreateShortcuts           all        chained
//   11 CreateAutostart           all        chained (link only for 2)
//   12 WriteServerRegistry       all        chained
//   13 InstallService            2          chained
//   14 StartService              2          after 13 succeeded
//   15 StartConsole              2          after 13 and 14 succeeded
//   16 StartDataHolder           3          always (result not used)
//   17 SetPermissions            3          always (result not used)
//   18 StartWebService           3          always (result not used)
// A cancel (Cancel, from the window's thread) is honoured at each step's
// check points: the step then fails, and so the run.
//
// Once CheckSettings accepted the install folder, the run records it
// (RootDir) before anything else; a run that then fails or is cancelled
// leaves the uninstaller and its menu entry (LeaveUninstaller), so that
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
#include <sys/types.h>

#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/install/InstallHelper.h"
#include "setup/client/slots/SlotPatcher.h"
#include "foundation/LanguageSupport.h"
#include "foundation/LogFile.h"
#include "setup/common/ProgramControl.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/SystemAccounts.h"
#include "setup/server/InstallerUi.h"

// The registry home of the setups and of the 2012 product.
inline constexpr const char* kSetupRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

// Values that belong to the product, not to one installation: the maker's
// addresses, the account that gets the intranet's rights and runs the
// service, the limits and pauses of the steps.
struct CSetupSettings {
  std::string m_updateAddress = "http://www.kelmorad.example/";  // "update/update.asp?..." is appended
  std::string m_webSiteHost = "www.kelmorad.example";            // the maker's web site
  std::string m_dotNetDownloadPage = "https://dotnet.microsoft.com/download/dotnet-framework/net35-sp1";
  std::string m_serviceGroup = "kelmorad";  // the group given what the intranet data needs
  std::string m_serviceUser = "kelmorad";   // the account the service runs as (systemd)

  // Limits of the programs the steps run, in seconds.
  int m_clientDeploySeconds = 60;
  int m_serviceWrapperSeconds = 60;
  int m_oldUninstallerSeconds = 180;
  int m_webServiceSeconds = 1800;
  int m_toolSeconds = 60;
  // Pauses after the steps that leave something starting in the background.
  std::chrono::milliseconds m_pauseAfterEndPrograms{500};
  std::chrono::milliseconds m_pauseAfterExtract{500};
  std::chrono::milliseconds m_pauseAfterServiceStart{5000};
  std::chrono::milliseconds m_pauseAfterDataHolder{3000};
  std::chrono::milliseconds m_pauseAfterWebStop{800};
  std::chrono::milliseconds m_pauseAfterWebStart{5000};
};

class CServerInstaller : public CSlotPatcher, public CLogFile {
 public:
  // The message posted to the notify window when Run ends.
  static constexpr std::uint32_t kInstallEndedMessage = 0x1400;

  enum : std::uint16_t { kWorkstation = 1, kNetwork = 2, kIntranet = 3 };

  // The version of the product: "V. 5.02", and 502 for the update address.
  static constexpr int kVersionMajor = 5;
  static constexpr int kVersionMinor = 2;

  // Names the steps need.
  static constexpr const char* kServiceName = "KelmoradService2012";
  static constexpr const char* kWebServiceName = "w3svc";
  static constexpr const char* kAppPoolName = "KelmoradIntranet2012";
  static constexpr const char* kVirtualDirectoryName = "Kelmorad2012";
  static constexpr const char* kDataHolderAppId = "{FCF60184-009F-4889-9CF9-2D6AF11D7278}";

  // Carried programs and files (resources of type "BinariesZipped").
  static constexpr int kResClientDeployTemplate = 137;
  static constexpr int kResUninstall = 138;
  static constexpr int kResServerHelp = 139;
  static constexpr int kResServiceWrapper = 145;
  static constexpr int kResDictHost = 136;
  static constexpr int kResAdminDesk = 152;
  static constexpr int kResSvcRestart = 150;
  static constexpr int kResClientRemoval2009 = 163;
  static constexpr int kResUninstall2009 = 164;
  static constexpr int kResDataHolder = 165;
  static constexpr int kResSortwordIni = 166;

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
  virtual void SetUserInterface(IInstallerUi* ui) { m_ui = ui; }
  // The receiver of the end message (a platform::CWindowMessageEvent with
  // message 0x1400, posted to its thread); null: none.
  virtual void SetNotifyWindow(QObject* window) { m_notifyWindow = window; }
  // The user-interface language of the texts: "EN" for English, anything
  // else German.
  virtual void SetLanguage(const std::string& code) { m_language = code; }
  const std::string& GetLanguageCode() const { return m_language; }

  // The folder of the setup's medium (files not carried in the program);
  // empty: the running program's folder.
  virtual void SetMediaFolder(const std::string& folder);
  const std::string& GetMediaFolder() const { return m_mediaFolder; }
  // Stores the install folder (a separator is added when missing) and puts
  // install.log there, unless the folder fails InstallFolderProblemText
  // (then nothing is logged until the run's check).
  virtual void SetInstallFolder(const std::string& folder);
  // Why `folder` cannot be the install folder, in the user-interface
  // language: others may change it or a folder above it, it or a folder
  // above it is a file, or this process cannot create or write it. Empty
  // when it can.
  std::string InstallFolderProblemText(const std::string& folder) const;
  virtual std::string GetInstallFolder() const { return m_installFolder; }
  virtual void SetServer(const std::string& server) { m_server = server; }
  virtual std::string GetServer() const { return m_server; }
  virtual void SetPort(const std::string& port) { m_port = port; }
  const std::string& GetPort() const { return m_port; }
  virtual void SetContactName(const std::string& text) { m_contactName = text; }
  virtual void SetContactEMail(const std::string& text) { m_contactEMail = text; }
  virtual void SetContactPhone(const std::string& text) { m_contactPhone = text; }
  const std::string& GetContactName() const { return m_contactName; }
  const std::string& GetContactEMail() const { return m_contactEMail; }
  const std::string& GetContactPhone() const { return m_contactPhone; }

  // The installation data (before the page list is built).
  virtual void SetEdition(std::uint16_t edition) { m_edition = edition; }
  std::uint16_t GetEdition() const { return m_edition; }
  virtual void SetDictionaryNumber(unsigned number) { m_dictionaryNumber = number; }
  unsigned GetDictionaryNumber() const { return m_dictionaryNumber; }
  virtual void SetUpdate(bool update) { m_update = update; }
  bool IsUpdate() const { return m_update; }
  // The contents of the DE and EN selection files (.DIC); nothing: absent.
  virtual void SetSelectionData(std::optional<std::string> de, std::optional<std::string> en);

  // The product's settings (addresses, accounts, limits, pauses).
  void SetSettings(const CSetupSettings& settings) { m_settings = settings; }
  const CSetupSettings& GetSettings() const { return m_settings; }
  // The service manager the service steps use (not owned; null: the
  // machine's, CreateServiceManager()).
  void SetServiceManager(IServiceManager* manager);
  // The control that ends running programs (not owned; null: the program's,
  // ProgramControl()).
  void SetProgramControl(IProgramControl* control) { m_programControl = control; }
  // The accounts the permission step asks for its group (not owned; null:
  // the machine's).
  void SetSystemAccounts(ISystemAccounts* accounts) { m_accounts = accounts; }

  // ---------------------------------------------------------- run

  // The main sequence (see the table above). Returns 1 on success, 0 on
  // failure, after posting the end message. Runs on the worker thread.
  virtual int Run();
  // Starts Run on a worker thread, once. False when a run was started before.
  bool StartRunThread();
  // Waits for the worker thread to end (nothing when there is none).
  void WaitRunThread();
  // Sets the cancel flag; the running step fails at its next check point.
  virtual void Cancel() { m_cancel.store(1); }
  int GetCancelFlag() const { return m_cancel.load(); }
  // The pause of the cancel question: the worker stops at its next call to
  // the user interface, check point or wait cycle until ResumeRun.
  void SuspendRun();
  void ResumeRun();

  // After the run: what the finished page may open (the client program's
  // file for editions 1 and 2, the intranet address for 3); empty after a
  // failure.
  virtual std::string GetStartTarget() const;

  // ---------------------------------------------------------- pages
  // Called on the window's thread by the wizard's pages.

  // Reads the previous version's folder, decides whether it is installed
  // and returns the text the update page shows.
  virtual std::string DetectPrevious2009();
  // 0 when no previous version was found, else its edition (1 to 3) or 255
  // when the edition is unknown.
  virtual std::uint32_t GetPrevious2009State() const { return m_previousState; }
  const std::string& GetPrevious2009Folder() const { return m_previousRootDir; }
  // 1 when the .NET Framework 3.5 is there (the stand-in reports it present
  // unless the machine registry's marker "Install" says 0); 0 after telling
  // the user and opening the download page.
  virtual int CheckDotNet35();
  // Fills `sites` with the web server's site names (one per line of the site
  // tool's "-list" output, trimmed, empty lines left out). 1 when the tool
  // ran; 0 (message 10527) when the site tool is missing.
  virtual int ListWebSites(std::vector<std::string>& sites);
  // Creates the application pool, then the virtual directory `name` on the
  // intranet's web folder in site `site`; 1 on success, 0 on failure (the
  // tool's output shown, or message 10527 when the tool is missing). Also
  // writes Server\VDir (Name, Path, WebServer) under the uninstaller's base.
  virtual int CreateVirtualDirectory(const std::string& site, const std::string& name);
  virtual int CreateAppPool();

  // ---------------------------------------------------------- names

  // APPNAME: string 10280 + edition in the user-interface language.
  virtual std::string GetAppName() const;
  // FULLAPPNAME: "<German name> V. 5.02|<English name> V. 5.02".
  virtual std::string GetFullAppName() const;
  // DICNAME: the dictionary names of the DE and EN selection blocks joined
  // by "|" ("undefiniert|undefiniert" for a missing DE block, "|undefined|
  // undefined" in place of "|" and the EN name for a missing EN block).
  virtual std::string GetDictionaryNames() const;
  // The name a selection block holds: the text from byte 25 up to its NUL
  // or the end of the block; empty for a block of 25 bytes or less.
  static std::string SelectionName(const std::string& block);
  // The text of DictHost.xml (19 lines, CR LF between them, none after the
  // last), with every value XML-escaped.
  virtual std::string FormatServerConfig() const;
  // The folder name of an intranet dictionary number (1 to 9); empty for
  // other numbers.
  static std::string DictionaryFolderName(unsigned number);

  // ---------------------------------------------------------- steps

  virtual int CheckSettings();
  virtual int StopService();
  virtual int EndRunningPrograms();
  virtual int CarryOverUserDictionary();
  virtual int RemovePrevious2009();
  virtual int InstallClientSupport();
  virtual int RunClientDeploy();
  virtual int StopWebService();
  virtual int InstallFiles();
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
  virtual void SetProgress(int value, int relative);
  virtual int GetProgress() const { return m_progress; }
  virtual void SetStatusById(std::uint32_t id);
  virtual void SetStatusText(const std::string& text);
  // A message box through the user interface; its answer (OK without one).
  virtual int ShowMessage(const std::string& text, const std::string& caption, unsigned type);
  virtual int ShowMessageCaptionId(const std::string& text, std::uint32_t captionId, unsigned type);
  virtual int ShowMessageIds(std::uint32_t textId, std::uint32_t captionId, unsigned type);
  // The text of `id` in the user-interface language.
  virtual std::string LoadText(std::uint32_t id) const;
  // Logs "Erzeuge Verzeichnis <path>" and creates the folder with its
  // parents; true when it was made now (false when it existed).
  virtual bool CreateFolder(const std::string& path);
  // Runs `program` (a Windows-style path text; "X.exe" names the program
  // file X) with `arguments`, hidden, and waits at most `seconds`, calling
  // `onCycle` (when given) once per wait cycle of about 500 ms. Returns the
  // exit code, or 259 when it was killed for the time or did not start.
  virtual int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                         const std::function<void()>& onCycle = {});
  // Status 10300, then copies sourceFolder + fileName into targetFolder
  // (recorded when `root` is set); a failure shows the reason ("%s (0x%x)")
  // with caption 10504. Returns the copy's result.
  virtual bool CopyFileWithStatus(const std::string& sourceFolder, const std::string& targetFolder,
                                  const std::string& fileName, CInstallHelper::RecordRoot root,
                                  const std::string& recordKey, const std::string& recordValue);
  // Extracts carried program `resourceId` as targetFolder + fileName
  // (recorded when `root` is set); a failure shows message 10507.
  virtual bool ExtractResourceFile(int resourceId, const std::string& fileName, const std::string& targetFolder,
                                   CInstallHelper::RecordRoot root, const std::string& recordKey,
                                   const std::string& recordValue);

  // The file installer (its log is this installer's log).
  CInstallHelper& GetInstallHelper() { return m_fileInstaller; }

 protected:
  // True when the cancel flag is set (after waiting out a pause).
  bool IsCancelled();
  // Waits while the run is suspended.
  void WaitWhileSuspended();
  // Sleeps `pause`, in short slices that honour a suspension.
  void Pause(std::chrono::milliseconds pause);
  // Install folder + relative path (Windows-1252, "\" kept as given).
  std::string InInstallFolder(const std::string& relative) const;
  std::string InMediaFolder(const std::string& relative) const;
  IServiceManager& ServiceManager();
  IProgramControl& Programs();
  ISystemAccounts& Accounts();
  // Puts the log at `path` and records it ("LogFile").
  void StartLog(const std::string& path);
  // After a failed or cancelled run: the uninstaller (unless it is there)
  // and its menu entry, recorded.
  void LeaveUninstaller();
  // The menu entry of the uninstaller, recorded as "Uninstall".
  platform::HRESULT CreateUninstallShortcut();
  // Writes the intranet's quick-search installer into its download folder.
  bool WriteQuickSearchInstaller();
  // Puts an error line and the reason to the log and shows message 10527.
  void ReportMissingSiteTool();
  // The site tool iisautoconf on the medium; empty when it is missing.
  std::string SiteToolPath() const;
  // Runs the site tool with `arguments` in the install folder, logging the
  // command line and (when `logOutput`) the output.
  std::string RunSiteTool(const std::vector<std::string>& arguments, bool logOutput);

 private:
  // Part of WriteServerConfig: the sysctl drop-in that reserves the port
  // (setup/common/PortReservation.h); a failure is only a log line.
  void ReserveServerPort();
  // Part of WriteServerConfig: the server's user dictionary of an earlier
  // installation, in the Server folder, moves into Server/data/ (where
  // DictHost.xml names it) unless one is there.
  void MoveUserDictionaryToDataFolder();
  int m_progress = 0;
  IInstallerUi* m_ui = nullptr;
  QPointer<QObject> m_notifyWindow;
  std::string m_language = "DE";
  CLanguageSupport m_texts;
  std::string m_mediaFolder;
  std::string m_installFolder;
  std::string m_server = "localhost";
  std::string m_port = "46049";
  std::string m_contactName;
  std::string m_contactEMail;
  std::string m_contactPhone;
  std::string m_startTarget;
  unsigned m_dictionaryNumber = 1;
  std::uint16_t m_edition = kNetwork;
  bool m_update = false;
  std::string m_previousRootDir;
  std::uint32_t m_previousState = 0;
  std::atomic<int> m_cancel{0};

  CInstallHelper m_fileInstaller;
  std::unique_ptr<IServiceManager> m_ownServiceManager;
  IServiceManager* m_serviceManager = nullptr;
  IProgramControl* m_programControl = nullptr;
  CSystemAccounts m_ownAccounts;
  ISystemAccounts* m_accounts = nullptr;
  std::optional<std::string> m_selectionDE;
  std::optional<std::string> m_selectionEN;
  CSetupSettings m_settings;

  std::thread m_worker;
  bool m_workerStarted = false;
  std::mutex m_suspendMutex;
  std::condition_variable m_suspendChanged;
  bool m_suspended = false;
};
