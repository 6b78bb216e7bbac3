#pragma once
// CInstallHelper puts files on the disk and shortcuts into the menus, and
// writes down in the registry what it installed, so that an uninstaller can
// remove exactly those items later. The client uses it for the quick-search
// autostart entry; the setups build their whole installation on it.
//
// Paths are Windows-1252 texts, written the Windows way ("C:\Programme\") or
// the Linux way; "\" and "/" both separate folders, and every path goes
// through platform::PathForWriting / PathForReading. A folder and a name are
// joined with exactly one separator, whether the folder ends with one or not.
// A file name that names a program ("DictHost.exe") is written under its
// Linux program name ("DictHost", platform::ProgramFileName).
//
// Every file is written to a temporary name in its target folder and renamed
// over the target, so a failed write leaves an existing target as it was. A
// written file gets mode 0755 when it is a program (by the archive entry's
// recorded mode, by its ".exe" name, or by its first bytes: an ELF header or
// "#!"; a copied file also when the source is executable), else 0644.
//
// Install records: an operation that installs an item and is given a record
// root writes the item's full path (absolute, Linux form, Windows-1252) as a
// REG_SZ value with CRegValue's short constructor: root, the program's
// registry base + record key (doubled or outer backslashes do not count, so
// "\Server\Shortcuts" and "Server\Shortcuts\" are one key), value name. No
// root (kNoRecord) records nothing. Records are written only for items that
// were installed.
//
// Shortcuts are desktop entry files (see DesktopEntry.h): a link name ending
// in ".lnk" or ".url" is written as ".desktop" (LinkFileName). The special
// folders are the XDG menu and autostart folders (GetSpecialFolder).
//
// Progress texts (German, as the install logs have always had them) go to the
// log sink, one line per event, when a sink is set. The helper has no other
// state; use an instance from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LogFile.h"
#include "foundation/SettingValue.h"
#include "platform/automation/Variant.h"
#include "platform/registry/Registry.h"

class CInstallHelper {
 public:
  // The root of an install record; kNoRecord: nothing is recorded.
  using RecordRoot = std::optional<platform::RegRoot>;
  static constexpr std::nullopt_t kNoRecord = std::nullopt;

  // Flags of CopyFiles.
  static constexpr std::uint32_t COPY_SUBFOLDERS = 0x1;

  // Special folder ids of the shortcut operations (the shell's numbers).
  static constexpr int CSIDL_PROGRAMS = 2;          // the user's menu folder
  static constexpr int CSIDL_STARTUP = 7;           // the user's autostart folder
  static constexpr int CSIDL_COMMON_PROGRAMS = 23;  // the menu folder of all users
  static constexpr int CSIDL_COMMON_STARTUP = 24;   // the autostart folder of all users

  CInstallHelper() = default;
  // Does not touch the sink.
  virtual ~CInstallHelper() = default;
  CInstallHelper(const CInstallHelper&) = delete;
  CInstallHelper& operator=(const CInstallHelper&) = delete;

  // Writes `data` as folder + fileName (creating the folder). An existing
  // target is replaced, except a read-only one: then, as with any write
  // error, "Fehler beim Schreiben: <reason> ..." is logged, the error
  // reporter is told and the result is false. Records the path on success.
  virtual bool CopyMemoryToFile(std::string_view data, const std::string& fileName, const std::string& folder,
                                RecordRoot root = kNoRecord, const std::string& subKey = {},
                                const std::string& valueName = {});

  // Copies sourceFolder + fileName to targetFolder + fileName (the target
  // folder must exist), replacing an existing target, read-only or not, only
  // once the copy is complete. Records the target on success; false (and
  // the old target kept) on failure.
  virtual bool CopyFile(const std::string& sourceFolder, const std::string& targetFolder, const std::string& fileName,
                        RecordRoot root = kNoRecord, const std::string& subKey = {},
                        const std::string& valueName = {});

  // Writes the program's resource "Binaries" `resourceId` as folder +
  // fileName (creating the folder), replacing an existing target. A missing
  // resource is a failure: no file is written, false.
  virtual bool CopyResourceToFile(int resourceId, const std::string& fileName, const std::string& folder,
                                  RecordRoot root = kNoRecord, const std::string& subKey = {},
                                  const std::string& valueName = {});

  // Copies every file of sourceFolder matching `mask` ("*.*", "*.htm"; with
  // COPY_SUBFOLDERS the sub-folders too, keeping their structure) below
  // targetFolder, in the order of CFileRecordList::ScanFolder (sub-folders
  // first, names in order). The copied files are recorded under
  // "FileCopied<n>", n counting on from the highest such value the record
  // key holds already (0 in an empty key), so several folder copies into one
  // key keep all their records. Stops at the first folder that cannot be
  // made or file that cannot be copied (false); true when every file was
  // copied, also when none matched. File names are kept as found.
  virtual bool CopyFiles(const std::string& sourceFolder, const std::string& targetFolder, const std::string& mask,
                         std::uint32_t flags, RecordRoot root = kNoRecord, const std::string& subKey = {});

  // Writes entry 0 of the ZIP archive in resource "BinariesZipped"
  // `resourceId` as folder + fileName (the stored name is not used; an
  // encrypted entry is read with the archive password). False, with nothing
  // written, when the resource is missing or damaged, entry 0 is a folder or
  // a link, or it cannot be read whole; a write error is logged as "Fehler!"
  // and a second line with the reason and told to the error reporter.
  virtual bool ExtractFile(int resourceId, const std::string& fileName, const std::string& folder,
                           RecordRoot root = kNoRecord, const std::string& subKey = {},
                           const std::string& valueName = {});

  // Writes every entry of the ZIP archive in resource "BinariesZipped"
  // `resourceId` below targetFolder: folder entries become folders, file
  // entries files (with their folders), replacing existing files. The file
  // of entry i is recorded under "Zip<i>" (so folder entries leave gaps).
  // An entry whose name is absolute, has a ".." part (with "/" or "\" as
  // separator), or that is a symbolic link, or whose folder leads out of the
  // target folder through an existing link, is refused. A failed entry does
  // not stop the others; the result is true when every entry succeeded.
  virtual bool ExtractArchive(int resourceId, const std::string& targetFolder, RecordRoot root = kNoRecord,
                              const std::string& subKey = {});

  // Points the shortcut file `linkPath` at `target` (a program, a document
  // or an address): the program and its arguments in Exec change, the other
  // keys stay. `arguments` (a command line: blanks separate, double quotes
  // group) replaces the program's arguments; left out, a program keeps the
  // ones it had. Records nothing. False when the file is not a shortcut.
  virtual bool SetShortcutTarget(const std::string& linkPath, const std::string& target,
                                 OptionalText arguments = {});

  // The current user's menu folder ($XDG_DATA_HOME/applications); "" when
  // it cannot be determined (no HOME).
  static std::string GetProgramsFolder();

  // Sets the log sink (not owned; nullptr: no log lines).
  virtual void SetLogSink(CLogFile* sink) { m_logSink = sink; }

  // Creates the folder and every missing folder above it; true when it is
  // a folder afterwards (also when it existed before).
  virtual bool CreateDirectorySafe(const std::string& folder);

  // True when something exists at `path`.
  static bool FileExists(const std::string& path);

  // --- shortcuts. Results are COM-style: S_OK, or negative on failure
  // (E_FAIL when no folder can be determined or the file cannot be written,
  // E_INVALIDARG for an empty target). The hot key has no equivalent in
  // desktop entries and is ignored. Every shortcut goes into the menu's
  // categories (SetMenuCategories).
  //
  // A program's shortcut made `asAdministrator` starts it as root through
  // pkexec, which asks for an administrator's password first: beside the
  // entry (which shows only where pkexec is there) goes the polkit action
  // file that lets pkexec start that program with the user's display
  // (PolkitActionFile), recorded under the shortcut's value name with
  // "Policy" appended.

  // A shortcut named linkFileName (it may hold sub-folders:
  // "Server\Hilfe.lnk") in `folder`, or when that is empty in the special
  // folder `specialFolderId`, to `target`: a program is started with
  // `arguments`; a document is opened with xdg-open. The description becomes
  // the tool tip; the menu text is the link file's name without extension.
  platform::HRESULT CreateShortcut(const std::string& target, const std::string& linkFileName,
                                   const std::string& description, const std::string& folder, RecordRoot root,
                                   const std::string& subKey, const std::string& valueName, std::uint16_t hotKey,
                                   int specialFolderId, OptionalText arguments = {}, bool asAdministrator = false);

  // First deletes the shortcut recorded under root, subKey and valueName
  // (see DeleteRecordedShortcut), then CreateShortcut.
  platform::HRESULT CreateRecordedShortcut(const std::string& target, const std::string& linkFileName,
                                           const std::string& description, const std::string& folder,
                                           RecordRoot root, const std::string& subKey, const std::string& valueName,
                                           std::uint16_t hotKey, int specialFolderId, OptionalText arguments = {},
                                           bool asAdministrator = false);

  // An Internet shortcut: a menu entry that opens `url` with xdg-open.
  platform::HRESULT CreateUrlShortcutInFolder(const std::string& url, const std::string& linkFileName,
                                              const std::string& description, const std::string& folder,
                                              RecordRoot root, const std::string& subKey,
                                              const std::string& valueName, std::uint16_t hotKey,
                                              int specialFolderId);
  // The same in the all-users menu folder when `folder` is empty.
  platform::HRESULT CreateUrlShortcut(const std::string& url, const std::string& linkFileName,
                                      const std::string& description, const std::string& folder, RecordRoot root,
                                      const std::string& subKey, const std::string& valueName,
                                      std::uint16_t hotKey = 0);
  // DeleteRecordedShortcut, then CreateUrlShortcut.
  platform::HRESULT CreateRecordedUrlShortcut(const std::string& url, const std::string& linkFileName,
                                              const std::string& description, const std::string& folder,
                                              RecordRoot root, const std::string& subKey,
                                              const std::string& valueName, std::uint16_t hotKey = 0);

