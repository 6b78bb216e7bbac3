/*
 * Builds the wizard's window and the frame shared by its pages, and moves the user from page to
 * page. The sheet creates the pages once and keeps the current path in m_pages, which BuildPages
 * refills for an edition and m_active indexes. A button press reaches the sheet's OnCommand, which
 * asks the active page's hook and moves through SetActivePage if the hook agrees; that call resets
 * the buttons, initialises the page on first use and then lets it adjust them. Texts are loaded
 * through the sheet in its current language, so a language switch changes the sheet first and then
 * the page's texts. Cancelling is decided by the active page, because a running installation has
 * to be suspended or ended first.
 */
#include "setup/server/wizard/InstallSheet.h"

#include <utility>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/desktop/HoverBitmapButton.h"
#include "foundation/LanguageSupport.h"
#include "platform/fs/WinPath.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiText.h"
#include "setup/server/Artwork.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/WizardStrings.h"
#include "setup/server/wizard/InstallPages.h"

namespace {

// One browser function shared by the pages, empty until SetFolderBrowser fills it; while it is
// empty, BrowseForFolder shows the Qt dialog.
CInstallPage::FolderBrowser& Browser() {
  static CInstallPage::FolderBrowser browser;
  return browser;
}

// The label is fixed to the picture's size, so the layouts around it can't stretch or squeeze it.
// The parent owns it.
QLabel* PictureLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  const QPixmap picture = platform::LoadBitmap(name);
  label->setPixmap(picture);
  label->setFixedSize(picture.size());
  return label;
}

}  // namespace

// ------------------------------------------------------------------ page

