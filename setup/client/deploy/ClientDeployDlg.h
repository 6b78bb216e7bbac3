#pragma once
// CClientDeployDlg: the unattended client setup. It installs the desktop
// client, the client uninstaller, the accessor, the sort rules, the
// connection files written from the program's patched templates and the
// client help below an install root, records every file and shortcut for
// the uninstallers, registers the accessor by starting it and stores the
// install root and the edition. Its window is never shown, so it is a plain
// class here: the log (clientdeploy.log, its CLogFile base, lines without
// time stamps) and the exit code are all it tells.
//
// Everything it installs comes from the program's resources:
//   "BinariesZipped" 129 the client, 139 the client uninstaller, 130 the
//   accessor, 145 the sort rules, 141 (network and intranet) and 143
//   (workstation) the help pages, 142 and 144 the uninstallers of the 2003
//   and 2006 clients (run with "-SILENT 1" and deleted again);
//   "Binaries" 132 Client/Kelmorad.xml, 135 (network and intranet) and 136
//   (workstation) Server/KelmoradAccessor.xml.
// The dictionaries' key comes from beside the program (see InstallKeyFile).
// Records (HKEY_LOCAL_MACHINE, below the registry base
// Software\Dravelmonsen\Kelmorad\2012\): Client\InstalledFiles (LogFile,
// Client, ClientRemoval, Accessor, AccessorKey, SortwordIni, SortwordIni2,
// ClientXML, AccessorXML), Client\HelpInstalledFiles (Zip<n>), Client\Shortcuts
// (Client, ClientRemoval, ClientHelp), and at the end Client\RootDir and
// Client\AppVersion (4 bytes, the edition's low 16 bits); the RunOnce value
// KelmoradUninstallClient is emptied.
//
// The connection templates are checked before they are written: a slot the
// writer never filled, or a server address holding a double quote, "<" or
// "&" (which would break out of its XML attribute) or a control character
// (a line break, a NUL), is refused, and the install fails there. An
// application name that is no plain folder name ("..", a separator) is
// refused before anything is installed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/install/InstallHelper.h"
#include "foundation/deployslots/ClientDeploySlots.h"
#include "foundation/LogFile.h"

// The data slots as the program read them (ReadClientDeploySlot).
struct ClientDeploySlotReadings {
  clientdeploy::SlotReading version;
  clientdeploy::SlotReading installOffice;
  clientdeploy::SlotReading appName;
  clientdeploy::SlotReading language;
  clientdeploy::SlotReading installPath;
};

class CClientDeployDlg : public CLogFile {
 public:
  // The editions.
  static constexpr int kWorkstation = 1;
  static constexpr int kNetwork = 2;
  static constexpr int kIntranet = 3;

  // How long the steps wait for the programs they start.
  static constexpr int kOldUninstallerSeconds = 180;
  static constexpr int kAccessorSeconds = 60;

  // Takes the application name ("KELMORAD 2012" while its slot is
  // unwritten), the language ("DE" while unwritten) and the edition (the
  // decimal number the version slot starts with, 0 when none) from the slots.
  explicit CClientDeployDlg(const ClientDeploySlotReadings& slots);
  ~CClientDeployDlg() override = default;

  // Exit codes of the program.
  static constexpr int kExitInstalled = 0;
  static constexpr int kExitFailed = 1;
  // Installed, but the client cannot work yet (see GetWarning).
  static constexpr int kExitInstalledWithWarning = 2;

  // Installs below `root` (a folder ending in "/"). True when everything
  // was installed and the accessor registered; false otherwise, with the
  // failed step in GetFailedStep() and in the log's last line
  // ("Installation fehlgeschlagen: <step>"; "Installation ok" on success).
  // Without the dictionaries' key the install goes on and ends with a
  // warning (GetWarning, the last line "Installation mit Warnung beendet:
  // ..."), as its client cannot decode the entry texts.
  virtual bool Install(const std::string& root);
  // The program's exit code after Install returned `installed`.
  int ExitCode(bool installed) const {
    return !installed ? kExitFailed : m_strWarning.empty() ? kExitInstalled : kExitInstalledWithWarning;
  }

