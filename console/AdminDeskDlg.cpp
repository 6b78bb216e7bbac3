/*
 * Builds the console's window and stands between its controls and the model. A click arrives in
 * OnCommand as a control id, opens a dialog where input is needed and ends in a model call or in
 * opening a page. The model answers through the view callbacks, above all OnStateChanged, which
 * repaints texts, switches, title and tray menu from its current state. OnInitDialog must settle
 * size, position and bus handle before it lets the model connect. Enter and Escape merely post a
 * minimise command; the window's run ends through EndConsole, called by the model, or
 * EndConsoleNow.
 */
#include "console/AdminDeskDlg.h"

#include <QCheckBox>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/desktop/AboutDialog.h"
#include "foundation/desktop/HoverBitmapButton.h"
#include "console/AdminConnectionDlg.h"
#include "console/AdminErrorDlg.h"
#include "console/AdminSetupDlgs.h"
#include "console/ConnectingDlg.h"
#include "console/ConsoleStrings.h"
#include "foundation/desktop/DialogLayout.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowMessage.h"

using namespace console;

namespace {

// The buttons whose tips also stand beside them.
constexpr int kLabelledButtons[] = {IDC_USERDICTYES, IDC_MACROSYES, IDC_IMPORT2003, IDC_IMPORTCSV,
                                    IDC_IMPORTSTAR,  IDC_IPCONFIG,  IDC_USERDATA};
// Every control with a tip.
constexpr int kTippedControls[] = {IDC_USERDICTYES,  IDC_USERDICTNO,        IDC_MACROSYES, IDC_MACROSNO,
                                   IDC_IMPORT2003,   IDC_IMPORTCSV,         IDC_IMPORTSTAR, IDC_CLIENTDEPLOY,
                                   IDC_CLIENTDEPLOY_TEXT, IDC_IPCONFIG,     IDC_USERDATA,  IDC_SWITCHLANGUAGE,
                                   IDC_UPDATE,       IDC_KELMORAD};

// Joins the button flag and the icon flag into one type value; a question with YesNo gives
// MB_YESNO | MB_ICONQUESTION. Exclamation and Warning share one icon, so the user cannot tell them
// apart.
unsigned MessageBoxType(MessageIcon icon, MessageButtons buttons) {
  unsigned type = buttons == MessageButtons::YesNo ? platform::MB_YESNO : platform::MB_OK;
  switch (icon) {
    case MessageIcon::Exclamation: type |= platform::MB_ICONWARNING; break;
    case MessageIcon::Warning: type |= platform::MB_ICONWARNING; break;
    case MessageIcon::Question: type |= platform::MB_ICONQUESTION; break;
  }
  return type;
}

}  // namespace

