// KelmoradWebOfficeSetup: the quick-search installer that the dictionary
// server hands to intranet users with its address in the slot below (see
// CQuickSearchSetupDlg).
//   KelmoradWebOfficeSetup [-SILENT n] [-INSTALL n]
// Ends with 0 when its window is closed (or, silent, at once). Where no
// window can be shown it says so on standard error and ends with 1; a
// silent start, which does nothing, ends with 0 there too.
#include <QApplication>
#include <cstdio>

#include "foundation/LanguageSupport.h"
#include "foundation/RegValue.h"
#include "foundation/desktop/SkinRules.h"
#include "platform/text/TerminalText.h"
#include "platform/ui/WindowSystem.h"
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

namespace {

// Where no window can be shown: a silent start does nothing anyway; any
// other start is told in the user's language.
int RunWithoutWindows(int argc, char** argv) {
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);
  if (commandLine.GetSilent() != 0) return 0;
  const CLanguageSupport texts;
  platform::WriteTerminalLine(stderr, texts.LoadStringForLanguage(IDS_NEEDS_DISPLAY, ReadSkinLanguage(texts)));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\Client\\");
  RegisterQuickSearchSetupStrings();
  if (!platform::CanShowWindows(argc, argv)) return RunWithoutWindows(argc, argv);
  QApplication app(argc, argv);
  CSetupCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);
  std::string slot;
  for (std::size_t i = 0; i + 1 < sizeof g_webOfficeServerSlot; ++i) slot.push_back(g_webOfficeServerSlot[i]);
  CQuickSearchSetupDlg dialog(slot, commandLine.GetSilent());
  dialog.DoModal();
  return 0;
}
