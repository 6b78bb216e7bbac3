/*
 * Removes what the installation recorded in the registry and keeps the records of whatever would
 * not go. RemoveRecordedItems sets the order: registered servers, files, help, shortcuts, folders,
 * settings and finally the program itself. ReadRootFolder has to run before it, because the
 * install folder it accepts decides what IsDeletableFile and IsRemovableFolder let through. Items
 * that fail or are refused collect in m_kept, which DeleteSettings uses to choose between deleting
 * and pruning the product key. A failed deletion also makes KeepsItself true, and the uninstaller
 * then stays for another run.
 */
#include "setup/client/uninstall/UninstallFrame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "foundation/install/DesktopEntry.h"
#include "foundation/install/InstallHelper.h"
#include "foundation/DeletionGuard.h"
#include "foundation/LanguageSupport.h"
#include "foundation/PrintfFormat.h"
#include "platform/automation/Activation.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/strings/StringTable.h"
#include "platform/text/TerminalText.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/RunPrograms.h"

namespace fs = std::filesystem;

namespace {

// The mapped path, lexically normal, without a trailing separator; empty
// when it is not absolute or has a ".." part (`why` says which).
fs::path NormalAbsolute(const std::string& text, std::string* why = nullptr) {
  const fs::path mapped = platform::MapWindowsPath(text);
  if (!mapped.is_absolute()) {
    if (why != nullptr) *why = "kein absoluter Pfad";
    return {};
  }
  // Looked for before lexically_normal, which would fold the part away: "/opt/a/../b" would become
  // "/opt/b", although with a link at "a" the real path leads elsewhere.
  for (const fs::path& part : mapped) {
    if (part == "..") {
      if (why != nullptr) *why = "der Pfad enth\xE4lt \"..\"";
      return {};
    }
  }
  fs::path normal = mapped.lexically_normal();
  // A trailing separator leaves an empty last name, so "/opt/a/" becomes "/opt/a". The root itself
  // is left as it is.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

// `path` with the links in its folders resolved; the last name stays, so a
// link is the link itself.
fs::path WithRealFolders(const fs::path& path) {
  if (path.empty() || !path.has_parent_path()) return path;
  std::error_code ec;
  // weakly_canonical also accepts folders that no longer exist, so a record whose folder is gone
  // still gets a path. An error gives an empty path, which both IsDeletableFile and
  // IsRemovableFolder turn down.
  const fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
  return ec ? fs::path() : folder / path.filename();
}

// `folder` with its links resolved, the last name included, unlike WithRealFolders. Both sides of
// a comparison in IsBelow have to be resolved, or a link in the install path would make its own
// files look foreign. Empty on an error.
fs::path RealFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(folder, ec);
  if (ec) return {};
  fs::path normal = real.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

// True when `path` lies strictly below `folder` (whole names).
bool IsBelow(const fs::path& path, const fs::path& folder) {
  // An empty folder stands for one that could not be resolved. Without this check there would be
  // nothing to compare, and every non-empty path would count as below it.
  if (folder.empty()) return false;
  auto p = path.begin();
  // Compares name by name, not as text: "/opt/ab/x" is not below "/opt/a", because "ab" differs
  // from "a". At the end a name must be left over, so a folder is not below itself.
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) break;
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end() && !p->empty();
}

// The name must be longer than the suffix, so a file called just ".desktop" does not count. Upper
// and lower case differ.
bool EndsWithDesktop(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string suffix = ".desktop";
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A program named as on Windows ("Server\Uninstall.exe") as its Linux file.
fs::path ProgramFile(const std::string& text) {
  // Only the last name goes through ProgramFileName; the folders before it stay as written until
  // PathForReading maps the whole. "Server\Uninstall.exe" is cut into "Server\" and
  // "Uninstall.exe". Without a separator the whole text is the name.
  const std::size_t slash = text.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  return platform::PathForReading(text.substr(0, text.size() - name.size()) + platform::ProgramFileName(name));
}

std::string Folder1252(const fs::path& path) { return platform::NativeTo1252(path); }

// The product's polkit actions (CInstallHelper::PolkitActionId).
constexpr const char* kPolkitActionPrefix = "com.dravelmonsen.kelmorad";

constexpr std::uint32_t E = 10000;  // English at id + 10000

// The texts are Windows-1252 bytes. A literal is split after an escape such as \xFC when the next
// letter is a hex digit, which would otherwise be read as part of the escape. The %s places must
// keep the same number and order in both languages, as LeftText passes folder, key and, if the
// uninstaller stays, its path.
const platform::StringTableEntry kFrameStrings[] = {
    {IDS_PREPARING, "Die Deinstallation wird vorbereitet..."},
    {IDS_PREPARING + E, "Preparing uninstall..."},
    {IDS_DELETING_FILES, "L\xF6sche die installierten Dateien..."},
    {IDS_DELETING_FILES + E, "Deleting installed files..."},
    {IDS_DELETING_HELP, "L\xF6sche die installierte Hilfe..."},
    {IDS_DELETING_HELP + E, "Deleting installed help files..."},
    {IDS_REMOVING_SHORTCUTS, "Entferne die Verkn\xFCpfungen..."},
    {IDS_REMOVING_SHORTCUTS + E, "Removing shortcuts..."},
    {IDS_REMOVING_FOLDERS, "Entferne die Verzeichnisse.."},
    {IDS_REMOVING_FOLDERS + E, "Removing directories..."},
    {IDS_REMOVING_SETTINGS, "L\xF6sche die anwendungsspezifischen Einstellungen..."},
    {IDS_REMOVING_SETTINGS + E, "Removing application settings..."},
    {IDS_NOT_DELETED, " konnte nicht entfernt werden!"},
    {IDS_NOT_DELETED + E, " could not be deleted!"},
    {IDS_FINISHED_WITH_ERRORS,
     "Das Entfernen konnte nicht fehlerfrei durchgef\xFChrt werden. Folgende Fehler sind aufgetreten:\n\n"},
    {IDS_FINISHED_WITH_ERRORS + E, "Uninstall finished with the following errors:\n\n"},
    {IDS_NEEDS_ADMINISTRATOR,
     "Zum Entfernen werden Administratorrechte (root) ben\xF6tigt.\n\nBitte starten Sie die Deinstallation \xFC"
     "ber ihren Eintrag im Men\xFC, der nach dem Kennwort eines Administrators fragt, oder mit:\n\nsudo %s"},
    {IDS_NEEDS_ADMINISTRATOR + E,
     "Removing needs administrator rights (root).\n\nPlease start the uninstall from its menu entry, which asks "
     "for an administrator's password, or with:\n\nsudo %s"},
    {IDS_LEFT_KEPT_UNINSTALLER,
     "Was nicht entfernt werden konnte, bleibt mit dem Installationsverzeichnis %s unter HKLM\\%s eingetragen. "
     "Das Deinstallationsprogramm %s bleibt: Starten Sie es erneut, sobald die Ursache behoben ist."},
    {IDS_LEFT_KEPT_UNINSTALLER + E,
     "What could not be removed stays recorded, with the installation directory %s, under HKLM\\%s. The "
     "uninstaller %s stays: run it again once the cause is removed."},
    {IDS_LEFT_NO_UNINSTALLER,
     "Was nicht entfernt werden konnte, bleibt mit dem Installationsverzeichnis %s unter HKLM\\%s eingetragen. "
     "Das Deinstallationsprogramm ist entfernt, denn es w\xFC" "rde diese Dateien wieder ablehnen: L\xF6schen Sie "
     "sie von Hand, wenn sie zur Installation geh\xF6ren, und danach den Schl\xFCssel."},
    {IDS_LEFT_NO_UNINSTALLER + E,
     "What could not be removed stays recorded, with the installation directory %s, under HKLM\\%s. The "
     "uninstaller has been removed, as it would refuse these files again: delete them by hand if they belong to "
     "the installation, and then the key."},
    {IDS_NEEDS_DISPLAY,
     "Die Deinstallation fragt in einem Fenster nach und braucht dazu eine grafische Anzeige, erreicht aber keine "
     "(DISPLAY und WAYLAND_DISPLAY fehlen, oder die Anzeige antwortet nicht). Es wurde nichts entfernt.\n\nBitte "
     "starten Sie sie in einer grafischen Sitzung, oder ohne R\xFC" "ckfrage mit:\n\n%s -SILENT 1"},
    {IDS_NEEDS_DISPLAY + E,
     "The uninstall asks in a window and needs a graphical display for it, but it reaches none (DISPLAY and "
     "WAYLAND_DISPLAY are missing, or the display does not answer). Nothing has been removed.\n\nPlease start it "
     "in a graphical session, or without questions with:\n\n%s -SILENT 1"},
    {IDS_BUTTON_OK, "OK"},
    {IDS_BUTTON_CANCEL, "Abbrechen"},
    {IDS_BUTTON_CANCEL + E, "Cancel"},
};

}  // namespace

void RegisterUninstallFrameStrings() {
  platform::RegisterStringTable(std::span(kFrameStrings, std::size(kFrameStrings)));
}

CUninstallFrame::CUninstallFrame(CUninstallProfile profile) : m_profile(std::move(profile)) {
  m_log.SetTimestamps(1);
}

CUninstallFrame::~CUninstallFrame() = default;

void CUninstallFrame::ReadLanguage() {
  const std::optional<std::string> code =
      ReadRegistryText(platform::HKEY_CURRENT_USER, m_profile.m_languageKey, "language");
  // A missing value and an empty one both give "DE"; any other text is taken as it stands.
  m_language = code && !code->empty() ? *code : "DE";
}

void CUninstallFrame::SetLogPath(const std::string& path) { m_log.SetPath(path); }

std::string CUninstallFrame::LoadText(std::uint32_t id) const {
  return CLanguageSupport().LoadStringForLanguage(id, m_language);
}

std::string CUninstallFrame::GetCaption() const {
  char version[32];
  // The minor number is padded to two digits: 3 and 5 give " 3.05".
  std::snprintf(version, sizeof version, " %d.%02d", m_profile.m_versionMajor, m_profile.m_versionMinor);
  return LoadText(IDS_WINDOW_CAPTION) + version;
}

void CUninstallFrame::Log(const std::string& line) {
  m_logLines.push_back(line);
  m_log.WriteLine(line);
  if (m_echo) platform::WriteTerminalLine(stderr, line);
}

void CUninstallFrame::AddError(const std::string& line) {
  m_errors.push_back(line);
  Log("Fehler: " + line);
}

// Logged before anyone is asked, so a silent run also leaves its messages in the log. Without a
// window the answer is IDOK and not IDYES, so a question that Confirm asks with no interface set
// counts as declined.
int CUninstallFrame::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  Log("Meldung: " + caption + ": " + text);
  if (m_silent || m_ui == nullptr) return platform::IDOK;
  return m_ui->ShowMessage(text, caption, type);
}

