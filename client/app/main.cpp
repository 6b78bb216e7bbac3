// Kelmorad: the desktop client. The application object prepares the process
// (registry home, program folder, the sort rules beside the program), the
// main window runs modally, and the program ends when it closes.
//
// Without arguments it is the dictionary window as the user knows it. For
// scripts (the demo, the start-up benchmark) it also takes:
//   --search WORD      once the first page is shown, searches WORD (UTF-8)
//                      through the search field, in the current mode
//   --print            then prints the rows on display (headword, relation,
//                      translation lines), UTF-8, one a line
//   --rows N           prints at most N rows
//   --screenshot FILE  then writes a picture of the window (PNG)
//   --exit             then ends (exit code 1 when nothing was found)
// A script whose login is refused ends at once with exit code 1.
//
// Without a display (Qt's offscreen or minimal platform) nobody could answer
// a message box: its title and text go to standard error instead.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/ClientApp.h"
#include "client/ClientDialogsImpl.h"
#include "client/ClientMainDialog.h"
#include "client/DisplayText.h"
#include "client/SearchComboBox.h"
#include "foundation/TextHelpers.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ApplicationLook.h"

namespace {

// How long a script waits for the first page.
constexpr int kScriptLimitMs = 30000;

struct Script {
  bool active = false;
  std::string search;  // Windows-1252
  bool print = false;
  int rows = -1;
  std::string screenshot;
  bool exit = false;
};

bool ParseArguments(int argc, char** argv, Script& script) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--search" && hasValue) {
      script.search = platform::Utf8To1252(argv[++i]);
    } else if (arg == "--print") {
      script.print = true;
    } else if (arg == "--rows" && hasValue) {
      script.rows = static_cast<int>(LeadingNumber(argv[++i], INT32_MAX, NumberRule::kAtol));
    } else if (arg == "--screenshot" && hasValue) {
      script.screenshot = argv[++i];
    } else if (arg == "--exit") {
      script.exit = true;
    } else {
      std::fprintf(stderr, "usage: Kelmorad [--search WORD] [--print] [--rows N] [--screenshot FILE] [--exit]\n");
      return false;
    }
    script.active = true;
  }
  return true;
}

// Whether the window is seen by anyone: not on the platforms that show
// nothing.
bool HasDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::string Plain(std::string text) {
  StripDisplayMarkers(text);
  return platform::Cp1252ToUtf8(text);
}

// The rows of the page on display.
int PrintRows(const CClientMainDialog& dialog, int limit) {
  const CClientMainModel& model = dialog.Model();
  int printed = 0;
  for (const CResultRecord& record : model.Results()) {
    if (limit >= 0 && printed >= limit) break;
    std::string translation = record.translation;
    for (char& c : translation) {
      if (c == '|') c = ';';
    }
    std::string line = Plain(record.word);
    if (!record.relation.empty()) line += "  (" + Plain(record.relation) + ")";
    line += "  " + Plain(translation);
    std::printf("%s\n", line.c_str());
    ++printed;
  }
  std::fflush(stdout);
  return printed;
}

// Runs the script once the first page after the login is on display.
void RunScript(CClientMainDialog& dialog, const Script& script, int& exitCode) {
  if (!script.search.empty()) {
    dialog.SearchField()->SetText(script.search);
    dialog.OnOK();
  }
  const bool found = !dialog.Model().Results().Empty() && dialog.Model().GetState() == STATE_READY;
  if (script.print) PrintRows(dialog, script.rows);
  if (!script.screenshot.empty() && !dialog.grab().save(QString::fromStdString(script.screenshot))) {
    std::fprintf(stderr, "Kelmorad: could not write %s\n", script.screenshot.c_str());
    exitCode = 1;
  }
  if (!found) exitCode = 1;
  if (script.exit) dialog.EndDialog(platform::IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Script script;
  if (!ParseArguments(argc, argv, script)) return 2;
  platform::SetApplicationLook();

  CClientApp app;
  CSystemProcesses processes;
  CInstallHelperShortcuts shortcuts;
  CUserAutostartFolder autostart;
  app.SetServices(&processes, &shortcuts, &autostart);
  app.InitInstance();

  // The accessor object is shared by the main window and its dialogs.
  ICOMConnectionDriver accessor;
  CClientMainDialog::Options options;
  options.programFolder = app.GetProgramFolder();
  options.exeName = app.GetExeName();
  options.accessor = &accessor;
  options.messagesToStandardError = !HasDisplay();
  CClientMainDialog dialog(options);
  dialog.SetQuickSearchControl(&app);
  // The settings and user dictionary dialogs of the window's commands.
  CClientDialogs dialogs(accessor, app);
  dialog.SetDialogs(&dialogs);

  int exitCode = 0;
  bool scriptRan = false;
  if (script.active) {
    // The first search after the login has run once the window is ready and
    // free; the script then goes on from the event loop.
    auto* watch = new QTimer(&dialog);
    watch->setInterval(5);
    QElapsedTimer started;
    started.start();
    QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog, &script, &exitCode, &scriptRan, watch, started] {
      const CClientMainModel& model = dialog.Model();
      if (started.elapsed() > kScriptLimitMs) {
        // No first page: whatever holds the window (an error message) is
        // closed, and the script ends as failed.
        watch->stop();
        std::fprintf(stderr, "Kelmorad: no page of results within %d s\n", kScriptLimitMs / 1000);
        for (int i = 0; i < 10; ++i) {
          QWidget* modal = QApplication::activeModalWidget();
          if (modal == nullptr || modal == &dialog) break;
          modal->close();
        }
        exitCode = 1;
        dialog.EndDialog(platform::IDCANCEL);
        return;
      }
      if (dialog.IsBusy()) return;
      if (model.LoginRefused()) {
        // No page will come: the user was told why.
        watch->stop();
        exitCode = 1;
        dialog.EndDialog(platform::IDCANCEL);
        return;
      }
      if (model.History().Size() == 0) return;
      watch->stop();
      scriptRan = true;
      RunScript(dialog, script, exitCode);
    });
    watch->start();
  }
  dialog.DoModal();
  // A script that never ran (the accessor could not be reached) found nothing.
  if (script.active && !scriptRan) exitCode = 1;
  return exitCode;
}
