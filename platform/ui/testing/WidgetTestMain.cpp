// The main of every widget test program: one QApplication for all tests,
// headless unless the caller chose a platform (tests of X11 behaviour run
// under their own Xvfb with QT_QPA_PLATFORM=xcb), with the programs' own
// application font so screenshots look alike on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/ui/ApplicationLook.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  platform::SetApplicationLook();
  return RUN_ALL_TESTS();
}
