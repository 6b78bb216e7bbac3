/*
 * Runs an uninstall in a window, or without one when the run is silent and no display is there.
 * RunUninstallerProgram first settles the log, the program's own path and the user's rights, and
 * then builds the dialog, whose timers hand control to the frame. The frame sends status, progress
 * and messages back through the interface pointer that the dialog sets in its constructor and
 * clears in its destructor. The steps block the window's thread, so the dialog paints its changes
 * itself.
 */
#include "setup/client/uninstall/UninstallDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/PrintfFormat.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/text/TerminalText.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowSystem.h"
#include "setup/common/RunPrograms.h"

CUninstallDlg::CUninstallDlg(CUninstallFrame& frame, QWidget* parent) : CDialog(kTemplateId, parent), m_frame(frame) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  layout->setSpacing(12);
  auto* status = AddControl(IDC_STATUS, new QLabel(platform::ToQString(frame.LoadText(IDS_WINDOW_STATUS)), this));
  status->setTextFormat(Qt::PlainText);
  status->setMinimumWidth(380);
  layout->addWidget(status);
  m_progress = AddControl(IDC_PROGRESS, new QProgressBar(this));
  m_progress->setRange(1, 100);
  m_progress->setValue(1);
  m_progress->setTextVisible(false);
  layout->addWidget(m_progress);
  // The template's buttons: nothing to do while the steps run.
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = AddControl(platform::IDOK, buttons->addButton(QDialogButtonBox::Ok));
  QPushButton* cancel = AddControl(platform::IDCANCEL, buttons->addButton(QDialogButtonBox::Cancel));
  ok->setText(platform::ToQString(frame.LoadText(IDS_BUTTON_OK)));
  cancel->setText(platform::ToQString(frame.LoadText(IDS_BUTTON_CANCEL)));
  ok->setEnabled(false);
  cancel->setEnabled(false);
  layout->addWidget(buttons);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  // Done last, because the frame may call SetProgress from here on, and that uses m_progress
  // without a check.
  m_frame.SetUserInterface(this);
}

// The frame outlives the dialog, so its pointer has to be cleared. With a null interface its
// status and progress calls do nothing and its messages are answered with IDOK.
CUninstallDlg::~CUninstallDlg() { m_frame.SetUserInterface(nullptr); }

bool CUninstallDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_frame.GetCaption());
  if (!m_frame.Confirm()) {
    m_declined = true;
    EndDialog(platform::IDCANCEL);
    return true;
  }
  // The steps are left to a timer, as they would otherwise run inside the dialog's initialisation.
  SetTimer(kTimerRun, kTimerPeriodMs);
  return true;
}

void CUninstallDlg::OnTimer(std::uintptr_t id) {
  if (id == kTimerRun) {
    // Stopped before the steps: a message box runs its own event loop, in which another tick could
    // start the steps again.
    KillTimer(kTimerRun);
    m_frame.RunSteps();
    m_frame.ShowSummary();
    SetTimer(kTimerEnd, kTimerPeriodMs);
  } else if (id == kTimerEnd) {
    KillTimer(kTimerEnd);
    EndDialog(platform::IDCANCEL);
  }
}

// The dialog ends with IDCANCEL both after a No and after a finished run, so m_declined has to
// tell the two apart.
int CUninstallDlg::GetExitCode() const {
  return m_declined ? CUninstallFrame::kExitDeclined : m_frame.GetExitCode();
}

void CUninstallDlg::SetStatusText(const std::string& text) {
  SetDlgItemText(IDC_STATUS, text);
  // Paints at once, since the running steps keep the event loop from doing it.
  repaint();
}

void CUninstallDlg::SetProgress(int position) {
  m_progress->setValue(position);
  repaint();
}

int CUninstallDlg::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  // The question from OnInitDialog can come before the window is shown; the box then gets no
  // parent.
  return platform::ShowMessageBox(isVisible() ? this : nullptr, text, caption, type);
}

void LoadStandardButtonTexts(const std::string& language) {
  // Any code other than exactly "EN", an empty one included, gives the German texts.
  platform::SetQtTextsLanguage(language == "EN" ? "EN" : "DE");
}

std::string LogPathFor(const std::string& name) {
  return platform::NativeTo1252(platform::UnderPlatformRoot("/var/log/Kelmorad2012") / name);
}

int TellNotAdministrator(CUninstallFrame& frame, const std::string& command, const std::string& why, bool showBox) {
  const std::string text = frame.NeedsAdministratorText(command);
  platform::WriteTerminalLine(stderr, text);
  platform::WriteTerminalLine(stderr, "Nicht beschreibbar: " + why);
  if (showBox) platform::ShowMessageBox(nullptr, text, frame.GetCaption(), platform::MB_OK | platform::MB_ICONWARNING);
  return CUninstallFrame::kExitNotAdministrator;
}

int TellNoDisplay(CUninstallFrame& frame, const std::string& command) {
  std::string text;
  FormatPrintfRuntime(frame.LoadText(IDS_NEEDS_DISPLAY), text, command);
  platform::WriteTerminalLine(stderr, text);
  return CUninstallFrame::kExitDeclined;
}

int RunUninstallerProgram(int argc, char** argv, CUninstallFrame& frame, const std::string& logName,
                          const std::function<std::unique_ptr<CUninstallDlg>(CUninstallFrame&)>& makeDialog) {
  frame.SetLogPath(LogPathFor(logName));
  frame.SetEchoToStandardError(true);
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) frame.SetOwnProgramFile(self);
  // If the link cannot be read, the command shown falls back to argv[0]. The frame then does not
  // learn its own file, and RootOfRecordedOwnProgram finds nothing.
  const std::string command = setup::ShellWord(ec ? std::string(argv[0]) : platform::NativeTo1252(self));
  // Before Qt is asked for a window, which ends the program where there is
  // no display.
  const bool windows = platform::CanShowWindows(argc, argv);
  // A user who may not change the machine is told how to run it as root,
  // before anything is asked or done.
  std::string why;
  if (!frame.MayChangeTheMachine(why)) {
    if (frame.IsSilent() || !windows) return TellNotAdministrator(frame, command, why, false);
    QApplication app(argc, argv);
    platform::SetApplicationLook();
    LoadStandardButtonTexts(frame.GetLanguage());
    return TellNotAdministrator(frame, command, why, true);
  }
  if (!windows) {
    // A silent run needs no window; anything else would ask first.
    if (!frame.IsSilent()) return TellNoDisplay(frame, command);
    QCoreApplication app(argc, argv);
    frame.RunSteps();
    return frame.GetExitCode();
  }
  QApplication app(argc, argv);
  platform::SetApplicationLook();
  LoadStandardButtonTexts(frame.GetLanguage());
  // Declared after the application object, so the dialog is destroyed first; a Qt widget must not
  // outlive its QApplication.
  const std::unique_ptr<CUninstallDlg> dialog = makeDialog(frame);
  dialog->DoModal();
  return dialog->GetExitCode();
}
