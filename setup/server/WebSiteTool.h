#pragma once
// CWebSiteTool: what the intranet edition's pages do on the web server
// before the run, on the window's thread: the .NET check, and the web
// sites, application pool and virtual directory through the site tool
// iisautoconf on the medium (all working on the web server stand-in,
// setup/common/WebServerStandIn.h). Messages go through the run's context.
#include <string>
#include <vector>

class CInstallContext;

class CWebSiteTool {
 public:
  // `context` must outlive the object.
  explicit CWebSiteTool(CInstallContext& context) : m_context(context) {}
  CWebSiteTool(const CWebSiteTool&) = delete;
  CWebSiteTool& operator=(const CWebSiteTool&) = delete;

  // 1 when the .NET Framework 3.5 is there (the stand-in reports it present
  // unless the machine registry's marker "Install" says 0); 0 after telling
  // the user and opening the download page.
  int CheckDotNet35();
  // Fills `sites` with the web server's site names (one per line of the site
  // tool's "-list" output, trimmed, empty lines and errors left out). 1 when
  // the tool ran; 0 (message 10527) when the site tool is missing.
  int ListWebSites(std::vector<std::string>& sites);
  // Creates the application pool (forced to 32 bits); 1 on success, 0 on
  // failure (the tool's output shown, or message 10527 when it is missing).
  int CreateAppPool();
  // Creates the application pool, then the virtual directory `name` on the
  // intranet's web folder in site `site`; 1 on success, 0 on failure. Also
  // writes Server\VDir (Name, Path, WebServer) under the uninstaller's base.
  int CreateVirtualDirectory(const std::string& site, const std::string& name);

 private:
  // The site tool on the medium; empty when it is missing.
  std::string ToolPath() const;
  // Puts an error line and the reason to the log and shows message 10527.
  void ReportMissingTool();
  // Runs the site tool with `arguments`, logging the command line and (when
  // `logOutput`) the output.
  std::string Run(const std::vector<std::string>& arguments, bool logOutput);
  // Shows `output` as an error when it holds one; false then.
  bool Succeeded(const std::string& output);

  CInstallContext& m_context;
};