  // The setups' shortcuts: in `folder`, or when it is empty in the current
  // user's (CreateUserShortcut) or all users' (CreateAllUsersShortcut) menu
  // folder. The Recorded form first deletes the recorded shortcut.
  platform::HRESULT CreateUserShortcut(const std::string& target, const std::string& linkName,
                                       const std::string& description, const std::string& folder, RecordRoot root,
                                       const std::string& subKey, const std::string& valueName,
                                       std::uint16_t hotKey, OptionalText arguments = {},
                                       bool asAdministrator = false);
  platform::HRESULT CreateAllUsersShortcut(const std::string& target, const std::string& linkName,
                                           const std::string& description, const std::string& folder,
                                           RecordRoot root, const std::string& subKey, const std::string& valueName,
                                           std::uint16_t hotKey, OptionalText arguments = {},
                                           bool asAdministrator = false);
  platform::HRESULT CreateRecordedAllUsersShortcut(const std::string& target, const std::string& linkName,
                                                   const std::string& description, const std::string& folder,
                                                   RecordRoot root, const std::string& subKey,
                                                   const std::string& valueName, std::uint16_t hotKey,
                                                   OptionalText arguments = {}, bool asAdministrator = false);

  // Deletes the shortcut file whose path is recorded under root, subKey and
  // valueName (nothing without a root or a record). Only a regular file or a
  // symbolic link (never followed) named "*.desktop" is removed; a folder,
  // another kind of file or a vanished path is left alone. True when a file
  // was removed.
  bool DeleteRecordedShortcut(RecordRoot root, const std::string& subKey, const std::string& valueName);

  // The folder of a special folder id above (Windows-1252); "" for other
  // ids or when it cannot be determined.
  static std::string GetSpecialFolder(int specialFolderId);

  // The shortcut file name of a link name: "\" becomes "/", and a final
  // ".lnk" or ".url" (any case) becomes ".desktop" (which is also added to
  // a name without either).
  static std::string LinkFileName(std::string_view linkName);

  // The menu categories of the shortcuts made from now on (default:
  // "Office" and "Dictionary").
  void SetMenuCategories(std::vector<std::string> categories) { m_categories = std::move(categories); }

  // The polkit action of a program started through pkexec: its id
  // ("com.dravelmonsen.kelmorad2012." + the program file's name in lower
  // case) and its file in platform::PolkitActionsFolder().
  static std::string PolkitActionId(const std::filesystem::path& program);
  static std::filesystem::path PolkitActionFile(const std::filesystem::path& program);
  // The action file's text: administrators only, the display kept, for
  // `program`; `name` (UTF-8) is the menu text it names.
  static std::string FormatPolkitAction(const std::filesystem::path& program, const std::string& name);

  // The password of encrypted archive entries (from the key provider; never
  // logged). Entries without encryption ignore it.
  void SetArchivePassword(std::string password) { m_archivePassword = std::move(password); }

  // Called with the reason of a write error where the user must be told
  // (CopyResourceToFile, CopyMemoryToFile, ExtractFile); programs with
  // windows show it in an error box. Not set: nobody is told but the log.
  void SetErrorReporter(std::function<void(const std::string& message)> reporter) {
    m_errorReporter = std::move(reporter);
  }

 protected:
  // Writes one line to the sink when one is set.
  void Log(std::string_view line) const;

 private:
  enum class LinkKind { Program, Address };

  platform::HRESULT CreateLink(LinkKind kind, const std::string& target, const std::string& linkName,
                               const std::string& description, const std::string& baseFolder, RecordRoot root,
                               const std::string& subKey, const std::string& valueName, OptionalText arguments,
                               bool asAdministrator = false);
  bool CopyOneFile(const std::string& sourceFolder, const std::string& targetFolder, const std::string& fileName,
                   bool programName, RecordRoot root, const std::string& subKey, const std::string& valueName);
  // Writes `data` to `target` (mode 0755 when `executable`), refusing an
  // existing read-only target when `keepReadOnly`; logs and reports a
  // failure, records the target on success.
  bool WriteAndRecord(const std::filesystem::path& target, std::string_view data, bool executable, bool keepReadOnly,
                      RecordRoot root, const std::string& subKey, const std::string& valueName);
  void Record(RecordRoot root, const std::string& subKey, const std::string& valueName,
              const std::string& path) const;
  // One past the highest "FileCopied<n>" under the record key (0 without one).
  int NextFileCopiedIndex(RecordRoot root, const std::string& subKey) const;
  void ReportError(const std::string& message) const;
  // The program's resource, after logging its size and whether it was found.
  std::optional<std::string_view> LoadResource(std::string_view type, int resourceId) const;

  CLogFile* m_logSink = nullptr;
  std::vector<std::string> m_categories{"Office", "Dictionary"};
  std::string m_archivePassword;
  std::function<void(const std::string&)> m_errorReporter;
};
