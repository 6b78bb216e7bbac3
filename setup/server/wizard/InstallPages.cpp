/*
 * Implements the pages of the server setup's wizard. Constructors lay out the controls by id,
 * OnInitDialog and SetTexts fill them, and OnSetActive adjusts the buttons of the sheet.
 * OnWizardNext checks the entries and hands them to the installer the pages share, or returns
 * false to stay. The progress page then starts the installation on a worker thread and serves as
 * its user interface: calls from the worker are queued to the window's thread. The end message
 * stores the result and moves the sheet to the finished page, which shows it and may start the
 * installed program.
 */
#include "setup/server/wizard/InstallPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "foundation/desktop/FilteredEdit.h"
#include "foundation/desktop/IPCheckDlg.h"
#include "foundation/PrintfFormat.h"
#include "platform/fs/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiText.h"
#include "setup/common/DesktopUser.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/RunPrograms.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/WizardStrings.h"

namespace {

// A label for the long texts of a page.
QLabel* TextLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  // Plain text keeps Qt from reading a file name or message with angle brackets as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Widgets may be touched from their own thread alone. The progress page asks this before it
// touches one, as the installation calls it from a worker.
bool OnWindowThread(const QObject* object) { return QThread::currentThread() == object->thread(); }

}  // namespace

// ------------------------------------------------------------------ welcome

CWelcomePage::CWelcomePage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kWelcome, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_WELCOME_ADVICE), TextLabel(this)));
  Body()->addStretch(1);
  auto* legal = AddControl(static_cast<int>(IDS_WELCOME_LEGAL), TextLabel(this));
  QFont small = legal->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  legal->setFont(small);
  Body()->addWidget(legal);
}

void CWelcomePage::OnSetActive() {
  // The buttons belong to the sheet and outlast the page, so what is hidden here has to come back
  // in OnKillActive.
  Sheet().ShowDlgItem(CInstallSheet::ID_WIZBACK, false);
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZNEXT, true);
}

void CWelcomePage::OnKillActive() { Sheet().ShowDlgItem(CInstallSheet::ID_WIZBACK, true); }

// ------------------------------------------------------------------ system requirements

CSysReqPage::CSysReqPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kSysReq, sheet) {
  auto* edit = AddControl(IDC_REQUIREMENTS, new QPlainTextEdit(this));
  edit->setReadOnly(true);
  Body()->addWidget(edit, 1);
}

void CSysReqPage::SetTexts() {
  CInstallPage::SetTexts();
  // The requirement strings lie one after another behind the base: edition 2 reads the string at
  // base plus 2.
  SetDlgItemText(IDC_REQUIREMENTS, Text(IDS_REQUIREMENTS_BASE + Installer().GetEdition()));
}

bool CSysReqPage::OnWizardNext() { return Installer().CheckDotNet35() != 0; }

// ------------------------------------------------------------------ licence agreement

CLicAgrPage::CLicAgrPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kLicAgr, sheet) {
  auto* edit = AddControl(IDC_AGREEMENT, new QPlainTextEdit(this));
  edit->setReadOnly(true);
  Body()->addWidget(edit, 1);
  Body()->addWidget(AddControl(IDC_AGREE, new QCheckBox(this)));
}

void CLicAgrPage::OnSetActive() {
  // Worked out anew at each visit, so a box checked earlier lets the user go on at once after
  // coming back.
  UpdateNext();
  SetDlgItemText(IDC_AGREEMENT, BuiltInAgreementText());
}

void CLicAgrPage::OnCommand(int id) {
  if (id == IDC_AGREE) {
    UpdateNext();
    return;
  }
  CInstallPage::OnCommand(id);
}

void CLicAgrPage::UpdateNext() {
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZNEXT, IsDlgButtonChecked(IDC_AGREE) == platform::BST_CHECKED);
}

// ------------------------------------------------------------------ update

CUpdatePage::CUpdatePage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kUpdate, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_UPDATE_TEXT), TextLabel(this)));
  Body()->addWidget(AddControl(IDC_RESULT, TextLabel(this)));
  Body()->addStretch(1);
}

