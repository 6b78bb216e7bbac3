#pragma once
// CUninstallFrame: the frame both uninstallers are built on (the server's
// Uninstall and the client's ClientRemoval): the confirmation, the step
// texts and the progress bar, the deletion of what the install records name,
// the folders emptied by it, the product's key tree, the error list and the
// log, and the uninstaller's removal of its own program file at the end.
//
// What may be deleted. The install records (CInstallHelper) are values
// below the product's key, each the full path of one file. A recorded file
// is deleted only when
//   - its path is absolute and has no ".." part,
//   - it lies below the install folder (RootDir) or below one of the
//     shortcut and autostart folders (platform/fs/Locations.h; there only
//     "*.desktop" files), or is a program file an uninstaller names in a
//     folder of its own outside the installation (OutsideFolders: the
//     client uninstaller's quick-search tool), or is one of the product's
//     polkit actions ("com.dravelmonsen.kelmorad*.policy" in the polkit
//     actions folder), with the links in its folders resolved (the
//     deletion guard, foundation/DeletionGuard.h), so a link planted in a
//     recorded folder never leads the deletion out of it,
//   - and a link is removed itself, never followed.
// Everything else is refused: a log line and an error line each. A recorded
// file that is gone already is not an error.
//
// What could not be removed (refused or failed) stays recorded: the
// installation's key keeps RootDir and those records, and loses everything
// else. When a file failed to go (not only a refusal), the uninstaller also
// keeps its own program, its record and the shortcuts that start it, so that
// it can be run again once the cause is gone. A folder is removed only when
// it is empty (so a folder that still holds files nobody recorded stays,
// with a log line), and only the install folder itself or a folder below it
// or below the shortcut and autostart folders (never those folders
// themselves), or a program's folder outside the installation itself.
//
// The install folder is refused, and with it every recorded file below it,
// when it is not absolute, has a ".." part, has fewer than two names
// ("/opt") or holds the platform root.
//
// The steps run on the dialog's thread (the dialog's timers call RunSteps);
// texts are Windows-1252 and come from the program's string table (German
// at the id, English at id + 10000).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LogFile.h"
#include "platform/registry/Registry.h"
#include "setup/client/uninstall/UninstallUi.h"
#include "setup/common/ProgramControl.h"

// Texts both uninstallers show (their string tables hold them).
inline constexpr std::uint32_t IDS_UNINSTALL_QUESTION = 10000;
inline constexpr std::uint32_t IDS_UNINSTALL_QUESTION_CAPTION = 10001;
inline constexpr std::uint32_t IDS_PREPARING = 10002;
inline constexpr std::uint32_t IDS_DELETING_FILES = 10004;
inline constexpr std::uint32_t IDS_DELETING_HELP = 10005;
inline constexpr std::uint32_t IDS_REMOVING_SHORTCUTS = 10006;
inline constexpr std::uint32_t IDS_REMOVING_FOLDERS = 10007;
inline constexpr std::uint32_t IDS_REMOVING_SETTINGS = 10008;
inline constexpr std::uint32_t IDS_NOT_DELETED = 10100;  // appended to the path
inline constexpr std::uint32_t IDS_FINISHED_CAPTION = 10102;
inline constexpr std::uint32_t IDS_FINISHED_WITH_ERRORS = 10103;  // followed by the error lines
// The window's caption (followed by " 5.02") and its first status text.
inline constexpr std::uint32_t IDS_WINDOW_CAPTION = 10120;
inline constexpr std::uint32_t IDS_WINDOW_STATUS = 10121;
// The window's buttons.
inline constexpr std::uint32_t IDS_BUTTON_OK = 10122;
inline constexpr std::uint32_t IDS_BUTTON_CANCEL = 10123;
// The refusal at the start for a user who may not change the machine (%s:
// the program's command line).
inline constexpr std::uint32_t IDS_NEEDS_ADMINISTRATOR = 10124;
// The closing words when records stay (see the top): where they stay (%s:
// the install folder, %s: the key), and what to do with the uninstaller
// kept (%s: its program) or gone.
inline constexpr std::uint32_t IDS_LEFT_KEPT_UNINSTALLER = 10125;
inline constexpr std::uint32_t IDS_LEFT_NO_UNINSTALLER = 10126;
// Where no window can be shown and the run is not silent: nothing is done
// (%s: the program's command line).
inline constexpr std::uint32_t IDS_NEEDS_DISPLAY = 10127;

// Adds the texts both uninstallers show alike to the program's string
// table (each program adds its own after them).
void RegisterUninstallFrameStrings();

// What tells the two uninstallers apart.
struct CUninstallProfile {
  // HKLM key of the installation: RootDir, the record keys below it; the
  // whole tree is deleted at the end.
  std::string m_productKey;
  // HKCU key of the value "language" (default "DE").
  std::string m_languageKey;
  // The uninstaller's own program below the install folder
  // ("Server\Uninstall.exe"): not deleted with the records, but at the end.
  std::string m_ownProgram;
  // The HKLM RunOnce value that records the self-deletion.
  std::string m_runOnceName;
  // The bar's position when the installed files' step starts.
  int m_filesStepPosition = 20;
  // After the help files: the help folder is remembered for removal.
  bool m_rememberHelpFolder = false;
  // The automation servers the installation registered: the record (below
  // InstalledFiles) of the program and its ProgID. Their registration goes
  // before the files (UnregisterServers).
  std::vector<std::pair<std::string, std::string>> m_registeredServers;
  // The version shown after the caption (" %d.%02d").
  int m_versionMajor = 0;
  int m_versionMinor = 0;
};

// Limits and pauses (tests shorten them).
struct CUninstallSettings {
  int m_serverChecks = 100;                                  // checks for the server's end
  std::chrono::milliseconds m_serverCheckInterval{100};      // apart
  std::chrono::milliseconds m_pauseAfterQuit{500};           // after quit requests went out
  std::chrono::milliseconds m_pauseAfterEnd{500};            // after programs were ended
  std::chrono::milliseconds m_pauseBeforeWrapper{300};       // before the service wrapper runs
  int m_programSeconds = 60;                                 // limit of the programs run
};

class CUninstallFrame {
 public:
  // Exit codes of the programs.
  static constexpr int kExitSuccess = 0;   // everything recorded is gone
  static constexpr int kExitErrors = 1;    // finished with errors (see the log)
  static constexpr int kExitDeclined = 2;  // the user said No, or could not be asked (no display); nothing was done
  static constexpr int kExitNotAdministrator = 3;  // the user may not change the machine; nothing was done

  static constexpr const char* kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // The record keys below the product key.
  static constexpr const char* kInstalledFiles = "InstalledFiles";
  static constexpr const char* kHelpInstalledFiles = "HelpInstalledFiles";
  static constexpr const char* kShortcuts = "Shortcuts";

  explicit CUninstallFrame(CUninstallProfile profile);
  virtual ~CUninstallFrame();
  CUninstallFrame(const CUninstallFrame&) = delete;
  CUninstallFrame& operator=(const CUninstallFrame&) = delete;

  // ------------------------------------------------------------ settings

  // Where status, progress and messages go (not owned; null: nowhere, every
  // message answers IDOK).
  void SetUserInterface(IUninstallUi* ui) { m_ui = ui; }
  // Who ends running programs (not owned; null: the program's, ProgramControl()).
  void SetProgramControl(IProgramControl* control) { m_programControl = control; }
  void SetSettings(const CUninstallSettings& settings) { m_settings = settings; }
  const CUninstallSettings& GetSettings() const { return m_settings; }
  // Silent: no question and no message at all.
  void SetSilent(bool silent) { m_silent = silent; }
  bool IsSilent() const { return m_silent; }
  // The language of the texts: "EN" English, anything else German.
  void SetLanguage(const std::string& code) { m_language = code; }
  const std::string& GetLanguage() const { return m_language; }
  // Reads the language from the profile's key (default "DE").
  void ReadLanguage();
  // Also writes the log lines to the file `path` (Windows-1252; empty: only
  // to standard error). Lines carry time stamps.
  void SetLogPath(const std::string& path);
  // The running program's file (/proc/self/exe): when RootDir is missing and
  // the installation recorded this very file as its uninstaller, the install
  // folder is the one it lies in (an installation that ended early).
  void SetOwnProgramFile(const std::filesystem::path& file) { m_ownProgramFile = file; }
  // Also writes every log line to standard error (the programs do), in
  // the terminal's codeset (platform/text/TerminalText.h).
  void SetEchoToStandardError(bool echo) { m_echo = echo; }

  // ------------------------------------------------------------ the run

