// The installer object: settings, the main sequence, the worker thread and
// the operations the steps share. The steps themselves are in
// InstallerFiles.cpp, InstallerConfig.cpp, InstallerService.cpp,
// InstallerUpdate.cpp, InstallerClient.cpp and InstallerWeb.cpp.
#include "setup/server/ServerInstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/ui/WindowMessage.h"
#include "setup/common/RunPrograms.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;

CServerInstaller::CServerInstaller() : CSlotPatcher(), CLogFile() {
  RegisterSetupStrings();
  InitDefaultRegistryBase(kSetupRegistryBase);
  SetTimestamps(0);
  // Written as root into the install folder: a link placed there is not followed.
  SetNoFollow(true);
  m_fileInstaller.SetLogSink(this);
}

CServerInstaller::~CServerInstaller() {
  if (m_worker.joinable()) {
    Cancel();
    ResumeRun();
    m_worker.join();
  }
}

// ------------------------------------------------------------------ settings

void CServerInstaller::SetMediaFolder(const std::string& folder) {
  m_mediaFolder = installer_paths::WithSeparator(folder);
}

void CServerInstaller::SetInstallFolder(const std::string& folder) {
  m_installFolder = installer_paths::WithSeparator(folder);
  // The log goes into the folder only once nobody else can change it there.
  SetPath(!m_installFolder.empty() && InstallFolderProblemText(m_installFolder).empty()
              ? InInstallFolder("install.log")
              : std::string());
}

std::string CServerInstaller::InstallFolderProblemText(const std::string& folder) const {
  std::string offending;
  int error = 0;
  std::string text;
  switch (installer_paths::InstallFolderProblem(folder, offending, error)) {
    case installer_paths::FolderProblem::kNone: break;
    case installer_paths::FolderProblem::kOthersMayWrite:
      FormatPrintfRuntime(LoadText(IDS_TARGET_NOT_PRIVATE), text, offending);
      break;
    case installer_paths::FolderProblem::kBelowFile:
      FormatPrintfRuntime(LoadText(IDS_TARGET_BELOW_FILE), text, offending);
      break;
    case installer_paths::FolderProblem::kNotWritable:
      FormatPrintfRuntime(LoadText(IDS_TARGET_NOT_WRITABLE), text, offending, SystemErrorText(error, m_language));
      break;
  }
  return text;
}

void CServerInstaller::SetSelectionData(std::optional<std::string> de, std::optional<std::string> en) {
  m_selectionDE = std::move(de);
  m_selectionEN = std::move(en);
}

void CServerInstaller::SetServiceManager(IServiceManager* manager) {
  m_serviceManager = manager;
  m_ownServiceManager.reset();
}

IServiceManager& CServerInstaller::ServiceManager() {
  if (m_serviceManager != nullptr) return *m_serviceManager;
  if (!m_ownServiceManager) m_ownServiceManager = CreateServiceManager();
  return *m_ownServiceManager;
}

IProgramControl& CServerInstaller::Programs() {
  return m_programControl != nullptr ? *m_programControl : ProgramControl();
}

ISystemAccounts& CServerInstaller::Accounts() { return m_accounts != nullptr ? *m_accounts : m_ownAccounts; }

std::string CServerInstaller::InInstallFolder(const std::string& relative) const {
  return installer_paths::Join(m_installFolder, relative);
}

std::string CServerInstaller::InMediaFolder(const std::string& relative) const {
  return installer_paths::Join(m_mediaFolder, relative);
}

std::string CServerInstaller::GetStartTarget() const { return m_startTarget; }

// ------------------------------------------------------------------ run

int CServerInstaller::Run() {
  m_progress = 1;

  int result = CheckSettings();
  const bool folderAccepted = result != 0;
  // From here on the uninstaller knows where the installation lies, however
  // the run ends.
  if (folderAccepted) CRegValue(HKEY_LOCAL_MACHINE, "Server\\", "RootDir").SetString(m_installFolder);
  if (result) result = StopService();
  if (result) result = EndRunningPrograms();
  if (result && m_update && m_previousState != 0) {
    CarryOverUserDictionary();
    result = RemovePrevious2009();
  }
  if (result && (m_edition == kWorkstation || m_edition == kNetwork)) result = InstallClientSupport();
  if (m_edition == kIntranet) StopWebService();
  if (result) result = InstallFiles();
  if (result) result = WriteServerConfig();
  if (result) result = CreateShortcuts();
  if (result) result = CreateAutostart();
  if (result) result = WriteServerRegistry();
  if (result && m_edition == kNetwork) {
    result = InstallService();
    if (result) result = StartService();
    if (result) result = StartConsole();
  }
  if (m_edition == kIntranet) {
    // Whatever happened before: the web service stopped in step 7 must run again.
    StartDataHolder();
    SetPermissions();
    StartWebService();
  }

  if (!result && folderAccepted) LeaveUninstaller();

  if (result) {
    m_startTarget = m_edition == kIntranet
                        ? "http://" + m_server + "/" + kVirtualDirectoryName + "/"
                        : platform::NativeTo1252(installer_paths::ProgramPath(InInstallFolder("Client\\Kelmorad.exe")));
  }
  const int cancelled = m_cancel.load() != 0 ? 1 : 0;
  if (QObject* window = m_notifyWindow.data()) {
    QCoreApplication::postEvent(
        window, new platform::CWindowMessageEvent(kInstallEndedMessage, static_cast<std::uintptr_t>(result),
                                                  static_cast<std::intptr_t>(cancelled)));
  }
  return result;
}

