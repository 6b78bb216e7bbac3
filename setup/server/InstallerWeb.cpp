// The intranet edition's web server and rights: the .NET check, the web
// sites, application pool and virtual directory through the site tool
// iisautoconf on the medium (all working on the web server stand-in), the
// web service stopped and started around the copies, and the rights on the
// data and web folders.
//
// Where the web pages would open folders to everyone, a dedicated group
// (CSetupSettings::m_serviceGroup) gets what the feature needs: the log,
// user and temporary folders and globals.xml are readable and writable by
// the group (folders setgid, so new files keep the group); the web folder is
// read-only to everybody; the download folder of the quick-search installer
// is writable by the installation only.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "foundation/FileHelpers.h"
#include "foundation/RegValue.h"
#include "platform/fs/WinPath.h"
#include "platform/registry/Registry.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/SetupFileUtils.h"
#include "setup/common/WebServerStandIn.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/ServerInstaller.h"
#include "setup/server/SetupStrings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDotNetKey = "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5";
// The uninstaller reads the virtual directory under its own base.
constexpr const char* kUninstallerBase = "Software\\ZQV\\";

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string Joined(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    line += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
  }
  return line;
}

// Sets group and mode of one entry without following a link.
void SetGroupAndMode(const fs::path& path, std::optional<gid_t> group, mode_t mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
  if (group) ::lchown(path.c_str(), static_cast<uid_t>(-1), *group);
  ::chmod(path.c_str(), mode);
}

// The folder and everything below it (links left alone): folders get
// `folderMode`, files `fileMode`, both the group when one is given.
void SetTree(const fs::path& folder, std::optional<gid_t> group, mode_t folderMode, mode_t fileMode) {
  SetGroupAndMode(folder, group, folderMode);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec || fs::is_symlink(status)) continue;
    SetGroupAndMode(it->path(), group, fs::is_directory(status) ? folderMode : fileMode);
  }
}

}  // namespace

