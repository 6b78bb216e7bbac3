/*
 * Runs the window of the quick-search installer: it gathers the install type and folder, hands
 * them with the server address to the setup object and shows the result. The constructor creates
 * the controls, OnInitDialog fills them, and then OnCommand turns button ids into calls. Values
 * pass between controls and members through UpdateData, so a handler that needs the radio buttons'
 * present state reads it in first. German and English buttons exist as pairs in the same place,
 * and ApplyLanguage shows one of the two.
 */
#include "setup/client/weboffice/QuickSearchSetupDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include "foundation/desktop/MessageDialogs.h"
#include "foundation/desktop/SkinRules.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiText.h"
#include "setup/client/Artwork.h"
#include "setup/common/AdminCheck.h"
#include "setup/client/weboffice/QuickSearchSetupStrings.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 326;

// The pairs of language buttons: German id, English id, German and English
// pictures, place.
struct ButtonPair {
  int german;
  int english;
  const char* germanPicture;
  const char* englishPicture;
  int left, top, width;
};

// OnInitDialog gives the pairs two places in m_buttons in this order, 0 and 1 for Cancel up to 6
// and 7 for Browse. A fifth pair would run into places 8 and 9 of the switch and help buttons, so
// m_buttons and those two indices have to grow with the table.
constexpr ButtonPair kPairs[] = {
    {CQuickSearchSetupDlg::IDC_CANCEL_DE, CQuickSearchSetupDlg::IDC_CANCEL_EN, weboffice_art::BTNCANCEL_DE_,
     weboffice_art::BTNCANCEL_EN_, 470, 280, 110},
    {CQuickSearchSetupDlg::IDC_INSTALL_DE, CQuickSearchSetupDlg::IDC_INSTALL_EN, weboffice_art::BTNINSTALL_DE_,
     weboffice_art::BTNINSTALL_EN_, 20, 280, 110},
    {CQuickSearchSetupDlg::IDC_UNINSTALL_DE, CQuickSearchSetupDlg::IDC_UNINSTALL_EN,
     weboffice_art::BTNUNINSTALL_DE_, weboffice_art::BTNUNINSTALL_EN_, 140, 280, 110},
    {CQuickSearchSetupDlg::IDC_BROWSE_DE, CQuickSearchSetupDlg::IDC_BROWSE_EN, weboffice_art::BTNBROWSE_DE_,
     weboffice_art::BTNBROWSE_EN_, 480, 192, 100},
};

}  // namespace

CQuickSearchSetupDlg::CQuickSearchSetupDlg(std::string serverSlotText, std::int32_t silent, CQuickSearchSetup* setup,
                                           CAdminCheck* admin, QWidget* parent)
    : CSkinDialog(IDD, parent, SkinTitle{IDS_TITLE, 5, 1}),
      m_strServerUrl(CQuickSearchSetup::ServerUrlFromSlot(serverSlotText)),
      m_nSilent(silent),
      m_setup(setup),
      m_admin(admin) {
  // The methods work through m_setup and m_admin, whoever owns the objects. The unique_ptr members
  // are filled just for an argument that was null, so an object passed in has to outlive the
  // dialog.
  if (m_setup == nullptr) {
    m_ownSetup = std::make_unique<CQuickSearchSetup>();
    m_setup = m_ownSetup.get();
  }
  if (m_admin == nullptr) {
    m_ownAdmin = std::make_unique<CAdminCheck>();
    m_admin = m_ownAdmin.get();
  }
  m_germanBanner = weboffice_art::BGWEBOFFICEDE;
  m_englishBanner = weboffice_art::BGWEBOFFICEEN;
  m_transparent = {IDC_TYPE_CAPTION, IDC_TYPE_FRAME, IDC_CURRENT_USER, IDC_ALL_USERS, IDC_FOLDER_CAPTION,
                   IDC_SERVER_CAPTION};
  SetWindowText("KELMORAD Office Integration V.");

  // The frame is created before the controls that lie on it, since Qt stacks later siblings above
  // earlier ones. Its caption is a label of its own, from 94 to 112, which lies across the frame's
  // upper edge at 104.
  AddControl(IDC_TYPE_FRAME, new QGroupBox(this))->setGeometry(20, 104, 560, 74);
  AddControl(IDC_TYPE_CAPTION, new QLabel(this))->setGeometry(30, 94, 240, 18);
  AddControl(IDC_CURRENT_USER, new QRadioButton(this))->setGeometry(36, 118, 536, 22);
  AddControl(IDC_ALL_USERS, new QRadioButton(this))->setGeometry(36, 146, 536, 22);
  AddControl(IDC_FOLDER_CAPTION, new QLabel(this))->setGeometry(20, 196, 126, 20);
  AddControl(IDC_FOLDER, new QLineEdit(this))->setGeometry(150, 193, 320, 24);
  AddControl(IDC_SERVER_CAPTION, new QLabel(this))->setGeometry(20, 232, 126, 20);
  SetDlgItemText(IDC_SERVER_CAPTION, "Server:");
  auto* server = AddControl(IDC_SERVER, new QLineEdit(this));
  // Read-only, as the address is shown for information: Install and HelpAddress use
  // m_strServerUrl, not the text of this field.
  server->setReadOnly(true);
  server->setGeometry(150, 229, 430, 24);
  for (const ButtonPair& pair : kPairs) {
    AddControl(pair.german, new CHoverBitmapButton(pair.germanPicture, this))
        ->setGeometry(pair.left, pair.top, pair.width, 26);
    AddControl(pair.english, new CHoverBitmapButton(pair.englishPicture, this))
        ->setGeometry(pair.left, pair.top, pair.width, 26);
  }
  AddControl(IDC_SWITCH_LANGUAGE, new CHoverBitmapButton(weboffice_art::ICONSWITCHLANGUAGE, this))
      ->setGeometry(336, 22, 48, 48);
  AddControl(IDC_HELP, new CHoverBitmapButton(weboffice_art::ICONHELP, this))->setGeometry(396, 22, 48, 48);
  AddControl(IDC_LOGO, new CHoverBitmapButton(weboffice_art::KELMORADLOGO, this))->setGeometry(468, 12, 120, 60);
  SetDialogSize(kWidth, kHeight);
}