bool CServerInstaller::StartRunThread() {
  if (m_workerStarted) return false;
  m_workerStarted = true;
  m_worker = std::thread([this] { Run(); });
  return true;
}

void CServerInstaller::WaitRunThread() {
  if (m_worker.joinable()) m_worker.join();
}

void CServerInstaller::SuspendRun() {
  std::lock_guard<std::mutex> lock(m_suspendMutex);
  m_suspended = true;
}

void CServerInstaller::ResumeRun() {
  {
    std::lock_guard<std::mutex> lock(m_suspendMutex);
    m_suspended = false;
  }
  m_suspendChanged.notify_all();
}

void CServerInstaller::WaitWhileSuspended() {
  std::unique_lock<std::mutex> lock(m_suspendMutex);
  m_suspendChanged.wait(lock, [this] { return !m_suspended; });
}

bool CServerInstaller::IsCancelled() {
  WaitWhileSuspended();
  return m_cancel.load() != 0;
}

void CServerInstaller::Pause(std::chrono::milliseconds pause) {
  const auto end = std::chrono::steady_clock::now() + pause;
  for (;;) {
    WaitWhileSuspended();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
  }
}

// ------------------------------------------------------------------ step 1

int CServerInstaller::CheckSettings() {
  if (m_mediaFolder.empty()) m_mediaFolder = platform::NativeTo1252(platform::ProgramFolder()) + "/";
  if (m_installFolder.empty()) {
    // Without a folder the log is "install.log" in the current folder.
    StartLog("install.log");
    WriteLine("Variablen nicht richtig bef\xFCllt...");
    return 0;
  }
  // Programs written here run as root: nobody else may be able to change
  // them before they run. Nothing, the log included, is written into a
  // folder that fails the check.
  const std::string problem = InstallFolderProblemText(m_installFolder);
  if (!problem.empty()) {
    SetPath("");
    ShowMessageCaptionId(problem, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 0;
  }
  StartLog(InInstallFolder("install.log"));
  WriteLine("Variablen richtig bef\xFCllt...");
  return 1;
}

void CServerInstaller::StartLog(const std::string& path) {
  SetPath(path);
  CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "LogFile")
      .SetString(installer_paths::RecordText(GetPath()));
}

void CServerInstaller::LeaveUninstaller() {
  // What a failed or cancelled run installed is recorded: the uninstaller
  // and its menu entry must be there to remove it.
  const std::string serverFolder = InInstallFolder("Server\\");
  const fs::path program = installer_paths::ProgramPath(serverFolder + "Uninstall.exe");
  std::error_code ec;
  if (!fs::is_regular_file(program, ec) &&
      !m_fileInstaller.ExtractFile(kResUninstall, "Uninstall.exe", serverFolder, HKEY_LOCAL_MACHINE,
                                   installer_paths::kInstalledFiles, "Uninstall")) {
    WriteLine("Das Deinstallationsprogramm konnte nicht geschrieben werden.");
    return;
  }
  if (CreateUninstallShortcut() < 0) WriteLine("Die Verkn\xFCpfung zum Deinstallationsprogramm fehlt.");
  WriteLine("Die Installation ist unvollst\xE4ndig. " + platform::NativeTo1252(program) +
            " entfernt, was sie installiert hat.");
}

// ------------------------------------------------------------------ shared operations

void CServerInstaller::SetProgress(int value, int relative) {
  WaitWhileSuspended();
  m_progress = relative != 0 ? m_progress + value : value;
  if (m_ui != nullptr) m_ui->SetProgressPosition(m_progress);
}

void CServerInstaller::SetStatusById(std::uint32_t id) { SetStatusText(LoadText(id)); }

void CServerInstaller::SetStatusText(const std::string& text) {
  WaitWhileSuspended();
  if (m_ui != nullptr) m_ui->SetStatusText(text);
}

int CServerInstaller::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  WaitWhileSuspended();
  if (m_ui == nullptr) return IInstallerUi::kIdOk;
  return m_ui->ShowMessage(text, caption, type);
}

