/*
 * Puts the product's links into its menu group and, in a second step, a console link into the
 * common startup folder. The file installer of the context makes these links and records each
 * under kShortcuts with a value name of its own; the uninstaller's entry has its own class. The
 * console and server help links depend on the network edition, the two web links do not.
 */
#include "setup/server/CreateShortcutsStep.h"

#include <string>

#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"
#include "setup/server/UninstallerEntry.h"

using installer_paths::kShortcuts;

namespace {

constexpr auto kMachineRoot = HKEY_LOCAL_MACHINE;

}  // namespace

int CCreateShortcutsStep::Run() {
  WriteLine("Erzeuge Shortcuts...");
  SetStatusById(IDS_CREATING_SHORTCUTS);
  const CInstallation& installation = Installation();
  const std::string group = m_context.Texts().AppName();
  const bool network = installation.Gets(Editions::kNetwork);

  auto failed = [&](const std::string& linkFile, const std::string& target) {
    WriteLine("Hinzuf\xFCgen des Shortcuts " + linkFile + " auf " + target + " fehlgeschlagen ...");
  };

  // Comes first and ends the step on failure, before any other link is tried. A negative result is
  // a failure; zero and positive ones pass.
  if (CUninstallerEntry(m_context).CreateShortcut() < 0) {
    Feedback().ShowMessageIds(IDS_SHORTCUTS_FAILED, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 0;
  }

  platform::HRESULT last = platform::S_OK;
  if (network) {
    const std::string name = group + " Server Administration";
    const std::string link = group + "\\" + name + ".lnk";
    const std::string target = InInstallFolder("Server\\AdminDesk.exe");
    last = Files().CreateRecordedAllUsersShortcut(target, link, name, "", kMachineRoot, kShortcuts, "AdminDesk", 0);
    if (last < 0) failed(link, target);
  }
  // The version is sent as one number: major 12 and minor 3 give 1203, so a minor of 100 or more
  // would run into the major. The address must end in a slash, since the page's path is appended
  // as it stands.
  const std::string updateUrl =
      Settings().m_updateAddress + "update/update.asp?" +
      FormatPrintf("VERSION=%d&TYPE=%s&LANGUAGE=%s", CSetupTexts::kVersionMajor * 100 + CSetupTexts::kVersionMinor,
                   network ? "NW" : "EP", installation.LanguageCode());
  const std::string updateLink = group + "\\Online Update.url";
  last = Files().CreateRecordedUrlShortcut(updateUrl, updateLink, "", "", kMachineRoot, kShortcuts, "Update");
  if (last < 0) failed(updateLink, updateUrl);

  // The host is a bare name without a scheme: it also serves as the link's file name and record
  // value.
  const std::string& host = Settings().m_webSiteHost;
  const std::string hostLink = group + "\\" + host + ".url";
  last = Files().CreateRecordedUrlShortcut("http://" + host, hostLink, "", "", kMachineRoot, kShortcuts, host);
  if (last < 0) failed(hostLink, "http://" + host);

  if (network) {
    // In the group's folder "Server"; the description is the text alone.
    const std::string name = LoadText(IDS_LINK_SERVER_HELP);
    const std::string link = group + "\\Server\\" + name + ".lnk";
    const std::string target = InInstallFolder("Help\\Server\\Index.htm");
    last = Files().CreateRecordedAllUsersShortcut(target, link, name, "", kMachineRoot, kShortcuts, "ServerHelp", 0);
    if (last < 0) failed(link, target);
  }
  if (last < 0) Feedback().ShowMessageIds(IDS_SHORTCUTS_FAILED, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  // A cancel is looked at after the links were tried, so those made by then stay.
  if (IsCancelled()) return 0;
  return last < 0 ? 0 : 1;
}

int CCreateAutostartStep::Run() {
  WriteLine("Erzeuge Autostart Eintr\xE4ge ...");
  SetStatusById(IDS_CREATING_AUTOSTART);
  int result = 1;
  if (Installation().Gets(Editions::kNetwork)) {
    const std::string name = m_context.Texts().AppName() + " Administration";
    const std::string folder = CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_COMMON_STARTUP);
    // The startup folder is passed explicitly, so the link's name carries no group in front.
    result = Files().CreateRecordedAllUsersShortcut(InInstallFolder("Server\\AdminDesk.exe"), name + ".lnk", name,
                                                    folder, kMachineRoot, kShortcuts, "AutostartAdminDesk", 0,
                                                    OptionalText("-RUN MINIMIZED")) < 0
                 ? 0
                 : 1;
    WriteLine("Starte die AdminDesk ...");
    SetStatusById(IDS_STARTING_SERVER_PROCESS);
  }
  // Given out for every edition and after a failure too.
  AddProgressShare();
  return result;
}
