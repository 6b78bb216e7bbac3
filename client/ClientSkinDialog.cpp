/*
 * Builds dialogs whose body is a vertical Qt layout below a banner, and a check box whose text can
 * run over several lines. The Add helpers create controls as children of the dialog; except in
 * AddButtonPair, the caller still has to place them in a layout. FitWidthToBackground picks the
 * width first and then asks the layout for the height, which depends on widgets such as
 * CWrappingCheckBox reporting their height for that width. The language is held twice, in
 * m_language and in m_prompts, so a change has to go through SetDialogLanguage.
 */
#include "client/ClientSkinDialog.h"

#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QStylePainter>
#include <QStyleOptionButton>

#include "foundation/desktop/SkinRules.h"
#include "platform/ui/UiText.h"

namespace {

constexpr int kMargin = 14;

}  // namespace

// The move into m_language comes last, because m_prompts is built from the same parameter and
// needs it whole.
CClientSkinDialog::CClientSkinDialog(int templateId, std::string language, QWidget* parent)
    : CSkinDialog(templateId, parent), m_body(new QVBoxLayout(this)), m_prompts(this, language) {
  m_language = std::move(language);
  m_body->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  m_body->setSpacing(8);
  // Keeps the layout from forcing its own minimum size on the dialog; FitWidthToBackground decides
  // the size.
  m_body->setSizeConstraint(QLayout::SetNoConstraint);
}

void CClientSkinDialog::SetDialogLanguage(const std::string& language) {
  m_language = language;
  m_prompts.SetLanguage(language);
}

// The margins are set before measuring, because the layout's total heights include them. If the
// banner does not set the width, the dialog keeps its own but gets at least 420: 380 becomes 420,
// 500 stays.
void CClientSkinDialog::FitWidthToBackground() {
  const QSize banner = BannerInfo();
  m_body->setContentsMargins(kMargin, banner.height() + 10, kMargin, kMargin);
  const int width = BannerSetsWidth(banner.width()) ? banner.width() : std::max(this->width(), 420);
  // Measured with the fonts and styles the widgets will be shown with, and
  // with size hints renewed for texts that changed since the last layout
  // (Qt would renew them only with the next posted layout request).
  ensurePolished();
  for (QWidget* child : findChildren<QWidget*>()) child->updateGeometry();
  for (QLayout* layout : findChildren<QLayout*>()) layout->invalidate();
  // Wrapped text grows taller as the width shrinks, so the plain size hint serves only when
  // nothing in the body depends on the width.
  const int height = m_body->hasHeightForWidth() ? m_body->totalHeightForWidth(width)
                                                 : std::max(m_body->totalSizeHint().height(),
                                                            m_body->totalMinimumSize().height());
  SetDialogSize(width, height);
  // Places the children at once rather than with the next layout pass.
  m_body->setGeometry(rect());
}

QLabel* CClientSkinDialog::AddLabel(int id, std::string_view text1252, bool wrap) {
  auto* label = new QLabel(platform::ToQString(text1252), this);
  label->setWordWrap(wrap);
  if (id != 0) AddControl(id, label);
  return label;
}

QLabel* CClientSkinDialog::AddHeading(int id, std::string_view text1252) {
  QLabel* label = AddLabel(id, text1252);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

CHoverBitmapButton* CClientSkinDialog::AddBitmapButton(int id, std::string_view caption) {
  auto* button = AddControl(id, new CHoverBitmapButton(caption, this));
  // The bitmaps size the button; until they are loaded its hint does.
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

// Both can share the row because a Qt layout gives a hidden widget no room.
void CClientSkinDialog::AddButtonPair(QBoxLayout* row, int germanId, std::string_view germanCaption, int englishId,
                                      std::string_view englishCaption) {
  row->addWidget(AddBitmapButton(germanId, germanCaption));
  row->addWidget(AddBitmapButton(englishId, englishCaption));
}

void CClientSkinDialog::SetupButtonPairs(std::initializer_list<std::pair<int, int>> pairs) {
  for (const auto& [germanId, englishId] : pairs) {
    CHoverBitmapButton* german = nullptr;
    CHoverBitmapButton* english = nullptr;
    SetupLanguageButtons2(german, english, germanId, englishId, kHoverCursorId);
  }
}

void CClientSkinDialog::SetupButtons(std::initializer_list<int> ids) {
  for (const int id : ids) {
    CHoverBitmapButton* button = nullptr;
    SetupBitmapButton(button, id, kHoverCursorId);
  }
}

CWrappingCheckBox::CWrappingCheckBox(QWidget* parent) : QCheckBox(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int CWrappingCheckBox::TextLeft() const {
  return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

// The height of 10000 leaves the wrapped text room to grow, and the lower bound of 1 keeps the
// width positive in a very narrow box. If TextLeft() is 22, a box 260 wide wraps its text at 238.
QRect CWrappingCheckBox::TextRect(int width) const {
  return fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - TextLeft()), 10000), Qt::TextWordWrap, text());
}

// The 2 extra pixels match paintEvent, which draws the indicator one pixel down. An indicator of
// 16 beside text 48 high gives 50; beside text 14 high it gives 18.
int CWrappingCheckBox::heightForWidth(int width) const {
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  return std::max(indicator, TextRect(width).height()) + 2;
}

QSize CWrappingCheckBox::sizeHint() const { return {260, heightForWidth(260)}; }

QSize CWrappingCheckBox::minimumSizeHint() const {
  // The height follows the width (heightForWidth).
  return {TextLeft() + 40, style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this) + 2};
}

void CWrappingCheckBox::paintEvent(QPaintEvent* /*event*/) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // With the text cleared the style draws the indicator alone; the wrapped text is drawn below, at
  // the same left edge and width that TextRect measures with.
  option.text.clear();
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
  option.rect = QRect(0, 1, TextLeft(), indicator);
  painter.drawControl(QStyle::CE_CheckBox, option);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(QRect(TextLeft(), 0, width() - TextLeft(), height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   text());
}

// The inherited test uses the style's click area, which knows nothing of the wrapped lines.
bool CWrappingCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }
