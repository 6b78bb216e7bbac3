#include "setup/client/removal/ClientRemoval.h"

#include <iterator>
#include <system_error>

#include "foundation/TextHelpers.h"
#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "setup/common/RegistryValues.h"

namespace fs = std::filesystem;

namespace {

// The programs ended before the files go ("2009" is the version's year).
const char* const kPrograms[] = {
    "DictHost.exe",       "AdminDesk.exe",    "SvcRestart.exe",   "KelmoradAccessor.exe",
    "KELMOR~1.exe",       "Kelmorad.exe",     "AddinInstaller.exe", "ClientDeploy.exe",
    "Kelmorad2009EP_SP",  "Kelmorad2009NW_SP", "Kelmorad2009Intranet_SP", "KelmoradQuickSearch.exe",
};

std::string WithYear(std::string text, int year) {
  if (year == 2009) return text;
  ReplaceAll(text, "2009", std::to_string(year));
  return text;
}

CUninstallProfile ClientProfile(int year) {
  CUninstallProfile profile;
  profile.m_productKey = CClientRemoval::ProductKey(year);
  profile.m_languageKey = profile.m_productKey + "\\Settings";
  profile.m_ownProgram = "Client\\ClientRemoval.exe";
  profile.m_runOnceName = "KelmoradUninstallClient";
  profile.m_filesStepPosition = 20;
  profile.m_rememberHelpFolder = false;
  // This version's client setup registers the accessor; what the previous
  // version registered is not known here.
  if (year == 2012) profile.m_registeredServers = {{"Accessor", "KelmoradAccessor2012.COMConnection2012"}};
  profile.m_versionMajor = year == 2009 ? 4 : 5;
  profile.m_versionMinor = year == 2009 ? 3 : 2;
  return profile;
}

fs::path Normal(const fs::path& path) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  return (ec ? path : real).lexically_normal();
}

}  // namespace

std::string CClientRemoval::ProductKey(int year) {
  return "Software\\Dravelmonsen\\Kelmorad\\" + std::to_string(year) + "\\Client";
}

CClientRemoval::CClientRemoval(int year) : CUninstallFrame(ClientProfile(year)), m_year(year) {}

int CClientRemoval::ProductYearOf(const fs::path& ownProgram) {
  const std::optional<std::string> recorded =
      ReadRegistryText(platform::HKEY_LOCAL_MACHINE, ProductKey(2012) + "\\InstalledFiles", "ClientRemoval");
  if (!recorded || recorded->empty() || ownProgram.empty()) return 2009;
  return Normal(platform::MapWindowsPath(*recorded)) == Normal(ownProgram) ? 2012 : 2009;
}

std::string CClientRemoval::LoadText(std::uint32_t id) const { return WithYear(CUninstallFrame::LoadText(id), m_year); }

std::vector<pid_t> CClientRemoval::Spared() const {
  if (m_ignorePid > 0) return {m_ignorePid};
  return {};
}

void CClientRemoval::RunSteps() {
  SetStep(IDS_PREPARING, 5);
  ReadRootFolder();
  ClosePrograms();
  RemoveQuickSearch();
  RemoveRecordedItems();
}

void CClientRemoval::ShowSummary() {
  if (IsSilent()) return;
  if (!m_errors.empty()) {
    CUninstallFrame::ShowSummary();
    return;
  }
  ShowMessage(LoadText(IDS_REMOVED_WITHOUT_ERRORS), LoadText(IDS_FINISHED_CAPTION),
              platform::MB_OK | platform::MB_ICONINFORMATION);
}

bool CClientRemoval::ClosePrograms() {
  std::vector<std::string> names;
  for (const char* name : kPrograms) names.push_back(WithYear(name, m_year));
  const int found = Programs().EndProgramsExcept(names, Spared());
  Log("Beendete Programme: " + std::to_string(found));
  if (found > 0) Pause(m_settings.m_pauseAfterEnd);
  return true;
}

bool CClientRemoval::RemoveQuickSearch() {
  SetStep(IDS_REMOVING_QUICKSEARCH, 10);
  const std::string recorded =
      ReadRegistryText(platform::HKEY_CURRENT_USER, m_profile.m_productKey, "QuickSearch").value_or(std::string());
  if (!recorded.empty()) RemoveRecordedFile(recorded);
  Programs().EndProgramsExcept({"KelmoradQuickSearch.exe"}, Spared());
  if (!m_rootFolder.empty()) {
    const std::string program = m_rootFolder + "Client\\KelmoradQuickSearch.exe";
    if (FileExists(program)) RemoveRecordedFile(platform::NativeTo1252(ProgramPath(program)));
  }
  return true;
}
