#pragma once
// CInstallContext: what the steps of the server setup's run share: the
// installation's values, the product's settings, the texts, what the user
// sees, the run's control, the machine's parts, the install log, the file
// installer (owned here; its log is the install log) and the program runner,
// with the operations several steps use. CServerInstaller owns the one
// context and everything it refers to; every step object holds it.
#include <functional>
#include <string>
#include <vector>

#include "client/shared/InstallHelper.h"

class CLogFile;
class CInstallFeedback;
class CMachineAccess;
class CRunControl;
class CSetupTexts;
struct CInstallation;
struct CSetupSettings;

// Runs a program and waits for it (CServerInstaller::RunAndWait, which a
// derived installer may replace).
class IProgramRunner {
 public:
  virtual ~IProgramRunner() = default;
  // Runs `program` (a Windows-style path text; "X.exe" names the program
  // file X) with `arguments`, hidden, and waits at most `seconds`, calling
  // `onCycle` (when given) once per wait cycle of about 500 ms. Returns the
  // exit code, or 259 when it was killed for the time or did not start.
  virtual int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                         const std::function<void()>& onCycle) = 0;
};

class CInstallContext {
 public:
  // Everything given must outlive the context.
  CInstallContext(CInstallation& installation, const CSetupSettings& settings, const CSetupTexts& texts,
                  CInstallFeedback& feedback, CRunControl& run, CMachineAccess& machine, CLogFile& log,
                  IProgramRunner& programs);
  CInstallContext(const CInstallContext&) = delete;
  CInstallContext& operator=(const CInstallContext&) = delete;

  CInstallation& Installation() const { return m_installation; }
  const CSetupSettings& Settings() const { return m_settings; }
  const CSetupTexts& Texts() const { return m_texts; }
  CInstallFeedback& Feedback() const { return m_feedback; }
  CRunControl& RunControl() const { return m_run; }
  CMachineAccess& Machine() const { return m_machine; }
  CLogFile& Log() const { return m_log; }
  CInstallHelper& Files() { return m_files; }

  // Logs "Erzeuge Verzeichnis <path>" and creates the folder with its
  // parents; true when it was made now (false when it existed).
  bool CreateFolder(const std::string& path);
  // The program runner's RunAndWait.
  int RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                 const std::function<void()>& onCycle = {});
  // Status 10300, then copies sourceFolder + fileName into targetFolder
  // (recorded when `root` is set); a failure is logged and shown with its
  // reason (the file missing from the medium, or the copy's error) and
  // caption 10504. Returns the copy's result.
  bool CopyFileWithStatus(const std::string& sourceFolder, const std::string& targetFolder,
                          const std::string& fileName, CInstallHelper::RecordRoot root, const std::string& recordKey,
                          const std::string& recordValue);
  // Extracts carried program `resourceId` as targetFolder + fileName
  // (recorded when `root` is set); a failure shows message 10507.
  bool ExtractResourceFile(int resourceId, const std::string& fileName, const std::string& targetFolder,
                           CInstallHelper::RecordRoot root, const std::string& recordKey,
                           const std::string& recordValue);

 private:
  CInstallation& m_installation;
  const CSetupSettings& m_settings;
  const CSetupTexts& m_texts;
  CInstallFeedback& m_feedback;
  CRunControl& m_run;
  CMachineAccess& m_machine;
  CLogFile& m_log;
  IProgramRunner& m_programs;
  CInstallHelper m_files;
};
