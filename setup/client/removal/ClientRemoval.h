#pragma once
// CClientRemoval: the client uninstaller's steps (the program ClientRemoval),
// on the server uninstaller's frame (UninstallFrame.h, with its guards). It
// removes a client installation: the previous version's (2009), as the
// server setup's update runs it, or this version's (2012), as the client
// setup installs it into Client/ and the server uninstaller runs it; which
// one is told by ProductYearOf.
//
// Steps of RunSteps, with the status text and the bar's position:
//   1 ReadRootFolder         10002   5
//   2 ClosePrograms          -       -   (its own process and IGNOREPID spared)
//   3 RemoveQuickSearch      10003   10
//   4 DeleteInstalledFiles   10004   20, then 20 + 20*i/n
//   5 DeleteHelpFiles        10005   40 + 20*i/n
//   6 DeleteShortcuts        10006   60 + 10*i/n
//   7 RemoveFolders          10007   70
//   8 DeleteSettings         10008   80
//   9 WriteSelfDelete        -       -
// Unless silent, the closing message: 10101 without errors, else the errors.
//
// The quick-search tool. Each user who installed it has its path (or its
// autostart entry's) in his own QuickSearch record (HKCU, the product key):
// this process's user's, and when root runs the uninstaller for a user
// through sudo or pkexec (setup::DesktopUser), that user's too, in his hive
// below his home, read and changed as him (setup::CActingAs). Besides the
// install folder and the shortcut folders, the uninstaller may delete the
// tool where the quick-search installer of its version puts it: the
// program KelmoradQuickSearch in KELMORAD<year> beside the user's (or
// his) menu folder or all users' (setup::QuickSearchToolFolder), which
// goes when it is left empty. A record whose file is gone (deleted or
// missing) goes too. One that is refused or cannot be deleted is an error
// line and stays, and so does the installation's key with RootDir and the
// value <user name> = <path> below its key QuickSearch: the closing
// message and the log say what is left and where. A later run tries those
// again.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "setup/client/uninstall/UninstallFrame.h"
#include "setup/common/DesktopUser.h"

inline constexpr std::uint32_t IDS_REMOVING_QUICKSEARCH = 10003;
inline constexpr std::uint32_t IDS_REMOVED_WITHOUT_ERRORS = 10101;

// Adds the client uninstaller's texts to the program's string table.
void RegisterClientRemovalStrings();

class CClientRemoval : public CUninstallFrame {
 public:
  // The product's registry home of a version ("Software\...\2009\Client").
  static std::string ProductKey(int year);

  // The client uninstaller of version `year` (2009 or 2012).
  explicit CClientRemoval(int year = 2009);

  // 2012 when `ownProgram` is the client uninstaller this version's client
  // setup recorded (its "ClientRemoval" record under 2012\Client names this
  // very file), else 2009.
  static int ProductYearOf(const std::filesystem::path& ownProgram);

  int GetYear() const { return m_year; }
  // A process that is never ended (IGNOREPID; 0: none).
  void SetIgnorePid(pid_t pid) { m_ignorePid = pid; }
  // The user for whom root runs the uninstaller, whose quick-search record
  // counts too (none: nobody but this process's user). Unless set, the one
  // setup::DesktopUser names when he is not this process's user.
  void SetInvokingUser(std::optional<setup::CDesktopUser> user) { m_invokingUser.emplace(std::move(user)); }
  std::optional<setup::CDesktopUser> GetInvokingUser() const;
  // The key below the product key that keeps the quick-search records a run
  // could not remove.
  static constexpr const char* kQuickSearchRecords = "QuickSearch";

  void RunSteps() override;
  void ShowSummary() override;
  // The texts name the version of the client being removed.
  std::string LoadText(std::uint32_t id) const override;

  // Ends the client's programs (not this process nor the IGNOREPID one).
  virtual bool ClosePrograms();
  // Deletes the files the users' QuickSearch records name (see the top)
  // and the records, ends the quick-search tool and deletes
  // Client/KelmoradQuickSearch. A record whose file stays is an error line
  // and is kept; false then.
  virtual bool RemoveQuickSearch();

  // The frame's folders, the invoking user's shortcut and autostart
  // folders, and the quick-search tool's folders.
  std::vector<OutsideFolder> OutsideFolders() const override;

 private:
  std::vector<pid_t> Spared() const;
  // The QuickSearch record of this process's user (`user` null) or of
  // `user` (as him), whose name is `name`: its file and, when that is gone,
  // the record; a file that stays is kept (KeepRecord). Paths in `done`
  // are passed over; the path taken care of is added.
  void RemoveUsersQuickSearch(const std::string& name, const setup::CDesktopUser* user,
                              std::vector<std::string>& done);
  // Deletes the file one record names, and its folder when it is left empty
  // and may go; the log lines go to `lines`.
  Removal RemoveToolFile(const std::string& path, std::vector<std::string>& lines);
  // Keeps the record of `userName`'s file `path` that stayed (`removal`).
  void KeepQuickSearchRecord(const std::string& userName, const std::string& path, Removal removal);

  int m_year;
  pid_t m_ignorePid = 0;
  std::optional<std::optional<setup::CDesktopUser>> m_invokingUser;
};
