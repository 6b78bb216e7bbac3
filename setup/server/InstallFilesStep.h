#pragma once
// CInstallFilesStep: the product's files go into the install folder, each
// recorded for the uninstaller, as the rows of a file table (FileTable.h):
//   intranet      the dictionary of the installation's number (an earlier
//                 one removed first) with its key, the data holder's tools,
//                 translations and globals.xml, the web pages, the users'
//                 quick-search installer, the data holder and sortword.ini
//   network       the service wrapper, the server, the console, SvcRestart
//   all           the uninstaller
//   1 and 2       the server help, the dictionary files and selection blocks
//                 with their key (+4 on the bar for each but the base forms
//                 and the key)
//   all           the help (+4)
// A key file is readable by its owner and the service's group only, on a
// workstation by every local user.
#include <string>
#include <vector>

#include "setup/server/FileTable.h"
#include "setup/server/InstallStep.h"

struct CInstallation;

class CInstallFilesStep : public CInstallStep, private IFileRowWriter {
 public:
  explicit CInstallFilesStep(CInstallContext& context) : CInstallStep(context, "InstallFiles") {}
  int Run() override;

  // The rows of `installation`'s edition; `dictionary` is the intranet
  // dictionary's folder name.
  static std::vector<CFileRow> Rows(const CInstallation& installation, const std::string& dictionary);

 private:
  bool Write(const CFileRow& row) override;
  bool OnMedium(const CFileRow& row) override;
  void ReportMissing(const CFileRow& row) override;
  void SetMode(const CFileRow& row) override;
  void AddProgress(int value) override;
  bool IsCancelled() override;

  // The intranet's dictionary folder, emptied of an earlier dictionary.
  void PrepareDictionaryFolder(const std::string& dictionary);
  // Writes the intranet's quick-search installer into its download folder.
  bool WriteQuickSearchInstaller();

  std::string m_dictionary;  // of the running step
};