  // Writes entry 0 of the zipped resource `resourceId` as folder + fileName,
  // recorded under Client\InstalledFiles `valueName` (nothing when empty).
  // A failure is logged (and written to standard error, as nobody sees a
  // message box here) with the decompression error text.
  virtual bool ExtractResource(int resourceId, const std::string& fileName, const std::string& folder,
                               const std::string& valueName);
  // Runs `program` hidden with `arguments` and waits at most `seconds`; its
  // exit code, or 259 when it could not be started or was killed for the
  // time.
  virtual int RunProgram(const std::string& program, const std::vector<std::string>& arguments, int seconds);
  // The program, uninstaller and help shortcuts in the all-users menu
  // folder; true when the program's shortcut was created.
  virtual bool CreateShortcuts(const std::string& root);
  // The dictionaries' key Kelmorad.key from this program's folder (the
  // server's Server folder, shared or copied) into
  // `serverFolder` beside the accessor, readable by every local user (the
  // accessor and the client run as the desktop's users and decode the entry
  // texts with it), recorded as AccessorKey. When the program runs from
  // `serverFolder` itself (the server setup's run) the key there is the
  // server's and left to its setup. False when there is no key to take or
  // it cannot be copied, with a warning line (log and standard error) that
  // says where it must go.
  virtual bool InstallKeyFile(const std::string& serverFolder);
  // Starts root + Server/KelmoradAccessor without arguments, which
  // registers it and ends; true when it ended with exit code 0 within
  // kAccessorSeconds.
  virtual bool RegisterAccessor(const std::string& root);
  // RootDir, the RunOnce value KelmoradUninstallClient (emptied), AppVersion.
  virtual void WriteRootAndEdition(const std::string& root);

  // Why the application name (the name of the menu folder and of the
  // program's entry) cannot be used: "" for a plain name; a reason for one
  // that holds a separator or a control character or is "." or "..".
  static std::string AppNameProblem(std::string_view name);
  // Why the template `xml` (resource 132, 135 or 136) must not be written:
  // "" when every slot in it was written and its values are safe.
  static std::string TemplateProblem(std::string_view xml, int resourceId);

  const std::string& GetAppName() const { return m_strAppName; }
  const std::string& GetLanguageCode() const { return m_strLanguage; }
  int GetVersion() const { return m_nVersion; }
  const std::string& GetFailedStep() const { return m_strFailedStep; }
  // What the last install that succeeded could not do ("" when nothing).
  const std::string& GetWarning() const { return m_strWarning; }

  // The decompression error text for `fileName` (Windows-1252).
  static std::string DecompressionErrorText(const std::string& fileName);

 protected:
  // Writes the "Binaries" template `resourceId` as folder + fileName after
  // TemplateProblem found nothing; recorded under `valueName`.
  virtual bool WriteTemplate(int resourceId, const std::string& fileName, const std::string& folder,
                             const std::string& valueName);
  // Writes, runs with "-SILENT 1" and deletes an old client's uninstaller.
  virtual void RunOldUninstaller(int resourceId, const std::string& fileName, const std::string& root);
  // Logs `line` and also writes it to standard error (in the terminal's
  // codeset, platform/text/TerminalText.h; the log keeps Windows-1252).
  void Report(const std::string& line);
  bool Fail(const std::string& step);

  CInstallHelper m_installHelper;
  std::string m_strAppName;
  std::string m_strLanguage;
  std::string m_strVersionText;
  std::string m_strInstallOffice;
  std::string m_strInstallPath;
  int m_nVersion = 0;
  std::string m_strFailedStep;
  std::string m_strWarning;
};
