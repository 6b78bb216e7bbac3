// KelmoradWebOfficeSetup: the quick-search installer that the dictionary
// server hands to intranet users with its address in the slot below (see
// CQuickSearchSetupDlg).
//   KelmoradWebOfficeSetup [-SILENT n] [-INSTALL n]
#include <QApplication>

#include "foundation/RegValue.h"
#include "setup/client/weboffice/QuickSearchSetupDlg.h"
#include "setup/client/weboffice/QuickSearchSetupStrings.h"
#include "setup/common/SetupCommandLineInfo.h"

// The server's address: "WOSWOSWOS", the word "server" 14 times,
// "WOSWOSWOS" (102 characters), which the server overwrites blank-padded.
// Volatile and marked used, so the text stays in the file once and is read
// as the file holds it.
extern "C" {
__attribute__((used)) volatile char g_webOfficeServerSlot[] =
    "WOSWOSWOSserverserverserverserverserverserverserverserverserverserverserverserverserverserverWOSWOSWOS";
}

// The version marker of the program file (never read by the program).
extern "C" {
__attribute__((used, retain)) const char g_webOfficeVersionMarker[] =
    "__appversion_appversion_0501_appversion_appversion__";
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\");
  RegisterQuickSearchSetupStrings();
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);
  std::string slot;
  for (std::size_t i = 0; i + 1 < sizeof g_webOfficeServerSlot; ++i) slot.push_back(g_webOfficeServerSlot[i]);
  CQuickSearchSetupDlg dialog(slot, commandLine.GetSilent());
  dialog.DoModal();
  return 0;
}