void CUninstallFrame::Pause(std::chrono::milliseconds pause) {
  if (pause.count() > 0) std::this_thread::sleep_for(pause);
}

IProgramControl& CUninstallFrame::Programs() {
  return m_programControl != nullptr ? *m_programControl : ProgramControl();
}

bool CUninstallFrame::MayChangeTheMachine(std::string& why) const {
  // The deepest part of `path` that exists must let this process write.
  auto writable = [&](fs::path path, int mode) {
    struct stat st {};
    while (::lstat(path.c_str(), &st) != 0 && path != path.parent_path()) path = path.parent_path();
    // AT_EACCESS asks for the effective user, whose rights decide the later deletions; without the
    // flag the real user would be checked.
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return true;
    why = Folder1252(path) + " (" + std::strerror(errno) + ")";
    return false;
  };
  if (!writable(platform::RegistryHiveFile(platform::HKEY_LOCAL_MACHINE), W_OK)) return false;
  const std::string root =
      ReadRegistryText(platform::HKEY_LOCAL_MACHINE, m_profile.m_productKey, "RootDir").value_or(std::string());
  const fs::path folder = root.empty() ? fs::path() : NormalAbsolute(root);
  // A missing or unusable RootDir does not stop the program here; ReadRootFolder reports it later.
  // For the folder, search permission is asked as well as write, since removing an entry from a
  // folder needs both.
  return folder.empty() || writable(folder, W_OK | X_OK);
}

