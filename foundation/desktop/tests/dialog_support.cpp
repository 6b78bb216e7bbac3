/*
 * Gives each dialog test a registry folder and a locale of its own, and drives modal dialogs from
 * inside their event loop. SetUp saves the environment variables it changes; TearDown puts them
 * back and deletes the folder, so a fixture that overrides either one must call it. RunModal
 * queues the test's action first and then blocks in DoModal until that action has ended the
 * dialog.
 */
#include "foundation/desktop/tests/dialog_support.h"

#include <unistd.h>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "foundation/desktop/SkinRules.h"
#include "foundation/RegValue.h"
#include "platform/ui/testing/Screenshot.h"

namespace desktop_testing {

void DialogTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id and the test's name keep test programs that run at the same time out of each
  // other's folders.
  m_dir = std::filesystem::temp_directory_path() / ("kelmorad-desktop-" + std::to_string(::getpid()) + "-" +
                                                    info->test_suite_name() + "-" + info->name());
  std::filesystem::remove_all(m_dir);
  std::filesystem::create_directories(m_dir);
  // LC_ALL and LC_MESSAGES outrank LANG, so they must be unset or SetLocale would have no effect.
  for (const char* name : {"KELMORAD_REGISTRY_DIR", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can unset it
    // again.
    m_savedEnv.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(name);
  }
  ::setenv("KELMORAD_REGISTRY_DIR", m_dir.c_str(), 1);
  SetLocale("de_DE.UTF-8");
}

void DialogTest::TearDown() {
  for (const auto& [name, value] : m_savedEnv) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::filesystem::remove_all(m_dir);
}

void DialogTest::SetUserLanguage(const std::string& code) {
  CRegValue(HKEY_CURRENT_USER, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey, kLanguageValueName)
      .WriteString(code);
}

void DialogTest::SetMachineLanguage(const std::string& code) {
  CRegValue(HKEY_LOCAL_MACHINE, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey, kLanguageValueName)
      .WriteString(code);
}

std::string DialogTest::UserLanguage() {
  return CRegValue(HKEY_CURRENT_USER, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey,
                   kLanguageValueName)
      .ReadString(nullptr);
}

void DialogTest::SetLocale(const std::string& locale) { ::setenv("LANG", locale.c_str(), 1); }

int RunModal(platform::CDialog& dialog, const std::string& screenshotDir, const std::string& name,
             const std::string& language, const std::function<void(platform::CDialog&)>& act) {
  // The timer can fire only once DoModal runs the event loop. The strings and the action are
  // copied into the lambda; the dialog is also the timer's context, so nothing fires after it is
  // destroyed.
  QTimer::singleShot(0, &dialog, [&dialog, screenshotDir, name, language, act] {
    // Keys and focus changes need the window to be the active one.
    if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "the dialog did not become active";
    if (!name.empty()) platform::testing::SaveScreenshotTo(dialog, screenshotDir, name, language);
    act(dialog);
  });
  return dialog.DoModal();
}

QColor PixelAt(QWidget& widget, int x, int y) { return QColor(widget.grab().toImage().pixel(x, y)); }

QColor Opaque(const QColor& colour) { return QColor(colour.rgb()); }

}  // namespace desktop_testing