void CUpdatePage::OnSetActive() { SetDlgItemText(IDC_RESULT, Installer().DetectPrevious2009()); }

// ------------------------------------------------------------------ destination

CDestinationPage::CDestinationPage(CInstallSheet& sheet)
    : CInstallPage(kTemplateId, SetupPage::kDestination, sheet),
      m_folder(
          DefaultInstallFolder(std::getenv("PROGRAMFILES"),
                               ReadRegistryText(platform::HKEY_LOCAL_MACHINE,
                                                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"))) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_DESTINATION_TEXT), TextLabel(this)));
  auto* group = AddControl(static_cast<int>(IDS_DESTINATION_GROUP), new QGroupBox(this));
  auto* grid = new QGridLayout(group);
  grid->addWidget(AddControl(static_cast<int>(IDS_DESTINATION_LABEL), new QLabel(group)), 0, 0, 1, 2);
  grid->addWidget(AddControl(IDC_FOLDER, new QLineEdit(group)), 1, 0);
  grid->addWidget(AddControl(IDC_BROWSE, new QPushButton(group)), 1, 1);
  grid->setColumnStretch(0, 1);
  Body()->addWidget(group);
  Body()->addStretch(1);
}

bool CDestinationPage::OnInitDialog() {
  CInstallPage::OnInitDialog();
  // The constructor worked the default out from PROGRAMFILES, then from the registry's
  // ProgramFilesDir, and if neither gives a folder from the platform's own.
  SetDlgItemText(IDC_FOLDER, m_folder);
  return true;
}

void CDestinationPage::OnCommand(int id) {
  if (id == IDC_BROWSE) {
    // The edit's text is passed on, not m_folder, so that a typed path survives a cancelled
    // dialog: an empty choice returns the current text. Choosing /srv/ gives /srv/Kelmorad2012.
    m_folder = BrowsedInstallFolder(GetDlgItemText(IDC_FOLDER), BrowseForFolder(GetDlgItemText(IDC_FOLDER)));
    SetDlgItemText(IDC_FOLDER, m_folder);
    return;
  }
  CInstallPage::OnCommand(id);
}

bool CDestinationPage::OnWizardNext() {
  const std::string text = GetDlgItemText(IDC_FOLDER);
  // Without a folder the run could only fail, with its log in whatever the
  // current folder is: ask for one here.
  if (!IsInstallFolderGiven(text)) {
    platform::ShowMessageBox(&Sheet(), Text(IDS_TARGET_MISSING), Text(IDS_ERROR_CAPTION),
                             platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  // The path gets its closing separator, /opt/Kelmorad2012 becoming /opt/Kelmorad2012/, and goes
  // back into the edit before it is examined. A message about it then speaks of the path on the
  // screen.
  m_folder = InstallFolderForNext(text);
  SetDlgItemText(IDC_FOLDER, m_folder);
  // A folder the installation cannot use safely is refused here, not at
  // the end of the pages.
  const std::string problem = Installer().InstallFolderProblemText(m_folder);
  if (!problem.empty()) {
    platform::ShowMessageBox(&Sheet(), problem, Text(IDS_ERROR_CAPTION), platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  Installer().SetInstallFolder(m_folder);
  return true;
}

// ------------------------------------------------------------------ IP configuration

CIPConfigPage::CIPConfigPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kIPConfig, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_IPCONFIG_TEXT), TextLabel(this)));
  auto* group = AddControl(static_cast<int>(IDS_IPCONFIG_GROUP), new QGroupBox(this));
  auto* grid = new QGridLayout(group);
  grid->addWidget(AddControl(static_cast<int>(IDS_IPCONFIG_ADDRESS), new QLabel(group)), 0, 0);
  auto* server = AddControl(IDC_SERVER, new QLineEdit(group));
  grid->addWidget(server, 1, 0);
  grid->addWidget(AddControl(static_cast<int>(IDS_IPCONFIG_PORT), new QLabel(group)), 2, 0);
  m_portEdit = AddControl(IDC_PORT, new CFilteredEdit(group));
  m_portEdit->setMaximumWidth(90);
  grid->addWidget(m_portEdit, 3, 0, Qt::AlignLeft);
  Body()->addWidget(group);
  Body()->addStretch(1);
  // Every change of either edit decides about Next.
  connect(server, &QLineEdit::textChanged, this, [this] { UpdateNextButton(); });
  connect(m_portEdit, &QLineEdit::textChanged, this, [this] { UpdateNextButton(); });
}

bool CIPConfigPage::OnInitDialog() {
  CInstallPage::OnInitDialog();
  // Five digits at most keep the number far inside an int. They still allow 99999, which the
  // connection check has to turn down.
  m_portEdit->SetMaxChars(5);
  m_portEdit->SetAllowedChars("0123456789");
  // This fires textChanged, but UpdateNextButton ignores it while another page is active.
  SetDlgItemText(IDC_PORT, kDefaultPort);
  return true;
}

void CIPConfigPage::OnSetActive() {
  // Entering the page changes no edit, so no signal comes and an empty address has to turn Next
  // off here.
  if (GetDlgItemText(IDC_SERVER).empty()) Sheet().EnableDlgItem(CInstallSheet::ID_WIZNEXT, false);
}

void CIPConfigPage::UpdateNextButton() {
  // Next is shared by the pages, so a change made while this one is in the background must not
  // switch it.
  if (Sheet().GetActivePage() != this) return;
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZNEXT,
                        IPConfigNextEnabled(GetDlgItemText(IDC_SERVER), GetDlgItemText(IDC_PORT)));
}

std::intptr_t CIPConfigPage::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == WM_FILTEREDEDIT_CHANGED) {
    UpdateNextButton();
    return 0;
  }
  return CInstallPage::OnMessage(message, wParam, lParam);
}

