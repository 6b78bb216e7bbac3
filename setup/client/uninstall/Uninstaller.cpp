/*
 * Runs the server-specific part of an uninstall and leaves the recorded files, shortcuts and keys
 * to the frame class. RunSteps fixes the order: the root folder is read first, programs and
 * services are stopped next, the installed helper programs run, and the recorded items go last.
 * The steps share m_rootFolder, m_settings and the service manager. Their results are not checked
 * in RunSteps, so a failed step does not hold back the later ones; failures reach the exit code
 * through AddError and MarkFailed.
 */
#include "setup/client/uninstall/Uninstaller.h"

#include <iterator>

#include "platform/instance/SingleInstance.h"
#include "platform/ui/MessageBox.h"
#include "setup/client/uninstall/UninstallStrings.h"
#include "setup/common/PortReservation.h"
#include "setup/common/RegistryValues.h"

namespace {

// The programs ended before the files go, as the setup ends them.
const char* const kPrograms[] = {
    "DictHost.exe",      "AdminDesk.exe",      "SvcRestart.exe",          "KelmoradAccessor.exe",
    "Kelmorad.exe",      "AddinInstaller.exe", "ClientDeploy.exe",        "Uninstall.exe",
    "Kelmorad2012EP_SP", "Kelmorad2012NW_SP",  "Kelmorad2012Intranet_SP", "KelmoradQuickSearch.exe",
};

// Holds what sets this uninstaller apart from others built on the frame. The run-once name is the
// value under which the program's own path is recorded for its deletion, and version 5 and 2
// appear in the caption as "V. 5.02".
CUninstallProfile ServerProfile() {
  CUninstallProfile profile;
  profile.m_productKey = CUninstaller::kProductKey;
  profile.m_languageKey = CUninstaller::kLanguageKey;
  profile.m_ownProgram = "Server\\Uninstall.exe";
  profile.m_runOnceName = "KelmoradUninstall";
  // Shown when the files step starts; the records then move the bar from 20 on.
  profile.m_filesStepPosition = 25;
  profile.m_rememberHelpFolder = true;
  profile.m_registeredServers = {{"INTRANETCOM", "KelmoradASP2008Data.DataHolder"}};
  profile.m_versionMajor = 5;
  profile.m_versionMinor = 2;
  return profile;
}

}  // namespace

CUninstaller::CUninstaller() : CUninstallFrame(ServerProfile()) {}

void CUninstaller::RunSteps() {
  SetStep(IDS_PREPARING, 5);
  // Must come before RemoveService and RemoveClient, which build their program paths from
  // m_rootFolder.
  ReadRootFolder();
  ClosePrograms();
  RemoveWebDirectory();
  RemoveService();
  RemoveClient();
  // Last, because it deletes the files, among them the service wrapper and the client uninstaller
  // that the two steps before it run.
  RemoveRecordedItems();
}

bool CUninstaller::ClosePrograms() {
  // Windows that were asked to quit get time to close by themselves before EndPrograms ends what
  // is left. With no such window there is nothing to wait for.
  if (Programs().RequestQuit(kWindowTitle) > 0) Pause(m_settings.m_pauseAfterQuit);
  const std::vector<std::string> names(std::begin(kPrograms), std::end(kPrograms));
  const int found = Programs().EndPrograms(names);
  Log("Beendete Programme: " + std::to_string(found));
  if (found > 0) Pause(m_settings.m_pauseAfterEnd);
  return true;
}

bool CUninstaller::RemoveWebDirectory() {
  const std::string name =
      ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kVirtualDirectoryKey, "Name").value_or(std::string());
  if (name.empty()) {
    Log("Kein virtuelles Web Verzeichnis eingetragen");
    return true;
  }
  StopWebService();
  SetStep(IDS_REMOVING_VIRTUAL_DIRECTORY, 10);
  // A failure here does not stop the step: the web files are still deleted and the web service is
  // started again.
  const bool removed = DeleteVirtualDirectory();
  SetStep(IDS_REMOVING_WEB_FILES, 15);
  // The bar runs through 15 + 5*i/n, so record 4 of 10 shows 17.
  const bool deleted = DeleteRecords(kWebInstalledFiles, 15, 5, false);
  StartWebService();
  return removed && deleted;
}

