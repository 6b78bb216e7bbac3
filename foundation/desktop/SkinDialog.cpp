/*
 * Gives the derived dialogs their common look and start-up. The derived constructor names the
 * banners and the transparent controls; OnInitDialog then loads the banner for the language, sets
 * the title, colours the controls and calls FitWidthToBackground, which is virtual and so runs the
 * derived layout. Painting later uses the banner kept from that step. The helpers for buttons and
 * texts look controls up by id, so the controls must exist before they are called.
 */
#include "foundation/desktop/SkinDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

#include "foundation/desktop/SkinRules.h"
#include "platform/ui/Bitmaps.h"

void PaintSkinBackground(QPainter& painter, const QRect& clientRect, const QPixmap& banner) {
  if (!banner.isNull()) painter.drawPixmap(0, 0, banner);
  const int top = BackgroundFillTop(banner.isNull() ? 0 : banner.height());
  // The height is reduced by the start of the fill so that the grey ends at the client area's
  // bottom edge: from 60 in a client area 256 high it is 196.
  painter.fillRect(QRect(clientRect.left(), top, clientRect.width(), clientRect.height() - top), QColor(kSkinGrey));
}

void ApplySkinColours(QWidget& dialog, const std::set<int>& transparent) {
  QPalette grey = dialog.palette();
  grey.setColor(QPalette::Window, QColor(kSkinGrey));
  grey.setColor(QPalette::WindowText, Qt::black);
  // A control the user cannot use must look so (black in every state hid it).
  grey.setColor(QPalette::Disabled, QPalette::WindowText, QColor(kSkinDisabledText));
  dialog.setPalette(grey);
  // Taken from the application because the dialog's own window colour has just become the grey.
  const QColor face = QApplication::palette().color(QPalette::Window);
  for (QWidget* control : dialog.findChildren<QWidget*>()) {
    const int id = platform::GetDlgCtrlID(control);
    // Skips widgets without a control id and those belonging to another top-level window below
    // this dialog.
    if (id == 0 || control->window() != &dialog) continue;
    const bool textLike = qobject_cast<QLabel*>(control) != nullptr || qobject_cast<QCheckBox*>(control) != nullptr ||
                          qobject_cast<QRadioButton*>(control) != nullptr ||
                          qobject_cast<QGroupBox*>(control) != nullptr;
    if (!textLike) continue;
    if (transparent.count(id) != 0) {
      control->setAutoFillBackground(false);
    } else {
      // The copy is made after the dialog's palette was set, so it carries the black and dimmed
      // text colours on; only the background is replaced.
      QPalette own = control->palette();
      own.setColor(QPalette::Window, face);
      control->setPalette(own);
      control->setAutoFillBackground(true);
    }
  }
}

// The banner names are still empty at this point, since the derived constructor sets them
// afterwards. Loading therefore waits for OnInitDialog.
CSkinDialog::CSkinDialog(int templateId, QWidget* parent, SkinTitle title)
    : platform::CDialog(templateId, parent), CDialogHelper(this), m_title(title) {
  m_language = ReadSkinLanguage(*this);
}

bool CSkinDialog::OnInitDialog() {
  platform::CDialog::OnInitDialog();
  const std::string banner = BannerNameFor(GetLanguage(), m_germanBanner, m_englishBanner, m_frenchBanner);
  // A failed load clears both values together, so the width fit does nothing and painting has no
  // banner to draw.
  if (!LoadBitmapToDC(banner, m_banner, m_bannerInfo)) {
    m_banner = QPixmap();
    m_bannerInfo = QSize();
  }
  const std::string title = LoadString(m_title.stringId);
  if (!title.empty()) SetWindowText(TitleWithVersion(title, m_title.major, m_title.minor));
  ApplySkinColours(*this, m_transparent);
  FitWidthToBackground();
  return true;
}

void CSkinDialog::FitWidthToBackground() {
  if (m_banner.isNull()) return;
  // The frame is outside the widget here, so window and client width agree.
  const int width = FittedWindowWidth(m_bannerInfo.width(), this->width(), this->width());
  if (width != this->width()) SetDialogSize(width, height());
}

// A fixed size keeps the user from resizing the dialog, yet later calls can still change it, as
// each one sets both limits anew.
void CSkinDialog::SetDialogSize(int width, int height) { setFixedSize(width, height); }

void CSkinDialog::MoveDlgItem(int id, int left, int top, int right, int bottom) {
  SetItemRect(id, left, top, right, bottom);
}

std::optional<QCursor> CSkinDialog::SetupBitmapButton(CHoverBitmapButton*& button, int id, int cursorId) {
  button = GetDlgItemAs<CHoverBitmapButton>(id);
  if (button == nullptr) return std::nullopt;
  button->AutoLoad();
  return button->SetHoverCursor(platform::LoadCursor(cursorId));
}

void CSkinDialog::SetupLanguageButtons3(CHoverBitmapButton*& german, CHoverBitmapButton*& english,
                                        CHoverBitmapButton*& french, int germanId, int englishId, int frenchId,
                                        int cursorId) {
  // Bitmaps and cursors are set up before the language is looked at, so a button that is hidden
  // now can be shown later without more work.
  SetupBitmapButton(german, germanId, cursorId);
  SetupBitmapButton(english, englishId, cursorId);
  SetupBitmapButton(french, frenchId, cursorId);
  const LanguageVariant variant = VariantOf3(GetLanguage());
  if (variant == LanguageVariant::kNone) return;
  ShowItem(germanId, variant == LanguageVariant::kGerman);
  ShowItem(englishId, variant == LanguageVariant::kEnglish);
  ShowItem(frenchId, variant == LanguageVariant::kFrench);
}

void CSkinDialog::SetupLanguageButtons2(CHoverBitmapButton*& german, CHoverBitmapButton*& english, int germanId,
                                        int englishId, int cursorId) {
  SetupBitmapButton(german, germanId, cursorId);
  SetupBitmapButton(english, englishId, cursorId);
  // There is no early return as with three buttons: "FR" or an empty code shows the English
  // button, so an answer stays possible.
  const bool isGerman = VariantOf2(GetLanguage()) == LanguageVariant::kGerman;
  ShowItem(germanId, isGerman);
  ShowItem(englishId, !isGerman);
}

void CSkinDialog::SetDlgItemTextById(int id, std::uint32_t stringId) {
  if (GetDlgItem(id) != nullptr) SetDlgItemText(id, LoadString(stringId));
}

void CSkinDialog::ShowByLanguage(std::string_view language, int germanId, int englishId, int frenchId) {
  // Goes by the text passed in, not by the dialog's language, and also understands the
  // three-letter codes.
  const LanguageVariant variant = VariantOfLanguageText(language);
  if (variant == LanguageVariant::kNone) return;
  ShowItem(germanId, variant == LanguageVariant::kGerman);
  ShowItem(englishId, variant == LanguageVariant::kEnglish);
  ShowItem(frenchId, variant == LanguageVariant::kFrench);
}

void CSkinDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Paints the full client area whatever part was asked for; Qt clips the drawing to the exposed
  // region.
  PaintSkinBackground(painter, rect(), m_banner);
}