std::string CUninstallFrame::NeedsAdministratorText(const std::string& command) const {
  std::string text = LoadText(IDS_NEEDS_ADMINISTRATOR);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, command);
  return text;
}

bool CUninstallFrame::Confirm() {
  if (m_silent) return true;
  return ShowMessage(LoadText(IDS_UNINSTALL_QUESTION), LoadText(IDS_UNINSTALL_QUESTION_CAPTION),
                     platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

void CUninstallFrame::ShowSummary() {
  if (m_silent || m_errors.empty()) return;
  std::string text = LoadText(IDS_FINISHED_WITH_ERRORS);
  for (const std::string& line : m_errors) text += line + "\n";
  if (const std::string left = LeftText(); !left.empty()) text += "\n" + left;
  ShowMessage(text, LoadText(IDS_FINISHED_CAPTION), platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Chooses the text by KeepsItself, so it fits only once the deletions have run. It is empty while
// nothing is kept, and both callers then leave it out.
std::string CUninstallFrame::LeftText() const {
  if (m_kept.empty()) return {};
  std::string text;
  if (KeepsItself()) {
    FormatPrintfRuntime(LoadText(IDS_LEFT_KEPT_UNINSTALLER), text, m_rootFolder, m_profile.m_productKey,
                        Folder1252(OwnProgramPath()));
  } else {
    FormatPrintfRuntime(LoadText(IDS_LEFT_NO_UNINSTALLER), text, m_rootFolder, m_profile.m_productKey);
  }
  return text;
}

void CUninstallFrame::SetStatusText(const std::string& text) {
  if (m_ui != nullptr) m_ui->SetStatusText(text);
}

void CUninstallFrame::SetProgress(int position) {
  if (m_ui != nullptr) m_ui->SetProgress(position);
}

// A position of -1 leaves the progress bar where it is.
void CUninstallFrame::SetStep(std::uint32_t textId, int position) {
  const std::string text = LoadText(textId);
  Log(text);
  SetStatusText(text);
  if (position != -1) SetProgress(position);
}

// ---------------------------------------------------------------- folders

std::vector<CUninstallFrame::OutsideFolder> CUninstallFrame::OutsideFolders() const {
  // An empty program name, as here, stands for *.desktop files at any depth below the folder. A
  // name that is set would allow just that one file directly in the folder; IsDeletableFile and
  // IsRemovableFolder tell the two cases apart.
  std::vector<OutsideFolder> folders;
  for (const fs::path& folder : {platform::AllUsersApplicationsFolder(), platform::AllUsersAutostartFolder(),
                                 platform::UserApplicationsFolder(), platform::UserAutostartFolder()}) {
    folders.push_back({folder, {}});
  }
  return folders;
}

std::vector<CUninstallFrame::OutsideFolder> CUninstallFrame::RealOutsideFolders() const {
  std::vector<OutsideFolder> folders;
  for (const OutsideFolder& outside : OutsideFolders()) {
    if (outside.folder.empty()) continue;
    // A folder that cannot be resolved drops out of the list, so it permits no deletion.
    const fs::path real = RealFolder(outside.folder);
    if (!real.empty()) folders.push_back({real, outside.program});
  }
  return folders;
}

bool CUninstallFrame::ReadRootFolder() {
  // Cleared first, so that each refusal below leaves it empty. An empty root folder makes the
  // checks refuse everything in the install folder and OwnProgramPath return nothing.
  m_rootFolder.clear();
  const std::string key = "HKLM\\" + m_profile.m_productKey;
  std::string root =
      ReadRegistryText(platform::HKEY_LOCAL_MACHINE, m_profile.m_productKey, "RootDir").value_or(std::string());
  if (root.empty()) {
    // An installation that ended early has no RootDir yet; its recorded
    // uninstaller knows where it lies.
    root = RootOfRecordedOwnProgram();
    if (!root.empty()) Log("RootDir fehlt unter " + key + "; das Verzeichnis des Deinstallationsprogramms gilt");
  }
  std::string why;
  const fs::path normal = root.empty() ? fs::path() : NormalAbsolute(root, &why);
  if (root.empty()) {
    AddError("RootDir fehlt unter " + key);
  } else if (normal.empty()) {
    AddError("RootDir " + root + " abgelehnt: " + why);
  } else {
    // At least two names are required: "/opt/Kelmorad" has two and may pass, "/opt" has one and is
    // refused. The platform root and the folders above it are refused too, since the whole system
    // would then count as the installation. They are compared with links resolved, so a link
    // leading there is also caught.
    std::size_t names = 0;
    for (const fs::path& part : normal.relative_path()) names += part.empty() ? 0 : 1;
    const fs::path platformRoot = RealFolder(platform::PlatformRoot());
    const fs::path real = RealFolder(normal);
    if (names < 2 || real.empty() || real == platformRoot || IsBelow(platformRoot, real)) {
      AddError("RootDir " + root + " abgelehnt: kein Installationsverzeichnis");
    } else {
      m_rootFolder = root;
      // Later names such as "Help\dummy.txt" are appended directly, so the folder must end in a
      // separator. It follows the style of the text: "/opt/K" gets a slash, "C:\K" a backslash.
      if (m_rootFolder.back() != '\\' && m_rootFolder.back() != '/') {
        m_rootFolder += root.find('/') != std::string::npos ? '/' : '\\';
      }
    }
  }
  // Only the installation's folders may lose files (see the header).
  ClearDeletableLocations();
  SetDeletionRefusalHandler([](const std::string&) {});  // refusals are logged here
  if (!m_rootFolder.empty()) AddDeletableLocation(m_rootFolder);
  // Added even when the root folder was refused: recorded shortcuts can then still be deleted,
  // while the false result tells the caller that there is no install folder.
  for (const OutsideFolder& outside : RealOutsideFolders()) AddDeletableLocation(Folder1252(outside.folder));
  const fs::path actions = RealFolder(platform::PolkitActionsFolder());
  if (!actions.empty()) AddDeletableLocation(Folder1252(actions));
  Log("Installationsverzeichnis: " + (m_rootFolder.empty() ? std::string("(keines)") : m_rootFolder));
  return !m_rootFolder.empty();
}

fs::path CUninstallFrame::ProgramPath(const std::string& text) { return ProgramFile(text); }

std::string CUninstallFrame::RootOfRecordedOwnProgram() {
  if (m_ownProgramFile.empty() || m_profile.m_ownProgram.empty()) return {};
  std::error_code ec;
  const fs::path self = fs::weakly_canonical(m_ownProgramFile, ec);
  if (ec) return {};
  // The own program's place below the install folder ("Server\Uninstall.exe"
  // is Server/Uninstall): the install folder is as many folders up.
  std::string relative = m_profile.m_ownProgram;
  const std::size_t slash = relative.find_last_of("\\/");
  // Works without a separator too: npos + 1 is 0, so the folder part is empty and the whole text
  // is the name.
  relative = relative.substr(0, slash + 1) + platform::ProgramFileName(relative.substr(slash + 1));
  std::replace(relative.begin(), relative.end(), '\\', '/');
  fs::path root = self;
  // One folder up for each name: from "/opt/K/Server/Uninstall", the two names of
  // "Server/Uninstall" lead to "/opt/K".
  for (const fs::path& part : fs::path(relative)) {
    if (!part.empty()) root = root.parent_path();
  }
  // Joining the two again catches a program that lies elsewhere: "/tmp/x/Uninstall" leads up to
  // "/tmp", but "/tmp/Server/Uninstall" is not the running file, so no root is taken from it.
  if (root.empty() || (root / relative).lexically_normal() != self) return {};
  // Only a program the installation recorded as its own.
  for (const auto& record : ReadRecords(kInstalledFiles)) {
    const fs::path recorded = NormalAbsolute(record.second);
    if (recorded.empty()) continue;
    const fs::path real = fs::weakly_canonical(recorded, ec);
    if (!ec && real == self) return Folder1252(root) + "/";
  }
  return {};
}

// Empty when the root folder or the profile's program name is missing. The callers then treat the
// run as one without an own program: no record is held back, KeepsItself is false and
// WriteSelfDelete does nothing.
fs::path CUninstallFrame::OwnProgramPath() const {
  if (m_rootFolder.empty() || m_profile.m_ownProgram.empty()) return {};
  return NormalAbsolute(ProgramFile(m_rootFolder + m_profile.m_ownProgram).string());
}

// Tests the install folder first, then the shortcut folders, then the polkit actions, and sets
// `why` when it refuses. The path is compared with its folder links resolved: if "/opt/K/data" is
// a link to "/srv", the record "/opt/K/data/x" becomes "/srv/x" and is not taken for a file of the
// installation. The last name is not resolved, so a link inside the installation can be deleted
// whatever it points to.
bool CUninstallFrame::IsDeletableFile(const std::string& path, std::string& why) const {
  const fs::path normal = NormalAbsolute(path, &why);
  if (normal.empty()) return false;
  const fs::path real = WithRealFolders(normal);
  if (real.empty()) {
    why = "der Ordner l\xE4sst sich nicht aufl\xF6sen";
    return false;
  }
  if (!m_rootFolder.empty()) {
    const fs::path root = RealFolder(NormalAbsolute(m_rootFolder));
    if (IsBelow(real, root)) return true;
  }
  std::string refusal;
  for (const OutsideFolder& outside : RealOutsideFolders()) {
    if (!IsBelow(real, outside.folder)) continue;
    if (outside.program.empty() ? EndsWithDesktop(real)
                                : real.parent_path() == outside.folder && real.filename() == outside.program) {
      return true;
    }
    // A refusal is just noted here, because a later folder in the list may still allow the file.
    // If none does, the first reason is reported.
    if (refusal.empty()) {
      refusal = outside.program.empty() ? std::string("keine Verkn\xFCpfung (*.desktop)")
                                        : "nicht das Programm " + outside.program;
    }
  }
  if (!refusal.empty()) {
    why = refusal;
    return false;
  }
  // The polkit actions of the shortcuts that start a program as root: only
  // the product's own.
  if (real.parent_path() == RealFolder(platform::PolkitActionsFolder())) {
    const std::string name = real.filename().string();
    if (name.rfind(kPolkitActionPrefix, 0) == 0 && name.ends_with(".policy")) return true;
    why = "keine Aktion des Programms (" + std::string(kPolkitActionPrefix) + "*.policy)";
    return false;
  }
  why = "au\xDF" "erhalb des Installationsverzeichnisses und der Verkn\xFCpfungsordner";
  return false;
}

// Unlike a file, the install folder itself is allowed, not just what lies below it. The shared
// shortcut folders stay and only folders below them may go. Where an entry names a program, it is
// the other way round: that folder may go, but nothing below it.
bool CUninstallFrame::IsRemovableFolder(const std::string& folder) const {
  const fs::path normal = NormalAbsolute(folder);
  if (normal.empty()) return false;
  const fs::path real = WithRealFolders(normal);
  if (real.empty()) return false;
  if (!m_rootFolder.empty()) {
    const fs::path root = RealFolder(NormalAbsolute(m_rootFolder));
    if (!root.empty() && (real == root || IsBelow(real, root))) return true;
  }
  for (const OutsideFolder& outside : RealOutsideFolders()) {
    if (outside.program.empty() ? IsBelow(real, outside.folder) : real == outside.folder) return true;
  }
  return false;
}

// DeleteRecordedFile is const and cannot log, so it hands its lines back and they are logged here.
CUninstallFrame::Removal CUninstallFrame::RemoveRecordedFile(const std::string& path) {
  std::vector<std::string> lines;
  const Removal removal = DeleteRecordedFile(path, lines);
  for (const std::string& line : lines) Log(line);
  return removal;
}

CUninstallFrame::Removal CUninstallFrame::DeleteRecordedFile(const std::string& path,
                                                             std::vector<std::string>& lines) const {
  std::string why;
  if (!IsDeletableFile(path, why)) {
    lines.push_back("Abgelehnt: " + path + " (" + why + ")");
    return Removal::Refused;
  }
  const fs::path real = WithRealFolders(NormalAbsolute(path));
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is gone still counts as present and is
  // deleted. A missing file is not an error: DeleteRecords keeps no record of it.
  if (::lstat(real.c_str(), &st) != 0) {
    lines.push_back("Nicht vorhanden: " + path);
    return Removal::Missing;
  }
  // A folder recorded as a file is not handed to the deletion but reported as failed, so its
  // record stays.
  if (S_ISDIR(st.st_mode) || ForceDeleteFile(path) == 0) {
    lines.push_back("Nicht gel\xF6scht: " + path);
    return Removal::Failed;
  }
  lines.push_back("Gel\xF6scht: " + path);
  // The lock file the programs keep beside a data file they share (the user
  // dictionary's "<file>.lock") goes with it; only a regular file, never a link.
  const fs::path lockFile = real.string() + ".lock";
  struct stat lockStat {};
  // The result remains Deleted even if the lock file stays; it would then keep its folder from
  // being removed as empty.
  if (::lstat(lockFile.c_str(), &lockStat) == 0 && S_ISREG(lockStat.st_mode) && ::unlink(lockFile.c_str()) == 0) {
    lines.push_back("Gel\xF6scht: " + path + ".lock");
  }
  return Removal::Deleted;
}

bool CUninstallFrame::RemoveFolderIfEmpty(const std::string& folder) const {
  if (!IsRemovableFolder(folder)) return false;
  const fs::path real = WithRealFolders(NormalAbsolute(folder));
  struct stat st {};
  // rmdir refuses a folder that still holds something, so no look inside is needed, and an entry
  // added in between is not lost.
  return ::lstat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::rmdir(real.c_str()) == 0;
}

std::vector<std::pair<std::string, std::string>> CUninstallFrame::ReadRecords(const std::string& recordKey) {
  const std::string key = m_profile.m_productKey + "\\" + recordKey;
  platform::RegistryKey records;
  std::vector<platform::RegValueData> values;
  // A missing key and an unreadable one both give an empty list, so callers go on as if nothing
  // was recorded. The values are copied out before any deletion starts.
  if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, key, records) != platform::RegResult::Ok ||
      records.EnumValues(values) != platform::RegResult::Ok) {
    Log("Keine Eintr\xE4ge unter HKLM\\" + key);
    return {};
  }
  std::vector<std::pair<std::string, std::string>> found;
  for (const platform::RegValueData& value : values) {
    std::string text = RegistryValueText(value);
    // Values without text are dropped, as they name no path to work on.
    if (!text.empty()) found.emplace_back(value.name, std::move(text));
  }
  return found;
}

// Deletes the files recorded under `recordKey` while the bar moves from `base` towards `base` +
// `span`. The result is false if a file was refused or could not be deleted; a missing file counts
// as gone. The registry is not changed here: what must stay is noted in m_kept, and DeleteSettings
// acts on that later.
bool CUninstallFrame::DeleteRecords(const std::string& recordKey, int base, int span, bool skipOwnProgram) {
  const std::vector<std::pair<std::string, std::string>> records = ReadRecords(recordKey);
  const fs::path own = OwnProgramPath();
  bool allGone = true;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // With base 20, span 20 and 50 records, record 25 gives 20 + 20 * 25 / 50 = 30 and the last
    // one, 49, gives 39. The end value is left to the next step. An empty list does not enter the
    // loop, so there is no division by zero.
    SetProgress(base + static_cast<int>(span * i / records.size()));
    const auto& [name, path] = records[i];
    // Comes before the checks, so the folder is tried later even if its file is already missing.
    // RemoveFolders makes its own check of what may go.
    RememberFolder(path);
    if (skipOwnProgram && !own.empty() && NormalAbsolute(path) == own) {
      Log("Zuletzt: " + path);
      // Held back so that the program is still there if another file fails. DeleteSettings adds
      // this record to the kept ones in that case; otherwise WriteSelfDelete removes the file.
      m_ownRecord = KeptRecord{recordKey, name, path};
      continue;
    }
    // While the uninstaller stays, so do the shortcuts that start it and
    // the polkit action that lets them.
    if (recordKey == kShortcuts && KeepsItself() &&
        (StartsOwnProgram(WithRealFolders(NormalAbsolute(path))) ||
         NormalAbsolute(path) == CInstallHelper::PolkitActionFile(OwnProgramPath()))) {
      Log("Bleibt mit dem Deinstallationsprogramm: " + path);
      // Kept on purpose and thus without AddError, so it is not in the error list and does not
      // change the result.
      m_kept.push_back({recordKey, name, path});
      continue;
    }
    const Removal removal = RemoveRecordedFile(path);
    if (removal == Removal::Refused || removal == Removal::Failed) {
      KeepRecord({recordKey, name, path}, removal);
      allGone = false;
    }
  }
  return allGone;
}

void CUninstallFrame::KeepRecord(const KeptRecord& record, Removal removal) {
  AddError(record.path + LoadText(IDS_NOT_DELETED));
  m_kept.push_back(record);
  // A refusal does not set the flag: a second run would refuse the same path again, so it gives no
  // reason to keep the uninstaller. A failed deletion may succeed later and does.
  if (removal == Removal::Failed) m_removalFailed = true;
}

// The answer changes during a run: it is false until the first deletion fails. A step that depends
// on it must therefore come after the deletions that can change it.
bool CUninstallFrame::KeepsItself() const { return m_removalFailed && !OwnProgramPath().empty(); }

bool CUninstallFrame::StartsOwnProgram(const fs::path& path) const {
  const fs::path own = OwnProgramPath();
  std::string text;
  std::string exec;
  std::vector<std::string> argv;
  struct stat st {};
  // A link, a missing file or one that cannot be read or parsed counts as not starting the
  // uninstaller, and DeleteRecords then deletes it like any other record.
  if (own.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !platform::ReadWholeFile(path, text) ||
      !GetDesktopEntryValue(text, "Exec", exec) || !ParseExecLine(exec, argv)) {
    return false;
  }
  // Every argument is compared, not just the first, because the uninstaller may stand behind
  // another program, as in "pkexec /opt/K/Server/Uninstall". A relative argument cannot match.
  return std::any_of(argv.begin(), argv.end(), [&](const std::string& arg) {
    return fs::path(arg).is_absolute() && fs::path(arg).lexically_normal() == own;
  });
}

bool CUninstallFrame::DeleteInstalledFiles() {
  SetStep(IDS_DELETING_FILES, m_profile.m_filesStepPosition);
  return DeleteRecords(kInstalledFiles, 20, 20, true);
}

bool CUninstallFrame::DeleteHelpFiles() {
  SetStep(IDS_DELETING_HELP, 40);
  const bool allGone = DeleteRecords(kHelpInstalledFiles, 40, 20, false);
  // The file name is there to be cut off: RememberFolder keeps what stands before the last
  // separator, here the Help folder below the root.
  if (m_profile.m_rememberHelpFolder) RememberFolder(m_rootFolder + "Help\\dummy.txt");
  return allGone;
}

// Runs after both file steps, since their failures decide through KeepsItself whether the
// uninstaller's own shortcuts stay.
bool CUninstallFrame::DeleteShortcuts() {
  SetStep(IDS_REMOVING_SHORTCUTS, 60);
  return DeleteRecords(kShortcuts, 60, 10, false);
}

void CUninstallFrame::RememberFolder(const std::string& filePath) {
  const std::size_t slash = filePath.find_last_of("\\/");
  if (slash == std::string::npos) return;
  std::string folder = filePath.substr(0, slash);
  // Keeps the list sorted by length, longest first. A subfolder's path is longer than its
  // parent's, so "/opt/K/a/b" is removed before "/opt/K/a", which would otherwise not be empty
  // yet. Duplicates do no harm: the second attempt finds nothing to remove.
  const auto at = std::find_if(m_folders.begin(), m_folders.end(),
                               [&](const std::string& listed) { return listed.size() <= folder.size(); });
  m_folders.insert(at, std::move(folder));
}

void CUninstallFrame::RemoveEmptyFoldersBelow(const fs::path& folder) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // Links are never followed: a link to a folder is an entry like any other.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    // Only collected here and removed after the walk, so that the iterator does not lose the
    // folders it is walking through.
    if (it->is_directory(statusError) && !it->is_symlink(statusError)) folders.push_back(it->path());
  }
  // Deepest first, by the number of names: "/opt/K/log/old" has five parts with the root and comes
  // before "/opt/K/log" with four, which may be empty only then.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  // The result is ignored on purpose: a folder that still holds something is refused by rmdir and
  // stays.
  for (const fs::path& empty : folders) ::rmdir(empty.c_str());
}

