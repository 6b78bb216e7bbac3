#pragma once
// CFlagComboBox: the quick-search window's dictionary list (control 1040), a
// drop-down list whose items are drawn as two flags joined by a dash and a
// label (the item's layout: quicksearch/FlagItem.h). It draws only; the
// window fills it and reacts to the choice. The closed box draws its current
// item the same way.
#include <QColor>
#include <QComboBox>
#include <QPixmap>
#include <string>
#include <string_view>

class QPainter;

class CFlagComboBox : public QComboBox {
 public:
  // Reads the selection and window colours and loads the three flags.
  explicit CFlagComboBox(QWidget* parent = nullptr);

  // Draws the item with (Windows-1252) text `text` into `rect`: the
  // background (selection colours when `selected`), then, for an item of four
  // parts or more, the flags, the dash and the label.
  void DrawItem(QPainter& painter, const QRect& rect, std::string_view text, bool selected) const;

  // The flag picture of a bitmap name (null for "" or an unknown name).
  QPixmap Flag(const std::string& bitmapName) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_crHighlight;
  QColor m_crText;
  QColor m_crHighlightText;
  QColor m_crBackground;
  QPixmap m_flagGerman;
  QPixmap m_flagEnglish;
  QPixmap m_flagFrench;
};
