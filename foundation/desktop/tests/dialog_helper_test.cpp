/*
 * Checks that CDialogHelper reads, moves and switches a dialog's controls by their id, in the
 * client coordinates of the dialog. The fixture builds a dialog of 400 by 300 with a label (10), a
 * group box (11) and a check box (12) inside that box, so a nested control is covered as well. An
 * id without a control, or a helper without an owner, must give false or an empty result.
 */
#include "foundation/desktop/DialogHelper.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "platform/ui/Dialog.h"
#include "foundation/desktop/tests/Artwork.h"

namespace {

using platform::CRect;

class DialogHelperTest : public ::testing::Test {
 protected:
  DialogHelperTest() : m_dialog(1), m_helper(&m_dialog) {
    m_dialog.setFixedSize(400, 300);
    m_dialog.AddControl(10, new QLabel("x"))->setGeometry(20, 30, 80, 24);
    auto* group = m_dialog.AddControl(11, new QGroupBox);
    group->setGeometry(100, 100, 200, 100);
    // The check box is a child of the group box, so its geometry counts from the box: (10, 20)
    // here is (110, 120) in the dialog.
    m_dialog.AddControl(12, new QCheckBox(group))->setGeometry(10, 20, 50, 16);
  }
  // Declared before the helper, which holds a pointer to it: the dialog is built first and
  // destroyed last.
  platform::CDialog m_dialog;
  CDialogHelper m_helper;
};

TEST_F(DialogHelperTest, RectanglesInTheOwnersClientCoordinates) {
  EXPECT_EQ(m_helper.GetClientRect(), (CRect{0, 0, 400, 300}));
  // CRect holds edges where setGeometry takes a size: 20 + 80 = 100 and 30 + 24 = 54.
  EXPECT_EQ(m_helper.GetItemRect(10), (CRect{20, 30, 100, 54}));
  EXPECT_EQ(m_helper.GetItemRect(12), (CRect{110, 120, 160, 136}));  // inside the group box
  EXPECT_TRUE(m_helper.GetItemRect(99).IsRectEmpty());
  EXPECT_TRUE(m_helper.SetItemRect(12, 150, 150, 200, 170));
  EXPECT_EQ(m_helper.GetItemRect(12), (CRect{150, 150, 200, 170}));
  // The helper has to take off the group box's origin (100, 100): 150 - 100 = 50 for both left and
  // top. QRect takes a size again, 50 by 20.
  EXPECT_EQ(m_dialog.GetDlgItem(12)->geometry(), QRect(50, 50, 50, 20));
}

TEST_F(DialogHelperTest, MovesAndSizes) {
  struct Case {
    const char* what;
    std::function<bool(CDialogHelper&)> op;
    CRect after;
  };
  // The align cases measure from the far edge of the dialog and keep the size: right edge 400 - 10
  // = 390, left 390 - 80 = 310; bottom edge 300 - 5 = 295, top 295 - 24 = 271.
  const Case cases[] = {
      {"AlignItemRight 10", [](CDialogHelper& h) { return h.AlignItemRight(10, 10); }, {310, 30, 390, 54}},
      {"AlignItemBottom 5", [](CDialogHelper& h) { return h.AlignItemBottom(10, 5); }, {20, 271, 100, 295}},
      {"SetItemTop 7", [](CDialogHelper& h) { return h.SetItemTop(10, 7); }, {20, 7, 100, 31}},
      {"SetItemLeft 3", [](CDialogHelper& h) { return h.SetItemLeft(10, 3); }, {3, 30, 83, 54}},
      {"SetItemSize", [](CDialogHelper& h) { return h.SetItemSize(10, 10, 12); }, {20, 30, 30, 42}},
      {"OffsetItem", [](CDialogHelper& h) { return h.OffsetItem(10, -5, 6); }, {15, 36, 95, 60}},
      {"SetItemRect", [](CDialogHelper& h) { return h.SetItemRect(10, 1, 2, 3, 4); }, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Back to the start position, so that no case depends on the one before.
    m_dialog.GetDlgItem(10)->setGeometry(20, 30, 80, 24);
    EXPECT_TRUE(c.op(m_helper)) << c.what;
    EXPECT_EQ(m_helper.GetItemRect(10), c.after) << c.what;
  }
}

TEST_F(DialogHelperTest, MissingControlsOrOwnerChangeNothing) {
  EXPECT_FALSE(m_helper.SetItemRect(99, 0, 0, 1, 1));
  EXPECT_FALSE(m_helper.SetItemTop(99, 1));
  EXPECT_FALSE(m_helper.AlignItemRight(99, 1));
  EXPECT_FALSE(m_helper.SetItemLeft(99, 1));
  EXPECT_FALSE(m_helper.AlignItemBottom(99, 1));
  EXPECT_FALSE(m_helper.SetItemSize(99, 1, 1));
  EXPECT_FALSE(m_helper.OffsetItem(99, 1, 1));
  EXPECT_FALSE(m_helper.IsItemEnabled(99));
  EXPECT_FALSE(m_helper.IsItemVisible(99));
  EXPECT_EQ(m_helper.GetCheck(99), 0);
  EXPECT_EQ(m_helper.GetItemText(99), "");
  // These two return nothing; the test only needs them to come back without a crash.
  m_helper.ShowItem(99, true);
  m_helper.SetItemText(99, "x");

  CDialogHelper orphan;
  EXPECT_TRUE(orphan.GetClientRect().IsRectEmpty());
  EXPECT_TRUE(orphan.GetWindowRect().IsRectEmpty());
  EXPECT_FALSE(orphan.SetItemRect(10, 0, 0, 1, 1));
  EXPECT_EQ(orphan.GetItemText(10), "");
}

TEST_F(DialogHelperTest, StatesTextsAndBitmaps) {
  m_helper.SetCheck(12, platform::BST_CHECKED);
  EXPECT_EQ(m_helper.GetCheck(12), platform::BST_CHECKED);
  m_helper.SetItemText(10, "\xC4nderung");
  EXPECT_EQ(m_helper.GetItemText(10), "\xC4nderung");
  m_helper.EnableItem(10, false);
  EXPECT_FALSE(m_helper.IsItemEnabled(10));
  m_helper.EnableAllChildren(true);
  EXPECT_TRUE(m_helper.IsItemEnabled(10));
  m_helper.EnableAllChildren(false);
  // The check box sits one level deeper than the label, and must be disabled too.
  EXPECT_FALSE(m_helper.IsItemEnabled(12));

  // Visible only once the owner shows, as on screen.
  EXPECT_FALSE(m_helper.IsItemVisible(10));
  m_dialog.show();
  EXPECT_TRUE(m_helper.IsItemVisible(10));
  m_helper.ShowItem(10, false);
  EXPECT_FALSE(m_helper.IsItemVisible(10));
  m_dialog.hide();

  QPixmap bitmap;
  QSize info;
  EXPECT_TRUE(m_helper.LoadBitmapToDC(test_art::TESTBANNER642, bitmap, info));
  EXPECT_EQ(info, QSize(642, 94));
  EXPECT_FALSE(m_helper.LoadBitmapToDC("NOSUCHBANNER", bitmap, info));
  EXPECT_EQ(info, QSize(642, 94));  // left as it was
}

}  // namespace
