/*
 * Draws dictionary entries as flags, a dash and a label, in the open list and in the closed box
 * alike. Both routes end in DrawItem: the delegate calls it for the list's rows, paintEvent for
 * the current item. LayoutFlagItem splits the item's text and names its flags, and Flag turns
 * those names into the pictures loaded by the constructor.
 */
#include "quicksearch/window/FlagComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"
#include "quicksearch/FlagItem.h"

namespace {

// Draws the list's items through the box, so the open list and the closed
// box look alike.
class CFlagItemDelegate : public QStyledItemDelegate {
 public:
  // The box is also the delegate's parent and deletes it, so the reference stays valid for the
  // delegate's life.
  explicit CFlagItemDelegate(CFlagComboBox& box) : QStyledItemDelegate(&box), m_box(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) || (option.state & QStyle::State_MouseOver);
    m_box.DrawItem(*painter, option.rect, platform::FromQString(index.data().toString()), selected);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // paintEvent uses the same sum for the closed box; change both together, or the flags sit
    // differently in the two.
    size.setHeight(std::max(size.height(), CFlagItem::kFlagY * 2 + CFlagItem::kFlagHeight + 4));
    return size;
  }

 private:
  CFlagComboBox& m_box;
};

}  // namespace

CFlagComboBox::CFlagComboBox(QWidget* parent) : QComboBox(parent) {
  const QPalette colours = palette();
  m_crHighlight = colours.color(QPalette::Highlight);
  m_crText = colours.color(QPalette::WindowText);
  m_crHighlightText = colours.color(QPalette::HighlightedText);
  m_crBackground = colours.color(QPalette::Base);
  m_flagGerman = platform::LoadBitmap("FLAG_GER");
  m_flagEnglish = platform::LoadBitmap("FLAG_ENG");
  m_flagFrench = platform::LoadBitmap("FLAG_FRA");
  setItemDelegate(new CFlagItemDelegate(*this));
}

// DrawItem relies on the null picture to skip a flag.
QPixmap CFlagComboBox::Flag(const std::string& bitmapName) const {
  if (bitmapName == "FLAG_GER") return m_flagGerman;
  if (bitmapName == "FLAG_ENG") return m_flagEnglish;
  if (bitmapName == "FLAG_FRA") return m_flagFrench;
  return {};
}

// A text that gives no drawable item still gets its background, so old pixels never show through.
// The painter's state is restored for the caller.
void CFlagComboBox::DrawItem(QPainter& painter, const QRect& rect, std::string_view text, bool selected) const {
  painter.save();
  painter.fillRect(rect, selected ? m_crHighlight : m_crBackground);
  painter.setPen(selected ? m_crHighlightText : m_crText);
  const CFlagItem item = LayoutFlagItem(text);
  if (item.m_bDrawn) {
    const QPixmap left = Flag(item.m_strLeftFlag);
    const QPixmap right = Flag(item.m_strRightFlag);
    // A code without a flag leaves its place empty.
    if (!left.isNull()) {
      painter.drawPixmap(rect.left() + CFlagItem::kLeftFlagX, rect.top() + CFlagItem::kFlagY, left, 0, 0,
                         CFlagItem::kFlagWidth, CFlagItem::kFlagHeight);
    }
    // The dash is black even in a selected item, so the text pen is kept aside for the label.
    const QPen textPen = painter.pen();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(rect.left() + CFlagItem::kDashX1, rect.top() + CFlagItem::kDashY,
                     rect.left() + CFlagItem::kDashX2, rect.top() + CFlagItem::kDashY);
    painter.setPen(textPen);
    if (!right.isNull()) {
      painter.drawPixmap(rect.left() + CFlagItem::kRightFlagX, rect.top() + CFlagItem::kFlagY, right, 0, 0,
                         CFlagItem::kFlagWidth, CFlagItem::kFlagHeight);
    }
    QRect label = rect;
    // Moves the left edge only; the label's space still ends at the item's right edge.
    label.setLeft(rect.left() + CFlagItem::kLabelX);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     platform::ToQString(item.m_strLabel));
  }
  painter.restore();
}

void CFlagComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style is to draw just the frame and the arrow; with the text left in, the raw entry would
  // appear beneath the flags.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0) return;
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  QRect item(field.left(), field.top(), field.width(), field.height());
  // The flags stand at fixed offsets from the item's top, so the item is as
  // high as the list's rows.
  item.setHeight(std::min(field.height(), CFlagItem::kFlagY * 2 + CFlagItem::kFlagHeight + 4));
  // Centres the item in a taller field: an item 20 high in a field of 30 starts 5 below its top.
  item.moveTop(field.top() + (field.height() - item.height()) / 2);
  DrawItem(painter, item, platform::FromQString(currentText()), hasFocus());
}
