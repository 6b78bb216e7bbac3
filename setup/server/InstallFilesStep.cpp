/*
 * Works out which files and folders an edition needs, in order, and puts them into the install
 * folder one row at a time. Run settles the intranet's dictionary first, then gives the list from
 * Rows to RunFileTable with the step itself as the row writer. The table reaches the machine
 * through the overridden methods here, which turn a row's relative paths into full ones and pick
 * the operation from its fields. The state the step keeps for them is m_dictionary, set by Run and
 * read again by ReportMissing.
 */
#include "setup/server/InstallFilesStep.h"

#include <sys/stat.h>

#include <string_view>

#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "foundation/serveradmin/WebOfficeSetup.h"
#include "setup/common/SetupFileUtils.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

using installer_paths::kHelpInstalledFiles;
using installer_paths::kInstalledFiles;
using Kind = CFileRow::Kind;
using Failure = CFileRow::Failure;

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
  const char* file;
  const char* record;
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
};

// Who may read a key file: on a server its owner and the service's group
// only; on a workstation every local user, who runs the engine in his own
// accessor and the client that decodes the entry texts. The client a
// network server installs for its own machine's users decodes with a copy
// of its own, readable by all of them as on their workstations.
constexpr unsigned kServerKeyMode = 0640;
constexpr unsigned kWorkstationKeyMode = 0644;
constexpr unsigned kClientKeyMode = 0644;

// Both folders must end in a separator, because OnMedium and SetMode append the file name
// directly. Fields not set here, such as missing, mode, status and progress, keep CFileRow's
// defaults until the caller changes them.
CFileRow MediumFile(std::string source, std::string file, std::string target, std::string record,
                    Failure failure = Failure::kFailsStep) {
  CFileRow row;
  row.kind = Kind::kMediumFile;
  row.source = std::move(source);
  row.file = std::move(file);
  row.target = std::move(target);
  row.record = std::move(record);
  row.failure = failure;
  return row;
}

// Write extracts such a file by its resource number, so no source folder is set. The failure rule
// stays at CFileRow's default.
CFileRow Carried(int resource, std::string file, std::string target, std::string record) {
  CFileRow row;
  row.kind = Kind::kCarried;
  row.resource = resource;
  row.file = std::move(file);
  row.target = std::move(target);
  row.record = std::move(record);
  return row;
}

// Takes no record name, since Write passes none for a folder copy.
CFileRow MediumFolder(std::string source, std::string target, Failure failure) {
  CFileRow row;
  row.kind = Kind::kMediumFolder;
  row.source = std::move(source);
  row.target = std::move(target);
  row.failure = failure;
  return row;
}

void AddIntranetRows(std::vector<CFileRow>& rows, const std::string& dictionary) {
  const std::string source = "intranet\\dicts\\" + dictionary + "\\";
  for (const char* file : kIntranetDictionaryFiles) {
    CFileRow row = MediumFile(source, file, "Intranet\\Data\\GER_ENG\\" + dictionary + "12\\",
                              dictionary + "_" + file, Failure::kIgnored);
    row.missing = IDS_DICTIONARY_MISSING;
    rows.push_back(row);
  }
  // The data holder reads the dictionaries' key beside its program.
  CFileRow key = MediumFile(source, "Kelmorad.key", "Intranet\\Data\\", "IntranetKey", Failure::kIgnored);
  key.missing = IDS_DICTIONARY_MISSING;
  key.mode = kServerKeyMode;
  rows.push_back(key);
  rows.push_back(MediumFolder("intranet\\tools\\", "Intranet\\Data\\Tools\\", Failure::kEndsStep));
  rows.push_back(MediumFolder("intranet\\translations\\", "Intranet\\Data\\Translations\\", Failure::kEndsStep));
  rows.push_back(MediumFile("intranet\\", "globals.xml", "Intranet\\Data\\", "globals_xml", Failure::kIgnored));
  rows.push_back(MediumFolder("intranet\\web\\", "Intranet\\Web\\", Failure::kFailsStep));
  // This folder has to come before the quick-search row, which writes its file into it.
  CFileRow downloads;
  downloads.kind = Kind::kFolder;
  downloads.target = "Intranet\\Web\\QuickSearchDownloads";
  downloads.failure = Failure::kAlways;
  rows.push_back(downloads);
  // Nothing else writes the users' quick-search installer in this edition.
  CFileRow quickSearch;
  quickSearch.kind = Kind::kQuickSearchSetup;
  rows.push_back(quickSearch);
  rows.push_back(Carried(installer_names::kResDataHolder, "KelmoradASP2008Data.exe", "Intranet\\Data\\", "INTRANETCOM"));
  rows.push_back(Carried(installer_names::kResSortwordIni, "sortword.ini", "Intranet\\Data\\", "SORTWORDINI"));
}