bool CIPConfigPage::OnWizardNext() {
  const std::string server = GetDlgItemText(IDC_SERVER);
  const std::string port = GetDlgItemText(IDC_PORT);
  // The check blocks in its dialog. Until it succeeds the installer keeps its former server and
  // port.
  if (!CheckConnection(server, PortNumber(port))) return false;
  Installer().SetServer(server);
  Installer().SetPort(port);
  return true;
}

bool CIPConfigPage::CheckConnection(const std::string& server, int port) {
  CIPCheckDlg check(&Sheet(), Sheet().GetLanguage() == "DE" ? "DE" : "EN");
  check.GetSocketTest().SetAddress(server);
  check.GetSocketTest().SetPort(port);
  // Every result other than kReached counts as a failure and brings the warning.
  if (check.DoModal() == CIPCheckDlg::kReached) return true;
  platform::ShowMessageBox(&Sheet(), Text(IDS_IPCHECK_FAILED), Text(IDS_IPCHECK_CAPTION),
                           platform::MB_OK | platform::MB_ICONWARNING);
  return false;
}

// ------------------------------------------------------------------ web directory

CWebDirPage::CWebDirPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kWebDir, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_WEBDIR_TEXT), TextLabel(this)));
  auto* group = AddControl(static_cast<int>(IDS_WEBDIR_GROUP), new QGroupBox(this));
  auto* grid = new QGridLayout(group);
  grid->addWidget(AddControl(static_cast<int>(IDS_WEBDIR_LABEL), new QLabel(group)), 0, 0);
  grid->addWidget(AddControl(IDC_SITES, new QComboBox(group)), 1, 0);
  Body()->addWidget(group);
  auto* address = AddControl(static_cast<int>(IDS_WEBDIR_ADDRESS_GROUP), new QGroupBox(this));
  auto* addressGrid = new QGridLayout(address);
  addressGrid->addWidget(AddControl(static_cast<int>(IDS_WEBDIR_ADDRESS_LABEL), new QLabel(address)), 0, 0);
  addressGrid->addWidget(AddControl(IDC_ADDRESS, new QLineEdit(address)), 1, 0);
  Body()->addWidget(address);
  Body()->addStretch(1);
}