CAdminDeskDlg::CAdminDeskDlg(CAdminDeskApp& app, CAdminDeskTimings timings,
                             std::unique_ptr<platform::ITrayIcon> tray, QWidget* parent)
    : CTrayDialog(kTemplateId, parent, std::move(tray)), m_app(app), m_model(app, *this, timings) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
  layout->setSpacing(8);
  // The window takes the size its texts need (they change with the language).
  layout->setSizeConstraint(QLayout::SetFixedSize);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(6);
  int row = 0;
  // Puts both buttons of a switch into the same grid cell, so showing one and hiding the other
  // never moves the layout. The label is filed under buttonId, the key by which OnStateChanged and
  // GetLabelText find it; row is captured by reference, so the calls below fill the grid in their
  // order.
  const auto addRow = [&](QWidget* button, QWidget* second, int buttonId) {
    grid->addWidget(button, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (second != nullptr) grid->addWidget(second, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* label = new QLabel(this);
    label->setMinimumWidth(380);
    m_labels[buttonId] = label;
    grid->addWidget(label, row, 1);
    ++row;
  };
  const auto addSeparator = [&] { grid->addWidget(Separator(this), row++, 0, 1, 2); };

  // Each switch pair shares one place; the template shows the "YES" button.
  auto* userDicNo = AddBitmapButton(IDC_USERDICTNO, "USERDICTNO");
  // Hidden until OnStateChanged asks the model which button of the pair applies; two visible
  // buttons would overlap in their shared cell.
  userDicNo->hide();
  addRow(AddBitmapButton(IDC_USERDICTYES, "USERDICTYES"), userDicNo, IDC_USERDICTYES);
  auto* macrosNo = AddBitmapButton(IDC_MACROSNO, "MACROSNO");
  macrosNo->hide();
  addRow(AddBitmapButton(IDC_MACROSYES, "MACROSYES"), macrosNo, IDC_MACROSYES);
  addSeparator();
  addRow(AddBitmapButton(IDC_IMPORT2003, "2003"), nullptr, IDC_IMPORT2003);
  addRow(AddBitmapButton(IDC_IMPORTCSV, "CSV"), nullptr, IDC_IMPORTCSV);
  addRow(AddBitmapButton(IDC_IMPORTSTAR, "STAR"), nullptr, IDC_IMPORTSTAR);
  addSeparator();
  // This row does not use addRow, because its second column holds a push button instead of a
  // label. Both controls carry out the same command in OnCommand.
  grid->addWidget(AddBitmapButton(IDC_CLIENTDEPLOY, "CLIENTDEPLOY"), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  auto* deployText = AddControl(IDC_CLIENTDEPLOY_TEXT, new QPushButton(this));
  // In a Qt dialog an auto-default button with the focus would take Enter, which here belongs to
  // OnOK and minimises the window.
  deployText->setAutoDefault(false);
  grid->addWidget(deployText, row++, 1, Qt::AlignLeft | Qt::AlignVCenter);
  addRow(AddBitmapButton(IDC_IPCONFIG, "IPCONFIG"), nullptr, IDC_IPCONFIG);
  addRow(AddBitmapButton(IDC_USERDATA, "USERDATA"), nullptr, IDC_USERDATA);
  addSeparator();
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  layout->addWidget(AddControl(IDC_REPLACECOMPTEXTS, new QCheckBox(this)));
  auto* note = AddControl(IDC_REPLACE_NOTE, new QLabel(this));
  note->setWordWrap(true);
  note->setIndent(22);
  layout->addWidget(note);
  layout->addWidget(Separator(this));

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  auto* logo = AddBitmapButton(IDC_KELMORAD, "KELMORAD");
  logo->SetHoverCursor(platform::LoadCursor(platform::IDC_HAND_CURSOR));
  bottom->addWidget(logo);
  bottom->addStretch(1);
  bottom->addWidget(AddBitmapButton(IDC_HELP, "HELP"));
  bottom->addWidget(AddBitmapButton(IDC_SWITCHLANGUAGE, "SWITCHLANGUAGE"));
  auto* update = AddControl(IDC_UPDATE, new QPushButton(this));
  update->setAutoDefault(false);
  bottom->addWidget(update);
  auto* about = AddControl(IDC_ABOUT, new QPushButton(this));
  about->setAutoDefault(false);
  bottom->addWidget(about);
  layout->addLayout(bottom);

  const QIcon icon = platform::LoadIcon(kIconId);
  if (!icon.isNull()) setWindowIcon(icon);
}

// Both timers are stopped explicitly, as the window can go while the 100 ms foreground timer is
// still pending; EndConsole stops just the tray check.
CAdminDeskDlg::~CAdminDeskDlg() {
  KillTimer(kTrayCheckTimer);
  KillTimer(kForegroundTimer);
}

// The order matters: AutoLoad comes first, and the size the button has after it is then fixed, so
// the layout cannot stretch the picture.
CHoverBitmapButton* CAdminDeskDlg::AddBitmapButton(int id, const char* caption) {
  auto* button = AddControl(id, new CHoverBitmapButton(caption, this));
  button->AutoLoad();
  button->setFixedSize(button->size());
  return button;
}

// Brings the window to its first complete state and then starts the model. Returns true also when
// Start has already failed and ended the dialog through EndConsole.
bool CAdminDeskDlg::OnInitDialog() {
  CTrayDialog::OnInitDialog();
  SetTrayIcon(kIconId);
  SetWindowText(m_model.InitialTitle());
  SetTrayTip(m_model.TrayTip());
  OnStateChanged();

  // The texts were set by OnStateChanged just above, so width() and height() are final here.
  // RestoredPosition gives nothing for a size below 100 or a negative stored corner, and the
  // window then stays where it is.
  adjustSize();
  if (const auto position = m_model.RestoredPosition(width(), height())) move(position->first, position->second);

  // A second console finds this one by its title and handle on the bus.
  m_busHandle = platform::CMessageBus::Instance().AttachWindow(this);
  // A console started into the tray shows no window while it waits for its
  // server.
  if (m_app.IsMinimized()) SetStartVisibility(StartVisibility::Hidden);
  // Must follow AttachWindow: unless the start is minimised, the model connects within this call
  // and writes WindowHandle() to the registry, which would still be 0 before the window is on the
  // bus.
  m_model.Start();
  return true;
}

// Posted rather than done here, so the minimising runs as a separate message after the key or
// button handling has returned.
void CAdminDeskDlg::OnOK() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CAdminDeskDlg::OnCancel() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

// Turns a control or menu id into its action. Both buttons of a switch go to the model with their
// own id, because the id tells which state was showing; ids not listed belong to the base class.
void CAdminDeskDlg::OnCommand(int id) {
  switch (id) {
    case IDC_USERDICTYES:
    case IDC_USERDICTNO:
    case IDC_MACROSYES:
    case IDC_MACROSNO: m_model.OnSwitchButton(id); return;
    case IDC_IMPORT2003: OnImport(CAdminImportDlg::Kind::Store2003); return;
    case IDC_IMPORTCSV: OnImport(CAdminImportDlg::Kind::Csv); return;
    case IDC_IMPORTSTAR: OnImport(CAdminImportDlg::Kind::Star2000); return;
    case IDC_CLIENTDEPLOY:
    case IDC_CLIENTDEPLOY_TEXT: OnBuildSetup(); return;
    case IDC_IPCONFIG: OnConnectionSettings(); return;
    case IDC_USERDATA: OnContact(); return;
    case IDC_REPLACECOMPTEXTS: {
      // The click has already changed the box. The model may refuse the new state (answer No, or a
      // failed registry write), so the box is set again from what it returns.
      const bool checked = IsDlgButtonChecked(IDC_REPLACECOMPTEXTS) == platform::BST_CHECKED;
      CheckDlgButton(IDC_REPLACECOMPTEXTS,
                     m_model.OnReplaceCompTexts(checked) ? platform::BST_CHECKED : platform::BST_UNCHECKED);
      return;
    }
    case IDC_SWITCHLANGUAGE: m_model.ToggleLanguage(); return;
    case IDC_HELP: OpenTarget(m_model.HelpPath()); return;
    case IDC_UPDATE: OpenTarget(m_model.UpdateUrl()); return;
    case IDC_KELMORAD: OpenTarget(m_model.WebSiteUrl()); return;
    case IDC_ABOUT:
    case IDM_ABOUTBOX: OnAbout(); return;
    case static_cast<int>(ID_TRAY_SHOW): RestoreFromTray(); return;
    default: CTrayDialog::OnCommand(id); return;
  }
}

void CAdminDeskDlg::OpenTarget(const std::string& target) {
  // What the desktop makes of a help page or web address is not reported.
  platform::ShellOpen(target);
}

void CAdminDeskDlg::OnImport(CAdminImportDlg::Kind kind) {
  CAdminImportDlg dialog(kind, m_app.GetLanguage(), this);
  // Cancelling sends nothing; the items are read from the dialog only after IDOK.
  if (dialog.DoModal() != platform::IDOK) return;
  m_model.ImportUserWords(dialog.GetItems());
}

void CAdminDeskDlg::OnBuildSetup() {
  // Read anew for each use, so settings written by OnConnectionSettings show up here without a
  // restart; the text is empty when the file cannot be read.
  const std::string dictHost = m_app.ReadDictHostConfig();
  // The intranet edition has the server build the setup, so the model sends a request with the
  // entered path. In the other editions the deploy dialog is given all it needs, and its result is
  // not looked at here.
  if (m_model.BuildsWebOfficeSetup()) {
    CAdminWebOfficeDlg dialog(
        m_app.GetLanguage() == "DE" ? CAdminWebOfficeDlg::kTemplateGerman : CAdminWebOfficeDlg::kTemplateEnglish,
        dictHost, this);
    if (dialog.DoModal() == platform::IDOK) m_model.BuildWebOfficeSetup(dialog.GetServerPath());
    return;
  }
  CAdminClientDeployDlg dialog(m_app, dictHost, m_model.GetAppName(), m_model.GetFullAppName(), this);
  dialog.DoModal();
}

void CAdminDeskDlg::OnConnectionSettings() {
  CAdminConnectionDlg dialog(m_app.GetLanguage(), m_app.ReadDictHostConfig(), this);
  if (dialog.DoModal() != platform::IDOK) return;
  // Confirmed settings are written to the configuration files and followed by a restart request to
  // the server, so the connection is expected to break shortly afterwards.
  m_model.ApplyConnectionSettings(dialog.GetAddress(), dialog.GetPort());
}

void CAdminDeskDlg::OnAbout() {
  CAboutDlg dialog(m_model.AboutCaption(), this);
  dialog.SetDlgItemText(CAboutDlg::IDC_PRODUCT, m_model.AboutProduct());
  dialog.SetDlgItemText(CAboutDlg::IDC_VERSION, m_model.AboutVersion());
  dialog.DoModal();
}

void CAdminDeskDlg::OnContact() {
  CAdminContactDlg dialog(m_app.GetLanguage(), this);
  dialog.DoModal();
}

std::intptr_t CAdminDeskDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == platform::WM_SHOW_CONSOLE) {
    // Wherever the window was (behind the icon, minimised, under others),
    // it shows; the icon goes.
    RestoreFromTray();
    // RestoreFromTray acts at once; this timer repeats only the raising, 100 ms later, when the
    // window has had time to appear.
    SetTimer(kForegroundTimer, kForegroundMs);
    return 1;
  }
  return CTrayDialog::OnMessage(message, wParam, lParam);
}

