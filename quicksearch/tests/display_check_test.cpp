// Without an X11 display the tool says why and ends.
#include "quicksearch/DisplayCheck.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "foundation/LanguageSupport.h"
#include "quicksearch/TraceLog.h"
#include "quicksearch/tests/quicksearch_support.h"

namespace {

// The environment belongs to the whole process, so the fixture records both display variables
// before a test changes them and puts them back afterwards. Otherwise a test that unsets DISPLAY
// would change what later tests in the same process see.
class DisplayCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown can unset it again. The value is copied because a later setenv may invalidate the
      // pointer from getenv.
      m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // A null value stands for "unset", which lets the case table tell a missing variable from an
  // empty one.
  static void Set(const char* name, const char* value) {
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DisplayCheckTest, TellsAWaylandSessionFromNoDisplayAtAll) {
  struct Case {
    const char* display;
    const char* wayland;
    CDisplayCheck::Status status;
    const char* reason;
  };
  // Wayland counts only when DISPLAY gives nothing. An empty DISPLAY is treated like an unset one,
  // while a display that is named but cannot be opened is quoted in the reason.
  const Case cases[] = {
      {nullptr, "wayland-0", CDisplayCheck::Status::WaylandOnly, "Wayland session without XWayland"},
      {nullptr, nullptr, CDisplayCheck::Status::None, "no display is set"},
      {"", nullptr, CDisplayCheck::Status::None, "no display is set"},
      {":65000", nullptr, CDisplayCheck::Status::None, "the X11 display ':65000' cannot be opened"},
  };
  for (const Case& c : cases) {
    Set("DISPLAY", c.display);
    Set("WAYLAND_DISPLAY", c.wayland);
    const CDisplayCheck check = CheckX11Display();
    EXPECT_EQ(check.m_status, c.status) << c.reason;
    EXPECT_NE(check.m_strReason.find(c.reason), std::string::npos) << check.m_strReason;
  }
}

TEST_F(DisplayCheckTest, TheMessageGoesToTheLogInTheUsersLanguage) {
  qs_test::PrivateHome home("display");
  Set("DISPLAY", nullptr);
  Set("WAYLAND_DISPLAY", "wayland-0");
  class German : public CLanguageSupport {
   public:
    German() { m_language = "DE"; }
  } german;
  const std::string message = NoDisplayMessage(CheckX11Display(), german);
  // rfind with start 0 can match only at position 0, so this tests how the message begins.
  EXPECT_EQ(message.rfind("Die KELMORAD Schnellsuche braucht eine X11-Anzeige", 0), 0u) << message;
  CTraceLog log;
  log.SetPath((home.Path() / "qs.log").string());
  ReportNoDisplay(message, &log);
  // Read in binary, so that the bytes are compared as they were written.
  std::ifstream in(home.Path() / "qs.log", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(message), std::string::npos);
}

}  // namespace