void AddDictionaryRows(std::vector<CFileRow>& rows, bool workstation) {
  for (const DictionaryFile& file : kDictionaryFiles) {
    rows.push_back(FileCheckPoint());
    CFileRow row = MediumFile("dict\\", file.file, "Server\\", file.record);
    // The two .DIC entries are written from memory, not copied from the medium: the row changes
    // its kind, and its source then names a block of CInstallation instead of a folder. File,
    // target and record stay as they were.
    if (file.selection != nullptr) {
      row.kind = Kind::kSelection;
      row.source = file.selection;
    }
    // Eleven of the thirteen entries are marked true, so the dictionary files carry 11 * 4 = 44 in
    // all, and the two .BSF files 0.
    row.progress = file.progress ? 4 : 0;
    rows.push_back(row);
  }
  // The dictionaries' key file: the server cannot read them without it.
  rows.push_back(FileCheckPoint());
  CFileRow key = MediumFile("dict\\", "Kelmorad.key", "Server\\", "Kelmorad.key");
  key.mode = workstation ? kWorkstationKeyMode : kServerKeyMode;
  rows.push_back(key);
  if (!workstation) {
    // The same file goes to a second folder, so it needs a record name of its own to be kept apart
    // from the server's copy.
    CFileRow clientKey = MediumFile("dict\\", "Kelmorad.key", "Client\\", "ClientKey");
    clientKey.mode = kClientKeyMode;
    rows.push_back(clientKey);
  }
}

}  // namespace

// Only builds the list and touches neither disk nor registry. The intranet rows alone use
// `dictionary`, so it may be empty for the other editions.
std::vector<CFileRow> CInstallFilesStep::Rows(const CInstallation& installation, const std::string& dictionary) {
  std::vector<CFileRow> rows;
  if (installation.Gets(Editions::kIntranet)) AddIntranetRows(rows, dictionary);
  if (installation.Gets(Editions::kNetwork)) {
    rows.push_back(Carried(installer_names::kResServiceWrapper, "KelmoradService2012.exe", "Server\\", "NWService"));
    rows.push_back(Carried(installer_names::kResDictHost, "DictHost.exe", "Server\\", "NWServer"));
    rows.push_back(Carried(installer_names::kResAdminDesk, "AdminDesk.exe", "Server\\", "NWAdminDesk"));
    rows.push_back(Carried(installer_names::kResSvcRestart, "SvcRestart.exe", "Server\\", "SvcRestart"));
  }
  rows.push_back(FileCheckPoint());
  rows.push_back(Carried(installer_names::kResUninstall, "Uninstall.exe", "Server\\", "Uninstall"));
  rows.push_back(FileCheckPoint());
  if (installation.Gets(Editions::kAllButIntranet)) {
    CFileRow help;
    help.kind = Kind::kCarriedArchive;
    help.resource = installer_names::kResServerHelp;
    help.target = "Help\\Server\\";
    help.failure = Failure::kAlways;
    rows.push_back(help);
  }
  rows.push_back(FileCheckPoint());
  if (installation.Gets(Editions::kWorkstationAndNetwork)) {
    AddDictionaryRows(rows, installation.m_edition == CInstallation::kWorkstation);
  }
  CFileRow help = MediumFolder("DOCU\\", "Help\\", Failure::kFailsStep);
  help.status = IDS_COPYING_HELP;
  help.progress = 4;
  rows.push_back(help);
  rows.push_back(FileCheckPoint());
  return rows;
}

// An unknown dictionary number returns 0 before any folder is touched, so that error leaves an
// earlier dictionary in place.
int CInstallFilesStep::Run() {
  const CInstallation& installation = Installation();
  // The step object can be run again, so the name from an earlier run is dropped; outside the
  // intranet edition it stays empty.
  m_dictionary.clear();
  if (installation.Gets(Editions::kIntranet)) {
    m_dictionary = CInstallation::DictionaryFolderName(installation.m_dictionaryNumber);
    if (m_dictionary.empty()) {
      std::string text;
      FormatPrintfRuntime(LoadText(IDS_UNKNOWN_DICTIONARY), text, static_cast<int>(installation.m_dictionaryNumber));
      ShowError(text, IDS_ERROR_CAPTION);
      return 0;
    }
    // Must come before the table runs, because it empties the folder that the dictionary rows
    // write to.
    PrepareDictionaryFolder(m_dictionary);
  }
  return RunFileTable(Rows(installation, m_dictionary), *this);
}