int CServerInstaller::CheckDotNet35() {
  // There is no .NET on Linux and the web pages need none here: the marker
  // says "absent" only when a machine sets it to 0.
  if (ReadRegistryNumber(platform::HKEY_LOCAL_MACHINE, kDotNetKey, "Install").value_or(1) != 0) return 1;
  ShowMessageIds(IDS_DOTNET_MISSING, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  if (m_ui != nullptr) m_ui->OpenUrl(m_settings.m_dotNetDownloadPage);
  return 0;
}

std::string CServerInstaller::SiteToolPath() const {
  std::error_code ec;
  const fs::path tool = installer_paths::ProgramPath(InMediaFolder("intranet\\iis\\iisautoconf.exe"));
  return fs::is_regular_file(tool, ec) ? tool.string() : std::string();
}

void CServerInstaller::ReportMissingSiteTool() {
  ShowMessageIds(IDS_NO_WEB_SERVER, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
  WriteLine("Error: Cannot locate iisautoconf.exe");
}

std::string CServerInstaller::RunSiteTool(const std::vector<std::string>& arguments, bool logOutput) {
  std::vector<std::string> argv{SiteToolPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  WriteLine(Joined(argv));
  std::string output;
  // The tool runs in its own folder: the install folder is not made yet
  // when the pages call it.
  const int code = RunProgramCaptured(argv, fs::path(argv[0]).parent_path(), output, m_settings.m_toolSeconds);
  if (code == kCapturedNoPipe) {
    ShowMessage("Couldn\x92t create Pipe\n", LoadText(IDS_ERROR_CAPTION), IInstallerUi::kIconError);
  }
  if (code < 0 || code == 259) {
    // A tool that did not run or did not finish has done nothing.
    output += "\nerror: iisautoconf did not run to its end (" + std::to_string(code) + ")";
  }
  if (logOutput) WriteLine("Output:\n" + output);
  return output;
}

int CServerInstaller::ListWebSites(std::vector<std::string>& sites) {
  if (SiteToolPath().empty()) {
    ReportMissingSiteTool();
    return 0;
  }
  std::string output = RunSiteTool({"-list"}, true);
  std::string lines;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\r') {
      lines += '\n';
      if (i + 1 < output.size() && output[i + 1] == '\n') ++i;
    } else {
      lines += output[i];
    }
  }
  sites.clear();
  std::size_t at = 0;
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

int CServerInstaller::CreateAppPool() {
  if (SiteToolPath().empty()) {
    ReportMissingSiteTool();
    return 0;
  }
  const std::string created = RunSiteTool({"-capppool", kAppPoolName}, true);
  if (created.find("error:") != std::string::npos) {
    ShowMessageCaptionId(created, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 0;
  }
  const std::string forced = RunSiteTool({"-force32bit", kAppPoolName}, false);
  if (forced.find("error:") != std::string::npos) {
    ShowMessageCaptionId(forced, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 0;
  }
  return 1;
}

int CServerInstaller::CreateVirtualDirectory(const std::string& site, const std::string& name) {
  if (!CreateAppPool()) return 0;
  if (SiteToolPath().empty()) {
    ReportMissingSiteTool();
    return 0;
  }
  std::string webFolder = InInstallFolder("Intranet\\Web");
  const std::string output = RunSiteTool(
      {"-cvdir", site, name, platform::NativeTo1252(platform::PathForWriting(webFolder)), kAppPoolName}, true);
  if (output.find("error:") != std::string::npos) {
    ShowMessageCaptionId(output, IDS_ERROR_CAPTION, IInstallerUi::kIconError);
    return 0;
  }
  // What the uninstaller needs to find the directory again.
  const std::uint32_t number = static_cast<std::uint32_t>(CWebServerStandIn().FindSite(site).value_or(1));
  CRegValue vdir(HKEY_LOCAL_MACHINE, kUninstallerBase, CRegValue::KEY_ALL_ACCESS, "Server\\VDir\\", "Name");
  vdir.SetString(name);
  CRegValue(HKEY_LOCAL_MACHINE, kUninstallerBase, CRegValue::KEY_ALL_ACCESS, "Server\\VDir\\", "Path")
      .SetString(installer_paths::RecordText(webFolder));
  CRegValue(HKEY_LOCAL_MACHINE, kUninstallerBase, CRegValue::KEY_ALL_ACCESS, "Server\\VDir\\", "WebServer")
      .WriteDWord(number);
  return 1;
}

int CServerInstaller::StopWebService() {
  WriteLine("Beende den WWW-Publishingdienst...");
  SetStatusById(IDS_STOPPING_WEB_SERVICE);
  const bool stopped = CServiceControl(&ServiceManager()).StopService(kWebServiceName);
  WriteLine(std::string("stop ") + kWebServiceName + (stopped ? ": ok" : ": der Dienst l\xE4uft nicht"));
  Pause(m_settings.m_pauseAfterWebStop);
  return 1;
}

int CServerInstaller::StartWebService() {
  WriteLine("Starte den WWW-Publishingdienst...");
  SetStatusById(IDS_STARTING_WEB_SERVICE);
  CServiceControl control(&ServiceManager());
  const bool started = control.StartService(kWebServiceName);
  WriteLine(std::string("start ") + kWebServiceName + (started ? ": ok" : ": fehlgeschlagen"));
  Pause(m_settings.m_pauseAfterWebStart);
  // The web server's reset: a restart of the service when it runs.
  if (ServiceManager().IsRunning(kWebServiceName)) {
    control.StopService(kWebServiceName);
    for (int i = 0; i < 200 && ServiceManager().IsRunning(kWebServiceName); ++i) Pause(std::chrono::milliseconds(50));
    const bool restarted = control.StartService(kWebServiceName);
    WriteLine(std::string("iisreset: ") + (restarted ? "ok" : "fehlgeschlagen"));
    Pause(m_settings.m_pauseAfterWebStart);
  }
  return 1;
}

int CServerInstaller::SetPermissions() {
  WriteLine("Setzte Dateiberechtigungen...");
  SetStatusById(IDS_SETTING_PERMISSIONS);
  const std::string folder = installer_paths::WithSeparator(m_installFolder);
  const std::string& groupName = m_settings.m_serviceGroup;
  std::string note;
  const std::optional<gid_t> group = Accounts().EnsureGroup(groupName, note);
  if (!group) {
    WriteLine("Gruppe " + groupName + " nicht verf\xFCgbar (" + note + "): nur die Zugriffsrechte werden gesetzt");
  }

  auto map = [](const std::string& text) { return platform::PathForWriting(text); };
  for (const char* data : {"Intranet\\Data\\logs", "Intranet\\Data\\Users", "Intranet\\Data\\Webtmp"}) {
    const std::string target = installer_paths::Join(folder, data);
    CreateDirectoryChain(target);
    WriteLine("Berechtigung " + target + ": Gruppe " + groupName + " lesen und schreiben");
    SetTree(map(target), group, 02770, 0660);
  }
  const std::string globals = installer_paths::Join(folder, "Intranet\\Data\\globals.xml");
  WriteLine("Berechtigung " + globals + ": Gruppe " + groupName + " lesen und schreiben");
  SetGroupAndMode(map(globals), group, 0660);
  const std::string key = installer_paths::Join(folder, "Intranet\\Data\\Kelmorad.key");
  WriteLine("Berechtigung " + key + ": Gruppe " + groupName + " lesen");
  SetGroupAndMode(map(key), group, 0640);

  const std::string web = installer_paths::Join(folder, "Intranet\\Web");
  WriteLine("Berechtigung " + web + ": alle lesen");
  SetTree(map(web), std::nullopt, 0755, 0644);
  // Users download a program from here and run it: only the installation
  // may put anything into this folder.
  const std::string downloads = installer_paths::Join(web, "\\QuickSearchDownloads");
  CreateDirectoryChain(downloads);
  WriteLine("Berechtigung " + downloads + ": nur die Installation schreibt");
  SetTree(map(downloads), std::nullopt, 0755, 0644);

  // Who may start the data holder: recorded with its application id.
  platform::RegistryKey appId;
  if (platform::RegistryKey::Create(platform::HKEY_CLASSES_ROOT, std::string("AppID\\") + kDataHolderAppId, appId) ==
      platform::RegResult::Ok) {
    appId.SetString("LaunchPermission", "group " + groupName + ": local launch, remote launch");
  }
  WriteLine(std::string("dcomperm -al ") + kDataHolderAppId + " set " + groupName + " permit level:l,r");
  SetProgress(5, 1);
  return 1;
}