bool CUninstaller::DeleteVirtualDirectory() {
  const std::string name =
      ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kVirtualDirectoryKey, "Name").value_or(std::string());
  std::uint32_t site = ReadRegistryNumber(platform::HKEY_LOCAL_MACHINE, kVirtualDirectoryKey, "WebServer").value_or(0);
  // A missing site number reads as 0 as well, so both cases mean site 1.
  if (site == 0) site = 1;
  m_metabase.SetSite(static_cast<std::int16_t>(site));
  m_metabase.SetAccess(kAccessFlags);
  if (m_metabase.VirtualDirExists(name)) {
    // Returning here keeps the directory's record and the pool, so a later run can find the
    // directory and try again.
    if (!m_metabase.DeleteVirtualDir(name.c_str())) {
      AddError(LoadText(IDS_VDIR_FAILED_BEFORE) + name + LoadText(IDS_VDIR_FAILED_AFTER));
      return false;
    }
    Log("Virtuelles Web Verzeichnis " + name + " der Site " + std::to_string(site) + " entfernt");
  } else {
    Log("Virtuelles Web Verzeichnis " + name + " der Site " + std::to_string(site) + " nicht vorhanden");
  }
  // The directory is gone: so is its record.
  DeleteKeyTree(platform::HKEY_LOCAL_MACHINE, kVirtualDirectoryKey);
  // And the pool the setup made for it, unless another directory runs in it.
  if (m_metabase.AppPoolInUse(kAppPoolName)) {
    Log(std::string("Anwendungspool ") + kAppPoolName + " bleibt: ein anderes Verzeichnis l\xE4uft darin");
  } else if (m_metabase.DeleteAppPool(kAppPoolName)) {
    Log(std::string("Anwendungspool ") + kAppPoolName + " entfernt");
  }
  return true;
}

bool CUninstaller::StopWebService() {
  const bool stopped = CServiceControl(m_serviceManager).StopService(kWebServiceName);
  Log(std::string("Stoppe ") + kWebServiceName + (stopped ? ": ok" : ": l\xE4uft nicht"));
  return stopped;
}

bool CUninstaller::StartWebService() {
  const bool started = CServiceControl(m_serviceManager).StartService(kWebServiceName);
  Log(std::string("Starte ") + kWebServiceName + (started ? ": ok" : ": fehlgeschlagen"));
  return started;
}

bool CUninstaller::IsServerRunning() { return platform::SingleInstanceLock::IsHeld(kServerInstanceName); }

bool CUninstaller::RemoveService() {
  SetStep(IDS_REMOVING_SERVICE, 15);
  const bool stopping = CServiceControl(m_serviceManager).StopService(kServiceName);
  Log(std::string("Stoppe ") + kServiceName + (stopping ? ": ok" : ": l\xE4uft nicht oder fehlt"));
  // The service manager's answer is only logged. What counts is the lock that the server process
  // holds, checked m_serverChecks times with a pause between; 3 checks at 10 ms wait roughly 30
  // ms.
  platform::SingleInstanceLock::WaitReleased(kServerInstanceName, m_settings.m_serverChecks,
                                             m_settings.m_serverCheckInterval,
                                             [this](std::chrono::milliseconds pause) { Pause(pause); });
  if (IsServerRunning()) {
    MarkFailed();
    Log(LoadText(IDS_SERVER_NOT_STOPPED) + " Der Service wird nicht entfernt.");
    if (!IsSilent()) {
      ShowMessage(LoadText(IDS_SERVER_NOT_STOPPED), LoadText(IDS_RUNNING_APPLICATION),
                  platform::MB_OK | platform::MB_ICONWARNING);
    }
    return false;
  }
  Pause(m_settings.m_pauseBeforeWrapper);
  // Without a root folder the path stays empty; otherwise "Server\..." would be a relative path
  // and could name a program in the current folder.
  const std::string wrapper = m_rootFolder.empty() ? std::string() : m_rootFolder + "Server\\KelmoradService2012.exe";
  if (FileExists(wrapper)) RunProgram(wrapper, {"-u"}, m_settings.m_programSeconds);
  // The port reservation the setup wrote goes with the service.
  const bool unreserved = setup::RemovePortReservation();
  Log("Portreservierung " + setup::PortReservationFile().string() + (unreserved ? " entfernt" : " bleibt"));
  return true;
}

bool CUninstaller::RemoveClient() {
  SetStep(IDS_REMOVING_CLIENT, 20);
  const std::string program = m_rootFolder.empty() ? std::string() : m_rootFolder + "Client\\ClientRemoval.exe";
  if (FileExists(program)) RunProgram(program, {"-silent", "1"}, m_settings.m_programSeconds);
  return true;
}
