// A small automation server for the tests and the benchmark: one class with
// a few members of every kind. "-RegServer" / "-UnregServer" write or remove
// its registration and end; "-Embedding" serves. KELMORAD_TEST_GRACE_MS
// shortens the start-up grace period.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include "platform/automation/DispatchTable.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/Registrar.h"
#include "platform/fs/WinPath.h"

namespace {

using namespace platform;

// Must equal the CLSID written by kClassScript: main registers the class object under this
// constant, while clients reach the executable through the registry entry. Change one without the
// other and the started process would serve an id that nobody asked for.
constexpr const char* kClsid = "{6C0E2A4D-7B31-4F8E-9D2C-5A1B3C4D5E6F}";

// Ties the executable's name to its AppID. NoRemove marks AppID as a key shared with other
// applications, so unregistering takes out the entries below it but leaves the key itself.
constexpr const char* kAppScript = R"(HKCR
{
	NoRemove AppID
	{
		'{2F9A1C3E-4B5D-4E6F-8A7B-9C0D1E2F3A4B}' = s 'KelmoradTestServer'
		'automation_test_server'
		{
			val AppID = s '{2F9A1C3E-4B5D-4E6F-8A7B-9C0D1E2F3A4B}'
		}
	}
}
)";

// RunScripts supplies the text for %MODULE%, so LocalServer32 names the executable that did the
// registering; after moving the file, register again. ForceRemove clears an older copy of the
// class key before writing, whereas NoRemove protects the shared CLSID parent.
constexpr const char* kClassScript = R"(HKCR
{
	KelmoradTest.Counter.1 = s 'Counter Class'
	{
		CLSID = s '{6C0E2A4D-7B31-4F8E-9D2C-5A1B3C4D5E6F}'
	}
	KelmoradTest.Counter = s 'Counter Class'
	{
		CLSID = s '{6C0E2A4D-7B31-4F8E-9D2C-5A1B3C4D5E6F}'
		CurVer = s 'KelmoradTest.Counter.1'
	}
	NoRemove CLSID
	{
		ForceRemove {6C0E2A4D-7B31-4F8E-9D2C-5A1B3C4D5E6F} = s 'Counter Class'
		{
			ProgID = s 'KelmoradTest.Counter.1'
			VersionIndependentProgID = s 'KelmoradTest.Counter'
			ForceRemove 'Programmable'
			LocalServer32 = s '%MODULE%'
			val AppID = s '{2F9A1C3E-4B5D-4E6F-8A7B-9C0D1E2F3A4B}'
		}
	}
}
)";

