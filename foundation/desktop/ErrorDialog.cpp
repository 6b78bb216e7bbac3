/*
 * Shows an error in a dialog whose size and optional parts come from its form. The constructor
 * settles the language and creates the buttons of the supported languages on top of each other;
 * the creator then fills the public members. OnInitDialog applies title, code and link, loads the
 * bitmaps, and leaves only the buttons of one language visible before Layout fixes the positions.
 * Members that steer this have to be set before the dialog is initialised.
 */
#include "foundation/desktop/ErrorDialog.h"

#include <QLabel>
#include <QPainter>

#include "foundation/desktop/Artwork.h"
#include "foundation/desktop/SkinDialog.h"
#include "foundation/desktop/SkinRules.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiText.h"

namespace {

QLabel* NewLabel(const char* text, bool wrap) {
  auto* label = new QLabel(platform::ToQString(text));
  label->setWordWrap(wrap);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CErrorDialog::CErrorDialog(QWidget* parent, int templateId, ErrorDialogForm form)
    : platform::CDialog(templateId, parent), CDialogHelper(this), m_form(form) {
  const std::string language = ReadErrorDialogLanguage(*this);
  if (m_form.writesLanguage) {
    SetLanguage(language);
  } else {
    // Stores the language directly, so whatever else SetLanguage does is left out for such forms.
    m_language = language;
  }
  CreateControls();
}

// The template: the same controls in every language, the texts of the
// template's language. The form leaves out what a program's dialog lacks.
void CErrorDialog::CreateControls() {
  // The texts follow the template id, whereas banner and buttons follow the language. The creator
  // therefore has to pass the template that matches the language, or the two will differ.
  const MessageTemplateTexts& texts = TemplateTexts(GetTemplateId());
  // First choice is the form's title, then the template's; a non-empty m_title replaces either in
  // OnInitDialog.
  SetWindowText(m_form.title != nullptr ? m_form.title : texts.errorTitle);
  const int width = m_form.width;
  const int margin = 20;
  const int inner = width - 2 * margin;
  // A negative buttonTop means 40 above the bottom edge. With height 400 and no contact lines,
  // closeTop is 360, codeTop is 326, and the message gets a height of 326 - 94 - 4 = 228. With
  // contact lines the code stays at 226 and the message height is 128.
  const int closeTop = m_form.buttonTop >= 0 ? m_form.buttonTop : m_form.height - 40;
  const int codeTop = m_form.contactLines ? 226 : closeTop - 34;

  auto* message = AddControl(IDC_MESSAGE, NewLabel("", true));
  message->setGeometry(margin, 94, inner, codeTop - 94 - 4);
  auto* code = AddControl(IDC_CODE, NewLabel("", false));
  code->setGeometry(margin, codeTop, inner, 18);
  if (!m_form.contactLines) code->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (m_form.contactLines) {
    AddControl(IDC_CONTACT_HEADING, NewLabel(texts.contactHeading, true))->setGeometry(margin, 252, inner, 34);
    AddControl(IDC_ADMIN_NAME, NewLabel("", false))->setGeometry(margin + 12, 288, inner - 12, 18);
    AddControl(IDC_ADMIN_PHONE, NewLabel("", false))->setGeometry(margin + 12, 306, inner - 12, 18);
    AddControl(IDC_ADMIN_EMAIL, NewLabel("", false))->setGeometry(margin + 12, 324, inner - 12, 18);
  }
  if (m_form.updateHint) {
    AddControl(IDC_UPDATE_HINT, NewLabel(texts.updateHint, true))->setGeometry(margin, 352, inner, 34);
    AddControl(IDC_PRESS_UPDATE, NewLabel(texts.pressUpdate, true))->setGeometry(margin, 390, 215, 42);
    // Both update buttons take the same rectangle, because OnInitDialog leaves at most one of them
    // visible.
    AddControl(IDC_UPDATES_DE, new CHoverBitmapButton(desktop_art::BTNSEARCHUPDATES_DE_))
        ->setGeometry(245, 396, 140, 26);
    AddControl(IDC_UPDATES_EN, new CHoverBitmapButton(desktop_art::BTNSEARCHUPDATES_EN_))
        ->setGeometry(245, 396, 140, 26);
  }
  const int closeLeft = CentredLeft(width, 100);
  AddControl(IDC_CLOSE_DE, new CHoverBitmapButton(desktop_art::CLOSE_DE_))->setGeometry(closeLeft, closeTop, 100, 26);
  AddControl(IDC_CLOSE_EN, new CHoverBitmapButton(desktop_art::CLOSE_EN_))->setGeometry(closeLeft, closeTop, 100, 26);
  // Other forms have no French button, so code that uses IDC_CLOSE_FR must cope with its absence.
  if (m_form.threeLanguages) {
    AddControl(IDC_CLOSE_FR, new CHoverBitmapButton(desktop_art::CLOSE_FR_))
        ->setGeometry(closeLeft, closeTop, 100, 26);
  }
  setFixedSize(width, m_form.height);
}

bool CErrorDialog::DoDataExchange(bool save) {
  if (save) {
    m_message = GetDlgItemText(IDC_MESSAGE);
    // Without contact lines those controls were not created, so the members keep what the creator
    // set.
    if (m_form.contactLines) {
      m_adminName = GetDlgItemText(IDC_ADMIN_NAME);
      m_adminPhone = GetDlgItemText(IDC_ADMIN_PHONE);
      m_adminEmail = GetDlgItemText(IDC_ADMIN_EMAIL);
    }
  } else {
    SetDlgItemText(IDC_MESSAGE, m_message);
    SetDlgItemText(IDC_ADMIN_NAME, m_adminName);
    SetDlgItemText(IDC_ADMIN_PHONE, m_adminPhone);
    SetDlgItemText(IDC_ADMIN_EMAIL, m_adminEmail);
  }
  return true;
}

bool CErrorDialog::OnInitDialog() {
  platform::CDialog::OnInitDialog();
  if (!m_title.empty()) SetWindowText(m_title);
  // With code 0 the label stays as created, which is empty.
  if (m_errorCode != 0) SetDlgItemText(IDC_CODE, FormatErrorCode(m_errorCode));
  // Hides the hint and both update buttons. The language choice further down only hides update
  // buttons and shows none, so it cannot bring them back.
  if (m_link.empty()) {
    for (const int id : {IDC_UPDATE_HINT, IDC_PRESS_UPDATE, IDC_UPDATES_DE, IDC_UPDATES_EN}) ShowItem(id, false);
  }
  const QCursor hand = platform::LoadCursor(kHoverCursorId);
  m_closeGerman = GetDlgItemAs<CHoverBitmapButton>(IDC_CLOSE_DE);
  m_closeEnglish = GetDlgItemAs<CHoverBitmapButton>(IDC_CLOSE_EN);
  m_closeFrench = GetDlgItemAs<CHoverBitmapButton>(IDC_CLOSE_FR);
  m_updatesGerman = GetDlgItemAs<CHoverBitmapButton>(IDC_UPDATES_DE);
  m_updatesEnglish = GetDlgItemAs<CHoverBitmapButton>(IDC_UPDATES_EN);
  for (CHoverBitmapButton* button : {m_closeGerman, m_closeEnglish, m_closeFrench, m_updatesGerman, m_updatesEnglish}) {
    // The form may have left out the French button or the update buttons, and their pointers are
    // then null.
    if (button == nullptr) continue;
    // Loading resizes the button to its bitmap, so Layout has to run after this loop to place the
    // buttons by their final size.
    button->AutoLoad();
    button->SetHoverCursor(hand);
  }

  // The language's banner and buttons. A code the dialog has no variant for
  // gets the English one, so the dialog never lacks its close button.
  LanguageVariant variant = m_form.threeLanguages ? VariantOf3(GetLanguage()) : VariantOf2(GetLanguage());
  if (variant == LanguageVariant::kNone) variant = LanguageVariant::kEnglish;
  const char* banner = variant == LanguageVariant::kGerman   ? desktop_art::BGERROR_DE
                       : variant == LanguageVariant::kFrench ? desktop_art::BGERROR_FR
                                                             : desktop_art::BGERROR_EN;
  // LoadBitmapToDC leaves its outputs alone on failure, so the banner is cleared here rather than
  // keeping an earlier one.
  if (!LoadBitmapToDC(banner, m_banner, m_bannerInfo)) m_banner = QPixmap();
  ShowItem(IDC_CLOSE_DE, variant == LanguageVariant::kGerman);
  ShowItem(IDC_CLOSE_EN, variant == LanguageVariant::kEnglish);
  ShowItem(IDC_CLOSE_FR, variant == LanguageVariant::kFrench);
  // Hides the button of the other language only; the matching one keeps the state the link gave
  // it.
  if (variant == LanguageVariant::kGerman) ShowItem(IDC_UPDATES_EN, false);
  if (variant != LanguageVariant::kGerman) ShowItem(IDC_UPDATES_DE, false);

  std::set<int> transparent = {IDC_MESSAGE, IDC_CONTACT_HEADING, IDC_ADMIN_NAME, IDC_ADMIN_PHONE,
                               IDC_ADMIN_EMAIL, IDC_UPDATE_HINT, IDC_PRESS_UPDATE, IDC_CODE};
  ApplySkinColours(*this, transparent);
  Layout();
  return true;
}

void CErrorDialog::Layout() {
  // Without the German close button the controls do not exist yet, and there is nothing to place.
  if (GetDlgItem(IDC_CLOSE_DE) == nullptr) return;
  setFixedSize(m_form.width, m_form.height);
  // No fixed button position: the English buttons take over the rectangles of the German ones, so
  // switching language does not move them. Missing update buttons give an empty rectangle, and
  // SetItemRect then does nothing.
  if (m_form.buttonTop < 0) {
    const platform::CRect close = GetItemRect(IDC_CLOSE_DE);
    SetItemRect(IDC_CLOSE_EN, close.left, close.top, close.right, close.bottom);
    const platform::CRect updates = GetItemRect(IDC_UPDATES_DE);
    SetItemRect(IDC_UPDATES_EN, updates.left, updates.top, updates.right, updates.bottom);
    return;
  }
  // Each button is centred by its own width, since the bitmaps may differ in size. A missing
  // French button is passed over because SetItemRect finds no control.
  for (const int id : {IDC_CLOSE_DE, IDC_CLOSE_EN, IDC_CLOSE_FR}) {
    const platform::CRect r = GetItemRect(id);
    const int left = CentredLeft(m_form.width, r.Width());
    SetItemRect(id, left, m_form.buttonTop, left + r.Width(), m_form.buttonTop + r.Height());
  }
}

void CErrorDialog::MoveDlgItem(int id, int left, int top, int right, int bottom) {
  SetItemRect(id, left, top, right, bottom);
}

void CErrorDialog::OpenLink() { platform::ShellOpen(m_link); }

void CErrorDialog::OnCommand(int id) {
  switch (id) {
    case IDC_CLOSE_DE:
    case IDC_CLOSE_EN:
    case IDC_CLOSE_FR: EndDialog(platform::IDOK); break;
    case IDC_UPDATES_DE:
    case IDC_UPDATES_EN: OpenLink(); break;
    // Ids that are not buttons of this dialog, such as IDCANCEL, keep the base class's handling.
    default: platform::CDialog::OnCommand(id); break;
  }
}

void CErrorDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // m_banner is null when its bitmap could not be loaded, so the painting must accept a null
  // pixmap.
  PaintSkinBackground(painter, rect(), m_banner);
}