CInstallPage::CInstallPage(int templateId, SetupPage kind, CInstallSheet& sheet)
    : CDialog(templateId, nullptr), m_kind(kind), m_sheet(sheet) {
  // A page is a part of the sheet, not a window of its own.
  setWindowFlags(Qt::Widget);
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* side = PictureLabel(this, serversetup_art::RES_144);
  root->addWidget(side, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  right->addWidget(PictureLabel(this, serversetup_art::RES_135));
  // Stays empty here and takes the space between the top picture and the footer, through its
  // stretch of 1.
  m_body = new QVBoxLayout;
  m_body->setContentsMargins(18, 14, 18, 8);
  m_body->setSpacing(10);
  right->addLayout(m_body, 1);
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(18, 0, 12, 10);
  footer->setSpacing(4);
  footer->addWidget(AddControl(IDC_PAGE_LABEL, new QLabel(this)));
  footer->addWidget(AddControl(IDC_PAGE_NUMBER, new QLabel(this)));
  footer->addWidget(AddControl(IDC_OF_LABEL, new QLabel(this)));
  footer->addWidget(AddControl(IDC_PAGE_COUNT, new QLabel(this)));
  footer->addStretch(1);
  m_languageButton = AddControl(IDC_SWITCH_LANGUAGE, new CHoverBitmapButton(serversetup_art::SWITCHLANGUAGE, this));
  m_languageButton->SetHoverCursor(platform::LoadCursor(platform::IDC_HAND_CURSOR));
  // Its pictures size the button, so the page is laid out with them.
  m_languageButton->AutoLoad();
  footer->addWidget(m_languageButton);
  right->addLayout(footer);
  root->addLayout(right, 1);
  // Keeps the page at least as tall as the side picture, which has a fixed size and would
  // otherwise be cut off.
  setMinimumHeight(side->height());
}

CServerInstaller& CInstallPage::Installer() const { return m_sheet.Installer(); }

std::string CInstallPage::Text(std::uint32_t id) const { return m_sheet.LoadText(id); }

// SetActivePage calls this at the page's first activation, when the page is already in m_pages, so
// SetTexts can look up its number.
bool CInstallPage::OnInitDialog() {
  CDialog::OnInitDialog();
  m_initialised = true;
  SetTexts();
  return true;
}

// Runs at initialisation and again after a language switch, so it must be repeatable. It also
// labels the sheet's own buttons, which the pages share.
void CInstallPage::SetTexts() {
  m_languageButton->setToolTip(platform::ToQString(Text(IDS_SWITCH_LANGUAGE_TIP)));
  m_sheet.SetDlgItemTextById(CInstallSheet::ID_WIZNEXT, IDS_BUTTON_NEXT);
  m_sheet.SetDlgItemTextById(CInstallSheet::ID_WIZBACK, IDS_BUTTON_BACK);
  m_sheet.SetDlgItemTextById(platform::IDCANCEL, IDS_BUTTON_CANCEL);
  m_sheet.SetDlgItemTextById(CInstallSheet::ID_HELP, IDS_BUTTON_HELP);
  m_sheet.SetDlgItemTextById(CInstallSheet::ID_WIZFINISH, IDS_BUTTON_FINISH);
  m_sheet.SetItemText(GetDlgItem(IDC_PAGE_LABEL), IDS_PAGE_LABEL);
  m_sheet.SetItemText(GetDlgItem(IDC_OF_LABEL), IDS_PAGE_OF_LABEL);
  // Controls whose id lies between kFirstTextId and kLastTextId use that id as their string id
  // too, so a new fixed text needs no line here. Where the string is empty, the control keeps its
  // present text.
  for (QWidget* child : findChildren<QWidget*>()) {
    const int id = platform::GetDlgCtrlID(child);
    if (id >= kFirstTextId && id <= kLastTextId) m_sheet.SetItemText(child, static_cast<std::uint32_t>(id));
  }
  // The index counts from 0 and the label from 1: the third page has index 2 and shows "3".
  SetDlgItemText(IDC_PAGE_NUMBER, std::to_string(m_sheet.GetPageIndex(this) + 1));
  SetDlgItemText(IDC_PAGE_COUNT, std::to_string(m_sheet.GetPageCount()));
  m_sheet.ShowDlgItem(CInstallSheet::ID_HELP, false);
}

// A page may have disabled Next while its entries were incomplete; going back enables it again.
bool CInstallPage::OnWizardBack() {
  m_sheet.EnableDlgItem(CInstallSheet::ID_WIZNEXT, true);
  return true;
}

void CInstallPage::OnQueryCancel() {
  const std::string question = Text(IDS_CANCEL_QUESTION);
  const std::string caption = Text(IDS_CANCEL_CAPTION);
  const bool lastPage = m_sheet.IsLastPage(this);
  // The installation waits while the question is open.
  const bool running = m_workerRunning;
  // `running` is read once and used for the suspension, the decision and the resumes below. The
  // question box handles events while it is open, so reading m_workerRunning again could give a
  // different answer and leave the run suspended.
  if (running) Installer().SuspendRun();
  bool yes = false;
  if (CancelNeedsQuestion(lastPage)) {
    yes = platform::ShowMessageBox(&m_sheet, question, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
          platform::IDYES;
  }
  switch (DecideCancel(lastPage, running, yes)) {
    case CancelOutcome::kEndWizardOk:
      // A suspended run must be released before the sheet closes, or its worker could not get to
      // its end.
      if (running) Installer().ResumeRun();
      m_sheet.EndWizard(platform::IDOK);
      break;
    case CancelOutcome::kEndWizardCancel:
      m_sheet.EndWizard(platform::IDCANCEL);
      break;
    case CancelOutcome::kCancelInstallation:
      // The run ends its current step and reports back; the sheet stays
      // until then.
      Installer().Cancel();
      // Resumed after Cancel, so that the worker finds the cancellation when it wakes instead of
      // carrying on with the installation.
      Installer().ResumeRun();
      break;
    case CancelOutcome::kStay:
      if (running) Installer().ResumeRun();
      break;
  }
}

// Returns the chosen folder in code page 1252 with a trailing '/', or an empty string when the
// user cancels. For example, "/srv/data" comes back as "/srv/data/". The result of a function set
// with SetFolderBrowser is passed on unchanged.
std::string CInstallPage::BrowseForFolder(const std::string& start) {
  if (Browser()) return Browser()(&m_sheet, start);
  const QString chosen = QFileDialog::getExistingDirectory(
      &m_sheet, QString(), QString::fromStdString(platform::PathForReading(start).string()), QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return {};
  std::string folder = platform::NativeTo1252(std::filesystem::path(chosen.toStdString()));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Applies to all pages at once; an empty function brings the Qt dialog back.
void CInstallPage::SetFolderBrowser(FolderBrowser browser) { Browser() = std::move(browser); }

void CInstallPage::OnCommand(int id) {
  if (id == IDC_SWITCH_LANGUAGE) {
    // The sheet switches first, because SetTexts loads its strings in the sheet's current
    // language.
    m_sheet.ToggleLanguage();
    SetTexts();
    return;
  }
  // OK and Cancel are the sheet's, never the page's own end.
}

void CInstallPage::keyPressEvent(QKeyEvent* event) {
  // Not the dialog's handling: Enter and Escape go up to the sheet.
  event->ignore();
}

// ------------------------------------------------------------------ sheet

CInstallSheet::CInstallSheet(CServerInstaller& installer, QWidget* parent)
    : CDialog(0, parent), m_installer(installer) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 10);
  layout->setSpacing(8);
  m_stack = new QStackedWidget(this);
  layout->addWidget(m_stack, 1);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 0);
  buttons->setSpacing(6);
  auto button = [this](int id) {
    auto* b = AddControl(id, new QPushButton(this));
    // In a dialog, Qt makes push buttons auto-default, so Enter would press the focused one.
    // Without that, Enter is left to OnOK, which picks Next or Finish.
    b->setAutoDefault(false);
    b->setMinimumWidth(96);
    return b;
  };
  buttons->addWidget(button(ID_HELP));
  buttons->addStretch(1);
  buttons->addWidget(button(ID_WIZBACK));
  buttons->addWidget(button(ID_WIZNEXT));
  buttons->addWidget(button(ID_WIZFINISH));
  buttons->addSpacing(8);
  buttons->addWidget(button(platform::IDCANCEL));
  layout->addLayout(buttons);

  // All pages are created now, including those an edition leaves out. BuildPages then only
  // rearranges them, and what the user entered on a page survives a new list.
  m_welcome = new CWelcomePage(*this);
  m_sysReq = new CSysReqPage(*this);
  m_licAgr = new CLicAgrPage(*this);
  m_update = new CUpdatePage(*this);
  m_destination = new CDestinationPage(*this);
  m_ipConfig = new CIPConfigPage(*this);
  m_webDir = new CWebDirPage(*this);
  m_userData = new CUserDataPage(*this);
  m_startInstall = new CStartInstallPage(*this);
  m_progress = new CProgressPage(*this);
  m_finished = new CFinishedPage(*this);
  for (CInstallPage* page : {static_cast<CInstallPage*>(m_welcome), static_cast<CInstallPage*>(m_sysReq),
                             static_cast<CInstallPage*>(m_licAgr), static_cast<CInstallPage*>(m_update),
                             static_cast<CInstallPage*>(m_destination), static_cast<CInstallPage*>(m_ipConfig),
                             static_cast<CInstallPage*>(m_webDir), static_cast<CInstallPage*>(m_userData),
                             static_cast<CInstallPage*>(m_startInstall), static_cast<CInstallPage*>(m_progress),
                             static_cast<CInstallPage*>(m_finished)}) {
    // The pages were created without a parent; from here the sheet owns them. They are hidden
    // because a child outside the stack would otherwise appear on top of the sheet.
    page->setParent(this);
    page->hide();
  }
  // Until BuildPages succeeds, the welcome page is the whole path.
  m_pages.push_back(m_welcome);
  m_stack->addWidget(m_welcome);
  // Every installer message shows over the sheet, also before the run.
  m_installer.SetUserInterface(m_progress);
  m_installer.SetLanguage(m_language);
  platform::SetQtTextsLanguage(m_language);
  SetWindowText(LoadText(IDS_SHEET_CAPTION));
}

CInstallSheet::~CInstallSheet() {
  // Must come first: the worker reports to the progress page, which is deleted with the sheet's
  // other children after this body. The installer is only referenced and can outlive the sheet, so
  // its pointers to the sheet's objects are cleared next.
  if (m_progress->IsWorkerRunning()) m_progress->AbandonInstallation();
  m_installer.SetUserInterface(nullptr);
  m_installer.SetNotifyWindow(nullptr);
}

CInstallPage* CInstallSheet::PageOf(SetupPage kind) const {
  switch (kind) {
    case SetupPage::kWelcome:
      return m_welcome;
    case SetupPage::kSysReq:
      return m_sysReq;
    case SetupPage::kLicAgr:
      return m_licAgr;
    case SetupPage::kUpdate:
      return m_update;
    case SetupPage::kDestination:
      return m_destination;
    case SetupPage::kIPConfig:
      return m_ipConfig;
    case SetupPage::kWebDir:
      return m_webDir;
    case SetupPage::kUserData:
      return m_userData;
    case SetupPage::kStartInstall:
      return m_startInstall;
    case SetupPage::kProgress:
      return m_progress;
    case SetupPage::kFinished:
      return m_finished;
  }
  return nullptr;
}

// Replaces everything after the first page with the pages of `edition`. m_active is left as it is,
// so call this while the first page is active. On false, only the first page remains in the list.
bool CInstallSheet::BuildPages(std::uint16_t edition) {
  while (m_pages.size() > 1) {
    m_stack->removeWidget(m_pages.back());
    // QStackedWidget stays the parent of a widget it removes, so the page is handed back to the
    // sheet and hidden.
    m_pages.back()->setParent(this);
    m_pages.back()->hide();
    m_pages.pop_back();
  }
  const std::optional<std::vector<SetupPage>> list = SetupPageList(edition, m_installer.IsUpdate());
  if (!list) return false;
  // Starts at 1 because the list's first entry stands for the welcome page, which was kept above:
  // a list of nine entries adds eight pages.
  for (std::size_t i = 1; i < list->size(); ++i) {
    CInstallPage* page = PageOf((*list)[i]);
    m_pages.push_back(page);
    m_stack->addWidget(page);
  }
  return true;
}

// Unlike SetLanguage alone, this also tells the installer, so its messages follow the pages'
// language.
void CInstallSheet::ToggleLanguage() {
  SetLanguage(ToggledLanguage(m_language));
  m_installer.SetLanguage(m_language);
}

void CInstallSheet::SetLanguage(std::string code) {
  m_language = std::move(code);
  platform::SetQtTextsLanguage(m_language);
}

std::string CInstallSheet::LoadText(std::uint32_t id) const {
  return CLanguageSupport().LoadStringForLanguage(id, m_language);
}

void CInstallSheet::SetItemText(QWidget* control, std::uint32_t stringId) {
  if (control == nullptr) return;
  const std::string text = LoadText(stringId);
  // An empty string leaves the control's text alone, so a text missing in one language does not
  // blank the control.
  if (!text.empty()) platform::SetControlText(control, text);
}

void CInstallSheet::SetDlgItemTextById(int controlId, std::uint32_t stringId) {
  SetItemText(GetDlgItem(controlId), stringId);
}

// Returns null outside the list; SetActivePage relies on this to refuse a step past either end.
CInstallPage* CInstallSheet::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<std::size_t>(index)];
}