// An automation object whose constructor fills the member table with lambdas, each under an
// explicit id. Several capture this, so an instance has to stay at the address where it was built;
// main's factory creates it on the heap for that reason or to the same effect.
class CCounter : public CDispatchObject {
 public:
  explicit CCounter(CLocalServer& server) : m_server(server) {
    m_timer.setSingleShot(true);
    // The flag goes to 1 at the first timeout and is not cleared by a later StartTimer, so a test
    // that needs a fresh 0 needs a new object.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_fired = 1; });
    m_members.AddMethod(1, "Echo", {VT_BSTR}, VT_BSTR, [](auto args, CVariant& result) {
      result = args[0];
      return S_OK;
    });
    m_members.AddMethod(2, "Add", {VT_I4, VT_I4}, VT_I4, [](auto args, CVariant& result) {
      // Adding in 64 bits avoids signed overflow, which is undefined in C++; the narrowing then
      // wraps. For example, 2147483647 + 1 becomes 2147483648 and is returned as -2147483648.
      result = CVariant(static_cast<std::int32_t>(static_cast<std::int64_t>(args[0].I4()) + args[1].I4()));
      return S_OK;
    });
    m_members.AddPropertyGet(3, "Name", VT_BSTR, [this](CVariant& value) {
      value = m_name;
      return S_OK;
    });
    // Shares id 3 with the getter above, which makes Name one readable and writable property. The
    // value lives in this instance, so two counters keep separate names.
    m_members.AddPropertyPut(3, "Name", VT_BSTR, [this](const CVariant& value) {
      m_name = value.Text();
      return S_OK;
    });
    m_members.AddPropertyGet(4, "ObjectCount", VT_I4, [this](CVariant& value) {
      value = CVariant(static_cast<std::int32_t>(m_server.ObjectCount()));
      return S_OK;
    });
    m_members.AddPropertyGet(5, "ProcessId", VT_I4, [](CVariant& value) {
      value = CVariant(static_cast<std::int32_t>(::getpid()));
      return S_OK;
    });
    // Starts a timer on the object; TimerFired tells whether the loop ran it.
    m_members.AddMethod(6, "StartTimer", {VT_UI4}, VT_EMPTY, [this](auto args, CVariant&) {
      // Returns at once; the timeout is delivered later by the event loop that main runs. Calling
      // it again while the timer is pending restarts the interval.
      m_timer.start(static_cast<int>(args[0].UI4()));
      return S_OK;
    });
    m_members.AddPropertyGet(7, "TimerFired", VT_I4, [this](CVariant& value) {
      value = CVariant(m_fired);
      return S_OK;
    });
    m_members.AddMethod(8, "Text", {VT_UI4}, VT_BSTR, [](auto args, CVariant& result) {
      // The argument is the length of the reply: 3 gives "xxx" and 0 gives an empty string, so a
      // caller can pick the size of the result.
      result = CVariant(std::string(args[0].UI4(), 'x'));
      return S_OK;
    });
    // Holds the whole server, as a member that blocks would.
    m_members.AddMethod(10, "Pause", {VT_UI4}, VT_UI4, [](auto args, CVariant& result) {
      std::this_thread::sleep_for(std::chrono::milliseconds(args[0].UI4()));
      result = args[0];
      return S_OK;
    });
    m_members.AddMethod(9, "Twice", {VT_UI4}, VT_UI4, [](auto args, CVariant& result) {
      // Unsigned arithmetic wraps modulo 2^32: 2147483649 yields 2.
      result = CVariant(args[0].UI4() * 2u);
      return S_OK;
    });
  }

 private:
  CLocalServer& m_server;
  std::string m_name;
  QTimer m_timer;
  std::int32_t m_fired = 0;
};

std::string ModulePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. A failed
  // or empty read gives an empty path.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return NativeTo1252(std::string(buffer, static_cast<std::size_t>(length)));
}

bool RunScripts(bool reg) {
  const std::map<std::string, std::string> replacements = {{"MODULE", ModulePath()}};
  std::string error;
  bool ok = RunRegistrarScript(kAppScript, replacements, reg, error) == RegResult::Ok;
  // The call stands to the left of "&& ok" so that the class script runs even when the AppID
  // script failed; swapping the operands would skip it.
  ok = RunRegistrarScript(kClassScript, replacements, reg, error) == RegResult::Ok && ok;
  if (!ok) std::fprintf(stderr, "automation_test_server: %s\n", error.c_str());
  return ok;
}

}  // namespace

// Exit codes: 0 for a completed registration change, 1 for a failed one or a class object that
// could not be registered, 2 for a missing or unknown mode. The registration modes return before
// any Qt application exists.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "-RegServer") return RunScripts(true) ? 0 : 1;
  if (mode == "-UnregServer") return RunScripts(false) ? 0 : 1;
  if (mode != "-Embedding") return 2;

  // Built before the server and therefore destroyed after it, so the application object is there
  // for the server's whole life.
  QCoreApplication app(argc, argv);
  CLocalServer::Options options;
  if (const char* grace = std::getenv("KELMORAD_TEST_GRACE_MS")) {
    // atoi turns text that is not a number into 0, which means a grace period of zero; leaving the
    // variable unset keeps the default from Options.
    options.startGrace = std::chrono::milliseconds(std::atoi(grace));
  }
  CLocalServer server(options);
  std::string error;
  // The factory holds server by reference, which is valid because server lives in main until exec
  // has returned. Each call makes a separate CCounter.
  if (!server.RegisterClassObject(
          kClsid, [&server] { return std::make_unique<CCounter>(server); }, error)) {
    std::fprintf(stderr, "automation_test_server: %s\n", error.c_str());
    return 1;
  }
  return QCoreApplication::exec();
}