// Runs twice in an uninstall: before the settings go, and again from WriteSelfDelete, when the
// uninstaller's file may have left its folder empty. That second call passes `report`, so that
// only what finally stays is logged. The result is true even if folders remain.
bool CUninstallFrame::RemoveFolders(bool report) {
  auto removeOne = [&](const std::string& folder) { RemoveFolderIfEmpty(folder); };
  for (const std::string& folder : m_folders) removeOne(folder);
  fs::path root;
  if (!m_rootFolder.empty()) {
    root = RealFolder(NormalAbsolute(m_rootFolder));
    // What the setup made and nothing fills any more (log and data folders).
    if (!root.empty()) RemoveEmptyFoldersBelow(root);
    removeOne(m_rootFolder);
  }
  if (!report) return true;
  // What stays, and why: entries nobody recorded.
  std::vector<std::string> listed = m_folders;
  if (!m_rootFolder.empty()) listed.push_back(m_rootFolder);
  std::vector<fs::path> told;
  for (const std::string& folder : listed) {
    if (!IsRemovableFolder(folder)) continue;
    const fs::path real = WithRealFolders(NormalAbsolute(folder));
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    // Several records usually share a folder, and m_folders lists it once for each, so one already
    // reported is passed over.
    if (std::find(told.begin(), told.end(), real) != told.end()) continue;
    told.push_back(real);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
      names.push_back(Folder1252(it->path().filename()));
    }
    std::sort(names.begin(), names.end());
    std::string line = "Verzeichnis bleibt, es enth\xE4lt nicht installierte Eintr\xE4ge: " + folder + " (";
    for (std::size_t i = 0; i < names.size(); ++i) line += (i > 0 ? ", " : "") + names[i];
    Log(line + ")");
  }
  return true;
}

