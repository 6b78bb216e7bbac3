#include "server/ServerDlg.h"

#include <filesystem>

#include <QCoreApplication>

#include "foundation/RegValue.h"
#include "platform/fs/WinPath.h"
#include "server/ServerApp.h"

namespace {

// The installation's edition (1 workstation, 2 network, 3 intranet), as the
// server setup records it under the server's registry home.
constexpr std::uint32_t kIntranetEdition = 3;

bool IsIntranetEdition() {
  CRegValue version(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "AppVersion");
  return (version.ReadDWord(0, "", "AppVersion") & 0xFFFF) == kIntranetEdition;
}

}  // namespace

CServerDlg::CServerDlg(CServerApp& app) : m_app(app), m_server(std::make_unique<CDictServer>()) {
  m_flushTimer.setInterval(10);
  QObject::connect(&m_flushTimer, &QTimer::timeout, this, [this] {
    if (!m_server || m_server->GetUnsentBytes() == 0 || std::chrono::steady_clock::now() >= m_flushUntil) {
      FinishRestart();
    }
  });
}

CServerDlg::~CServerDlg() {
  m_flushTimer.stop();
  m_server.reset();
}

bool CServerDlg::OnInitDialog() {
  if (!StartServer()) return false;
  if (IsIntranetEdition()) {
    CRegValue base(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
    const std::string rootDir = base.ReadString("", "", "RootDir");
    std::error_code ec;
    if (!rootDir.empty() &&
        !std::filesystem::exists(platform::PathForReading(rootDir + "\\" + CDictServer::kWebSetupTarget), ec)) {
      m_server->BuildWebOfficeSetup(std::string());
    }
  }
  return true;
}

std::string CServerDlg::ReadConfigFile(const std::string& path) const { return ::ReadConfigFile(path); }

bool CServerDlg::StartServer() {
  m_server->SetRestartRequest([this] {
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kRestartServerMessage)));
  });
  const std::string configuration = ReadConfigFile(m_app.GetProgramFolder() + "DictHost.xml");
  if (m_server->Configure(configuration)) return true;

  const std::string title = m_app.LoadString(IDS_START_ERROR);
  std::string text = m_app.LoadString(IDS_START_FAILED);
  if (m_server->HasErrors()) {
    text += "\n\n" + m_app.SelectText(m_server->GetFirstError());
    m_server->RemoveFirstError();
  }
  OnServerError(text, title);
  while (m_server->HasErrors()) {
    OnServerError(m_app.SelectText(m_server->GetFirstError()), title);
    m_server->RemoveFirstError();
  }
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
  m_restarting = false;
  StartServer();
}
