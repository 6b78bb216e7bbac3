// ClientRemoval: the client uninstaller. "ClientRemoval" asks first; with
// "-SILENT 1" (any number but 0) it asks nothing and shows no message;
// "-IGNOREPID <id>" spares its caller. Exit codes: 0 everything recorded is
// gone, 1 finished with errors (see its log), 2 the user said No (or, where
// no window can be shown, could not be asked without -SILENT), 3 the user
// may not change the machine.
#include <filesystem>
#include <system_error>

#include "setup/client/removal/ClientRemoval.h"
#include "setup/client/removal/ClientRemovalCommandLineInfo.h"
#include "setup/client/removal/ClientRemovalDlg.h"

// The program's version, readable in its file.
extern "C" {
__attribute__((used, retain)) const char g_appVersion[] = "__appversion_appversion_0403_appversion_appversion__";
}

int main(int argc, char** argv) {
  CClientRemovalCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);
  RegisterClientRemovalStrings();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  CClientRemoval removal(CClientRemoval::ProductYearOf(ec ? std::filesystem::path() : self));
  removal.SetSilent(commandLine.IsSilent());
  removal.SetIgnorePid(static_cast<pid_t>(commandLine.GetIgnorePid()));
  removal.ReadLanguage();
  return RunUninstallerProgram(argc, argv, removal, "ClientRemoval.log", [](CUninstallFrame& frame) {
    return std::make_unique<CClientRemovalDlg>(static_cast<CClientRemoval&>(frame));
  });
}
