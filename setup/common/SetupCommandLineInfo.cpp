/*
 * Walks the arguments after the program name one by one; a number counts only through the last
 * switch seen before it.
 */
#include "setup/common/SetupCommandLineInfo.h"

#include <limits>

#include "foundation/TextHelpers.h"
#include "platform/text/Cp1252.h"

std::int32_t CSetupCommandLineInfo::LeadingNumber(std::string_view text) {
  return static_cast<std::int32_t>(::LeadingNumber(text, std::numeric_limits<std::int32_t>::max()));
}

void CSetupCommandLineInfo::ParseParam(std::string_view param, bool isFlag, bool) {
  if (isFlag) {
    m_strLastSwitch = platform::MakeUpper1252(param);
    return;
  }
  if (m_strLastSwitch == "SILENT") {
    // The switch stays remembered after its number: in "-SILENT 1 0" the 0 is read as well and
    // wins.
    m_nSilent = LeadingNumber(param);
  } else if (m_strLastSwitch == "INSTALL") {
    m_nInstall = LeadingNumber(param);
  }
}

void CSetupCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    // "-1" counts as a switch too, so "-SILENT -1" leaves the number at 0.
    const bool isFlag = !arg.empty() && (arg.front() == '-' || arg.front() == '/');
    if (isFlag) arg.remove_prefix(1);
    ParseParam(arg, isFlag, i == argc - 1);
  }
}
