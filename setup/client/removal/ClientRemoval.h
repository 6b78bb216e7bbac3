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
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "setup/client/uninstall/UninstallFrame.h"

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

  void RunSteps() override;
  void ShowSummary() override;
  // The texts name the version of the client being removed.
  std::string LoadText(std::uint32_t id) const override;

  // Ends the client's programs (not this process nor the IGNOREPID one).
  virtual bool ClosePrograms();
  // Deletes the file the user's QuickSearch value names, ends the
  // quick-search tool and deletes Client/KelmoradQuickSearch; nothing is an
  // error line (refusals are logged).
  virtual bool RemoveQuickSearch();

 private:
  std::vector<pid_t> Spared() const;

  int m_year;
  pid_t m_ignorePid = 0;
};
