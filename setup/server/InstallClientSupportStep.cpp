/*
 * Produces the client setup in three stages, each needing the one before: the template is
 * extracted into the Server folder, the patcher turns it into the program with this server's
 * values, and RunClientDeploy runs that program. A failed extraction or patch ends the step with 0
 * before the next stage. The bar's position is shared state that RunClientDeploy reads to work out
 * its limits.
 */
#include "setup/server/InstallClientSupportStep.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

namespace fs = std::filesystem;

namespace {

// The leading decimal digits of a port text as a number; 0 when it has none.
int PortNumber(const std::string& text) { return static_cast<int>(LeadingNumber(text, INT32_MAX)); }

}  // namespace

int CInstallClientSupportStep::Run() {
  WriteLine("Erzeuge Client Unterst\xFCtzung...");
  SetStatusById(IDS_CREATING_CLIENT_SUPPORT);
  const CInstallation& installation = Installation();
  const std::string serverFolder = InInstallFolder("Server\\");
  const bool extracted =
      m_context.ExtractResourceFile(installer_names::kResClientDeployTemplate, "ClientDeploy.wtm", serverFolder,
                                    HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ClientDeployTmp");
  if (IsCancelled() || !extracted) return 0;

  const CSetupTexts& texts = m_context.Texts();
  const std::string output = serverFolder + platform::ProgramFileName("ClientDeploy.exe");
  const int patched = m_patcher.Patch(serverFolder + "ClientDeploy.wtm", output, installation.m_server,
                                      PortNumber(installation.m_port), installation.m_edition, 0, texts.AppName(),
                                      texts.FullAppName(), installation.DictionaryNames(),
                                      installation.LanguageCode(), "");
  // Recorded before the result is looked at, so whatever a failed patch left behind is on record
  // as well.
  CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ClientDeploy")
      .SetString(installer_paths::RecordText(output));
  if (!patched) {
    WriteLine("Fehler beim Schreiben von " + output + ": " + m_patcher.GetLastErrorText());
    return 0;
  }
  const int result = RunClientDeploy();
  // Recorded whether or not the client setup succeeded, but not when patching failed.
  CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ClientRemoval")
      .SetString(
          installer_paths::RecordText(InInstallFolder("Client\\" + platform::ProgramFileName("ClientRemoval.exe"))));
  return result;
}

int CInstallClientSupportStep::RunClientDeploy() {
  WriteLine("Starte Client Setup...");
  SetStatusById(IDS_INSTALLING_CLIENT_SUPPORT);
  const std::string program = InInstallFolder("Server\\ClientDeploy.exe");
  const fs::path path = installer_paths::ProgramPath(program);
  bool succeeded = true;
  std::error_code ec;
  // The step's share of the bar is given out while the client setup runs
  // (at once, then with every wait cycle), so the bar never stands still
  // for long.
  CInstallFeedback& feedback = Feedback();
  // The limits are counted from here. From 50 with a share of 20 the bar goes to 52 at once, then
  // up by 1 per cycle until 68, and is set to 70 at the end.
  const int before = feedback.GetProgress();
  if (fs::exists(path, ec)) {
    const std::string& target = Installation().m_installFolder;
    WriteLine(platform::NativeTo1252(path) + " -TARGET \"" + target + "\"");
    feedback.SetProgress(2, 1);
    // Anything but exit code 0 is a failure, including the 259 for a program that did not start or
    // ran out of time.
    succeeded = m_context.RunAndWait(program, {"-TARGET", target}, Settings().m_clientDeploySeconds, [&] {
                  if (feedback.GetProgress() < before + kProgressShare - 2) feedback.SetProgress(1, 1);
                }) == 0;
  }
  // Set absolutely, so a run of few cycles and one of many end at the same position.
  feedback.SetProgress(before + kProgressShare, 0);
  return succeeded && !IsCancelled() ? 1 : 0;
}
