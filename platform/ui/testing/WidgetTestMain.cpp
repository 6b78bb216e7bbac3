// The main of every widget test program: one QApplication for all tests,
// headless unless the caller chose a platform (tests of X11 behaviour run
// under their own Xvfb with QT_QPA_PLATFORM=xcb), with the programs' own
// application font so screenshots look alike on every machine. Unless the
// caller chose a runtime folder, the program gets a private one, so the
// windows it attaches to the message bus never meet those of other tests
// running at the same time (a quit request by title would otherwise reach
// them). After each test, a quit the test left behind (a window closed as the
// last one posts one for later) lands in a loop of its own, so that it never
// ends the event loops of the tests after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/ApplicationLook.h"

namespace {

class LeftQuitCatcher : public testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const testing::TestInfo&) override {
    // The timer ends with this function, so it never fires into a later test;
    // exec() returns with no quit pending.
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    end.start(0);
    QCoreApplication::exec();
  }
};

}  // namespace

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
    testing::UnitTest::GetInstance()->listeners().Append(new LeftQuitCatcher);
    result = RUN_ALL_TESTS();
  }
  if (!privateRuntime.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(privateRuntime, ec);
  }
  return result;
}
