/*
 * Turns the arguments into one install root: ParseCommandLine tells switches from values,
 * ParseParam keeps the value after TARGET and hands the rest to the base class, and
 * NormalizeFolder gives that value and the default the same form.
 */
#include "setup/client/deploy/ClientDeployCommandLineInfo.h"

#include <algorithm>

#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"

void CClientDeployCommandLineInfo::ParseParam(std::string_view param, bool isFlag, bool isLast) {
  if (!isFlag && m_strLastSwitch == "TARGET") {
    const std::string folder = NormalizeFolder(param);
    if (!folder.empty()) m_strInstallRoot = folder;
    return;
  }
  CSetupCommandLineInfo::ParseParam(param, isFlag, isLast);
}

void CClientDeployCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
  bool folderNext = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    // After "-TARGET" the argument "/srv/Dict" is a value, but "-x" is still a switch there;
    // elsewhere a leading "/" marks a switch.
    bool isFlag = !arg.empty() && (arg.front() == '-' || (arg.front() == '/' && !folderNext));
    if (isFlag) arg.remove_prefix(1);
    ParseParam(arg, isFlag, i == argc - 1);
    folderNext = isFlag && m_strLastSwitch == "TARGET";
  }
}

std::string CClientDeployCommandLineInfo::NormalizeFolder(std::string_view folder) {
  std::string text;
  for (const char c : folder) {
    // Dropping quotes first lets a folder of only quotes end up empty, not as "/".
    if (c == '"') continue;
    text.push_back(c == '\\' ? '/' : c);
  }
  if (text.empty()) return text;
  if (text.back() != '/') text.push_back('/');
  return text;
}

std::string DefaultInstallRoot(const clientdeploy::SlotReading& installPath) {
  if (installPath.written) {
    const std::string folder = CClientDeployCommandLineInfo::NormalizeFolder(installPath.value);
    if (!folder.empty()) return folder;
  }
  return CClientDeployCommandLineInfo::NormalizeFolder(platform::NativeTo1252(platform::InstallFolder()));
}
