/*
 * Owns the server object and takes it through start, serving and restart on the Qt event loop. A
 * restart request comes back as a posted event; the shutdown notices are then queued, and a timer
 * polls until they are sent or their time is up. Only then is the old server deleted and a new one
 * started. Shortcuts and the web setup belong to the first start alone, while the configuration
 * file is read at each start.
 */
#include "server/ServerDlg.h"

#include <filesystem>

#include <QCoreApplication>

#include "foundation/install/DesktopEntry.h"
#include "foundation/install/InstallHelper.h"
#include "foundation/RegValue.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"
#include "server/ServerApp.h"

namespace {

// The installation's edition (1 workstation, 2 network, 3 intranet), as the
// server setup records it under the server's registry home.
constexpr std::uint32_t kIntranetEdition = 3;

// Only the low 16 bits carry the edition: 0x00010003 & 0xFFFF gives 3, which matches.
bool IsIntranetEdition() {
  CRegValue version(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "AppVersion");
  return (version.ReadDWord(0, "", "AppVersion") & 0xFFFF) == kIntranetEdition;
}

}  // namespace

CServerDlg::CServerDlg(CServerApp& app) : m_app(app), m_server(std::make_unique<CDictServer>()) {
  m_flushTimer.setInterval(10);
  QObject::connect(&m_flushTimer, &QTimer::timeout, this, [this] {
    // Ends the wait as soon as nothing is unsent, or at the deadline when some peer does not read.
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    if (!m_server || m_server->GetUnsentBytes() == 0 || std::chrono::steady_clock::now() >= m_flushUntil) {
      FinishRestart();
    }
  });
}

// The server goes first, while this object is still whole, because the restart callback it holds
// posts events to this object.
CServerDlg::~CServerDlg() {
  m_flushTimer.stop();
  m_server.reset();
}

