// The steps that put the product's files and shortcuts on the machine:
// InstallFiles, CreateShortcuts and CreateAutostart. Every item they create
// is recorded in the registry for the uninstaller.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "foundation/serveradmin/WebOfficeSetup.h"
#include "setup/common/SetupFileUtils.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;
using installer_paths::kHelpInstalledFiles;
using installer_paths::kInstalledFiles;
using installer_paths::kShortcuts;

namespace {

constexpr auto HKLM = HKEY_LOCAL_MACHINE;

// The dictionary files of an intranet dictionary, in copy order.
const char* const kIntranetDictionaryFiles[] = {
    "Kelmorad2006StickDE.BSF", "Kelmorad2006StickDE.DIC", "Kelmorad2006StickDE.IDS", "Kelmorad2006StickDE.KAT",
    "Kelmorad2006StickDE.SWA", "Kelmorad2006StickDE.TRN", "Kelmorad2006StickEN.BSF", "Kelmorad2006StickEN.DIC",
    "Kelmorad2006StickEN.IDS", "Kelmorad2006StickEN.KAT", "Kelmorad2006StickEN.SWA", "Kelmorad2006StickEN.TRN",
};

// The dictionary files of the workstation and network editions, in copy
// order: the file (or the selection block "DE"/"EN"), its record, and
// whether it moves the bar.
struct DictionaryFile {
  // For a plain entry, the name both in the medium's dict folder and in the Server folder; for a
  // selection entry, just the name to be written.
  const char* file;
  // The name of the install record below kInstalledFiles, so an added entry needs a name of its
  // own.
  const char* record;
  // Set for eleven of the fourteen entries; the two .BSF files and the key file leave the bar
  // alone.
  bool progress;
  const char* selection;  // non-null: written from that selection block
};
const DictionaryFile kDictionaryFiles[] = {
    {"Kelmorad2012DE.IDS", "DE.IDS", true, nullptr},
    {"Kelmorad2012DE.SWA", "DE.SWA", true, nullptr},
    {"Kelmorad2012DE.KAT", "DE.KAT", true, nullptr},
    {"Kelmorad2012DE.TRN", "DE.TRN", true, nullptr},
    {"Kelmorad2012DE.BSF", "DE.BSF", false, nullptr},
    {"Kelmorad2012Comp.txt", "Comp.txt", true, nullptr},
    {"Kelmorad2012DE.DIC", "DE.DIC", true, "DE"},
    {"Kelmorad2012EN.IDS", "EN.IDS", true, nullptr},
    {"Kelmorad2012EN.SWA", "EN.SWA", true, nullptr},
    {"Kelmorad2012EN.KAT", "EN.KAT", true, nullptr},
    {"Kelmorad2012EN.TRN", "EN.TRN", true, nullptr},
    {"Kelmorad2012EN.BSF", "EN.BSF", false, nullptr},
    {"Kelmorad2012EN.DIC", "EN.DIC", true, "EN"},
    // The dictionaries' key file: the server cannot read them without it.
    {"Kelmorad.key", "Kelmorad.key", false, nullptr},
};

// Who may read a key file: on a server its owner and the service's group
// only; on a workstation every local user, who runs the engine in his own
// accessor and the client that decodes the entry texts.
void SetKeyFileMode(const std::string& pathText, bool everyLocalUser) {
  ::chmod(platform::PathForWriting(pathText).c_str(), everyLocalUser ? 0644 : 0640);
}

}  // namespace