bool CWebDirPage::OnInitDialog() {
  CInstallPage::OnInitDialog();
  SetDlgItemText(IDC_ADDRESS, MachineHostName());
  return true;
}

void CWebDirPage::OnSetActive() {
  auto* combo = GetDlgItemAs<QComboBox>(IDC_SITES);
  // The list is read anew at each visit, which also puts the selection back to the first site.
  combo->clear();
  m_sites.clear();
  // A failed query and an empty list get the same warning. The page stays usable: with no entry
  // the index is -1 and the installer is given an empty site.
  if (!Installer().ListWebSites(m_sites) || m_sites.empty()) {
    platform::ShowMessageBox(&Sheet(), Text(IDS_NO_WEB_SITE), Text(IDS_ERROR_CAPTION),
                             platform::MB_OK | platform::MB_ICONWARNING);
  }
  // The entries show site and virtual directory, while m_sites keeps the bare names. Both must
  // have the same order, since the index chosen in the box picks the name later.
  for (const std::string& site : m_sites)
    combo->addItem(platform::ToQString(site + "\\" + CServerInstaller::kVirtualDirectoryName));
  m_selected = 0;
  combo->setCurrentIndex(m_sites.empty() ? -1 : 0);
}

bool CWebDirPage::OnWizardNext() {
  // Without an address the users reach, the pages and the quick search for
  // download would point every workstation at itself.
  const std::string address = GetDlgItemText(IDC_ADDRESS);
  // A host name with or without a port passes; a scheme in front or a path behind is refused.
  if (!IsUsersAddress(address)) {
    platform::ShowMessageBox(&Sheet(), Text(IDS_ADDRESS_INVALID), Text(IDS_ADDRESS_INVALID_CAPTION),
                             platform::MB_OK | platform::MB_ICONWARNING);
    if (QWidget* edit = GetDlgItem(IDC_ADDRESS)) edit->setFocus();
    return false;
  }
  // This is the same value the IP page sets. The two do not collide, since the page list of an
  // edition holds at most one of them.
  Installer().SetServer(address);
  m_selected = GetDlgItemAs<QComboBox>(IDC_SITES)->currentIndex();
  // The installation makes the virtual directory there; a cancel before it
  // leaves nothing on the web server.
  Installer().SetWebSite(m_selected >= 0 && m_selected < static_cast<int>(m_sites.size())
                             ? m_sites[static_cast<std::size_t>(m_selected)]
                             : std::string());
  return true;
}

// ------------------------------------------------------------------ user data

CUserDataPage::CUserDataPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kUserData, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_USERDATA_TEXT), TextLabel(this)));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  // Labels and edits are paired by position: the same index gives one row, so both arrays must
  // keep the same order.
  const int labels[] = {static_cast<int>(IDS_USERDATA_NAME), static_cast<int>(IDS_USERDATA_EMAIL),
                        static_cast<int>(IDS_USERDATA_PHONE)};
  const int edits[] = {IDC_NAME, IDC_EMAIL, IDC_PHONE};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(AddControl(labels[row], new QLabel(this)), row, 0);
    grid->addWidget(AddControl(edits[row], new QLineEdit(this)), row, 1);
  }
  grid->setColumnStretch(1, 1);
  Body()->addLayout(grid);
  Body()->addStretch(1);
}

bool CUserDataPage::OnWizardNext() {
  const std::string name = GetDlgItemText(IDC_NAME);
  const std::string email = GetDlgItemText(IDC_EMAIL);
  const std::string phone = GetDlgItemText(IDC_PHONE);
  // The three values are handed over together or not at all, so a refused entry leaves the
  // installer's contact as it was.
  if (!ContactComplete(name, email, phone)) {
    platform::ShowMessageBox(&Sheet(), Text(IDS_CONTACT_MISSING), Text(IDS_CONTACT_MISSING_CAPTION),
                             platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  Installer().SetContactName(name);
  Installer().SetContactEMail(email);
  Installer().SetContactPhone(phone);
  return true;
}

// ------------------------------------------------------------------ start

CStartInstallPage::CStartInstallPage(CInstallSheet& sheet)
    : CInstallPage(kTemplateId, SetupPage::kStartInstall, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_START_TEXT), TextLabel(this)));
  Body()->addStretch(1);
}

