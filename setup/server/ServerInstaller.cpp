// The installer as its callers see it: the installation's settings, the
// step list and its run on the worker thread, the pages' operations. The
// steps are the classes of InstallSteps.h.
#include "setup/server/ServerInstaller.h"

#include <QCoreApplication>

#include "foundation/RegValue.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/WinPath.h"
#include "platform/ui/WindowMessage.h"
#include "setup/common/RunPrograms.h"
#include "setup/server/InstallSequence.h"
#include "setup/server/InstallSteps.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/PreviousVersion.h"
#include "setup/server/UninstallerEntry.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/WizardStrings.h"

namespace {

using Joins = CInstallSequence::Joins;

// The source of the setup's events in the event log.
constexpr const char* kProgramName = "KelmoradNWEPSetup";

// The step list: name, editions, only for the update of a found previous
// version, how it joins the chain, and the installer's operation.
struct StepRow {
  const char* name;
  Editions editions;
  bool onlyUpdatingPrevious;
  Joins joins;
  // A pointer to a member needs an object: Run() binds each row's operation to this installer.
  int (CServerInstaller::*run)();
};

// Run() turns the rows into sequence entries in this order. CheckSettings has to stay first,
// because Run() puts its own operation in place of the first entry's, whatever row stands there.
// CarryOverUserDictionary comes before RemovePrevious2009, as it needs the old version's files
// still in place; its result is unused, so a dictionary that could not be carried over does not
// decide the run. StopWebService and StartWebService enclose the file copies, the web directory
// and the rights.
const StepRow kStepList[] = {
    {"CheckSettings", Editions::kAll, false, Joins::kChained, &CServerInstaller::CheckSettings},
    {"StopService", Editions::kAll, false, Joins::kChained, &CServerInstaller::StopService},
    {"EndRunningPrograms", Editions::kAll, false, Joins::kChained, &CServerInstaller::EndRunningPrograms},
    {"CarryOverUserDictionary", Editions::kAll, true, Joins::kResultUnused,
     &CServerInstaller::CarryOverUserDictionary},
    {"RemovePrevious2009", Editions::kAll, true, Joins::kChained, &CServerInstaller::RemovePrevious2009},
    {"InstallClientSupport", Editions::kWorkstationAndNetwork, false, Joins::kChained,
     &CServerInstaller::InstallClientSupport},
    {"StopWebService", Editions::kIntranet, false, Joins::kAlways, &CServerInstaller::StopWebService},
    {"InstallFiles", Editions::kAll, false, Joins::kChained, &CServerInstaller::InstallFiles},
    {"CreateWebDirectory", Editions::kIntranet, false, Joins::kResultUnused, &CServerInstaller::CreateWebDirectory},
    {"WriteServerConfig", Editions::kAll, false, Joins::kChained, &CServerInstaller::WriteServerConfig},
    {"CreateShortcuts", Editions::kAll, false, Joins::kChained, &CServerInstaller::CreateShortcuts},
    {"CreateAutostart", Editions::kAll, false, Joins::kChained, &CServerInstaller::CreateAutostart},
    {"WriteServerRegistry", Editions::kAll, false, Joins::kChained, &CServerInstaller::WriteServerRegistry},
    {"InstallService", Editions::kNetwork, false, Joins::kChained, &CServerInstaller::InstallService},
    {"StartService", Editions::kNetwork, false, Joins::kChained, &CServerInstaller::StartService},
    {"StartConsole", Editions::kNetwork, false, Joins::kChained, &CServerInstaller::StartConsole},
    // Whatever happened before: the web service stopped in step 7 must run again.
    {"StartDataHolder", Editions::kIntranet, false, Joins::kAlways, &CServerInstaller::StartDataHolder},
    {"SetPermissions", Editions::kIntranet, false, Joins::kAlways, &CServerInstaller::SetPermissions},
    {"StartWebService", Editions::kIntranet, false, Joins::kAlways, &CServerInstaller::StartWebService},
};

}  // namespace

