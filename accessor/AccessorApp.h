#pragma once
// The accessor program KelmoradAccessor2012: an application without a window
// that serves COMConnection objects to other processes.
//
// Command line:
//   -RegServer / -UnregServer (any letter case, "/" for "-"; the switch must
//       be the rest of the line) write or remove the registration and end;
//   -Embedding or -Automation (added when a caller's creation starts the
//       program) register again (failures ignored) and serve until the last
//       object is released;
//   anything else registers and ends.
// The exit code is 0, or 1 when the registration could not be written or
// the class could not be served.
//
// Other automation servers of the system (the intranet data holder) are this
// application with their own registration and classes: they override the
// three hooks below and keep its start-up, switches and exit.
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class CLocalServer;
}

// Identities of the class, its interface, type library and application.
inline constexpr const char* kCOMConnectionClsid = "{D8DFA2CB-F450-4308-B770-6CCECF732DDE}";
inline constexpr const char* kICOMConnectionIid = "{443361C9-6B21-42BD-906C-2093F82B5681}";
inline constexpr const char* kAccessorLibId = "{98A9BEFB-F450-41AD-A11B-D732D28E97E3}";
inline constexpr const char* kAccessorAppId = "{59B042EE-F450-4f79-98D1-8973F3331D77}";
inline constexpr const char* kCOMConnectionProgId = "KelmoradAccessor2012.COMConnection2012";
inline constexpr const char* kCOMConnectionProgIdVersion = "KelmoradAccessor2012.COMConnection2012.1";

class CAccessorApp {
 public:
  enum class Switch { None, RegServer, UnregServer };

  CAccessorApp();
  virtual ~CAccessorApp();
  CAccessorApp(const CAccessorApp&) = delete;
  CAccessorApp& operator=(const CAccessorApp&) = delete;

  // The whole program; needs a QCoreApplication. Returns the exit code.
  int Run(int argc, char** argv);
  // Start-up; false when the program is to end at once (see GetExitCode).
  bool InitInstance(int argc, char** argv);
  // Registration by the command line and, for a start by a caller, serving
  // the class; false when the program is to end.
  bool InitATL(const std::string& commandLine);
  // Stops serving; returns the exit code.
  int ExitInstance();
  int GetExitCode() const { return m_exitCode; }

  // The switch of `commandLine` (see above).
  static Switch FindSwitch(std::string_view commandLine);
  // True when the line holds "-Embedding" or "-Automation".
  static bool IsStartedByCaller(std::string_view commandLine);
  // Writes (`reg`) or removes the application's and the class's entries
  // below HKEY_CLASSES_ROOT, `modulePath` being the program's path. False
  // with the reason in `error` when a write failed.
  static bool UpdateRegistry(bool reg, const std::string& modulePath, std::string& error);
  // The program's own absolute path (Windows-1252).
  static std::string ModulePath();

 protected:
  // The program's name in messages on standard error.
  virtual const char* ProgramName() const { return "KelmoradAccessor"; }
  // Writes or removes the program's registration (UpdateRegistry here).
  virtual bool UpdateServerRegistry(bool reg, const std::string& modulePath, std::string& error);
  // Makes the program's classes available to callers on `server`; false with
  // the reason in `error` when one cannot be served.
  virtual bool RegisterClassObjects(platform::CLocalServer& server, std::string& error);

 private:
  bool m_started = false;
  int m_exitCode = 0;
  std::unique_ptr<platform::CLocalServer> m_server;
};