// Returns 1 when the edition's files are in place, 0 on failure or cancel. The edition's own block
// runs first, then the steps shared between editions, with `result` carrying a failure forward:
// once it is 0, the uninstaller, the dictionary files and the DOCU folder are skipped. Files
// copied before a failure are not removed here. This method itself asks IsCancelled only after the
// edition's block is through.
int CServerInstaller::InstallFiles() {
  int result = 1;
  const std::string serverFolder = InInstallFolder("Server\\");

  if (m_edition == kIntranet) {
    const std::string name = DictionaryFolderName(m_dictionaryNumber);
    // An empty name means there is no folder for this number. The check comes before any folder is
    // created or emptied, so a bad number leaves the dictionary of an earlier installation
    // untouched.
    if (name.empty()) {
      std::string text;
      FormatPrintfRuntime(LoadText(IDS_UNKNOWN_DICTIONARY), text, static_cast<int>(m_dictionaryNumber));
      ShowMessageCaptionId(text, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
      return 0;
    }
    // A dictionary of an earlier installation must not stay behind.
    const std::string dataFolder = InInstallFolder("Intranet\\Data\\GER_ENG\\");
    CreateDirectoryChain(dataFolder);
    RegisterPath(m_installFolder);
    DeleteFolderContents(dataFolder, nullptr);
    // The target lies inside `dataFolder`, so it has to be made after the emptying, which would
    // otherwise take it away again.
    const std::string target = installer_paths::Join(dataFolder, name + "12\\");
    CreateDirectoryChain(target);

    const std::string source = InMediaFolder("intranet\\dicts\\" + name + "\\");
    for (const char* file : kIntranetDictionaryFiles) {
      // Each file is looked for just before its own copy, so one that is missing late in the list
      // ends the step with the earlier ones already copied.
      if (!::FileExists(source + file)) {
        std::string text;
        FormatPrintfRuntime(LoadText(IDS_DICTIONARY_MISSING), text, name);
        ShowMessageCaptionId(text, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
        return 0;
      }
      // The dictionary's name leads the record name, which keeps the records of different
      // dictionaries apart although the file names are the same.
      CopyFileWithStatus(source, target, file, HKLM, kInstalledFiles, name + "_" + file);
    }
    // The data holder reads the dictionaries' key beside its program.
    const std::string dataHolderFolder = InInstallFolder("Intranet\\Data\\");
    // A missing key ends the step with the same message as a missing dictionary file.
    if (!::FileExists(source + "Kelmorad.key")) {
      std::string text;
      FormatPrintfRuntime(LoadText(IDS_DICTIONARY_MISSING), text, name);
      ShowMessageCaptionId(text, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
      return 0;
    }
    // The mode is changed only after a successful copy. Passing false gives 0640, so other local
    // users cannot read the key.
    if (CopyFileWithStatus(source, dataHolderFolder, "Kelmorad.key", HKLM, kInstalledFiles, "IntranetKey")) {
      SetKeyFileMode(dataHolderFolder + "Kelmorad.key", false);
    }

    // The tools, translations and web trees are copied with their subfolders. If one of the three
    // fails, the step ends before the data holder is extracted.
    if (!m_fileInstaller.CopyFiles(InMediaFolder("intranet\\tools\\"), InInstallFolder("Intranet\\Data\\Tools\\"),
                                   "*.*", CInstallHelper::COPY_SUBFOLDERS, HKLM, kInstalledFiles)) {
      return 0;
    }
    if (!m_fileInstaller.CopyFiles(InMediaFolder("intranet\\translations\\"),
                                   InInstallFolder("Intranet\\Data\\Translations\\"), "*.*",
                                   CInstallHelper::COPY_SUBFOLDERS, HKLM, kInstalledFiles)) {
      return 0;
    }
    CopyFileWithStatus(InMediaFolder("intranet\\"), dataHolderFolder, "globals.xml", HKLM, kInstalledFiles,
                       "globals_xml");
    result = m_fileInstaller.CopyFiles(InMediaFolder("intranet\\web\\"), InInstallFolder("Intranet\\Web\\"), "*.*",
                                       CInstallHelper::COPY_SUBFOLDERS, HKLM, kInstalledFiles)
                 ? 1
                 : 0;
    // WriteQuickSearchInstaller puts its program into this folder, so the folder is made before
    // that call.
    CreateFolder(InInstallFolder("Intranet\\Web\\QuickSearchDownloads"));
    if (!result) return 0;
    // Nothing else writes the users' quick-search installer in this edition.
    if (!WriteQuickSearchInstaller()) return 0;

    result = ExtractResourceFile(kResDataHolder, "KelmoradASP2008Data.exe", dataHolderFolder, HKLM, kInstalledFiles,
                                 "INTRANETCOM")
                 ? 1
                 : 0;
    // The ini file goes beside the data holder and is written only if that program was extracted;
    // otherwise its success would hide the failure in `result`.
    if (result) {
      result =
          ExtractResourceFile(kResSortwordIni, "sortword.ini", dataHolderFolder, HKLM, kInstalledFiles, "SORTWORDINI")
              ? 1
              : 0;
    }
  } else if (m_edition == kNetwork) {
    struct Program {
      int resource;
      const char* file;
      const char* record;
    };
    // InstallService and StartConsole later run KelmoradService2012.exe and AdminDesk.exe from the
    // Server folder, so a file name changed here must be changed there too.
    const Program programs[] = {{kResServiceWrapper, "KelmoradService2012.exe", "NWService"},
                                {kResDictHost, "DictHost.exe", "NWServer"},
                                {kResAdminDesk, "AdminDesk.exe", "NWAdminDesk"},
                                {kResSvcRestart, "SvcRestart.exe", "SvcRestart"}};
    for (const Program& program : programs) {
      result = ExtractResourceFile(program.resource, program.file, serverFolder, HKLM, kInstalledFiles, program.record)
                   ? 1
                   : 0;
      // Stops at the first failure; going on would let the next program's success overwrite the 0
      // in `result`.
      if (!result) break;
    }
  }

  if (IsCancelled()) return 0;
  // For the workstation edition this is the first file written, since neither edition block above
  // applies to it.
  if (result) {
    result =
        ExtractResourceFile(kResUninstall, "Uninstall.exe", serverFolder, HKLM, kInstalledFiles, "Uninstall") ? 1 : 0;
  }
  if (IsCancelled()) return 0;
  // The server help is recorded under a key of its own, apart from the other installed files. For
  // the network edition, CreateShortcuts links to Index.htm in this folder.
  if (m_edition != kIntranet) {
    m_fileInstaller.ExtractArchive(kResServerHelp, InInstallFolder("Help\\Server\\"), HKLM, kHelpInstalledFiles);
  }
  if (IsCancelled()) return 0;

  if (m_edition == kWorkstation || m_edition == kNetwork) {
    for (const DictionaryFile& file : kDictionaryFiles) {
      if (IsCancelled()) return 0;
      // Covers both a failure before the loop, in which case no dictionary file is copied, and a
      // failure of the previous entry.
      if (!result) break;
      if (file.selection != nullptr) {
        // Compared as text, not as pointers. Anything but "DE" takes the m_selectionEN block, so a
        // third selection would need a case of its own here.
        const std::optional<std::string>& block =
            std::string_view(file.selection) == "DE" ? m_selectionDE : m_selectionEN;
        // Tests whether the block is present, not whether it holds text: an absent block makes
        // `result` 0 without a write, so a medium lacking either selection file fails this step,
        // while an empty block still goes to CopyMemoryToFile.
        result = block && m_fileInstaller.CopyMemoryToFile(*block, file.file, serverFolder, HKLM, kInstalledFiles,
                                                           file.record)
                     ? 1
                     : 0;
      } else {
        result =
            CopyFileWithStatus(InMediaFolder("dict\\"), serverFolder, file.file, HKLM, kInstalledFiles, file.record)
                ? 1
                : 0;
        // The workstation edition gives the key 0644, the network edition 0640. The intranet
        // edition does not come here; its key was handled in its own block.
        if (result && std::string_view(file.file) == "Kelmorad.key") {
          SetKeyFileMode(serverFolder + file.file, m_edition == kWorkstation);
        }
      }
      // A full run asks for 11 x 4 = 44 here, so an added entry that moves the bar changes the
      // total.
      if (file.progress) SetProgress(4, 1);
    }
  }

  if (result) {
    SetStatusById(IDS_COPYING_HELP);
    result = m_fileInstaller.CopyFiles(InMediaFolder("DOCU\\"), InInstallFolder("Help\\"), "*.*",
                                       CInstallHelper::COPY_SUBFOLDERS, HKLM, kInstalledFiles)
                 ? 1
                 : 0;
    SetProgress(4, 1);
  }
  // A cancel during the last copy still makes the step report 0, even if the files have all
  // arrived.
  if (IsCancelled()) return 0;
  return result;
}

// Hands the server's address and the target file to WriteWebOfficeSetup. When it returns false,
// the reason has already been logged and shown in a message box, so InstallFiles simply returns 0.
bool CServerInstaller::WriteQuickSearchInstaller() {
  // "ClientDeploy.exe" for the users, written under the program's name.
  const std::string target =
      InInstallFolder("Intranet\\Web\\QuickSearchDownloads\\" + platform::ProgramFileName("ClientDeploy.exe"));
  // A server named "intra" gives "intra/Kelmorad2012"; no scheme is added here.
  const std::string address = m_server + "/" + kVirtualDirectoryName;
  WriteLine("Erzeuge das Schnellsuche-Setup " + target + " f\xFCr " + address);
  std::string error;
  if (!WriteWebOfficeSetup(address, target, &error)) {
    WriteLine("Fehler: " + error);
    ShowMessageCaptionId(m_texts.SelectText(error), IDS_ERROR_COPYING, IInstallerUi::kIconError);
    return false;
  }
  // Recorded only once the file has been written, and as an absolute path, so the record does not
  // depend on the current folder.
  CRegValue(HKLM, kInstalledFiles, "QuickSearchSetup").SetString(installer_paths::RecordText(target));
  return true;
}

// The uninstall entry comes first and is the one the step cannot do without: if it fails, a
// message is shown and nothing else is tried. A failure of a later link is logged and the next
// link is still attempted. The link names start with the application's name, which groups them in
// one folder.
int CServerInstaller::CreateShortcuts() {
  WriteLine("Erzeuge Shortcuts...");
  SetStatusById(IDS_CREATING_SHORTCUTS);
  const std::string group = GetAppName();

  auto failed = [&](const std::string& linkFile, const std::string& target) {
    WriteLine("Hinzuf\xFCgen des Shortcuts " + linkFile + " auf " + target + " fehlgeschlagen ...");
  };

  if (CreateUninstallShortcut() < 0) {
    ShowMessageIds(IDS_SHORTCUTS_FAILED, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 0;
  }

  platform::HRESULT last = platform::S_OK;
  if (m_edition == kNetwork) {
    const std::string name = group + " Server Administration";
    const std::string link = group + "\\" + name + ".lnk";
    const std::string target = InInstallFolder("Server\\AdminDesk.exe");
    last = m_fileInstaller.CreateRecordedAllUsersShortcut(target, link, name, "", HKLM, kShortcuts, "AdminDesk", 0);
    if (last < 0) failed(link, target);
  }
  // The version travels as one number: major 12 and minor 3 would give VERSION=1203, which is
  // unambiguous as long as the minor part stays below 100. TYPE is NW for the network edition and
  // EP for the other two.
  const std::string updateUrl = m_settings.m_updateAddress + "update/update.asp?" +
                                FormatPrintf("VERSION=%d&TYPE=%s&LANGUAGE=%s", kVersionMajor * 100 + kVersionMinor,
                                             m_edition == kNetwork ? "NW" : "EP", m_language == "EN" ? "EN" : "DE");
  const std::string updateLink = group + "\\Online Update.url";
  last = m_fileInstaller.CreateRecordedUrlShortcut(updateUrl, updateLink, "", "", HKLM, kShortcuts, "Update");
  if (last < 0) failed(updateLink, updateUrl);

  // The same text becomes the address, the link's file name and the record name, so it has to be a
  // bare host name; a slash in it would end up in the link's path as well.
  const std::string& host = m_settings.m_webSiteHost;
  const std::string hostLink = group + "\\" + host + ".url";
  last = m_fileInstaller.CreateRecordedUrlShortcut("http://" + host, hostLink, "", "", HKLM, kShortcuts, host);
  if (last < 0) failed(hostLink, "http://" + host);

  if (m_edition == kNetwork) {
    // In the group's folder "Server"; the description is the text alone.
    const std::string name = LoadText(IDS_LINK_SERVER_HELP);
    const std::string link = group + "\\Server\\" + name + ".lnk";
    const std::string target = InInstallFolder("Help\\Server\\Index.htm");
    last = m_fileInstaller.CreateRecordedAllUsersShortcut(target, link, name, "", HKLM, kShortcuts, "ServerHelp", 0);
    if (last < 0) failed(link, target);
  }
  if (last < 0) ShowMessageIds(IDS_SHORTCUTS_FAILED, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  if (IsCancelled()) return 0;
  return last < 0 ? 0 : 1;
}

// Returns the HRESULT itself, where a negative value means failure. The failure is logged here,
// while CreateShortcuts shows the message and ends the step.
platform::HRESULT CServerInstaller::CreateUninstallShortcut() {
  const std::string name = LoadText(IDS_LINK_UNINSTALL);
  const std::string link = GetAppName() + "\\" + name + ".lnk";
  const std::string target = InInstallFolder("Server\\uninstall.exe");
  // Only root can remove the installation: the entry asks for an administrator's password.
  const platform::HRESULT result = m_fileInstaller.CreateRecordedAllUsersShortcut(
      target, link, name, "", HKLM, kShortcuts, "Uninstall", 0, OptionalText(), true);
  if (result < 0) WriteLine("Hinzuf\xFCgen des Shortcuts " + link + " auf " + target + " fehlgeschlagen ...");
  return result;
}

// Only the network edition gets an entry; the others just move the bar and return 1. The link goes
// into the startup folder shared by all users and passes the same arguments as StartConsole.
int CServerInstaller::CreateAutostart() {
  WriteLine("Erzeuge Autostart Eintr\xE4ge ...");
  SetStatusById(IDS_CREATING_AUTOSTART);
  int result = 1;
  if (m_edition == kNetwork) {
    const std::string name = GetAppName() + " Administration";
    const std::string folder = CInstallHelper::GetSpecialFolder(CInstallHelper::CSIDL_COMMON_STARTUP);
    result = m_fileInstaller.CreateRecordedAllUsersShortcut(InInstallFolder("Server\\AdminDesk.exe"), name + ".lnk",
                                                            name, folder, HKLM, kShortcuts, "AutostartAdminDesk", 0,
                                                            OptionalText("-RUN MINIMIZED")) < 0
                 ? 0
                 : 1;
    // This is only the announcement; the program is launched by StartConsole.
    WriteLine("Starte die AdminDesk ...");
    SetStatusById(IDS_STARTING_SERVER_PROCESS);
  }
  SetProgress(5, 1);
  return result;
}