// ---------------------------------------------------------------- registry, programs

int CUninstallFrame::DeleteKeyTree(platform::RegRoot root, const std::string& key) {
  std::vector<std::string> parts = platform::SplitRegistryPath(key);
  if (parts.empty()) return 1010;
  const std::string name = parts.back();
  parts.pop_back();
  std::string parentPath;
  for (const std::string& part : parts) parentPath += (parentPath.empty() ? "" : "\\") + part;
  platform::RegistryKey parent;
  platform::RegResult result = platform::RegistryKey::Open(root, parentPath, parent);
  if (result == platform::RegResult::Ok) {
    platform::RegistryKey probe;
    // Opened first, so that DeleteTree is called just for a key that exists.
    result = parent.OpenSubKey(name, probe);
    if (result == platform::RegResult::Ok) result = parent.DeleteTree(name);
  }
  switch (result) {
    case platform::RegResult::Ok: return 0;
    case platform::RegResult::NotFound: return 2;
    case platform::RegResult::NotWritable: return 5;
    default: return 1;
  }
}

bool CUninstallFrame::DeleteSettings() {
  SetStep(IDS_REMOVING_SETTINGS, 80);
  // Must come before PruneSettings, which deletes each recorded value that is not in m_kept.
  // Without its own record the uninstaller could no longer find its folder through
  // RootOfRecordedOwnProgram if RootDir were missing.
  if (KeepsItself() && m_ownRecord) m_kept.push_back(*m_ownRecord);
  if (!m_kept.empty()) return PruneSettings();
  const int result = DeleteKeyTree(platform::HKEY_LOCAL_MACHINE, m_profile.m_productKey);
  Log("Schl\xFCssel HKLM\\" + m_profile.m_productKey + (result == 0 ? " gel\xF6scht" : " nicht gel\xF6scht (" +
                                                                                     std::to_string(result) + ")"));
  return result == 0;
}

