/*
 * Takes the start through a chain of steps, where a failing step ends it with an exit code: start
 * check, reading the medium, building the pages, modal run. Both entry points first set the
 * registry base and register the strings, before a text is looked up by id. The medium's data goes
 * into the same installer that the sheet works on, and the outcome comes back through the sheet's
 * installation flags as well as the dialog result.
 */
#include "setup/server/wizard/ServerSetupApp.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/LanguageSupport.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "platform/fs/WinPath.h"
#include "platform/text/TerminalText.h"
#include "platform/ui/MessageBox.h"
#include "setup/common/RunPrograms.h"
#include "setup/server/InstallationData.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStartCheck.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/WizardStrings.h"
#include "setup/server/wizard/InstallSheet.h"

namespace {

// Kept in the program file (the linker drops nothing marked so).
__attribute__((used, retain)) const char kAppVersionMarker[] = "__appversion_appversion_0502_appversion_appversion__";

}  // namespace

const char* CServerSetupApp::VersionMarker() { return kAppVersionMarker; }

std::string CServerSetupApp::ProgramCommand() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link the bare program name stands in, so the message still shows a command.
  return setup::ShellWord(ec ? std::string("KelmoradNWEPSetup") : platform::NativeTo1252(self));
}

CServerSetupApp::CServerSetupApp(CServerInstaller& installer) : m_installer(installer) {}

namespace {

// A text of the start with the program's command line for its "%s".
std::string WithCommand(std::uint32_t id, const std::string& language) {
  std::string text;
  FormatPrintfRuntime(CLanguageSupport().LoadStringForLanguage(id, language), text,
                      CServerSetupApp::ProgramCommand());
  return text;
}

}  // namespace

int CServerSetupApp::RunWithoutWindows() {
  InitDefaultRegistryBase(kSetupRegistryBase);
  RegisterSetupStrings();
  // In the wizard's first language, as its start messages.
  const std::string language = "DE";
  std::string text = WithCommand(IDS_NEEDS_DISPLAY, language);
  // A refusal (not 0) replaces the display text, so the user learns of the obstacle that a display
  // would not remove.
  if (const std::uint32_t refusal = SetupStartRefusal(*this)) {
    text = refusal == IDS_NOT_ADMINISTRATOR ? WithCommand(refusal, language)
                                            : CLanguageSupport().LoadStringForLanguage(refusal, language);
  }
  platform::WriteTerminalLine(stderr, text);
  return kRefused;
}

int CServerSetupApp::InitInstance() {
  InitDefaultRegistryBase(kSetupRegistryBase);
  RegisterSetupStrings();
  // Made before the check because its LoadText supplies the refusal's texts.
  CInstallSheet sheet(m_installer);

  // The messages of the start check are German: the sheet's language then.
  if (const std::uint32_t refusal = SetupStartRefusal(*this)) {
    std::string text = sheet.LoadText(refusal);
    // How to start it as root.
    if (refusal == IDS_NOT_ADMINISTRATOR) FormatPrintfRuntime(sheet.LoadText(refusal), text, ProgramCommand());
    platform::ShowMessageBox(nullptr, text, sheet.LoadText(IDS_ERROR_CAPTION), platform::MB_OK | platform::MB_ICONERROR);
    return kRefused;
  }

  // Only the default folder gets a slash added, "/mnt/cd" giving "/mnt/cd/"; a folder that was set
  // is used as it stands.
  const std::string medium =
      m_mediaFolder.empty() ? platform::NativeTo1252(platform::ProgramFolder()) + "/" : m_mediaFolder;
  CInstallationData data;
  std::string reason;
  if (!data.Load(medium, reason)) {
    std::string text;
    FormatPrintfRuntime(sheet.LoadText(IDS_NO_INSTALLATION_DATA), text, JoinPath(medium, "setup.ini", true));
    platform::ShowMessageBox(nullptr, text, sheet.LoadText(IDS_ERROR_CAPTION),
                             platform::MB_OK | platform::MB_ICONERROR);
    return kNoMedium;
  }
  // Has to come before BuildPages, which is given the installer's edition.
  data.ApplyTo(m_installer);
  m_installer.SetMediaFolder(medium);
  if (!sheet.BuildPages(m_installer.GetEdition())) return kNoMedium;

  // IDOK alone is not enough: unless an installation was recorded as run, the result is kCancelled
  // (2).
  if (sheet.DoModal() != platform::IDOK || !sheet.HasInstallationRun()) return kCancelled;
  return sheet.IsInstallationFailed() ? kFailed : kInstalled;
}