bool CServerDlg::OnInitDialog() {
  if (!StartServer()) return false;
  CreateShortcuts();
  if (IsIntranetEdition()) {
    CRegValue base(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
    const std::string rootDir = base.ReadString("", "", "RootDir");
    std::error_code ec;
    // With the error code overload a failed check does not throw but answers false, so the setup
    // is then built as if it were missing.
    if (!rootDir.empty() &&
        !std::filesystem::exists(platform::PathForReading(rootDir + "/" + CDictServer::WebSetupTarget()), ec)) {
      m_server->BuildWebOfficeSetup(std::string());
    }
  }
  return true;
}

std::string CServerDlg::ReadConfigFile(const std::string& path) const { return ::ReadConfigFile(path); }

void CServerDlg::CreateShortcuts() {
  // The hot keys Ctrl+Alt+Shift+F10 and F12 of the shortcuts.
  constexpr std::uint16_t kWebSiteHotKey = 0x779;
  constexpr std::uint16_t kHelpHotKey = 0x77B;
  CreateShellLink(kWebSiteHost, kWebSiteHost, kWebSiteAddress, kWebSiteHotKey);

  const std::string helpLink = ReadShortcutRecord("ServerHelp");
  const std::string title = std::filesystem::path(platform::MapWindowsPath(helpLink)).stem().string();
  // The program folder ends with a separator: its parent is two steps up.
  const std::filesystem::path parent = std::filesystem::path(m_app.GetProgramFolder()).parent_path().parent_path();
  // A program folder "/srv/app/bin/" gives "/srv/app/Help/Server/Index.htm".
  const std::string target = platform::NativeTo1252(parent / "Help" / "Server" / "Index.htm");
  CreateShellLink("ServerHelp", platform::NativeTo1252(title), target, kHelpHotKey);
}

std::string CServerDlg::ReadShortcutRecord(const std::string& recordName) {
  return CRegValue(HKEY_LOCAL_MACHINE, kShortcutRecords, recordName).ReadString(std::string());
}

// A recorded shortcut with a file target is only re-targeted, and one with an address is rewritten
// in place. Without a record a new one is made in the folder of the "Server" shortcut.
bool CServerDlg::CreateShellLink(const std::string& recordName, const std::string& title, const std::string& target,
                                 std::uint16_t hotKey) {
  CInstallHelper helper;
  const bool address = target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0;
  const std::string recorded = ReadShortcutRecord(recordName);
  if (!recorded.empty() && !address) return helper.SetShortcutTarget(recorded, target);
  if (!recorded.empty()) {
    // An address is no path to re-target: the shortcut is written anew in
    // its place, under its name, keeping its description.
    const std::filesystem::path file = platform::PathForReading(recorded);
    std::error_code ec;
    // The status is taken without following links, so a symbolic link in this place is not
    // replaced. A missing file also ends here: a deleted shortcut is not made again while its
    // record stands.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return false;
    std::string text;
    std::string comment;
    if (platform::ReadWholeFile(file, text)) GetDesktopEntryValue(text, "Comment", comment);
    const std::string name = platform::NativeTo1252(file.stem());
    return helper.CreateUrlShortcutInFolder(target, name + ".url", platform::Utf8To1252(comment),
                                            platform::NativeTo1252(file.parent_path()), HKEY_LOCAL_MACHINE,
                                            kShortcutRecords, recordName, hotKey, 0) >= 0;
  }

  const std::string serverLink = ReadShortcutRecord("Server");
  const std::string::size_type cut = serverLink.find_last_of("\\/");
  // No shortcut folder, or a title that would name no file: nothing to make.
  if (cut == std::string::npos || title.empty()) return false;
  // The separator stays on the folder: "C:\Menu\Server.lnk" gives "C:\Menu\".
  const std::string folder = serverLink.substr(0, cut + 1);
  const platform::HRESULT result =
      address ? helper.CreateUrlShortcutInFolder(target, title + ".lnk", title, folder, HKEY_LOCAL_MACHINE,
                                                 kShortcutRecords, recordName, hotKey, 0)
              : helper.CreateShortcut(target, title + ".lnk", title, folder, HKEY_LOCAL_MACHINE, kShortcutRecords,
                                      recordName, hotKey, 0);
  return result >= 0;
}

// Serves the first start and each restart. A new server object knows neither the token nor the
// restart callback, so both are set before Configure.
bool CServerDlg::StartServer() {
  m_server->SetAdminToken(m_app.GetAdminToken());
  m_server->SetRestartRequest([this] {
    // Posting returns at once and leaves the deletion of the server to the event loop, so the
    // server is not destroyed inside its own callback. The event queue owns the event from here
    // on.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kRestartServerMessage)));
  });
  const std::string configuration = ReadConfigFile(m_app.GetProgramFolder() + "DictHost.xml");
  if (m_server->Configure(configuration)) {
    // Serving, but not all of it: told once, at the start.
    const std::vector<std::string>& problems = m_server->GetStartProblems();
    if (!problems.empty()) {
      std::string text = m_app.SelectText(problems.front());
      for (std::size_t i = 1; i < problems.size(); ++i) text += "\n\n" + m_app.SelectText(problems[i]);
      OnServerError(text, m_app.LoadString(IDS_START_ERROR));
    }
    return true;
  }

  const std::string title = m_app.LoadString(IDS_START_ERROR);
  std::string text = m_app.LoadString(IDS_START_FAILED);
  // The first error joins the general text and the others follow as events of their own: three
  // errors make three events, none makes one with the general text alone.
  if (m_server->HasErrors()) {
    text += "\n\n" + m_app.SelectText(m_server->GetFirstError());
    m_server->RemoveFirstError();
  }
  OnServerError(text, title);
  while (m_server->HasErrors()) {
    OnServerError(m_app.SelectText(m_server->GetFirstError()), title);
    m_server->RemoveFirstError();
  }
  // After a failed restart this ends the running loop with the failure code. At the first start
  // the loop does not run yet, and the false result ends the program instead.
  QCoreApplication::exit(CServerApp::kExitStartFailed);
  return false;
}

void CServerDlg::OnServerError(const std::string& text, const std::string& title) {
  m_app.ReportServerEvent(text, title);
  if (m_server) m_server->BroadcastError(title + " - " + text);
}

bool CServerDlg::event(QEvent* event) {
  if (event->type() == static_cast<QEvent::Type>(kRestartServerMessage)) {
    OnRestartServer();
    return true;
  }
  return QObject::event(event);
}

void CServerDlg::OnRestartServer() {
  // A second request during the wait is ignored, so it neither repeats the notices nor moves the
  // deadline.
  if (m_restarting || !m_server) return;
  m_restarting = true;
  m_server->BroadcastShutdown();
  // The notices are queued; a peer that reads gets them within moments, one
  // that does not must not hold the restart up.
  m_flushUntil = std::chrono::steady_clock::now() + kShutdownFlushTime;
  m_flushTimer.start();
}

void CServerDlg::FinishRestart() {
  m_flushTimer.stop();
  m_server.reset();  // closes every connection and the listening socket
  m_server = std::make_unique<CDictServer>();
  // Reset before the start, so that a request from the new server is accepted.
  m_restarting = false;
  StartServer();
}
