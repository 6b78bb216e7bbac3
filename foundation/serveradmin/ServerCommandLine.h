#pragma once
// What the server program and the console share of the server's start: the
// name of the lock the running server holds, and the command line both take
// ("-run minimized").
#include <string>
#include <string_view>

// The lock every other program tests to learn whether the server runs.
inline constexpr const char* kServerInstanceName = "KelmoradNWEPServer2012";

class CServerCommandLineInfo {
 public:
  // One command-line item: a flag ("-x" or "/x", passed without its dash or
  // slash) is remembered upper-cased; a parameter "MINIMIZED" (any case)
  // right after the flag "RUN" sets the minimized flag.
  virtual void ParseParam(std::string_view param, bool isFlag, bool isLast);
  virtual ~CServerCommandLineInfo() = default;
  // Feeds every argument after the program name to ParseParam.
  void ParseCommandLine(int argc, char** argv);
  bool IsMinimized() const { return m_minimized; }

 private:
  std::string m_lastFlag;
  bool m_minimized = false;
};