bool CUninstallFrame::PruneSettings() {
  // What could not be removed stays recorded, with the install folder, for
  // whoever (or whatever run of the uninstaller) finishes the removal.
  platform::RegistryKey product;
  if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, m_profile.m_productKey, product) !=
      platform::RegResult::Ok) {
    Log("Schl\xFCssel HKLM\\" + m_profile.m_productKey + " nicht ge\xF6" "ffnet");
    return false;
  }
  // Matches key and value name together, since the same value name can occur under the files and
  // under the shortcuts.
  auto kept = [&](const std::string& key, const std::string& name) {
    return std::any_of(m_kept.begin(), m_kept.end(),
                       [&](const KeptRecord& record) { return record.key == key && record.name == name; });
  };
  bool ok = true;
  std::vector<platform::RegValueData> values;
  product.EnumValues(values);
  for (const platform::RegValueData& value : values) {
    // RootDir stays, because the next run reads the install folder from it.
    if (value.name != "RootDir" && product.DeleteValue(value.name) != platform::RegResult::Ok) ok = false;
  }
  std::vector<std::string> keys;
  product.EnumKeys(keys);
  for (const std::string& key : keys) {
    // A subkey without a kept record goes as a whole. If the one kept record is a shortcut, the
    // keys of the installed files and help files vanish, and the shortcuts key stays with just
    // that value.
    const bool holdsKept = std::any_of(m_kept.begin(), m_kept.end(), [&](const KeptRecord& r) { return r.key == key; });
    if (!holdsKept) {
      if (product.DeleteTree(key) != platform::RegResult::Ok) ok = false;
      continue;
    }
    platform::RegistryKey records;
    if (product.OpenSubKey(key, records) != platform::RegResult::Ok) continue;
    std::vector<std::string> below;
    records.EnumKeys(below);
    for (const std::string& name : below) records.DeleteTree(name);
    std::vector<platform::RegValueData> recorded;
    records.EnumValues(recorded);
    for (const platform::RegValueData& value : recorded) {
      if (!kept(key, value.name) && records.DeleteValue(value.name) != platform::RegResult::Ok) ok = false;
    }
  }
  Log("Schl\xFCssel HKLM\\" + m_profile.m_productKey + " bleibt mit " + std::to_string(m_kept.size()) +
      " Eintr\xE4gen dessen, was nicht entfernt werden konnte");
  return ok;
}