// ------------------------------------------------------------------ progress

CProgressPage::CProgressPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kProgress, sheet) {
  Body()->addWidget(AddControl(static_cast<int>(IDS_PROGRESS_TEXT), TextLabel(this)));
  auto* group = AddControl(static_cast<int>(IDS_PROGRESS_GROUP), new QGroupBox(this));
  auto* grid = new QGridLayout(group);
  m_bar = AddControl(IDC_PROGRESS, new QProgressBar(group));
  m_bar->setRange(1, 100);
  m_bar->setValue(1);
  m_bar->setTextVisible(false);
  grid->addWidget(m_bar, 0, 0, 1, 2);
  grid->addWidget(AddControl(static_cast<int>(IDS_PROGRESS_STEP), new QLabel(group)), 1, 0, Qt::AlignTop);
  auto* status = AddControl(IDC_STATUS, TextLabel(group));
  status->setMinimumHeight(status->fontMetrics().height() * 2);
  grid->addWidget(status, 1, 1);
  grid->setColumnStretch(1, 1);
  Body()->addWidget(group);
  Body()->addStretch(1);
}

CProgressPage::~CProgressPage() = default;

void CProgressPage::OnSetActive() {
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZNEXT, false);
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZBACK, false);
  // The run starts from a timer, so this call returns and the page can be drawn first.
  SetTimer(kStartTimer, kStartDelayMs);
}

void CProgressPage::OnTimer(std::uintptr_t id) {
  if (id != kStartTimer) return;
  // A timer repeats until it is killed; a second tick would start a second run.
  KillTimer(kStartTimer);
  m_bar->setRange(1, 100);
  // Interface, notify window and flag are set before the thread starts, as the worker may call
  // back at once and AbandonInstallation waits for the flag.
  Installer().SetUserInterface(this);
  Installer().SetNotifyWindow(this);
  m_endReceived = false;
  if (!Installer().StartRunThread()) {
    platform::ShowMessageBox(&Sheet(), "CreateThread failed.", "main", platform::MB_OK);
    return;
  }
  // The end message waits in this thread's queue until the function returns, so OnMessage cannot
  // clear the state before it is set.
  SetWorkerRunning(true);
  Sheet().SetInstallationRan();
  Sheet().EnableDlgItem(CInstallSheet::ID_HELP, false);
}

std::intptr_t CProgressPage::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message != CServerInstaller::kInstallEndedMessage) return CInstallPage::OnMessage(message, wParam, lParam);
  // The run posts this as its last act: its thread ends right away.
  Installer().WaitRunThread();
  SetWorkerRunning(false);
  m_endReceived = true;
  // AbandonInstallation waits for m_endReceived and nothing else; the wizard is already being
  // left, so no page is changed.
  if (m_abandoned) return 1;
  // With wParam 1 and lParam 0 the finished page reports success, with 0 and 0 failure. With 0 and
  // 1 the wizard closes as cancelled.
  const ProgressEnd end = DecideProgressEnd(wParam, lParam);
  if (end.endWizard) {
    Sheet().EndWizard(platform::IDCANCEL);
    return 1;
  }
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZNEXT, true);
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZBACK, true);
  Sheet().EnableDlgItem(CInstallSheet::ID_HELP, true);
  // The result has to be stored before the page changes, since the finished page reads it as it
  // becomes active. That page also hides the Back and Next enabled above.
  Sheet().SetInstallationFailed(end.failed);
  Sheet().SetActivePage(Sheet().GetPageIndex(this) + 1);
  return 1;
}

void CProgressPage::SetProgressPosition(int position) {
  auto apply = [this, position] {
    m_bar->setValue(position);
    m_bar->repaint();
  };
  if (OnWindowThread(this)) {
    apply();
  } else {
    // With the page as context Qt drops the queued call if the page is destroyed first. The worker
    // does not wait for it.
    QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
  }
}

