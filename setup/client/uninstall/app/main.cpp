// Uninstall: the server uninstaller. "Uninstall" asks first; with
// "-SILENT 1" (any number but 0) it asks nothing and shows no message.
// Exit codes: 0 everything recorded is gone, 1 finished with errors (see
// its log), 2 the user said No (or, where no window can be shown, could not
// be asked without -SILENT), 3 the user may not change the machine.
#include "setup/client/uninstall/Uninstaller.h"
#include "setup/client/uninstall/UninstallDlg.h"
#include "setup/client/uninstall/UninstallStrings.h"
#include "setup/common/SetupCommandLineInfo.h"

// The program's version, readable in its file.
extern "C" {
__attribute__((used, retain)) const char g_appVersion[] = "__appversion_appversion_0502_appversion_appversion__";
}

int main(int argc, char** argv) {
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);
  RegisterUninstallStrings();
  CUninstaller uninstaller;
  uninstaller.SetSilent(commandLine.IsSilent());
  uninstaller.ReadLanguage();
  return RunUninstallerProgram(argc, argv, uninstaller, "Uninstall.log", [](CUninstallFrame& frame) {
    return std::make_unique<CUninstallDlg>(frame);
  });
}
