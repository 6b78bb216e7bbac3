// KelmoradQuickSearch: the quick-search tool. It starts as an icon in the
// notification area, waits for its two hot keys, looks up the word selected
// in any application and pastes the chosen translation back. One source,
// two programs: the intranet build asks the intranet pages, the build the
// desktop client carries asks the accessor (the backend library each links).
//
// It needs an X11 display (its hot keys, synthetic keys and clipboard are
// X11's); without one it says so on standard error, in the system log and
// in its trace, and ends with 1.
#include <QApplication>
#include <cstdlib>

#include "foundation/LanguageSupport.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/TerminationSignals.h"
#include "quicksearch/DisplayCheck.h"
#include "quicksearch/QtClipboard.h"
#include "quicksearch/QtEventLoop.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/SearchBackend.h"
#include "quicksearch/TraceLog.h"
#include "quicksearch/X11Desktop.h"
#include "quicksearch/X11HotKeys.h"
#include "quicksearch/window/KelmoradOfficeIntDlg.h"

namespace {

// The texts of the shared language, without storing anything.
class CStartTexts : public CLanguageSupport {
 public:
  CStartTexts() { m_language = ReadProductLanguage(GetDefaultLanguage()); }
};

}  // namespace

int main(int argc, char** argv) {
  InitQuickSearchProcess();
  const CDisplayCheck display = CheckX11Display();
  if (display.m_status != CDisplayCheck::Status::X11) {
    const CTraceSettings trace = InitTraceSettings();
    CTraceLog log;
    if (trace.m_bEnabled) log.SetPath(trace.m_strPath);
    ReportNoDisplay(NoDisplayMessage(display, CStartTexts()), trace.m_bEnabled ? &log : nullptr);
    return 1;
  }
  // The hot keys and the clipboard are X11's, so the toolkit talks X11 too
  // (also in a Wayland session with XWayland).
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication application(argc, argv);
  // The window hides behind its icon; the tool ends by its exit command only.
  application.setQuitOnLastWindowClosed(false);
  platform::SetApplicationLook();

  CX11Desktop desktop;
  CX11HotKeys hotKeys;
  CQtClipboard clipboard;
  CQtEventLoop loop;
  CKelmoradOfficeIntDlg window(desktop, clipboard, hotKeys, loop);
  window.Model().SetBackend(CreateSearchBackend(window.Model(), window.Model().GetServerUrl()));
  // SIGTERM and SIGINT (the client stopping the tool, a log-out) end it at
  // once, also with a dialog open, after it logged out of its server.
  platform::OnTerminationSignals(&window, [&window] { window.EndNow(); });
  window.DoModal();
  return 0;
}
