#include "dataholder/DataHolderApp.h"

#include <unistd.h>

#include <map>
#include <system_error>

#include "dataholder/DataHolder.h"
#include "dataholder/WebUserDicStore.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/Registrar.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/WinPath.h"

namespace {

// The application's entries.
constexpr const char* kAppScript = R"(HKCR
{
	NoRemove AppID
	{
		'{FCF60184-009F-4889-9CF9-2D6AF11D7278}' = s 'KelmoradASP2008Data'
		'KelmoradASP2008Data.EXE'
		{
			val AppID = s '{FCF60184-009F-4889-9CF9-2D6AF11D7278}'
		}
	}
}
)";

}  // namespace

CDataHolderApp::CDataHolderApp() = default;
CDataHolderApp::~CDataHolderApp() = default;

bool CDataHolderApp::UpdateRegistry(bool reg, const std::string& modulePath, std::string& error) {
  std::string appError, classError;
  // Removal goes on past a failure so that as much as possible is gone.
  const bool app = platform::RunRegistrarScript(kAppScript, {}, reg, appError) == platform::RegResult::Ok;
  const bool cls = CDataHolder::UpdateRegistry(reg, modulePath, classError);
  error = !app ? appError : classError;
  return app && cls;
}

bool CDataHolderApp::UpdateServerRegistry(bool reg, const std::string& modulePath, std::string& error) {
  return UpdateRegistry(reg, modulePath, error);
}

std::filesystem::path CDataHolderApp::InstallLockFile(const std::filesystem::path& programFolder) {
  return programFolder / "Users" / "KelmoradASP2008Data";  // the lock is "<file>.lock"
}

bool CDataHolderApp::RegisterClassObjects(platform::CLocalServer& server, std::string& error) {
  const std::filesystem::path folder = platform::ProgramFolder();
  const std::filesystem::path lockFile = InstallLockFile(folder);
  std::error_code ec;
  if (!std::filesystem::exists(lockFile.parent_path(), ec)) {
    // The users' files are private to the account the data holder runs as.
    if (std::filesystem::create_directory(lockFile.parent_path(), ec))
      std::filesystem::permissions(lockFile.parent_path(), std::filesystem::perms::owner_all, ec);
  }
  if (::access(lockFile.parent_path().c_str(), W_OK) != 0) {
    // No user file of this installation can be written by us either.
    platform::ReportErrorEvent(ProgramName(), "the folder Users cannot be written; no user dictionary can be kept");
  } else {
    m_installLock = std::make_unique<platform::FileLock>(lockFile, kInstallLockWait);
    if (!m_installLock->Locked()) {
      m_installLock.reset();
      error = "another data holder serves this installation";
      return false;
    }
    // Saves a killed data holder left unfinished.
    CWebUserDicStore::RemoveCutSavesBelow(lockFile.parent_path());
  }
  return server.RegisterClassObject(kDataHolderClsid, [] { return std::make_unique<CDataHolder>(); }, error);
}