  // Whether this process may change what the installation consists of:
  // write the machine's registry and the install folder (RootDir). A
  // desktop user may not; then `why` names what refuses it.
  virtual bool MayChangeTheMachine(std::string& why) const;
  // The text that tells such a user how to run the uninstaller as root
  // (through its menu entry, or sudo with `command`).
  std::string NeedsAdministratorText(const std::string& command) const;
  // The question whether to remove everything (not asked when silent). True
  // to go on.
  virtual bool Confirm();
  // The steps, in order; the result of each step is not used.
  virtual void RunSteps() = 0;
  // The closing message (never when silent): the error lines when there
  // are any, then what is left (LeftText); the success message where the
  // program has one.
  virtual void ShowSummary();
  // After a run that keeps records: what stays and where (the install
  // folder, the product's key), and either that the kept uninstaller is to
  // be run again or, when it is gone (only refused records stay, which no
  // run would remove), that the rest is to be removed by hand. Empty when
  // nothing stays. It is also the log's last line but one.
  std::string LeftText() const;
  // kExitSuccess or kExitErrors, after the run.
  int GetExitCode() const { return m_failed || !m_errors.empty() ? kExitErrors : kExitSuccess; }

  // The window caption: IDS_WINDOW_CAPTION and the version.
  std::string GetCaption() const;
  // The text of `id` in the language of the run.
  virtual std::string LoadText(std::uint32_t id) const;

  // ------------------------------------------------------------ steps both share

  // Reads RootDir of the product key ("" when missing; then a log line and
  // an error line) and sets up what may be deleted.
  virtual bool ReadRootFolder();
  // The files recorded under InstalledFiles (bar 20 + 20*i/n); failures are
  // error lines, except for the uninstaller's own program, which is left
  // for the end.
  virtual bool DeleteInstalledFiles();
  // HelpInstalledFiles (bar 40 + 20*i/n); then, where the profile says so,
  // the help folder is remembered.
  bool DeleteHelpFiles();
  // Shortcuts (bar 60 + 10*i/n).
  virtual bool DeleteShortcuts();
  // Inserts the folder of `filePath` (up to its last "\" or "/") before the
  // first listed folder that is not longer, so deeper folders come first; a
  // path without a separator adds nothing. Duplicates stay.
  virtual void RememberFolder(const std::string& filePath);
  // Removes the listed folders that are empty, in list order, then the
  // empty folders left below the install folder and the install folder
  // itself when empty. With `report`, a folder that stays because it holds
  // something is a log line.
  virtual bool RemoveFolders(bool report = false);
  // Deletes the product's key tree; when records are kept (see the top),
  // only what is not kept.
  virtual bool DeleteSettings();
  // Removes the registration of each of the profile's automation servers
  // whose class still names the recorded program, by running it with
  // "-UnregServer"; a registration that stays is an error line.
  virtual bool UnregisterServers();
  // The steps both end with: UnregisterServers, DeleteInstalledFiles, DeleteHelpFiles,
  // DeleteShortcuts, RemoveFolders (10007, 70), DeleteSettings and
  // WriteSelfDelete, then the run's last log line.
  void RemoveRecordedItems();
  // Records the self-deletion in the RunOnce value (the program's path, a
  // record only: nothing runs it), deletes the uninstaller's own program
  // and removes the folders it leaves empty. Not when the uninstaller keeps
  // itself (KeepsItself).
  virtual bool WriteSelfDelete();
  // True when a recorded file failed to go: the uninstaller stays to be run
  // again.
  bool KeepsItself() const;
  // The records that stay, as (record key, value name, path).
  struct KeptRecord {
    std::string key, name, path;
  };
  const std::vector<KeptRecord>& GetKeptRecords() const { return m_kept; }

  // A folder outside the installation whose files may be deleted: with an
  // empty `program` a shortcut or autostart folder (only "*.desktop" files
  // below it), else a program's own folder (only the file `program` right
  // in it; the folder itself goes when it is left empty).
  struct OutsideFolder {
    std::filesystem::path folder;
    std::string program;
  };
  // The shortcut and autostart folders, the user's and all users'; an
  // uninstaller adds the folders of its own.
  virtual std::vector<OutsideFolder> OutsideFolders() const;