// Defined here, where CAdminCheck is a complete type: the header merely declares it, and
// unique_ptr needs the full type to delete the object.
CQuickSearchSetupDlg::~CQuickSearchSetupDlg() = default;

bool CQuickSearchSetupDlg::DoDataExchange(bool save) {
  if (save) {
    // All users is asked first. With neither button checked the type becomes -1, which is also its
    // value before the first exchange.
    m_nInstallType = IsDlgButtonChecked(IDC_ALL_USERS) ? 1 : IsDlgButtonChecked(IDC_CURRENT_USER) ? 0 : -1;
    m_strInstallFolder = GetDlgItemText(IDC_FOLDER);
    m_strServerText = GetDlgItemText(IDC_SERVER);
  } else {
    CheckDlgButton(IDC_CURRENT_USER, m_nInstallType == 0 ? 1 : 0);
    CheckDlgButton(IDC_ALL_USERS, m_nInstallType == 1 ? 1 : 0);
    SetDlgItemText(IDC_FOLDER, m_strInstallFolder);
    SetDlgItemText(IDC_SERVER, m_strServerText);
  }
  return true;
}

bool CQuickSearchSetupDlg::OnInitDialog() {
  m_strServerText = m_strServerUrl;
  UpdateData(false);
  CSkinDialog::OnInitDialog();
  int index = 0;
  for (const ButtonPair& pair : kPairs) {
    SetupLanguageButtons2(m_buttons[index], m_buttons[index + 1], pair.german, pair.english, kHoverCursorId);
    index += 2;
  }
  SetupBitmapButton(m_buttons[8], IDC_SWITCH_LANGUAGE, kHoverCursorId);
  SetupBitmapButton(m_buttons[9], IDC_HELP, kHoverCursorId);
  SetupBitmapButton(m_logo, IDC_LOGO, kHoverCursorId);
  LayoutControls();
  LoadBitmapToDC(weboffice_art::BGWEBOFFICEDE, m_germanBackground, m_germanBackgroundInfo);
  LoadBitmapToDC(weboffice_art::BGWEBOFFICEEN, m_englishBackground, m_englishBackgroundInfo);
  // Checked before OnInstallTypeChanged, which reads the type back from the buttons; the other way
  // round, type -1 would lead to the all-users folder.
  CheckDlgButton(IDC_CURRENT_USER, 1);
  if (!m_admin->IsUserAdministrator()) EnableDlgItem(IDC_ALL_USERS, false);
  OnInstallTypeChanged();
  ApplyLanguage();
  // By now a silent start has gone through the same preparation as a visible one. Neither Install
  // nor Uninstall is called here before the dialog ends.
  if (m_nSilent != 0) {
    OnSilentStart();
    EndDialog(platform::IDOK);
  }
  return true;
}

void CQuickSearchSetupDlg::FitWidthToBackground() {
  CSkinDialog::FitWidthToBackground();
  LayoutControls();
}

void CQuickSearchSetupDlg::LayoutControls() {
  if (GetDlgItem(IDC_CANCEL_DE) == nullptr) return;
  // The German button is the model: its English twin takes over its rectangle, so that a language
  // switch changes the picture and not the place.
  for (const ButtonPair& pair : kPairs) {
    const platform::CRect r = GetItemRect(pair.german);
    MoveDlgItem(pair.english, r.left, r.top, r.right, r.bottom);
  }
  const struct {
    int id, left, top;
  } places[] = {{IDC_SWITCH_LANGUAGE, 336, 22}, {IDC_HELP, 396, 22}, {IDC_LOGO, 468, 12}};
  // The position is fixed and the size kept as found: a logo 120 wide and 60 high ends at 468 +
  // 120 = 588 and 12 + 60 = 72.
  for (const auto& place : places) {
    const platform::CRect r = GetItemRect(place.id);
    MoveDlgItem(place.id, place.left, place.top, place.left + (r.right - r.left), place.top + (r.bottom - r.top));
  }
}

