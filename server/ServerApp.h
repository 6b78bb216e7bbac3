#pragma once
// The server program's application class and its command-line parser.
//
// CServerApp runs DictHost: it sets the registry home, takes the
// user-interface language, makes sure only one server runs (the named lock
// "KelmoradNWEPServer2012"), then runs the hidden main dialog (CServerDlg) on
// the Qt event loop until the program is told to stop (SIGTERM or SIGINT) or
// the server cannot start. Failures go to the system's event log. Right after
// it took the lock it writes a new administration token (AdminToken.h), which
// it removes again when it ends.
#include <memory>
#include <string>
#include <string_view>

#include "foundation/FileHelpers.h"  // ReadConfigFile
#include "foundation/LanguageSupport.h"
#include "foundation/serveradmin/AdminToken.h"
#include "foundation/serveradmin/ServerCommandLine.h"

namespace platform {
class SingleInstanceLock;
}

// String ids of the program (German id; English at id + 10000).
inline constexpr std::uint32_t IDS_SOCKETS_FAILED = 103;
inline constexpr std::uint32_t IDS_ONLY_ONCE = 10209;
inline constexpr std::uint32_t IDS_START_ERROR = 10210;
inline constexpr std::uint32_t IDS_START_FAILED = 10211;

class CServerApp : public CLanguageSupport {
 public:
  // Exit codes of Run.
  static constexpr int kExitStopped = 0;    // told to stop
  static constexpr int kExitStartFailed = 1;  // second instance, or the server could not start

  CServerApp();
  ~CServerApp() override;

  // The whole program: InitInstance, the event loop, ExitInstance. Needs a
  // QCoreApplication. Returns the exit code.
  int Run(int argc, char** argv);

  // Start-up up to the end of the main dialog; false when the program ends
  // without having served (the exit code is then kExitStartFailed unless the
  // dialog said otherwise).
  virtual bool InitInstance(int argc, char** argv);
  // Releases the single-instance lock.
  virtual int ExitInstance();

  // The folder of the program file, with a trailing "/", case kept.
  virtual std::string GetProgramFolder() const { return m_programFolder; }
  // The wait cursor on or off (foundation/serveradmin/WaitCursor.h; nothing happens in
  // DictHost, which has no window).
  virtual void DoWaitCursor(bool on);
  // Writes one error event "title - text" to the event log.
  virtual void ReportServerEvent(const std::string& text, const std::string& title);

  // The administration token of this run (empty when it could not be written).
  const std::string& GetAdminToken() const { return m_adminToken.Token(); }

  // The language part of a "German|English|French" text; the string texts.
  using CLanguageSupport::LoadString;
  using CLanguageSupport::SelectText;

 private:
  std::string m_programFolder;
  std::unique_ptr<platform::SingleInstanceLock> m_instanceLock;
  CAdminTokenFile m_adminToken;
  int m_exitCode = kExitStartFailed;
};
