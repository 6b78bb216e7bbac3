// The console's wait cursor (the server application's DoWaitCursor) in a
// graphical application: on, nested, and off again.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "console/AdminDeskApp.h"

namespace {

Qt::CursorShape Shown() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

TEST(ConsoleWaitCursor, OnShowsTheWaitCursorUntilEveryOnIsSwitchedOff) {
  CAdminDeskApp app;
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  app.DoWaitCursor(true);
  EXPECT_EQ(Shown(), Qt::WaitCursor);
  app.DoWaitCursor(true);
  app.DoWaitCursor(false);
  EXPECT_EQ(Shown(), Qt::WaitCursor);
  app.DoWaitCursor(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  app.DoWaitCursor(false);  // one too many changes nothing
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
