#pragma once
// The server setup's wizard on a private machine for the widget tests: the
// installer of the installer tests (test medium, no pauses, recording program
// control), a scripted user for message boxes and the IP check, the sheet
// shown off screen, and short ways through its pages.
#include <QApplication>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LanguageSupport.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "setup/server/tests/installer_support.h"
#include "setup/server/wizard/InstallPages.h"
#include "setup/server/wizard/InstallSheet.h"

namespace setup_test {

class WizardTest : public InstallerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A sheet for `edition` with the medium's data, in `language`, showing
  // its first page.
  void Open(std::uint16_t edition, const std::string& language = "DE", bool update = false,
            const std::filesystem::path& medium = TestMedium());
  CInstallSheet& Sheet() { return *m_sheet; }
  SetupPage Active() const { return m_sheet->GetActivePage()->Kind(); }
  // Presses Next and reports whether the page changed.
  bool Next();
  bool ButtonEnabled(int id) const { return m_sheet->IsDlgItemEnabled(id); }
  bool ButtonVisible(int id) const { return m_sheet->IsDlgItemVisible(id); }
  // Walks from the welcome page to `page` with valid entries (the IP check
  // answered by the real check on loopback; the destination as it stands).
  void GoTo(SetupPage page);
  // Queues the IP check's answer: the real socket test on what the page gave.
  void QueueRealIPCheck();
  // Lets the window's thread run until `done` (at most `timeout`).
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(120));
  // The message boxes shown so far (text, caption).
  std::vector<platform::testing::ShownWindow> Messages() const;

  std::unique_ptr<platform::testing::CScriptedUi> m_scripted;
  std::unique_ptr<CInstallSheet> m_sheet;
  std::unique_ptr<ScopedEnv> m_programFiles;
  // Who elevated the setup: nobody unless a test says (it runs as root, or
  // as the user at the desktop when it is not root).
  std::unique_ptr<ScopedEnv> m_pkexecUid;
  std::unique_ptr<ScopedEnv> m_sudoUid;
  int m_port = 0;
};

// The text `id` of the string table in `language`.
inline std::string StringOf(std::uint32_t id, const std::string& language) {
  return CLanguageSupport().LoadStringForLanguage(id, language);
}

}  // namespace setup_test