void CAdminDeskDlg::EndConsoleNow() {
  // Nothing more is shown, sent or waited for.
  m_model.Shutdown();
  // Dialogs and message boxes still open over the window end first, so the
  // window's run can return.
  platform::EndOpenDialogs(this);
  // Shutdown reaches EndConsole only if the model had not ended before, so hiding and EndDialog
  // are repeated here to cover that case too.
  if (m_connecting) m_connecting->hide();
  EndDialog(platform::IDCANCEL);
}

bool CAdminDeskDlg::event(QEvent* event) {
  // The type is compared first; the cast is valid only for an event of exactly that type, and &&
  // keeps it from running on others.
  if (event->type() == platform::CWindowMessageEvent::Type() &&
      static_cast<platform::CWindowMessageEvent*>(event)->Message() == platform::WM_QUIT_REQUEST) {
    // The console ends as when its server is lost.
    event->accept();
    EndConsoleNow();
    return true;
  }
  return CTrayDialog::event(event);
}

// Serves the two timers of this window by id, 5 and 6; other ids go to the base class.
void CAdminDeskDlg::OnTimer(std::uintptr_t id) {
  if (id == kTrayCheckTimer) {
    // The tray state decides from the window's present visibility what has to be done; this method
    // just applies the answer, every 2000 ms.
    ApplyTrayAction(TrayState().OnPeriodicCheck(isHidden(), isMinimized()));
    return;
  }
  if (id == kForegroundTimer) {
    // The timer would fire again every 100 ms and keep pulling the window to the front, so it is
    // stopped on its first tick.
    KillTimer(kForegroundTimer);
    raise();
    activateWindow();
    return;
  }
  CTrayDialog::OnTimer(id);
}

void CAdminDeskDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenTarget(m_model.HelpPath());
    event->accept();
    return;
  }
  CTrayDialog::keyPressEvent(event);
}

void CAdminDeskDlg::moveEvent(QMoveEvent* event) {
  CTrayDialog::moveEvent(event);
  StoreRect();
}

// The window also changes its size by itself when a language change alters its texts, so the
// record is renewed here as well as on moves.
void CAdminDeskDlg::resizeEvent(QResizeEvent* event) {
  CTrayDialog::resizeEvent(event);
  StoreRect();
}

void CAdminDeskDlg::StoreRect() {
  // A window out of sight keeps the place it had on screen.
  if (!isVisible() || isMinimized()) return;
  // Right and bottom are computed as left + width and top + height, since QRect::right() is one
  // less: left 100 and width 400 are stored as 500, not 499. The frame is included, so the corner
  // matches what move() takes.
  const QRect frame = frameGeometry();
  m_model.StoreWindowRect(frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height());
}

std::string CAdminDeskDlg::GetLabelText(int controlId) const {
  // The labels are filed under the YES ids only, so asking for a NO button is turned into its
  // partner first. An id without a label gives an empty text.
  const auto it = m_labels.find(controlId == IDC_USERDICTNO ? IDC_USERDICTYES
                                : controlId == IDC_MACROSNO ? IDC_MACROSYES
                                                            : controlId);
  return it == m_labels.end() ? std::string() : platform::FromQString(it->second->text());
}