void CQuickSearchSetupDlg::OnInstallTypeChanged() {
  UpdateData(true);
  // Type -1 leads to the all-users folder as type 1 does. An empty result means that no folder
  // could be determined; the field then keeps its text.
  const std::string folder = CQuickSearchSetup::InstallFolderFor(m_nInstallType == 0 ? 0 : 1);
  if (folder.empty()) return;
  m_strInstallFolder = folder;
  UpdateData(false);
}

void CQuickSearchSetupDlg::ApplyLanguage() {
  const struct {
    int id;
    std::uint32_t text;
  } tips[] = {{IDC_SWITCH_LANGUAGE, IDS_TIP_SWITCH_LANGUAGE}, {IDC_HELP, IDS_TIP_HELP}, {IDC_LOGO, IDS_TIP_LOGO}};
  for (const auto& tip : tips) {
    if (QWidget* control = GetDlgItem(tip.id)) control->setToolTip(platform::ToQString(LoadString(tip.text)));
  }
  const bool german = GetLanguage() == "DE";
  for (const ButtonPair& pair : kPairs) {
    ShowItem(pair.german, german);
    ShowItem(pair.english, !german);
  }
  SetDlgItemTextById(IDC_TYPE_CAPTION, IDS_INSTALL_TYPE);
  SetDlgItemTextById(IDC_CURRENT_USER, IDS_CURRENT_USER);
  SetDlgItemTextById(IDC_ALL_USERS, IDS_ALL_USERS);
  SetDlgItemTextById(IDC_FOLDER_CAPTION, IDS_INSTALL_INTO);
  update();
}

// Switches between two codes: DE becomes EN, and any other code becomes DE. ApplyLanguage has to
// follow, as the member alone changes no control.
void CQuickSearchSetupDlg::OnSwitchLanguage() {
  // For this run only: the stored language stays.
  m_language = GetLanguage() != "DE" ? "DE" : "EN";
  ApplyLanguage();
}

std::string CQuickSearchSetupDlg::HelpAddress() const {
  return m_strServerUrl + (GetLanguage() == "DE" ? "hlp/Client/index.htm" : "hlp/Client/index_en.htm");
}

void CQuickSearchSetupDlg::OnHelp() { OpenAddress(HelpAddress()); }

// The logo's tool tip text doubles as the address to open, so it has to stay a bare web address in
// both languages.
void CQuickSearchSetupDlg::OnLogo() { OpenAddress(LoadString(IDS_TIP_LOGO)); }

void CQuickSearchSetupDlg::OpenAddress(const std::string& address) { platform::ShellOpen(address); }

void CQuickSearchSetupDlg::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  PaintSkinBackground(painter, rect(), GetLanguage() == "DE" ? m_germanBackground : m_englishBackground);
}

void CQuickSearchSetupDlg::OnCommand(int id) {
  switch (id) {
    case IDC_CURRENT_USER:
    case IDC_ALL_USERS:
      OnInstallTypeChanged();
      return;
    case IDC_INSTALL_DE:
    case IDC_INSTALL_EN:
      Install();
      return;
    case IDC_UNINSTALL_DE:
    case IDC_UNINSTALL_EN:
      Uninstall();
      return;
    case IDC_CANCEL_DE:
    case IDC_CANCEL_EN:
      EndDialog(platform::IDCANCEL);
      return;
    case IDC_BROWSE_DE:
    case IDC_BROWSE_EN:
      return;  // the folder follows from the install type
    case IDC_SWITCH_LANGUAGE:
      OnSwitchLanguage();
      return;
    case IDC_HELP:
      OnHelp();
      return;
    case IDC_LOGO:
      OnLogo();
      return;
    default:
      CSkinDialog::OnCommand(id);
  }
}

// Works with the type and folder that the last OnInstallTypeChanged left in the members, so code
// that changes the radio buttons has to call that first. After a failure the window stays open for
// another try.
void CQuickSearchSetupDlg::Install() {
  const QuickSearchSetupResult result = m_setup->Install(m_nInstallType, m_strInstallFolder, m_strServerUrl);
  ShowResult(result);
  if (result.ok) EndDialog(platform::IDOK);
}

void CQuickSearchSetupDlg::Uninstall() {
  const QuickSearchSetupResult result = m_setup->Uninstall();
  ShowResult(result);
  if (result.ok) EndDialog(platform::IDOK);
}

std::string CQuickSearchSetupDlg::ResultText(const QuickSearchSetupResult& result) const {
  std::string text = LoadString(result.messageId);
  // The first "%s" is replaced as plain text and not through a format call, so a percent sign in
  // the path is kept as it is. A text without "%s" stays unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, result.path);
  return text;
}

void CQuickSearchSetupDlg::ShowResult(const QuickSearchSetupResult& result) {
  if (result.ok) {
    ShowInfoDialog(this, GetLanguage(), ResultText(result), LoadString(IDS_FINISHED));
  } else {
    ShowErrorDialog(this, GetLanguage(), LoadString(IDS_ERROR), ResultText(result), result.code, {},
                    ErrorDialogForm::Installer());
  }
}
