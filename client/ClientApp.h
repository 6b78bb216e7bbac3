#pragma once
// CClientApp: the desktop client's application object, the parts that are
// not windows: the registry home, the program folder and file name, the sort
// rules written next to the program when they are missing, and starting and
// stopping the quick-search tool the client carries (installed into the
// client's folder, started at every logon through an autostart entry).
//
// The quick-search sequences use three small services given to the object:
// the process finder/ender, the install helper's recorded shortcut and the
// user's autostart folder. The window program connects them to the shared
// helpers; tests give their own.
#include <string>
#include <vector>

#include "client/ClientMainModel.h"
#include "foundation/ResourceUnzipper.h"

// Finds, ends and starts the quick-search processes.
class IProcessControl {
 public:
  virtual ~IProcessControl() = default;
  // The process ids of the current user whose program file name contains
  // `exeName` without regard to case.
  virtual std::vector<int> FindProcesses(const std::string& exeName) = 0;
  // Ends the processes and waits a bounded time for them to be gone.
  virtual void EndProcesses(const std::vector<int>& ids) = 0;
  // Starts `program` without arguments in `folder`, detached; false when it
  // could not start.
  virtual bool StartProgram(const std::string& program, const std::string& folder) = 0;
};

// The system's processes through the shared finder and ender
// (foundation/install/ProcessFinder.h, EndPrograms.h): a quick-search process is
// found by its name as a part of the program file's name, but only one whose
// program file is the quick-search program itself is ended; a program is
// started with QProcess in its folder.
class CSystemProcesses : public IProcessControl {
 public:
  std::vector<int> FindProcesses(const std::string& exeName) override;
  void EndProcesses(const std::vector<int>& ids) override;
  bool StartProgram(const std::string& program, const std::string& folder) override;

 private:
  std::string m_exeName;  // of the last search, the program ended
};

// The install helper's shortcut that is recorded in the registry (a value
// of the client's registry home, HKCU).
class IShortcutInstaller {
 public:
  virtual ~IShortcutInstaller() = default;
  // Deletes the shortcut recorded under `recordValue`, writes a new one to
  // `target` named `linkName` with `description` into `folder`, and records
  // its path. A negative result is a failure.
  virtual int CreateRecordedShortcut(const std::string& target, const std::string& linkName,
                                     const std::string& description, const std::string& folder,
                                     const std::string& recordValue) = 0;
  // Deletes the shortcut recorded under `recordValue` (the record stays).
  virtual void DeleteRecordedShortcut(const std::string& recordValue) = 0;
};

// The shortcuts of the shared install helper (CInstallHelper): desktop
// entries, recorded below the client's registry home.
class CInstallHelperShortcuts : public IShortcutInstaller {
 public:
  int CreateRecordedShortcut(const std::string& target, const std::string& linkName, const std::string& description,
                             const std::string& folder, const std::string& recordValue) override;
  void DeleteRecordedShortcut(const std::string& recordValue) override;
};

// Where the user's autostart entries go.
class IAutostartFolder {
 public:
  virtual ~IAutostartFolder() = default;
  // The folder; empty when there is none.
  virtual std::string StartupFolder() = 0;
};

// The user's own autostart folder (the install helper's special folder).
class CUserAutostartFolder : public IAutostartFolder {
 public:
  std::string StartupFolder() override;
};

class CClientApp : public CResourceUnzipper, public IQuickSearchControl {
 public:
  // The carried files.
  static constexpr int kSortRulesResource = 225;    // "SortWord.Ini"
  static constexpr int kQuickSearchResource = 219;  // the quick-search program
  static constexpr const char* kSortRulesFile = "SortWord.Ini";
  static constexpr const char* kQuickSearchExe = "KelmoradQuickSearch.exe";
  static constexpr const char* kQuickSearchLinkDescription = "KELMORAD Quick Search";
  static constexpr const char* kQuickSearchRecord = "QuickSearch";

  CClientApp() = default;
  CClientApp(const CClientApp&) = delete;
  CClientApp& operator=(const CClientApp&) = delete;

  // The services of the quick-search sequences (owned by the caller).
  void SetServices(IProcessControl* processes, IShortcutInstaller* shortcuts, IAutostartFolder* autostart);

  // The start-up before the main window: the registry home of every value
  // the client names without a base, the program folder and file name of
  // `programPath` (empty: the running program), the sort rules next to the
  // program when they are missing, and the private folders of earlier runs
  // that ended without removing them (RemoveLeftoverPrivateFolders).
  void InitInstance(const std::string& programPath = {});

  // The folder of the program file, its case kept, ending with "/".
  const std::string& GetProgramFolder() const { return m_programFolder; }
  // The program file's name.
  const std::string& GetExeName() const { return m_exeName; }

  // Writes "SortWord.Ini" from resource 225 next to the program when no file
  // of that name (in any case) is there; an existing file is never replaced.
  // False when it was missing and could not be written.
  bool WriteSortRules();

  // Ends the running quick-search tool, writes its program afresh from
  // resource 219 into the program folder, replaces its autostart entry and
  // starts it when none runs. True when the entry was written; false when the
  // program could not be written (nothing else happens then) or the entry
  // failed (the program is still started).
  bool StartQuickSearch() override;
  // Deletes the recorded autostart entry (only a desktop entry file, never a
  // folder) and ends the tool; always true. The program file and the record
  // stay.
  bool StopQuickSearch() override;
  bool IsQuickSearchRunning() override;

 private:
  std::string QuickSearchProgram() const;
  void EndQuickSearch();

  std::string m_programFolder;
  std::string m_exeName;
  IProcessControl* m_processes = nullptr;
  IShortcutInstaller* m_shortcuts = nullptr;
  IAutostartFolder* m_autostart = nullptr;
};