CServerInstaller::CServerInstaller() : m_steps(std::make_unique<CInstallSteps>(m_context)) {
  // Has to come before the first registry value that names no base of its own, such as RootDir in
  // Run().
  InitDefaultRegistryBase(kSetupRegistryBase);
  SetTimestamps(0);
  // Written as root into the install folder: a link placed there is not followed.
  SetNoFollow(true);
}

// The worker's steps use this object's members, so the thread is cancelled, woken from a
// suspension and joined here, before the first member is destroyed. The destructor therefore
// blocks until the running step gives up or ends.
CServerInstaller::~CServerInstaller() { m_run.Stop(); }

// ------------------------------------------------------------------ settings

void CServerInstaller::SetMediaFolder(const std::string& folder) {
  m_installation.m_mediaFolder = installer_paths::WithSeparator(folder);
}

void CServerInstaller::SetInstallFolder(const std::string& folder) {
  std::string& installFolder = m_installation.m_installFolder;
  // The folder is kept even when the check below finds a problem with it; only the log then gets
  // an empty path. Whether the run accepts the folder is decided later, by CheckSettings.
  installFolder = installer_paths::WithSeparator(folder);
  // The log goes into the folder only once nobody else can change it there.
  SetPath(!installFolder.empty() && InstallFolderProblemText(installFolder).empty()
              ? m_installation.InInstallFolder("install.log")
              : std::string());
}

std::string CServerInstaller::InstallFolderProblemText(const std::string& folder) const {
  // The check belongs to the CheckSettings step's object, so SetInstallFolder and a page that asks
  // beforehand get their answer from the same place.
  return m_steps->m_checkSettings.InstallFolderProblemText(folder);
}

// Both texts are replaced at each call: a nullopt drops what an earlier call gave.
void CServerInstaller::SetSelectionData(std::optional<std::string> de, std::optional<std::string> en) {
  m_installation.m_selectionDE = std::move(de);
  m_installation.m_selectionEN = std::move(en);
}

// ------------------------------------------------------------------ run

int CServerInstaller::Run() {
  m_feedback.StartProgressAt(1);

  // Captured by reference below and read after the sequence has run; it tells a run that failed on
  // its settings from one that failed later.
  bool folderAccepted = false;
  std::vector<CInstallSequence::Entry> entries;
  for (const StepRow& row : kStepList) {
    // Capturing the row by reference is sound because it refers to an element of the static
    // kStepList, not to a copy that ends with the loop pass.
    entries.push_back({row.name, row.editions, row.onlyUpdatingPrevious, row.joins, [this, &row] {
                         return (this->*row.run)();
                       }});
  }
  // From the accepted install folder on, the uninstaller knows where the
  // installation lies, however the run ends.
  entries.front().run = [this, &folderAccepted] {
    // Called directly instead of through the row's pointer, so another operation placed in the
    // first row would not be run.
    const int accepted = CheckSettings();
    folderAccepted = accepted != 0;
    if (folderAccepted) {
      CRegValue(HKEY_LOCAL_MACHINE, "Server\\", "RootDir").SetString(m_installation.m_installFolder);
    }
    return accepted;
  };
  // The sequence takes the entries over and is finished within this statement, so the references
  // its operations hold to local variables stay valid throughout.
  const int result = CInstallSequence(std::move(entries)).Run(m_installation);

  // A refused folder gets no entry, since nothing was recorded for it. After an accepted one, a
  // failed or cancelled run can leave parts behind, which the uninstaller must be able to find.
  if (!result && folderAccepted) CUninstallerEntry(m_context).LeaveAfterFailedRun();
  // A link (or anything but a file) in the log's place is not written to:
  // the event log says so, as nothing else would.
  if (GetLostLines() > 0) {
    platform::ReportErrorEvent(kProgramName, "install.log was not written: " + GetPath() +
                                                 " is a link or something else that is no file, which Setup does "
                                                 "not write to (" + std::to_string(GetLostLines()) +
                                                 " lines lost). Remove it and start the installation again.");
  }

  if (result) {
    m_startTarget = m_installation.Gets(Editions::kIntranet)
                        ? "http://" + m_installation.m_server + "/" + kVirtualDirectoryName + "/"
                        : platform::NativeTo1252(installer_paths::ProgramPath(
                              m_installation.InInstallFolder("Client\\Kelmorad.exe")));
  }
  // Read apart from the result: a cancel that comes after the last check point can meet a run that
  // succeeded, and the window is then told both.
  const int cancelled = m_run.CancelFlag() != 0 ? 1 : 0;
  // Run() may be on the worker thread, so the window is not called directly: postEvent may be used
  // from any thread, takes the event over and has it handled on the window's own thread. This
  // comes last, when m_startTarget is already set. Without a window nothing is posted.
  if (QObject* window = m_notifyWindow.data()) {
    QCoreApplication::postEvent(
        window, new platform::CWindowMessageEvent(kInstallEndedMessage, static_cast<std::uintptr_t>(result),
                                                  static_cast<std::intptr_t>(cancelled)));
  }
  return result;
}

