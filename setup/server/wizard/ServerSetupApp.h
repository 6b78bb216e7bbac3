#pragma once
// CServerSetupApp: the start of KelmoradNWEPSetup. It refuses to run while
// a server of the system runs on this machine (message 10513) or for a user
// who is not root (10517, which says how to start it with sudo), reads the installation data of the medium
// the program stands on (setup.ini and the selection files next to it),
// builds the wizard's pages for the medium's edition and runs the wizard.
// Where no window can be shown it says so instead (after the start check).
//
// Exit codes: kInstalled after a successful installation, kFailed after a
// failed one, kCancelled when the user cancelled (before or during the
// installation), kRefused when the start check refused, kNoMedium when the
// medium's installation data cannot be read.
#include <string>

#include "setup/common/AdminCheck.h"

class CServerInstaller;
class CInstallSheet;

class CServerSetupApp : public CAdminCheck {
 public:
  enum ExitCode { kInstalled = 0, kFailed = 1, kCancelled = 2, kRefused = 3, kNoMedium = 4 };

  // A version marker in the program file, read by nobody.
  static const char* VersionMarker();
  // The running program's path as a shell takes it (quoted when needed).
  static std::string ProgramCommand();

  // Works on `installer` (not owned), which outlives the app.
  explicit CServerSetupApp(CServerInstaller& installer);

  // The folder of the medium (Windows-1252); empty (the default): the
  // folder of the running program.
  void SetMediaFolder(std::string folder) { m_mediaFolder = std::move(folder); }

  // The whole start-up and the wizard's modal run (needs a QApplication);
  // returns the exit code.
  int InitInstance();
  // The start where no window can be shown (platform::CanShowWindows,
  // asked before a QApplication is made): the start check as InitInstance
  // makes it, then the message that a display is needed (10522), each on
  // standard error in the terminal's codeset; returns kRefused.
  int RunWithoutWindows();

 private:
  CServerInstaller& m_installer;
  std::string m_mediaFolder;
};
