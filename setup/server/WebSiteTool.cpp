/*
 * Drives the site tool on the medium and judges its work by the text it prints. Public methods
 * check ToolPath first, pass arguments to Run, and the creating ones hand the output to Succeeded,
 * which looks for "error:". CreateVirtualDirectory builds on CreateAppPool and finally records in
 * the registry what was made. Results are 1 or 0, with the user already told of a failure.
 */
#include "setup/server/WebSiteTool.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/LogFile.h"
#include "foundation/RegValue.h"
#include "platform/fs/WinPath.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/SetupFileUtils.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/server/InstallContext.h"
#include "setup/server/InstallFeedback.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallerNames.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/SetupSettings.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/SetupTexts.h"

namespace fs = std::filesystem;
using installer_names::kAppPoolName;

namespace {

constexpr const char* kDotNetKey = "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5";
// The uninstaller reads the virtual directory under its own base.
constexpr const char* kUninstallerBase = "Software\\ZQV\\";

// Strips spaces only; tabs and line ends stay. Text of nothing but spaces becomes empty.
std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Makes a readable line for the log, with quotes around arguments that hold a space. The tool
// itself gets the separate arguments, not this line.
std::string Joined(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
  }
  return line;
}

}  // namespace

int CWebSiteTool::CheckDotNet35() {
  // There is no .NET on Linux and the web pages need none here: the marker
  // says "absent" only when a machine sets it to 0.
  if (ReadRegistryNumber(platform::HKEY_LOCAL_MACHINE, kDotNetKey, "Install").value_or(1) != 0) return 1;
  CInstallFeedback& feedback = m_context.Feedback();
  feedback.ShowMessageIds(IDS_DOTNET_MISSING, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  feedback.OpenUrl(m_context.Settings().m_dotNetDownloadPage);
  return 0;
}

// Looks at the disk on each call, so a medium removed between two pages is noticed. An error while
// looking also gives an empty path.
std::string CWebSiteTool::ToolPath() const {
  std::error_code ec;
  const fs::path tool =
      installer_paths::ProgramPath(m_context.Installation().InMediaFolder("intranet\\iis\\iisautoconf.exe"));
  return fs::is_regular_file(tool, ec) ? tool.string() : std::string();
}

void CWebSiteTool::ReportMissingTool() {
  m_context.Feedback().ShowMessageIds(IDS_NO_WEB_SERVER, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  m_context.Log().WriteLine("Error: Cannot locate iisautoconf.exe");
}

// Callers must have found ToolPath non-empty, as it becomes the program to run. The exit code is
// not returned: a run that failed to complete is turned into an "error:" text in the output, which
// Succeeded and ListWebSites recognize. Other exit codes leave the output as the tool wrote it.
std::string CWebSiteTool::Run(const std::vector<std::string>& arguments, bool logOutput) {
  std::vector<std::string> argv{ToolPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  CLogFile& log = m_context.Log();
  log.WriteLine(Joined(argv));
  std::string output;
  // The tool runs in its own folder: the install folder is not made yet
  // when the pages call it.
  const int code =
      RunProgramCaptured(argv, fs::path(argv[0]).parent_path(), output, m_context.Settings().m_toolSeconds);
  if (code == kCapturedNoPipe) {
    m_context.Feedback().ShowMessage("Couldn\x92t create Pipe\n", m_context.Texts().LoadText(IDS_ERROR_CAPTION),
                                     IInstallerUi::kIconError);
  }
  if (code < 0 || code == 259) {
    // A tool that did not run or did not finish has done nothing.
    output += "\nerror: iisautoconf did not run to its end (" + std::to_string(code) + ")";
  }
  if (logOutput) log.WriteLine("Output:\n" + output);
  return output;
}

// The match is case-sensitive and may lie anywhere in the output. The whole output is shown, not
// just the line with the error.
bool CWebSiteTool::Succeeded(const std::string& output) {
  if (output.find("error:") == std::string::npos) return true;
  m_context.Feedback().ShowMessageCaptionId(output, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  return false;
}

// When the tool is missing, `sites` keeps its old content. A tool that ran but reported only
// errors gives 1 with an empty list.
int CWebSiteTool::ListWebSites(std::vector<std::string>& sites) {
  if (ToolPath().empty()) {
    ReportMissingTool();
    return 0;
  }
  std::string output = Run({"-list"}, true);
  std::string lines;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Brings line ends to a plain '\n' so that one search splits them all: "a\r\nb\rc" becomes
    // "a\nb\nc".
    if (output[i] == '\r') {
      lines += '\n';
      if (i + 1 < output.size() && output[i + 1] == '\n') ++i;
    } else {
      lines += output[i];
    }
  }
  sites.clear();
  std::size_t at = 0;
  // The bound includes the size: output ending in '\n' leaves an empty last piece, which is
  // dropped before the break.
  while (at <= lines.size()) {
    const std::size_t end = lines.find('\n', at);
    const std::string line =
        Trim(std::string_view(lines).substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (!line.empty() && line.find("error:") == std::string::npos) sites.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 1;
}

int CWebSiteTool::CreateAppPool() {
  if (ToolPath().empty()) {
    ReportMissingTool();
    return 0;
  }
  // The pool must exist before it can be forced to 32 bits. The second call's output is not
  // logged, but an error in it is still shown.
  if (!Succeeded(Run({"-capppool", kAppPoolName}, true))) return 0;
  if (!Succeeded(Run({"-force32bit", kAppPoolName}, false))) return 0;
  return 1;
}

int CWebSiteTool::CreateVirtualDirectory(const std::string& site, const std::string& name) {
  if (!CreateAppPool()) return 0;
  // Checked again because the medium may have gone since the pool was made; a pool made by then
  // stays.
  if (ToolPath().empty()) {
    ReportMissingTool();
    return 0;
  }
  const std::string webFolder = m_context.Installation().InInstallFolder("Intranet\\Web");
  // The pool is named here, so it has to be there already. Site and folder may hold spaces without
  // quoting, since each is an argument of its own.
  const std::string output =
      Run({"-cvdir", site, name, platform::NativeTo1252(platform::PathForWriting(webFolder)), kAppPoolName}, true);
  if (!Succeeded(output)) return 0;
  // What the uninstaller needs to find the directory again.
  const std::uint32_t number = static_cast<std::uint32_t>(CWebServerStandIn().FindSite(site).value_or(1));
  CRegValue(HKEY_LOCAL_MACHINE, kUninstallerBase, CRegValue::KEY_ALL_ACCESS, "Server\\VDir\\", "Name")
      .SetString(name);
  CRegValue(HKEY_LOCAL_MACHINE, kUninstallerBase, CRegValue::KEY_ALL_ACCESS, "Server\\VDir\\", "Path")
      .SetString(installer_paths::RecordText(webFolder));
  CRegValue(HKEY_LOCAL_MACHINE, kUninstallerBase, CRegValue::KEY_ALL_ACCESS, "Server\\VDir\\", "WebServer")
      .WriteDWord(number);
  return 1;
}