bool CServerInstaller::StartRunThread() {
  // Run()'s return value is dropped here; the window learns the outcome from the posted event.
  // False means that a run was started before, even if it has ended since.
  return m_run.Start([this] { Run(); });
}

int CServerInstaller::RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                                 const std::function<void()>& onCycle) {
  return m_run.RunAndWait(program, arguments, seconds, onCycle);
}

// ------------------------------------------------------------------ pages and names

std::string CServerInstaller::DetectPrevious2009() { return CPreviousVersion(m_installation, m_texts).Detect(); }

std::string CServerInstaller::FormatServerConfig() const {
  return m_steps->m_writeServerConfig.FormatServerConfig();
}

// ------------------------------------------------------------------ steps

int CServerInstaller::CheckSettings() { return m_steps->m_checkSettings.Run(); }
// These operations stay members of the installer so that kStepList can point to them; the work and
// its state lie in the step objects.
int CServerInstaller::StopService() { return m_steps->m_stopService.Run(); }
int CServerInstaller::EndRunningPrograms() { return m_steps->m_endRunningPrograms.Run(); }
int CServerInstaller::CarryOverUserDictionary() { return m_steps->m_carryOverUserDictionary.Run(); }
int CServerInstaller::RemovePrevious2009() { return m_steps->m_removePrevious2009.Run(); }
int CServerInstaller::InstallClientSupport() { return m_steps->m_installClientSupport.Run(); }
// Has no row in kStepList; it reaches into the client support step's object for this one part of
// its work.
int CServerInstaller::RunClientDeploy() { return m_steps->m_installClientSupport.RunClientDeploy(); }
int CServerInstaller::StopWebService() { return m_steps->m_stopWebService.Run(); }
int CServerInstaller::InstallFiles() { return m_steps->m_installFiles.Run(); }
int CServerInstaller::CreateWebDirectory() {
  // No site chosen means that no directory is wanted, which counts as success and shows no
  // message.
  if (m_installation.m_webSite.empty()) return 1;
  // The same name ends the address that Run() forms as the intranet edition's start target, so the
  // two have to change together.
  if (m_webSites.CreateVirtualDirectory(m_installation.m_webSite, kVirtualDirectoryName)) return 1;
  // The installation goes on: the directory can be made by hand.
  m_feedback.ShowMessageIds(IDS_VDIR_NOT_CREATED, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  // The row joins as kResultUnused, so this 0 does not fail the run.
  return 0;
}
int CServerInstaller::WriteServerConfig() { return m_steps->m_writeServerConfig.Run(); }
int CServerInstaller::CreateShortcuts() { return m_steps->m_createShortcuts.Run(); }
int CServerInstaller::CreateAutostart() { return m_steps->m_createAutostart.Run(); }
int CServerInstaller::WriteServerRegistry() { return m_steps->m_writeServerRegistry.Run(); }
int CServerInstaller::InstallService() { return m_steps->m_installService.Run(); }
int CServerInstaller::StartService() { return m_steps->m_startService.Run(); }
int CServerInstaller::StartConsole() { return m_steps->m_startConsole.Run(); }
int CServerInstaller::StartDataHolder() { return m_steps->m_startDataHolder.Run(); }
int CServerInstaller::SetPermissions() { return m_steps->m_setPermissions.Run(); }
int CServerInstaller::StartWebService() { return m_steps->m_startWebService.Run(); }
