/*
 * Prepares the client's program folder at start-up and installs, starts and stops the quick-search
 * tool. InitInstance has to run first, because the sort rules and the tool's path are built on the
 * folder it works out. CClientApp reaches processes, shortcuts and the autostart folder only
 * through the three services from SetServices, and the small classes at the top implement these
 * with the shared helpers and QProcess.
 */
#include "client/ClientApp.h"

#include <QProcess>
#include <filesystem>

#include "client/ClientRegistry.h"
#include "client/shared/PrivateTempFile.h"
#include "foundation/install/EndPrograms.h"
#include "foundation/install/InstallHelper.h"
#include "foundation/install/ProcessFinder.h"
#include "foundation/FileHelpers.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"

namespace fs = std::filesystem;

std::vector<int> CSystemProcesses::FindProcesses(const std::string& exeName) {
  // Remembered for EndProcesses, which gets only ids; the ids passed there must therefore come
  // from the latest search.
  m_exeName = exeName;
  std::vector<pid_t> found;
  CProcessFinder().FindProcesses(found, exeName);
  return std::vector<int>(found.begin(), found.end());
}

void CSystemProcesses::EndProcesses(const std::vector<int>& ids) {
  // Each is awaited, so a restart does not find the old copy still running.
  for (const int id : ids) EndProcess(static_cast<pid_t>(id), m_exeName);
}

bool CSystemProcesses::StartProgram(const std::string& program, const std::string& folder) {
  return QProcess::startDetached(QString::fromStdString(program), {}, QString::fromStdString(folder));
}

std::string CUserAutostartFolder::StartupFolder() {
  return CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_STARTUP);
}

int CInstallHelperShortcuts::CreateRecordedShortcut(const std::string& target, const std::string& linkName,
                                                    const std::string& description, const std::string& folder,
                                                    const std::string& recordValue) {
  CInstallHelper helper;
  // No hot key; the folder is given, so the special folder is not used.
  return helper.CreateRecordedShortcut(target, linkName, description, folder, HKEY_CURRENT_USER, "", recordValue, 0,
                                       CInstallHelper::CSIDL_PROGRAMS);
}

void CInstallHelperShortcuts::DeleteRecordedShortcut(const std::string& recordValue) {
  CInstallHelper().DeleteRecordedShortcut(HKEY_CURRENT_USER, "", recordValue);
}

// Each pointer may be null: the quick-search methods check it and leave out the step that needs
// it.
void CClientApp::SetServices(IProcessControl* processes, IShortcutInstaller* shortcuts, IAutostartFolder* autostart) {
  m_processes = processes;
  m_shortcuts = shortcuts;
  m_autostart = autostart;
}

void CClientApp::InitInstance(const std::string& programPath) {
  // Comes before the other steps, so that registry values named without a base already have their
  // home.
  InitDefaultRegistryBase(client::kClientHome);
  std::error_code ec;
  const fs::path program = programPath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(programPath);
  // For "/opt/app/Client" the folder becomes "/opt/app/" and the file name "Client".
  m_programFolder = platform::NativeTo1252(program.parent_path()) + "/";
  m_exeName = platform::NativeTo1252(program.filename());
  WriteSortRules();
  // The files an earlier run handed to other programs (the user dictionary
  // as CSV) go with their folders when that run was killed or crashed.
  RemoveLeftoverPrivateFolders();
}

bool CClientApp::WriteSortRules() {
  const std::string path = JoinPath(m_programFolder, kSortRulesFile, true);
  if (FileExists(path)) return true;
  return Extract(kSortRulesResource, path);
}

std::string CClientApp::QuickSearchProgram() const {
  // The name goes through the same mapping as in the process searches, so the file written and the
  // process looked for match.
  return JoinPath(m_programFolder, platform::ProgramFileName(kQuickSearchExe), true);
}

void CClientApp::EndQuickSearch() {
  if (m_processes == nullptr) return;
  m_processes->EndProcesses(m_processes->FindProcesses(platform::ProgramFileName(kQuickSearchExe)));
}

bool CClientApp::IsQuickSearchRunning() {
  return m_processes != nullptr && !m_processes->FindProcesses(platform::ProgramFileName(kQuickSearchExe)).empty();
}

bool CClientApp::StartQuickSearch() {
  CreateDirectoryChain(m_programFolder);
  const std::string program = QuickSearchProgram();
  if (FileExists(program)) {
    // Ended before its file is replaced: an old copy still running would keep the fresh program
    // from being started below.
    EndQuickSearch();
    std::error_code ec;
    // A file that cannot be deleted stays and is used.
    fs::remove(platform::PathForWriting(program), ec);
  }
  if (!FileExists(program)) Extract(kQuickSearchResource, program);
  // The file's presence decides, not the result of Extract, so an old copy that could not be
  // deleted is enough to go on.
  if (!FileExists(program)) return false;

  // Stays negative when there is no folder or no shortcut service, which makes the method return
  // false although the tool may have been started.
  int shortcut = -1;
  const std::string folder = m_autostart != nullptr ? m_autostart->StartupFolder() : std::string();
  // Without a folder the entry would land anywhere: it is a failure instead.
  if (!folder.empty() && m_shortcuts != nullptr) {
    shortcut = m_shortcuts->CreateRecordedShortcut(program, std::string(kQuickSearchLinkDescription) + ".lnk",
                                                   kQuickSearchLinkDescription, folder, kQuickSearchRecord);
  }
  if (!IsQuickSearchRunning() && m_processes != nullptr) {
    // The stored paths are Windows-1252, so both are mapped to native paths before the start.
    m_processes->StartProgram(platform::MapWindowsPath(program).string(),
                              platform::MapWindowsPath(m_programFolder).string());
  }
  return shortcut >= 0;
}

bool CClientApp::StopQuickSearch() {
  // The record is keyed by the same value StartQuickSearch writes, so only that entry is removed.
  if (m_shortcuts != nullptr) m_shortcuts->DeleteRecordedShortcut(kQuickSearchRecord);
  EndQuickSearch();
  return true;
}