  // Deletes root\key with everything below it: 0 on success, 1010 for an
  // empty key name, 2 when the key does not exist, 5 when the hive cannot
  // be written, 1 on other failures.
  virtual int DeleteKeyTree(platform::RegRoot root, const std::string& key);
  // Runs `program` (a Windows-style path; "X.exe" names the file X) with
  // `arguments`, hidden, waiting at most `seconds`: its exit code, or 259
  // when it was killed for the time or could not be started.
  virtual int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int seconds);
  // True when something exists at `path` (a program named "X.exe" as X).
  virtual bool FileExists(const std::string& path);
  // Shows the text of `textId` and, unless `position` is -1, moves the bar.
  virtual void SetStep(std::uint32_t textId, int position);
  virtual void SetStatusText(const std::string& text);
  void SetProgress(int position);

  // ------------------------------------------------------------ deletion

  enum class Removal { Deleted, Missing, Refused, Failed };
  // Deletes one recorded file by the rules above; a refusal is logged with
  // its reason.
  Removal RemoveRecordedFile(const std::string& path);
  // The same without logging: the log lines go to `lines` (for work done
  // as another user, who may not write the log).
  Removal DeleteRecordedFile(const std::string& path, std::vector<std::string>& lines) const;
  // Removes `folder` when it is empty and may be removed (see the top);
  // true when it went.
  bool RemoveFolderIfEmpty(const std::string& folder) const;
  // Whether the recorded file may be deleted; `why` says why not.
  bool IsDeletableFile(const std::string& path, std::string& why) const;
  // Whether `folder` may be removed (when empty).
  bool IsRemovableFolder(const std::string& folder) const;

  // ------------------------------------------------------------ results

  const std::string& GetRootFolder() const { return m_rootFolder; }
  const std::vector<std::string>& GetErrors() const { return m_errors; }
  const std::vector<std::string>& GetFolders() const { return m_folders; }
  const std::vector<std::string>& GetLogLines() const { return m_logLines; }
  const CUninstallProfile& GetProfile() const { return m_profile; }
  // The Linux file of a program named as on Windows ("Client\X.exe" ->
  // .../Client/X), found without regard to case.
  static std::filesystem::path ProgramPath(const std::string& text);
  // The uninstaller's own program file below the install folder (Linux form).
  std::filesystem::path OwnProgramPath() const;

 protected:
  // Deletes every file recorded under `recordKey` (below the product key)
  // in record order, moving the bar to base + span*i/n before record i.
  // The own program is skipped when `skipOwnProgram`; every other file that
  // is refused or cannot be deleted is an error line.
  bool DeleteRecords(const std::string& recordKey, int base, int span, bool skipOwnProgram);
  // The records under `recordKey` as (value name, path), in record order;
  // a missing key is a log line and nothing.
  std::vector<std::pair<std::string, std::string>> ReadRecords(const std::string& recordKey);
  void Log(const std::string& line);
  // An error line (shown at the end, makes the exit code kExitErrors).
  void AddError(const std::string& line);
  // A recorded file that was refused or could not be deleted (`removal`):
  // an error line, and the record stays (see the top; a file that failed
  // to go keeps the uninstaller too).
  void KeepRecord(const KeptRecord& record, Removal removal);
  // A failure that is no error line (makes the exit code kExitErrors).
  void MarkFailed() { m_failed = true; }
  int ShowMessage(const std::string& text, const std::string& caption, unsigned type);
  void Pause(std::chrono::milliseconds pause);
  IProgramControl& Programs();

  CUninstallProfile m_profile;
  CUninstallSettings m_settings;
  std::string m_language = "DE";
  bool m_silent = false;
  std::string m_rootFolder;   // ending with a separator; empty when unknown or refused
  std::vector<std::string> m_errors;
  std::vector<std::string> m_folders;
  std::vector<KeptRecord> m_kept;  // refused or failed, and the own program's when it stays

 private:
  // OutsideFolders with the links in their paths resolved; those that
  // cannot be resolved are left out.
  std::vector<OutsideFolder> RealOutsideFolders() const;
  void RemoveEmptyFoldersBelow(const std::filesystem::path& folder);

  // The install folder of the own program when the installation recorded it
  // (see SetOwnProgramFile); "" otherwise.
  std::string RootOfRecordedOwnProgram();
  // DeleteSettings when records are kept: the key loses every value but
  // RootDir and every record key but the kept records.
  bool PruneSettings();
  // Whether the shortcut file `path` starts the uninstaller's own program.
  bool StartsOwnProgram(const std::filesystem::path& path) const;

  IUninstallUi* m_ui = nullptr;
  IProgramControl* m_programControl = nullptr;
  bool m_failed = false;
  bool m_removalFailed = false;  // a recorded file could not be deleted
  std::optional<KeptRecord> m_ownRecord;
  std::filesystem::path m_ownProgramFile;
  bool m_echo = false;
  CLogFile m_log;
  std::vector<std::string> m_logLines;
};
