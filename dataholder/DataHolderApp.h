#pragma once
// The intranet data holder program KelmoradASP2008Data: an application
// without a window that serves DataHolder objects (dataholder/DataHolder.h)
// to intranet pages and scripts. It is the accessor's application
// (accessor/AccessorApp.h) with its own registration and class:
//
//   -RegServer / -UnregServer (any letter case, "/" for "-"; the switch must
//       be the rest of the line) write or remove the registration and end;
//   -Embedding or -Automation (a caller's creation starts the program so)
//       register again (failures ignored) and serve until the last object is
//       released;
//   anything else (a start by hand or by a setup) registers and ends.
//
// One data holder serves an installation at a time, so that no two
// processes keep the users' dictionaries of one installation: while it
// serves, the program holds an flock on "Users/KelmoradASP2008Data.lock" in
// its folder, and a second one that cannot take it within kInstallLockWait
// (the first may just be ending) does not serve (exit code 1).
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "accessor/AccessorApp.h"

namespace platform {
class FileLock;
}

class CDataHolderApp : public CAccessorApp {
 public:
  static constexpr std::chrono::milliseconds kInstallLockWait{10000};

  CDataHolderApp();
  ~CDataHolderApp() override;

  // Writes (`reg`) or removes the application's entries, then the class's
  // and the type library's (CDataHolder::UpdateRegistry), `modulePath`
  // being the program's path. False with the reason in `error`.
  static bool UpdateRegistry(bool reg, const std::string& modulePath, std::string& error);
  // The file whose lock marks the installation of `programFolder` as served.
  static std::filesystem::path InstallLockFile(const std::filesystem::path& programFolder);

 protected:
  const char* ProgramName() const override { return "KelmoradASP2008Data"; }
  bool UpdateServerRegistry(bool reg, const std::string& modulePath, std::string& error) override;
  // Takes the installation's lock, then serves CDataHolder.
  bool RegisterClassObjects(platform::CLocalServer& server, std::string& error) override;

 private:
  std::unique_ptr<platform::FileLock> m_installLock;
};
