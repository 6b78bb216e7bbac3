/*
 * Scans the arguments after the program name and remembers the latest flag in upper case, so that
 * a plain word after it can be read as its value.
 */
#include "foundation/serveradmin/ServerCommandLine.h"

#include "platform/text/Cp1252.h"

void CServerCommandLineInfo::ParseParam(std::string_view param, bool isFlag, bool isLast) {
  (void)isLast;
  if (isFlag) {
    m_lastFlag = platform::MakeUpper1252(param);
    return;
  }
  // Case does not matter: "/run minimized" and "-RUN Minimized" both set it.
  if (m_lastFlag == "RUN" && platform::MakeUpper1252(param) == "MINIMIZED") m_minimized = true;
}

void CServerCommandLineInfo::ParseCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool isFlag = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
    if (isFlag) arg.remove_prefix(1);
    ParseParam(arg, isFlag, i + 1 == argc);
  }
}