int CServerInstaller::ShowMessageCaptionId(const std::string& text, std::uint32_t captionId, unsigned type) {
  return ShowMessage(text, LoadText(captionId), type);
}

int CServerInstaller::ShowMessageIds(std::uint32_t textId, std::uint32_t captionId, unsigned type) {
  return ShowMessage(LoadText(textId), LoadText(captionId), type);
}

std::string CServerInstaller::LoadText(std::uint32_t id) const {
  return m_texts.LoadStringForLanguage(id, m_language == "EN" ? "EN" : "DE");
}

bool CServerInstaller::CreateFolder(const std::string& path) {
  WriteLine("Erzeuge Verzeichnis " + path);
  std::error_code ec;
  return fs::create_directories(platform::PathForWriting(path), ec);
}

int CServerInstaller::RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                                 const std::function<void()>& onCycle) {
  std::vector<std::string> argv{installer_paths::ProgramPath(program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return setup::RunAndWaitArgv(argv, seconds, {}, [this, &onCycle] {
    WaitWhileSuspended();
    if (onCycle) onCycle();
  });
}

bool CServerInstaller::CopyFileWithStatus(const std::string& sourceFolder, const std::string& targetFolder,
                                          const std::string& fileName, CInstallHelper::RecordRoot root,
                                          const std::string& recordKey, const std::string& recordValue) {
  std::string status;
  FormatPrintfRuntime(LoadText(IDS_COPYING_FILE), status, fileName);
  SetStatusText(status);
  errno = 0;
  const bool copied = m_fileInstaller.CopyFile(sourceFolder, targetFolder, fileName, root, recordKey, recordValue);
  if (!copied) {
    // The file by its name, the reason in the user's language.
    const std::string source = installer_paths::RecordText(JoinPath(sourceFolder, fileName));
    std::string text;
    if (!::FileExists(JoinPath(sourceFolder, fileName))) {
      FormatPrintfRuntime(LoadText(IDS_MEDIUM_FILE_MISSING), text, source);
    } else {
      const int error = errno != 0 ? errno : EIO;
      std::string target = installer_paths::RecordText(targetFolder);
      if (target.size() > 1 && target.back() == '/') target.pop_back();
      FormatPrintfRuntime(LoadText(IDS_COPY_FAILED), text, source, target, SystemErrorText(error, m_language));
    }
    WriteLine("Fehler: " + text);
    ShowMessageCaptionId(text, IDS_ERROR_COPYING, IInstallerUi::kIconError);
  }
  return copied;
}

bool CServerInstaller::ExtractResourceFile(int resourceId, const std::string& fileName, const std::string& targetFolder,
                                           CInstallHelper::RecordRoot root, const std::string& recordKey,
                                           const std::string& recordValue) {
  const bool extracted = m_fileInstaller.ExtractFile(resourceId, fileName, targetFolder, root, recordKey, recordValue);
  if (!extracted) {
    std::string text;
    FormatPrintfRuntime(LoadText(IDS_EXTRACT_FAILED), text, fileName);
    ShowMessageCaptionId(text, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  }
  return extracted;
}

// ------------------------------------------------------------------ names

std::string CServerInstaller::GetAppName() const { return LoadText(IDS_APPNAME_BASE + m_edition); }

std::string CServerInstaller::GetFullAppName() const {
  const std::string german = m_texts.LoadStringForLanguage(IDS_APPNAME_BASE + m_edition, "DE");
  const std::string english = m_texts.LoadStringForLanguage(IDS_APPNAME_BASE + m_edition, "EN");
  return FormatPrintf("%s V. %d.%02d|%s V. %d.%02d", german, kVersionMajor, kVersionMinor, english, kVersionMajor,
                      kVersionMinor);
}

std::string CServerInstaller::SelectionName(const std::string& block) {
  constexpr std::size_t kNameOffset = 25;
  if (block.size() <= kNameOffset) return {};
  const std::size_t end = block.find('\0', kNameOffset);
  return block.substr(kNameOffset, end == std::string::npos ? std::string::npos : end - kNameOffset);
}

std::string CServerInstaller::GetDictionaryNames() const {
  std::string names = m_selectionDE ? SelectionName(*m_selectionDE) : std::string("undefiniert|undefiniert");
  names += m_selectionEN ? "|" + SelectionName(*m_selectionEN) : std::string("|undefined|undefined");
  return names;
}

std::string CServerInstaller::DictionaryFolderName(unsigned number) {
  // The titles of the maker's nine dictionaries that the intranet edition
  // can carry, one per dictionary number.
  static const char* const kNames[] = {"Allgemein", "Technik",    "Wirtschaft", "Recht",         "Medizin",
                                       "Chemie",    "Informatik", "Bauwesen",   "Elektrotechnik"};
  if (number < 1 || number > 9) return {};
  return kNames[number - 1];
}