void CProgressPage::SetStatusText(const std::string& text) {
  auto apply = [this, text] {
    SetDlgItemText(IDC_STATUS, text);
    if (QWidget* status = GetDlgItem(IDC_STATUS)) status->repaint();
  };
  if (OnWindowThread(this)) {
    apply();
  } else {
    QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
  }
}

int CProgressPage::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  // On the window's own thread the box is shown directly. Queueing it there and waiting would
  // block the very loop that has to run it.
  if (OnWindowThread(this)) return platform::ShowMessageBox(&Sheet(), text, caption, type);
  // The worker waits for the answer; when the page goes before the call
  // ran, the dropped call breaks the promise and the answer is Cancel.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  QMetaObject::invokeMethod(
      this,
      [this, answer, text, caption, type] {
        // The flag is read when the call runs, so a question queued before the wizard was
        // abandoned is answered with Cancel as well.
        answer->set_value(m_abandoned ? platform::IDCANCEL : platform::ShowMessageBox(&Sheet(), text, caption, type));
      },
      Qt::QueuedConnection);
  // The worker gives up its share of the promise, leaving the queued call as the owner. If it kept
  // its share, a dropped call would not break the promise and get() would wait without end.
  answer.reset();
  try {
    return result.get();
  } catch (const std::future_error&) {
    return platform::IDCANCEL;
  }
}

void CProgressPage::OpenUrl(const std::string& url) {
  if (OnWindowThread(this)) {
    platform::ShellOpen(url);
  } else {
    QMetaObject::invokeMethod(
        this, [url] { platform::ShellOpen(url); }, Qt::QueuedConnection);
  }
}

// Call this on the window's thread while a run is under way; without one no end message would come
// and the loop would not end. The flag is set first, so that questions from now on get Cancel.
void CProgressPage::AbandonInstallation() {
  m_abandoned = true;
  // Cancel comes before the resume, so a run that was paused finds it when it goes on.
  Installer().Cancel();
  Installer().ResumeRun();
  // Its calls are answered (without showing anything) until its end
  // message arrives.
  while (!m_endReceived) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// ------------------------------------------------------------------ finished

CFinishedPage::CFinishedPage(CInstallSheet& sheet) : CInstallPage(kTemplateId, SetupPage::kFinished, sheet) {
  Body()->addWidget(AddControl(IDC_SUCCESS, TextLabel(this)));
  Body()->addWidget(AddControl(IDC_FAILURE, TextLabel(this)));
  Body()->addWidget(AddControl(IDC_INTRANET, TextLabel(this)));
  Body()->addStretch(1);
  Body()->addWidget(AddControl(IDC_START, new QCheckBox(this)));
}

void CFinishedPage::SetTexts() {
  CInstallPage::SetTexts();
  if (Installer().GetEdition() == CServerInstaller::kIntranet) {
    std::string text;
    FormatPrintfRuntime(Text(IDS_INTRANET_SUCCESS), text, Installer().GetServer());
    SetDlgItemText(IDC_INTRANET, text);
  }
  SetFailureText();
}

void CFinishedPage::SetFailureText() {
  // The log named only when there is one; a link (or anything but a file)
  // in its place, which the installation does not write to, is named too.
  const std::string log = Installer().GetPath();
  std::error_code ec;
  // symlink_status does not follow links, so a link to a file is no regular file but exists, and
  // takes the second text. An empty path gets a default status, which neither test accepts, and
  // ends at the text without a log. The error code keeps a failed lookup from throwing.
  const std::filesystem::file_status status =
      log.empty() ? std::filesystem::file_status() : std::filesystem::symlink_status(platform::PathForReading(log), ec);
  std::string text;
  if (std::filesystem::is_regular_file(status)) {
    FormatPrintfRuntime(Text(IDS_FINISHED_FAILURE_LOG), text, installer_paths::RecordText(log));
  } else if (std::filesystem::exists(status)) {
    FormatPrintfRuntime(Text(IDS_FINISHED_FAILURE_LOG_REFUSED), text, installer_paths::RecordText(log));
  } else {
    text = Text(IDS_FINISHED_FAILURE_NO_LOG);
  }
  // The uninstaller the failed run left (CUninstallerEntry::LeaveAfterFailedRun).
  const std::string folder = Installer().GetInstallFolder();
  const std::filesystem::path uninstaller =
      folder.empty() ? std::filesystem::path()
                     : installer_paths::ProgramPath(installer_paths::Join(folder, "Server\\Uninstall.exe"));
  // Added to whichever text was chosen above. A link in the uninstaller's place is not named, as
  // the status is that of the link itself.
  if (!uninstaller.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(uninstaller, ec))) {
    std::string left;
    FormatPrintfRuntime(Text(IDS_FINISHED_FAILURE_UNINSTALLER), left, platform::NativeTo1252(uninstaller));
    text += left;
  }
  SetDlgItemText(IDC_FAILURE, text);
}

