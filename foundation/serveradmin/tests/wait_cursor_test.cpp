// The wait cursor of the server program and the console in a graphical
// application: on, nested, and off again.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "foundation/serveradmin/WaitCursor.h"

namespace {

Qt::CursorShape Shown() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

TEST(WaitCursor, OnShowsTheWaitCursorUntilEveryOnIsSwitchedOff) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  DoWaitCursor(true);
  EXPECT_EQ(Shown(), Qt::WaitCursor);
  DoWaitCursor(true);
  DoWaitCursor(false);
  EXPECT_EQ(Shown(), Qt::WaitCursor);
  DoWaitCursor(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  DoWaitCursor(false);  // one too many changes nothing
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
