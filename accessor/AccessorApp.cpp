/*
 * Drives the accessor process from start to exit. The arguments are joined into one line, and
 * InitATL picks one of three courses from it: change the registration and end, register and end,
 * or register and serve the class. The courses that end set the exit code and clear m_started, so
 * ExitInstance has nothing to revoke. Only a serving start keeps a server in m_server and enters
 * the Qt event loop. Derived programs change what is registered and served through virtual hooks,
 * while the order of steps stays in InitATL.
 */
#include "accessor/AccessorApp.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <map>

#include <QCoreApplication>

#include "accessor/COMConnection.h"
#include "accessor/StringSplitter.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/Registrar.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

namespace {

// The application's entries.
constexpr const char* kAppScript = R"(HKCR
{
	NoRemove AppID
	{
		'{59B042EE-F450-4f79-98D1-8973F3331D77}' = s 'KelmoradAccessor2012'
		'KelmoradAccessor2012.EXE'
		{
			val AppID = s '{59B042EE-F450-4f79-98D1-8973F3331D77}'
		}
	}
}
)";

// Leaves out argv[0], so {"prog", "-x", "-Embedding"} gives "-x -Embedding". Quoting is not kept:
// an argument with a space in it later reads as two words.
std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

CAccessorApp::CAccessorApp() = default;
CAccessorApp::~CAccessorApp() = default;

std::string CAccessorApp::ModulePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. A failed
  // read gives an empty path.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return platform::NativeTo1252(std::string(buffer, static_cast<std::size_t>(length)));
}

CAccessorApp::Switch CAccessorApp::FindSwitch(std::string_view commandLine) {
  std::size_t from = 0;
  while (from < commandLine.size()) {
    // Each '-' or '/' is tried in turn against the whole rest of the line. For "-x -RegServer" the
    // first rest is "X -REGSERVER", which matches nothing, and the second is "REGSERVER", which
    // does.
    const std::optional<std::size_t> after = FindOneOf(commandLine.substr(from), "-/");
    if (!after) break;
    from += *after;
    const std::string rest = platform::MakeUpper1252(commandLine.substr(from));
    if (rest == "UNREGSERVER") return Switch::UnregServer;
    if (rest == "REGSERVER") return Switch::RegServer;
  }
  return Switch::None;
}

bool CAccessorApp::IsStartedByCaller(std::string_view commandLine) {
  std::vector<std::string> words;
  CStringSplitter().Split(commandLine, " \t", words);
  for (const std::string& word : words) {
    // A lone "-" has no name to compare and is skipped. Unlike in FindSwitch, the option may stand
    // anywhere among the words.
    if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) continue;
    const std::string name = platform::MakeUpper1252(std::string_view(word).substr(1));
    if (name == "EMBEDDING" || name == "AUTOMATION") return true;
  }
  return false;
}

bool CAccessorApp::UpdateRegistry(bool reg, const std::string& modulePath, std::string& error) {
  const std::map<std::string, std::string> replacements = {{"MODULE", modulePath}};
  std::string appError, classError;
  // Removal goes on past a failure so that as much as possible is gone.
  const bool app = platform::RunRegistrarScript(kAppScript, replacements, reg, appError) == platform::RegResult::Ok;
  const bool cls = CCOMConnection::UpdateRegistry(reg, modulePath, classError);
  // When both scripts fail, only the application's reason is handed back.
  error = !app ? appError : classError;
  return app && cls;
}

// UpdateRegistry is static and cannot be overridden; InitATL goes through this virtual so that a
// derived program's own registration is used instead.
bool CAccessorApp::UpdateServerRegistry(bool reg, const std::string& modulePath, std::string& error) {
  return UpdateRegistry(reg, modulePath, error);
}

bool CAccessorApp::RegisterClassObjects(platform::CLocalServer& server, std::string& error) {
  return server.RegisterClassObject(
      kCOMConnectionClsid, [] { return std::make_unique<CCOMConnection>(); }, error);
}

bool CAccessorApp::InitInstance(int argc, char** argv) { return InitATL(JoinArguments(argc, argv)); }

bool CAccessorApp::InitATL(const std::string& commandLine) {
  m_started = true;
  std::string error;
  const Switch which = FindSwitch(commandLine);
  if (which != Switch::None) {
    const bool ok = UpdateServerRegistry(which == Switch::RegServer, ModulePath(), error);
    if (!ok) std::fprintf(stderr, "%s: registration failed: %s\n", ProgramName(), error.c_str());
    m_exitCode = ok ? 0 : 1;
    m_started = false;
    return false;
  }
  // Every start repairs the registration.
  const bool registered = UpdateServerRegistry(true, ModulePath(), error);
  if (!IsStartedByCaller(commandLine)) {
    // Started by a person or a setup, not by a caller: nothing to serve.
    if (!registered) std::fprintf(stderr, "%s: registration failed: %s\n", ProgramName(), error.c_str());
    m_exitCode = registered ? 0 : 1;
    m_started = false;
    return false;
  }
  m_server = std::make_unique<platform::CLocalServer>();
  if (!RegisterClassObjects(*m_server, error)) {
    std::fprintf(stderr, "%s: cannot serve: %s\n", ProgramName(), error.c_str());
    m_server.reset();
    m_exitCode = 1;
    m_started = false;
    return false;
  }
  return true;
}

int CAccessorApp::ExitInstance() {
  // After a start that ended early m_started is false and m_server empty, so only the exit code is
  // returned.
  if (m_started && m_server) {
    m_server->RevokeClassObjects();
    m_server.reset();
  }
  m_started = false;
  return m_exitCode;
}

int CAccessorApp::Run(int argc, char** argv) {
  if (!InitInstance(argc, argv)) return ExitInstance();
  m_exitCode = QCoreApplication::exec();
  return ExitInstance();
}
