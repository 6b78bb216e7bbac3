// CFilteredEdit as the user types and pastes into it: the port field of the
// connection data dialog (five digits).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

#include "foundation/desktop/FilteredEdit.h"
#include "platform/ui/WindowMessage.h"

namespace {

// The parent: counts the messages the control posts to it.
class Parent : public QWidget {
 public:
  int changed = 0;
  int full = 0;

 protected:
  // The control's messages arrive here as Qt events of one registered type. They are counted and
  // reported as handled; other events must still reach QWidget, or the parent would stop working
  // as a widget.
  bool event(QEvent* event) override {
    if (event->type() == platform::CWindowMessageEvent::Type()) {
      const auto* message = static_cast<platform::CWindowMessageEvent*>(event);
      if (message->Message() == WM_FILTEREDEDIT_CHANGED) ++changed;
      if (message->Message() == WM_FILTEREDEDIT_FULL) ++full;
      return true;
    }
    return QWidget::event(event);
  }
};

class FilteredEditWidget : public ::testing::Test {
 protected:
  // m_parent is declared before m_edit and is therefore built first, which this initializer needs.
  FilteredEditWidget() : m_edit(new CFilteredEdit(&m_parent)) {
    m_edit->SetMaxChars(5);
    m_edit->SetAllowedChars("0123456789");
  }
  // The control posts its messages, so they wait in the queue until events are processed; without
  // that step the counters would lag behind the keys.
  void Type(const char* keys) {
    QTest::keyClicks(m_edit, keys);
    QCoreApplication::processEvents();
  }
  std::string Text() const { return m_edit->text().toStdString(); }

  Parent m_parent;
  CFilteredEdit* m_edit;  // owned by m_parent
};

TEST_F(FilteredEditWidget, TheFifthDigitFillsItAndTheSixthIsDropped) {
  Type("4604");
  EXPECT_EQ(m_parent.full, 0);
  Type("8");
  EXPECT_EQ(Text(), "46048");
  EXPECT_EQ(m_parent.full, 1);
  Type("9");
  EXPECT_EQ(Text(), "46048");
  EXPECT_EQ(m_parent.changed, 5);  // one per inserted digit
  EXPECT_EQ(m_parent.full, 1);
}

TEST_F(FilteredEditWidget, LettersAndPunctuationNeverStay) {
  Type("4a6.0-4");
  EXPECT_EQ(Text(), "4604");
  QTest::keyClick(m_edit, Qt::Key_Backspace);
  EXPECT_EQ(Text(), "460");
}

TEST_F(FilteredEditWidget, LowerCaseIsTypedAsUpperCase) {
  m_edit->SetAllowedChars("ABC");
  // The a and b are raised to A and B, which are allowed; d becomes D, which is not, and is
  // dropped.
  Type("abd");
  EXPECT_EQ(Text(), "AB");
}

TEST_F(FilteredEditWidget, PastedTextIsFilteredAndCut) {
  // Text set by the program passes the same filter as typed keys.
  m_edit->setText("ab12");
  EXPECT_EQ(Text(), "12");
  m_edit->clear();
  QApplication::clipboard()->setText("12345678");
  m_edit->paste();
  EXPECT_EQ(Text(), "12345");
}

TEST_F(FilteredEditWidget, ASelectionIsReplacedInAFullControl) {
  Type("12345");
  // The selection covers the characters 2 and 3. The 9 takes their place, so 12345 becomes 1945
  // although the control was full before the key.
  m_edit->setSelection(1, 2);
  Type("9");
  EXPECT_EQ(Text(), "1945");
}

TEST_F(FilteredEditWidget, MaximumZeroTakesNothing) {
  // Zero is a real limit and does not mean unlimited, for typed keys and for setText alike.
  m_edit->SetMaxChars(0);
  Type("123");
  EXPECT_EQ(Text(), "");
  m_edit->setText("42");
  EXPECT_EQ(Text(), "");
}

}  // namespace