void CFinishedPage::OnSetActive() {
  // After the run there is no way back and nothing to cancel, so of these four buttons Finish is
  // the one left.
  Sheet().ShowDlgItem(CInstallSheet::ID_WIZBACK, false);
  Sheet().ShowDlgItem(CInstallSheet::ID_WIZNEXT, false);
  Sheet().ShowDlgItem(platform::IDCANCEL, false);
  Sheet().ShowDlgItem(CInstallSheet::ID_WIZFINISH, true);
  Sheet().EnableDlgItem(CInstallSheet::ID_WIZFINISH, true);
  const FinishedView view = DecideFinishedView(Installer().GetEdition(), Sheet().IsInstallationFailed(),
                                               Installer().GetStartTarget(), setup::DesktopUser().has_value());
  ShowDlgItem(IDC_SUCCESS, view.successText);
  ShowDlgItem(IDC_FAILURE, view.failureText);
  // Written again because the log and the uninstaller may have appeared since SetTexts ran.
  SetFailureText();
  ShowDlgItem(IDC_INTRANET, view.intranetText);
  ShowDlgItem(IDC_START, view.startBoxVisible);
  // The check is set along with the visibility, because OnWizardFinish looks at the check alone: a
  // hidden box must not stay checked.
  CheckDlgButton(IDC_START, view.startBoxChecked ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  if (view.clientSetupNote) {
    std::string text;
    const std::string serverFolder = installer_paths::Join(Installer().GetInstallFolder(), "Server\\");
    FormatPrintfRuntime(Text(IDS_CLIENT_SETUP_NOTE), text, serverFolder);
    platform::ShowMessageBox(&Sheet(), text, Text(IDS_CLIENT_SETUP_NOTE_CAPTION),
                             platform::MB_OK | platform::MB_ICONWARNING);
  }
}

bool CFinishedPage::OnWizardFinish() {
  if (IsDlgButtonChecked(IDC_START) != platform::BST_CHECKED) return true;
  const std::string target = Installer().GetStartTarget();
  if (target.empty()) return true;
  // What is started runs as the user at the desktop, never as root (whose
  // profile would get the settings); without him nothing is started.
  const std::optional<setup::CDesktopUser> user = setup::DesktopUser();
  if (!user) return true;
  // The client program is started; the intranet's address goes to the browser.
  const std::filesystem::path program = platform::PathForReading(target);
  std::error_code ec;
  // A target beginning with http is handed to the desktop's opener. Another one is started as a
  // program, in its own folder, provided it is an existing file; if not, it is tried through the
  // opener too.
  if (target.rfind("http", 0) != 0 && std::filesystem::is_regular_file(program, ec)) {
    setup::StartDetachedAs(*user, {program.string()}, program.parent_path());
  } else if (const std::optional<std::string> argument = platform::ShellOpenArgument(target)) {
    const QString opener =
        QStandardPaths::findExecutable(QString::fromStdString(platform::ShellOpenProgram()));
    if (!opener.isEmpty()) setup::StartDetachedAs(*user, {opener.toStdString(), *argument});
  }
  return true;
}
