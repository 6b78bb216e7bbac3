#pragma once
// What the dialog tests of the desktop kit share: a private registry and
// locale, string-table texts, and running a dialog modally while a test
// looks at it, photographs it and answers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace desktop_testing {

// A fixture with its own registry hives and LANG (German by default).
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The shared user-interface language of the user (HKCU) or machine.
  void SetUserLanguage(const std::string& code);
  void SetMachineLanguage(const std::string& code);
  std::string UserLanguage();
  // The locale that decides the default language ("de_DE.UTF-8", "en_US").
  void SetLocale(const std::string& locale);

  std::filesystem::path m_dir;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnv;
};

// Runs `dialog` modally; once it shows, writes its screenshot
// <name>-<language>.png into `screenshotDir` (when `name` is not empty),
// then calls `act`, which must end the dialog (or lets a key or click end
// it). Returns DoModal's result.
int RunModal(platform::CDialog& dialog, const std::string& screenshotDir, const std::string& name,
             const std::string& language, const std::function<void(platform::CDialog&)>& act);
#ifdef KELMORAD_SCREENSHOT_DIR
// The same with the screenshot in the test program's own folder (see
// platform/ui/testing/Screenshot.h).
inline int RunModal(platform::CDialog& dialog, const std::string& name, const std::string& language,
                    const std::function<void(platform::CDialog&)>& act) {
  return RunModal(dialog, KELMORAD_SCREENSHOT_DIR, name, language, act);
}
#endif

// The colour of the dialog's picture at (x, y), as it is drawn on screen.
QColor PixelAt(QWidget& widget, int x, int y);
// `colour` in the 8-bit form a pixel has (for colours computed with
// QColor::darker and the like).
QColor Opaque(const QColor& colour);

}  // namespace desktop_testing