// Lets each recorded server remove its own registration. This has to happen while the program file
// and its record still exist, so before DeleteInstalledFiles and DeleteSettings.
bool CUninstallFrame::UnregisterServers() {
  bool ok = true;
  for (const auto& [recordName, progId] : m_profile.m_registeredServers) {
    const std::string recorded =
        ReadRegistryText(platform::HKEY_LOCAL_MACHINE, m_profile.m_productKey + "\\" + kInstalledFiles, recordName)
            .value_or(std::string());
    const fs::path program = recorded.empty() ? fs::path() : NormalAbsolute(recorded);
    // Only the registration of this installation's program: another
    // installation may have registered the class since.
    auto registeredHere = [&] {
      // Asked before and after the program runs. The class must lead to the same file that was
      // recorded; an unknown ProgID, a class without a server path or a missing record all give
      // false.
      std::string clsid;
      std::string server;
      return !program.empty() && platform::CLSIDFromProgID(progId, clsid) == platform::S_OK &&
             platform::LocalServerPath(clsid, server) == platform::S_OK &&
             NormalAbsolute(server) == program;
    };
    if (!registeredHere()) continue;
    // The exit code is not used; the second check decides. If the file is already gone, nothing
    // can be started, the registration is still found and the error is reported.
    if (FileExists(recorded)) RunProgram(recorded, {"-UnregServer"}, m_settings.m_programSeconds);
    if (registeredHere()) {
      AddError("Die Registrierung von " + progId + " (" + recorded + ")" + LoadText(IDS_NOT_DELETED));
      ok = false;
    } else {
      Log("Registrierung von " + progId + " entfernt");
    }
  }
  return ok;
}