int CInstallSheet::GetPageIndex(const CInstallPage* page) const {
  for (std::size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i] == page) return static_cast<int>(i);
  return -1;
}

// Judged by the current list, so the welcome page counts as last while it is the only one.
bool CInstallSheet::IsLastPage(const CInstallPage* page) const { return !m_pages.empty() && m_pages.back() == page; }

// The order matters: the old page is left before m_active changes, and the buttons are reset
// before OnSetActive, so that the new page's own changes to them last. A bad index returns false
// and changes nothing.
bool CInstallSheet::SetActivePage(int index) {
  CInstallPage* page = GetPage(index);
  if (page == nullptr) return false;
  if (CInstallPage* old = GetActivePage(); old != nullptr && old != page) old->OnKillActive();
  m_active = index;
  m_stack->setCurrentWidget(page);
  // The buttons' state at every activation; the page changes it.
  ShowDlgItem(ID_WIZBACK, true);
  EnableDlgItem(ID_WIZBACK, index > 0);
  ShowDlgItem(ID_WIZNEXT, true);
  EnableDlgItem(ID_WIZNEXT, true);
  ShowDlgItem(ID_WIZFINISH, false);
  ShowDlgItem(platform::IDCANCEL, true);
  EnableDlgItem(platform::IDCANCEL, true);
  if (!page->IsInitialised()) page->OnInitDialog();
  page->OnSetActive();
  // The keyboard starts on the page's entry, else on the way on.
  QWidget* focus = page->FirstFocusId() != 0 ? page->GetDlgItem(page->FirstFocusId()) : nullptr;
  // Each round tests the current candidate and, if it is hidden or disabled, takes the next id.
  // With no usable entry field and Next disabled, Finish is tried, then Cancel, which is taken
  // untested. isHidden is used because isVisible would be false for every control while the sheet
  // itself is not yet shown.
  for (int id : {ID_WIZNEXT, ID_WIZFINISH, static_cast<int>(platform::IDCANCEL)}) {
    if (focus != nullptr && !focus->isHidden() && focus->isEnabled()) break;
    focus = GetDlgItem(id);
  }
  if (focus != nullptr) focus->setFocus(Qt::OtherFocusReason);
  return true;
}

