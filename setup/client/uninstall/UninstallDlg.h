#pragma once
// CUninstallDlg: the uninstallers' window (template 102): the status text
// (1001) above the progress bar (1000, range 1..100) and the template's OK
// and Cancel buttons, which have nothing to do: once confirmed, the steps
// run on the window's thread until the end.
//
// OnInitDialog asks the frame's question (not when silent); No ends the
// dialog at once. Otherwise timer 1 (50 ms) runs the frame's steps and its
// closing message, and timer 2 (50 ms) ends the dialog.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "setup/client/uninstall/UninstallFrame.h"
#include "setup/client/uninstall/UninstallUi.h"

class QProgressBar;

class CUninstallDlg : public platform::CDialog, public IUninstallUi {
 public:
  static constexpr int kTemplateId = 102;
  static constexpr int IDC_PROGRESS = 1000;
  static constexpr int IDC_STATUS = 1001;
  static constexpr std::uintptr_t kTimerRun = 1;
  static constexpr std::uintptr_t kTimerEnd = 2;
  static constexpr unsigned kTimerPeriodMs = 50;

  // The window of `frame` (not owned; it becomes the frame's user interface).
  explicit CUninstallDlg(CUninstallFrame& frame, QWidget* parent = nullptr);
  ~CUninstallDlg() override;

  bool OnInitDialog() override;
  void OnTimer(std::uintptr_t id) override;
  // Enter and Escape do nothing while the steps are to run.
  void OnOK() override {}
  void OnCancel() override {}

  // True when the user said No to the question.
  bool WasDeclined() const { return m_declined; }
  // The program's exit code after DoModal (see CUninstallFrame).
  int GetExitCode() const;

  // IUninstallUi
  void SetStatusText(const std::string& text) override;
  void SetProgress(int position) override;
  int ShowMessage(const std::string& text, const std::string& caption, unsigned type) override;

 private:
  CUninstallFrame& m_frame;
  QProgressBar* m_progress = nullptr;
  bool m_declined = false;
};

// The start of both uninstaller programs after their command line is read:
// the log goes to LogPathFor(logName); a user who may not change the
// machine (CUninstallFrame::MayChangeTheMachine) is told how to start it as
// root (TellNotAdministrator) and the program ends; where no window can be
// shown (platform::CanShowWindows) a silent run runs the steps without one
// and any other run only says so (TellNoDisplay); otherwise the window
// `makeDialog` builds runs them. Returns the program's exit code.
int RunUninstallerProgram(int argc, char** argv, CUninstallFrame& frame, const std::string& logName,
                          const std::function<std::unique_ptr<CUninstallDlg>(CUninstallFrame&)>& makeDialog);

// Tells the user who may not change the machine (`why`: what refuses it)
// how to run the uninstaller (`command`) as root: on standard error, and
// with `showBox` in a message box (needs a QApplication). Returns
// CUninstallFrame::kExitNotAdministrator.
int TellNotAdministrator(CUninstallFrame& frame, const std::string& command, const std::string& why, bool showBox);

// Tells the user who started the uninstaller (`command`) without -SILENT
// where no window can be shown that it needs a display or -SILENT 1, on
// standard error. Nothing is done; returns CUninstallFrame::kExitDeclined.
int TellNoDisplay(CUninstallFrame& frame, const std::string& command);

// The texts Qt gives its standard buttons ("Ja", "Nein") in the language of
// the run: German from Qt's own translations ("EN": Qt's English).
void LoadStandardButtonTexts(const std::string& language);

// The uninstallers' log file, R/var/log/Kelmorad2012/<name> (a line that
// cannot be written there still goes to standard error).
std::string LogPathFor(const std::string& name);
