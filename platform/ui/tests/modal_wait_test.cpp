/*
 * Checks a wait that polls a condition at a fixed period and keeps the event loop running
 * meanwhile. One test drives a real window from a timer during the wait and looks at painting,
 * timers and dropped input; the others pin down the number of polls, the immediate return and the
 * delivery of posted events. Conditions are lambdas over local variables, which timers or queued
 * calls change while the wait is running.
 */
#include "platform/ui/ModalWait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/testing/Screenshot.h"

namespace {

using namespace std::chrono_literals;

// Counts how often it is painted.
class PaintCounter : public QWidget {
 public:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), QColor(0xA3, 0xA3, 0xA3));
  }
  int paints = 0;
};

TEST(ModalWaitTest, RepaintsAndRunsTimersButIgnoresClicksAndKeys) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new QPushButton("Suchen", &window);
  auto* edit = new QLineEdit(&window);
  auto* canvas = new PaintCounter;
  canvas->setMinimumSize(100, 40);
  layout->addWidget(button);
  layout->addWidget(edit);
  layout->addWidget(canvas);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  edit->setFocus();

  int ticks = 0;
  bool inWaitDuringTick = false;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    inWaitDuringTick = platform::IsInModalWait();
    canvas->update();
    // True for one tick only, so the input is sent once and well before the sixth tick ends the
    // wait.
    if (ticks == 2) {
      // The user clicks and types while the program waits.
      QTest::mouseClick(button, Qt::LeftButton);
      QTest::keyClicks(edit, "abc");
      QTest::keyClick(button, Qt::Key_Space);
    }
  });
  ticker.start(5);
  const int paintsBefore = canvas->paints;

  EXPECT_TRUE(platform::ModalWait([&] { return ticks >= 6; }, 5ms, 6000));
  ticker.stop();
  EXPECT_TRUE(inWaitDuringTick);
  EXPECT_FALSE(platform::IsInModalWait());
  EXPECT_GT(canvas->paints, paintsBefore);
  // Runs whatever is still queued, so input that had merely been held back would show up now as a
  // click or as text.
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->text(), "");
  platform::testing::SaveScreenshot(window, "modal-wait", "en");

  // After the wait the window takes input again.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(ModalWaitTest, GivesUpAfterTheLimit) {
  int checks = 0;
  EXPECT_FALSE(platform::ModalWait([&] {
    ++checks;
    return false;
  }, 1ms, 3));
  EXPECT_EQ(checks, 4);  // before the first period and after each
}

TEST(ModalWaitTest, ReturnsAtOnceWhenAlreadyDone) {
  // The period of an hour makes a wrong order obvious: the condition must be checked before the
  // first period, not after it.
  int checks = 0;
  EXPECT_TRUE(platform::ModalWait([&] {
    ++checks;
    return true;
  }, 1h, 300));
  EXPECT_EQ(checks, 1);
}

TEST(ModalWaitTest, PostedEventsAreDeliveredDuringTheWait) {
  QObject receiver;
  bool delivered = false;
  // A queued call runs only when events are processed, so `delivered` would stay false if the wait
  // just slept.
  QMetaObject::invokeMethod(&receiver, [&] { delivered = true; }, Qt::QueuedConnection);
  EXPECT_TRUE(platform::ModalWait([&] { return delivered; }, 1ms, 30000));
}

}  // namespace