// True means the button could be pressed, not that the wizard moved: a page may still refuse the
// step.
bool CInstallSheet::PressButton(int id) {
  QWidget* button = GetDlgItem(id);
  if (button == nullptr || button->isHidden() || !button->isEnabled()) return false;
  OnCommand(id);
  return true;
}

void CInstallSheet::EndWizard(int result) { EndDialog(result); }

bool CInstallSheet::OnInitDialog() {
  CDialog::OnInitDialog();
  SetActivePage(0);
  SetTimer(kFrontTimer, 100);
  return true;
}

void CInstallSheet::OnTimer(std::uintptr_t id) {
  if (id != kFrontTimer) return;
  // The timer repeats until killed; the sheet should come to the front just once after it opens.
  KillTimer(kFrontTimer);
  raise();
  activateWindow();
}

void CInstallSheet::OnOK() {
  // Finish is tried only when Next can't be pressed. If Next is pressed and the page refuses,
  // nothing more happens.
  if (!PressButton(ID_WIZNEXT)) PressButton(ID_WIZFINISH);
}

void CInstallSheet::OnCancel() {
  if (CInstallPage* page = GetActivePage()) {
    page->OnQueryCancel();
  } else {
    EndWizard(platform::IDCANCEL);
  }
}

void CInstallSheet::OnCommand(int id) {
  CInstallPage* page = GetActivePage();
  if (page == nullptr) return;
  switch (id) {
    case ID_WIZNEXT:
      // m_active is read after the hook has run, so a hook may rebuild the page list first. On the
      // last page the index is out of range and SetActivePage leaves things as they are.
      if (page->OnWizardNext()) SetActivePage(m_active + 1);
      break;
    case ID_WIZBACK:
      if (page->OnWizardBack()) SetActivePage(m_active - 1);
      break;
    case ID_WIZFINISH:
      if (page->OnWizardFinish()) EndWizard(platform::IDOK);
      break;
    case platform::IDCANCEL:
      OnCancel();
      break;
    default:
      break;
  }
}
