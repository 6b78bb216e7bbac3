// The main of every widget test program: one QApplication for all tests,
// headless unless the caller chose a platform (tests of X11 behaviour run
// under their own Xvfb with QT_QPA_PLATFORM=xcb), with the programs' own
// application font so screenshots look alike on every machine. Unless the
// caller chose a runtime folder, the program gets a private one, so the
// windows it attaches to the message bus never meet those of other tests
// running at the same time (a quit request by title would otherwise reach
// them).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/ApplicationLook.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string privateRuntime;
  if (const char* runtime = std::getenv("KELMORAD_RUNTIME_DIR"); runtime == nullptr || *runtime == '\0') {
    char pattern[] = "/tmp/kelmorad-widget-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      privateRuntime = pattern;
      setenv("KELMORAD_RUNTIME_DIR", pattern, 1);
    }
  }
  testing::InitGoogleTest(&argc, argv);
  int result;
  {
    QApplication app(argc, argv);
    platform::SetApplicationLook();
    result = RUN_ALL_TESTS();
  }
  if (!privateRuntime.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(privateRuntime, ec);
  }
  return result;
}