// Each step runs whatever the one before returned, because failures are gathered in m_errors and
// m_kept and not passed on as results. The settings must follow the three deletion steps, which
// fill m_kept, and the program's own file goes last, when it is certain whether KeepsItself holds.
void CUninstallFrame::RemoveRecordedItems() {
  UnregisterServers();
  DeleteInstalledFiles();
  DeleteHelpFiles();
  DeleteShortcuts();
  SetStep(IDS_REMOVING_FOLDERS, 70);
  RemoveFolders();
  DeleteSettings();
  WriteSelfDelete();
  if (const std::string left = LeftText(); !left.empty()) Log(left);
  Log(GetExitCode() == kExitSuccess ? "Deinstallation ohne Fehler beendet" : "Deinstallation mit Fehlern beendet");
}

bool CUninstallFrame::WriteSelfDelete() {
  const fs::path own = OwnProgramPath();
  if (own.empty()) return false;
  const std::string ownText = Folder1252(own);
  // The program stays as long as a failed deletion can be tried again. The folders are still gone
  // through once more, so that the log names what remains in them.
  if (KeepsItself()) {
    Log("Das Deinstallationsprogramm bleibt, bis alles entfernt ist: " + ownText);
    RemoveFolders(true);
    return false;
  }
  // A record of what happens, not a command: nothing runs it.
  platform::RegistryKey runOnce;
  if (platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, kRunOnceKey, runOnce) == platform::RegResult::Ok) {
    runOnce.SetString(m_profile.m_runOnceName, ownText);
  }
  // Linux lets a running program delete its own file.
  const Removal removal = RemoveRecordedFile(ownText);
  // MarkFailed and not KeepRecord: DeleteSettings has already deleted or pruned the key, so a
  // record noted now would no longer get into the registry.
  if (removal == Removal::Failed || removal == Removal::Refused) MarkFailed();
  // Listed here as well, because the program may have had no record of its own, and its folder
  // would then be missing from the list.
  RememberFolder(ownText);
  RemoveFolders(true);
  return removal == Removal::Deleted || removal == Removal::Missing;
}

int CUninstallFrame::RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                int seconds) {
  std::vector<std::string> argv{ProgramFile(program).string()};
  // The arguments go on as separate strings, so a blank inside one does not split it. They are
  // joined with blanks just for the log line.
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string line = "Starte " + Folder1252(argv[0]);
  for (const std::string& argument : arguments) line += " " + argument;
  Log(line);
  const int code = setup::RunAndWaitArgv(argv, seconds);
  Log("Ende mit " + std::to_string(code));
  return code;
}

bool CUninstallFrame::FileExists(const std::string& path) {
  struct stat st {};
  // Looks for the Linux file behind a name written as on Windows. A link counts as existing even
  // if its target is gone.
  return !path.empty() && ::lstat(ProgramFile(path).c_str(), &st) == 0;
}