// ------------------------------------------------------------ IAdminDeskView

void CAdminDeskDlg::ShowError(const CAdminErrorInfo& info) {
  // Modal: the call returns once the dialog is closed, and the model counts on that to show one
  // error at a time.
  CAdminErrorDlg dialog(info, this);
  dialog.DoModal();
}

int CAdminDeskDlg::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                               MessageButtons buttons) {
  // Returns the id of the pressed button, which the model compares with IDYES.
  return platform::ShowMessageBox(this, text, caption, MessageBoxType(icon, buttons));
}

void CAdminDeskDlg::ShowConnecting(bool visible) {
  if (!visible) {
    if (m_connecting) m_connecting->hide();
    return;
  }
  // Created at the first login wait and then kept hidden for reuse. It is shown without a modal
  // loop, because the model goes on waiting for the login while it stands.
  if (!m_connecting) m_connecting = std::make_unique<CConnectingDlg>(this);
  m_connecting->show();
  m_connecting->raise();
}

void CAdminDeskDlg::SetConnectingTime(const std::string& elapsed) {
  if (m_connecting) m_connecting->SetTime(elapsed);
}

void CAdminDeskDlg::OnStateChanged() {
  // The message and file boxes of every console window speak its language.
  platform::SetQtTextsLanguage(m_app.GetLanguage());
  // The model reports exactly one button of each pair as visible, which keeps the shared places
  // from showing two buttons or none.
  for (const int id : {IDC_USERDICTYES, IDC_USERDICTNO, IDC_MACROSYES, IDC_MACROSNO})
    ShowDlgItem(id, m_model.IsControlVisible(id));
  for (const int id : kTippedControls) {
    if (QWidget* control = GetDlgItem(id)) control->setToolTip(platform::ToQString(m_model.TipText(id)));
  }
  for (const int id : kLabelledButtons) {
    // A switch's text tells the state its visible button shows.
    int shown = id;
    // The label keeps its YES key while its text follows the button on show: with user
    // dictionaries off, the label filed under 1010 takes the tip of 1011.
    if (id == IDC_USERDICTYES && !m_model.IsControlVisible(id)) shown = IDC_USERDICTNO;
    if (id == IDC_MACROSYES && !m_model.IsControlVisible(id)) shown = IDC_MACROSNO;
    m_labels[id]->setText(platform::ToQString(m_model.TipText(shown)));
  }
  for (const int id : {IDC_CLIENTDEPLOY_TEXT, IDC_UPDATE, IDC_REPLACECOMPTEXTS, IDC_REPLACE_NOTE})
    SetDlgItemText(id, m_model.ControlText(id));
  SetDlgItemText(IDC_ABOUT, m_model.AboutCaption());
  CheckDlgButton(IDC_REPLACECOMPTEXTS, m_model.ReadReplaceCompTexts() ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  // The full name comes from the server's login answer; until then WindowTitle would end after
  // "Administration ", so the title by edition stands in.
  SetWindowText(m_model.GetFullAppName().empty() ? m_model.InitialTitle() : m_model.WindowTitle());
  std::vector<CTrayMenuItem> items;
  for (const auto& [id, text] : m_model.TrayMenuItems()) items.push_back({id, text});
  // The menu is registered again on each change, since both its id and its texts depend on the
  // language.
  RegisterTrayMenu(m_model.TrayMenuId(), std::move(items));
  SetTrayMenu(m_model.TrayMenuId());
}

void CAdminDeskDlg::OnStarted(bool hideToTray) {
  SetTimer(kTrayCheckTimer, kTrayCheckMs);
  // Posted, so that the model can finish its start (texts and stored title) before the window goes
  // to the tray.
  if (hideToTray) PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

// Called by the model once it has ended. The tray check stops first, so it cannot bring the icon
// back for a window that is closing.
void CAdminDeskDlg::EndConsole() {
  KillTimer(kTrayCheckTimer);
  if (m_connecting) m_connecting->hide();
  EndDialog(platform::IDCANCEL);
}