void CInstallFilesStep::PrepareDictionaryFolder(const std::string& dictionary) {
  // A dictionary of an earlier installation must not stay behind.
  const std::string dataFolder = InInstallFolder("Intranet\\Data\\GER_ENG\\");
  CreateDirectoryChain(dataFolder);
  RegisterPath(Installation().m_installFolder);
  // The whole GER_ENG folder is emptied, so dictionaries of other numbers go too. The new
  // subfolder is made afterwards because it lies inside and would be deleted as well; for number 4
  // it is Recht12.
  DeleteFolderContents(dataFolder, nullptr);
  CreateDirectoryChain(installer_paths::Join(dataFolder, dictionary + "12\\"));
}

// Returns whether the row's operation succeeded. A status of 0 leaves the displayed text alone,
// and a check point has nothing to write and counts as success.
bool CInstallFilesStep::Write(const CFileRow& row) {
  if (row.status != 0) SetStatusById(row.status);
  const std::string target = InInstallFolder(row.target);
  switch (row.kind) {
    case Kind::kMediumFile:
      return m_context.CopyFileWithStatus(InMediaFolder(row.source), target, row.file, HKLM, kInstalledFiles,
                                          row.record);
    case Kind::kCarried:
      return m_context.ExtractResourceFile(row.resource, row.file, target, HKLM, kInstalledFiles, row.record);
    case Kind::kSelection: {
      const CInstallation& installation = Installation();
      // Any source other than "DE" takes the EN block. An absent block makes the row fail with
      // nothing written, while one that is present but empty is still passed on.
      const std::optional<std::string>& block =
          row.source == "DE" ? installation.m_selectionDE : installation.m_selectionEN;
      return block && Files().CopyMemoryToFile(*block, row.file, target, HKLM, kInstalledFiles, row.record);
    }
    case Kind::kMediumFolder:
      return Files().CopyFiles(InMediaFolder(row.source), target, "*.*", CInstallHelper::COPY_SUBFOLDERS, HKLM,
                               kInstalledFiles);
    case Kind::kCarriedArchive:
      return Files().ExtractArchive(row.resource, target, HKLM, kHelpInstalledFiles);
    case Kind::kFolder: m_context.CreateFolder(target); return true;
    case Kind::kQuickSearchSetup: return WriteQuickSearchInstaller();
    case Kind::kCheckPoint: break;
  }
  return true;
}

// Makes sense only for rows whose source is a folder on the medium; a selection row holds "DE" or
// "EN" there.
bool CInstallFilesStep::OnMedium(const CFileRow& row) { return ::FileExists(InMediaFolder(row.source) + row.file); }

void CInstallFilesStep::ReportMissing(const CFileRow& row) {
  std::string text;
  FormatPrintfRuntime(LoadText(row.missing), text, m_dictionary);
  ShowError(text, IDS_ERROR_CAPTION);
}

// chmod needs an existing file, so this has to follow the row's Write. It sets the exact mode,
// whatever the umask gave the new file.
void CInstallFilesStep::SetMode(const CFileRow& row) {
  ::chmod(platform::PathForWriting(InInstallFolder(row.target) + row.file).c_str(), row.mode);
}

void CInstallFilesStep::AddProgress(int value) { Feedback().SetProgress(value, 1); }

// The qualified name is needed: a plain IsCancelled() would find this override and call itself
// without end.
bool CInstallFilesStep::IsCancelled() { return CInstallStep::IsCancelled(); }

bool CInstallFilesStep::WriteQuickSearchInstaller() {
  // "ClientDeploy.exe" for the users, written under the program's name.
  const std::string target =
      InInstallFolder("Intranet\\Web\\QuickSearchDownloads\\" + platform::ProgramFileName("ClientDeploy.exe"));
  const std::string address = Installation().m_server + "/" + installer_names::kVirtualDirectoryName;
  // The byte FC is the u umlaut in Windows-1252, the encoding of the setup's texts. The hex escape
  // ends before the r, which is no hex digit.
  WriteLine("Erzeuge das Schnellsuche-Setup " + target + " f\xFCr " + address);
  std::string error;
  if (!WriteWebOfficeSetup(address, target, &error)) {
    WriteLine("Fehler: " + error);
    ShowError(m_context.Texts().SelectText(error), IDS_ERROR_COPYING);
    return false;
  }
  // Recorded only after the file was written, so a failed attempt adds no entry.
  CRegValue(HKLM, kInstalledFiles, "QuickSearchSetup").SetString(installer_paths::RecordText(target));
  return true;
}
