#include "server/ServerApp.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "foundation/RegValue.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/WinPath.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "platform/strings/StringTable.h"
#include "platform/text/Cp1252.h"
#include "server/DictServer.h"
#include "server/ServerDlg.h"
#include "server/ServerTransport.h"
#include "foundation/serveradmin/WaitCursor.h"

namespace {

constexpr platform::StringTableEntry kStrings[] = {
    {IDS_SOCKETS_FAILED, "Fehler beim Initialisieren der Windows-Sockets."},
    {IDS_ONLY_ONCE, "Der Server kann nur einmal gestartet werden!"},
    {IDS_ONLY_ONCE + 10000, "Server can be started only once!"},
    {IDS_START_ERROR, "Fehler beim Starten!"},
    {IDS_START_ERROR + 10000, "Error starting server!"},
    {IDS_START_FAILED, "Der Serverproze\xDF konnte nicht korrekt initialisiert werden!"},
    {IDS_START_FAILED + 10000, "Server process could not be started!"},
};

// SIGTERM and SIGINT end the event loop from the loop itself: the handler
// only writes a byte that a socket notifier reads.
std::array<int, 2> g_signalPipe{-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

}  // namespace

CServerApp::CServerApp() { platform::RegisterStringTable(kStrings); }

CServerApp::~CServerApp() = default;

int CServerApp::Run(int argc, char** argv) {
  // As in every dialog program, InitInstance runs the whole program and
  // answers false: there is nothing left to run afterwards.
  InitInstance(argc, argv);
  return ExitInstance();
}

bool CServerApp::InitInstance(int argc, char** argv) {
  InitDefaultRegistryBase(kServerRegistryBase);
  // The server reads settings on every request; a hive it cannot read gives
  // the defaults each time, and the administrator hears of it once.
  platform::SetRegistryFailureHandler([](const std::filesystem::path& hive) {
    platform::ReportErrorEvent("Kelmorad", "Registry - the hive " + platform::NativeTo1252(hive) +
                                               " cannot be opened or read; the settings take their defaults");
  });

  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  m_programFolder = ec ? std::string("./") : exe.parent_path().string() + "/";

  CRegValue language(HKEY_CURRENT_USER, "Settings\\", "language");
  m_language = language.ReadString("DE");

  m_instanceLock = std::make_unique<platform::SingleInstanceLock>(kServerInstanceName);
  if (!m_instanceLock->Acquired()) {
    ReportServerEvent(LoadString(IDS_ONLY_ONCE), LoadString(IDS_START_ERROR));
    m_exitCode = kExitStartFailed;
    return false;
  }

  // Only the instance that holds the lock writes the token. Without one the
  // server still serves its clients; no syslogin is answered.
  std::string tokenFailure;
  if (!m_adminToken.Create(m_programFolder, tokenFailure)) {
    ReportServerEvent("The administration token could not be written: " + tokenFailure, LoadString(IDS_START_ERROR));
  }

  CServerCommandLineInfo commandLine;
  commandLine.ParseCommandLine(argc, argv);  // the program never shows a window either way

  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe.data()) == 0) {
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
  }
  std::signal(SIGPIPE, SIG_IGN);
  RaiseOpenFileLimit();  // one descriptor per peer
  std::unique_ptr<QSocketNotifier> stopNotifier;
  if (g_signalPipe[1] >= 0) {
    stopNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, [] {
      char byte = 0;
      [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
      QCoreApplication::exit(kExitStopped);
    });
  }

  {
    CServerDlg dialog(*this);
    if (!dialog.OnInitDialog()) {
      m_exitCode = kExitStartFailed;
      return false;
    }
    m_exitCode = QCoreApplication::exec();
  }  // the dialog's end deletes the server: every connection is closed
  return false;
}

int CServerApp::ExitInstance() {
  platform::SetRegistryFailureHandler(nullptr);
  m_adminToken.Remove();  // before the lock: a new server may write its own at once
  m_instanceLock.reset();
  return m_exitCode;
}

void CServerApp::DoWaitCursor(bool on) { ::DoWaitCursor(on); }

void CServerApp::ReportServerEvent(const std::string& text, const std::string& title) {
  platform::ReportErrorEvent("Kelmorad", title + " - " + text);
}
