#pragma once
// The file installation of the server setup as a table: each row puts one
// thing into the install folder (a file of the medium, a carried program or
// archive, a selection block, a folder of the medium with its subfolders, an
// empty folder, the intranet's quick-search installer) with the record the
// uninstaller reads, the mode it gets, and what its failure means. Check
// points between the rows end the installation when the user cancelled.
// RunFileTable is the loop; IFileRowWriter does the rows (CInstallFilesStep
// on the machine, tests on their own stand-in).
#include <cstdint>
#include <string>
#include <vector>

struct CFileRow {
  enum class Kind {
    kMediumFile,       // `file` from the medium's folder `source`
    kCarried,          // carried program `resource`, written as `file`
    kSelection,        // the selection block `source` ("DE" or "EN"), written as `file`
    kMediumFolder,     // everything in the medium's folder `source`, subfolders too
    kCarriedArchive,   // carried archive `resource`, unpacked
    kFolder,           // the (empty) folder `target`
    kQuickSearchSetup, // the users' quick-search installer, written for this server
    kCheckPoint,       // the installation ends here when it was cancelled
  };
  // What a row's failure means for the rows after it and for the step.
  enum class Failure {
    kFailsStep,      // the step fails; later rows run only when they are kAlways
    kEndsStep,       // the step fails at once
    kIgnored,        // nothing
    kAlways,         // nothing, and the row runs even after a failure
  };

  Kind kind = Kind::kCheckPoint;
  std::string source;  // a folder relative to the medium, or the selection's language
  int resource = 0;
  std::string file;
  std::string target;  // a folder relative to the install folder
  std::string record;  // the value the uninstaller finds it under
  unsigned mode = 0;   // the file's mode once written; 0: as written
  Failure failure = Failure::kFailsStep;
  int progress = 0;            // added to the bar once the row ran, whatever its outcome
  std::uint32_t status = 0;    // the status text shown before the row (0: none of its own)
  std::uint32_t missing = 0;   // the message when `file` is not on the medium (0: no check);
                               // the step then ends before anything is written
};

class IFileRowWriter {
 public:
  virtual ~IFileRowWriter() = default;
  // Does the row; true when it succeeded.
  virtual bool Write(const CFileRow& row) = 0;
  // True when the row's file is on the medium.
  virtual bool OnMedium(const CFileRow& row) = 0;
  // Tells the user that the row's file is missing from the medium.
  virtual void ReportMissing(const CFileRow& row) = 0;
  // Gives the written file the row's mode.
  virtual void SetMode(const CFileRow& row) = 0;
  virtual void AddProgress(int value) = 0;
  virtual bool IsCancelled() = 0;
};

// A check point row.
CFileRow FileCheckPoint();

// Runs the rows in order: 1 when every row whose failure counts succeeded,
// 0 when one failed, a file checked for was missing or a check point found
// the installation cancelled.
int RunFileTable(const std::vector<CFileRow>& rows, IFileRowWriter& writer);
