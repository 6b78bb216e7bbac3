// The client setup for the server machine: the carried template of
// ClientDeploy is written out, patched with this installation's values
// into Server/ClientDeploy (the program the administrator hands to client
// machines) and run once here, pointed at the install folder.
#include <filesystem>
#include <system_error>

#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;

namespace {

// The leading decimal digits of a port text as a number; 0 when it has none.
int PortNumber(const std::string& text) { return static_cast<int>(LeadingNumber(text, INT32_MAX)); }

}  // namespace

int CServerInstaller::InstallClientSupport() {
  WriteLine("Erzeuge Client Unterst\xFCtzung...");
  SetStatusById(IDS_CREATING_CLIENT_SUPPORT);
  const std::string serverFolder = InInstallFolder("Server\\");
  const bool extracted = ExtractResourceFile(kResClientDeployTemplate, "ClientDeploy.wtm", serverFolder,
                                             HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ClientDeployTmp");
  if (IsCancelled() || !extracted) return 0;

  const std::string output = serverFolder + platform::ProgramFileName("ClientDeploy.exe");
  const int patched = Patch(serverFolder + "ClientDeploy.wtm", output, m_server, PortNumber(m_port), m_edition, 0,
                            GetAppName(), GetFullAppName(), GetDictionaryNames(), m_language == "EN" ? "EN" : "DE", "");
  CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ClientDeploy")
      .SetString(installer_paths::RecordText(output));
  if (!patched) {
    WriteLine("Fehler beim Schreiben von " + output + ": " + GetLastErrorText());
    return 0;
  }
  const int result = RunClientDeploy();
  CRegValue(HKEY_LOCAL_MACHINE, installer_paths::kInstalledFiles, "ClientRemoval")
      .SetString(
          installer_paths::RecordText(InInstallFolder("Client\\" + platform::ProgramFileName("ClientRemoval.exe"))));
  return result;
}

int CServerInstaller::RunClientDeploy() {
  WriteLine("Starte Client Setup...");
  SetStatusById(IDS_INSTALLING_CLIENT_SUPPORT);
  const std::string program = InInstallFolder("Server\\ClientDeploy.exe");
  const fs::path path = installer_paths::ProgramPath(program);
  bool succeeded = true;
  std::error_code ec;
  // The step's share of the bar is given out while the client setup runs
  // (at once, then with every wait cycle), so the bar never stands still
  // for long.
  const int before = m_progress;
  constexpr int kShare = 20;
  if (fs::exists(path, ec)) {
    WriteLine(platform::NativeTo1252(path) + " -TARGET \"" + m_installFolder + "\"");
    SetProgress(2, 1);
    succeeded = RunAndWait(program, {"-TARGET", m_installFolder}, m_settings.m_clientDeploySeconds, [&] {
                  if (m_progress < before + kShare - 2) SetProgress(1, 1);
                }) == 0;
  }
  SetProgress(before + kShare, 0);
  return succeeded && !IsCancelled() ? 1 : 0;
}
