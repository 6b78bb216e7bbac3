/*
 * Carries out the file and folder operations that steps share and turns failed copies and
 * extractions into messages. Both follow one path: m_files does the work and the record, a failure
 * is put into the user's language and shown through m_feedback, and the result goes back to the
 * caller, who decides what it means. Apart from m_files, the members are references to objects
 * owned elsewhere.
 */
#include "setup/server/InstallContext.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/LogFile.h"
#include "foundation/PrintfFormat.h"
#include "platform/fs/WinPath.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

CInstallContext::CInstallContext(CInstallation& installation, const CSetupSettings& settings,
                                 const CSetupTexts& texts, CInstallFeedback& feedback, CRunControl& run,
                                 CMachineAccess& machine, CLogFile& log, IProgramRunner& programs)
    : m_installation(installation),
      m_settings(settings),
      m_texts(texts),
      m_feedback(feedback),
      m_run(run),
      m_machine(machine),
      m_log(log),
      m_programs(programs) {
  // Connects the file installer to the install log by pointer, so the log must outlive it.
  m_files.SetLogSink(&m_log);
}

bool CInstallContext::CreateFolder(const std::string& path) {
  m_log.WriteLine("Erzeuge Verzeichnis " + path);
  std::error_code ec;
  // create_directories returns false for an existing folder and also for an error, which `ec`
  // takes instead of an exception; false alone therefore does not tell the two apart.
  return std::filesystem::create_directories(platform::PathForWriting(path), ec);
}

int CInstallContext::RunAndWait(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                                const std::function<void()>& onCycle) {
  return m_programs.RunAndWait(program, arguments, seconds, onCycle);
}

bool CInstallContext::CopyFileWithStatus(const std::string& sourceFolder, const std::string& targetFolder,
                                         const std::string& fileName, CInstallHelper::RecordRoot root,
                                         const std::string& recordKey, const std::string& recordValue) {
  std::string status;
  FormatPrintfRuntime(m_texts.LoadText(IDS_COPYING_FILE), status, fileName);
  m_feedback.SetStatusText(status);
  // Cleared so that the reason read below cannot be a value left by an earlier call.
  errno = 0;
  const bool copied = m_files.CopyFile(sourceFolder, targetFolder, fileName, root, recordKey, recordValue);
  if (!copied) {
    // The file by its name, the reason in the user's language.
    const std::string source = installer_paths::RecordText(JoinPath(sourceFolder, fileName));
    std::string text;
    if (!::FileExists(JoinPath(sourceFolder, fileName))) {
      FormatPrintfRuntime(m_texts.LoadText(IDS_MEDIUM_FILE_MISSING), text, source);
    } else {
      // A copy that failed without setting errno is reported as an input/output error.
      const int error = errno != 0 ? errno : EIO;
      std::string target = installer_paths::RecordText(targetFolder);
      // For display: "/opt/app/" becomes "/opt/app", while the root "/" keeps its only character.
      if (target.size() > 1 && target.back() == '/') target.pop_back();
      FormatPrintfRuntime(m_texts.LoadText(IDS_COPY_FAILED), text, source, target,
                          SystemErrorText(error, m_installation.m_language));
    }
    m_log.WriteLine("Fehler: " + text);
    m_feedback.ShowMessageCaptionId(text, IDS_ERROR_COPYING, IInstallerUi::kIconError);
  }
  return copied;
}

bool CInstallContext::ExtractResourceFile(int resourceId, const std::string& fileName,
                                          const std::string& targetFolder, CInstallHelper::RecordRoot root,
                                          const std::string& recordKey, const std::string& recordValue) {
  const bool extracted = m_files.ExtractFile(resourceId, fileName, targetFolder, root, recordKey, recordValue);
  // Unlike a failed copy, this shows one text without a cause and writes no log line itself.
  if (!extracted) {
    std::string text;
    FormatPrintfRuntime(m_texts.LoadText(IDS_EXTRACT_FAILED), text, fileName);
    m_feedback.ShowMessageCaptionId(text, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  }
  return extracted;
}
