#pragma once
// CClientDeployCommandLineInfo: ClientDeploy's command line and the install
// root it decides. The root starts as the default the program computes from
// its installpath slot (DefaultInstallRoot) before the command line is read;
// the folder after the switch TARGET ("-TARGET", "/target", any case)
// replaces it, the last one given winning. Other switches and parameters
// are ignored.
//
// A folder given on the command line or in the slot is normalised: double
// quotes removed, "\" turned into "/", and a "/" appended when missing
// ("\"/srv/Apps/Dict\"" -> "/srv/Apps/Dict/"). A folder that is empty once
// its quotes are gone is ignored (it would name the file system's root).
#include <string>
#include <string_view>

#include "foundation/deployslots/ClientDeploySlots.h"
#include "setup/common/SetupCommandLineInfo.h"

class CClientDeployCommandLineInfo : public CSetupCommandLineInfo {
 public:
  explicit CClientDeployCommandLineInfo(std::string defaultRoot) : m_strInstallRoot(std::move(defaultRoot)) {}

  void ParseParam(std::string_view param, bool isFlag, bool isLast) override;
  // As the base's, except that the argument right after the TARGET switch
  // is its folder even when it starts with "/" (a path here, not a switch).
  void ParseCommandLine(int argc, const char* const* argv);

  // The install root: a folder path ending in "/".
  const std::string& GetInstallRoot() const { return m_strInstallRoot; }

  // The folder text normalised as above; "" when nothing is left.
  static std::string NormalizeFolder(std::string_view folder);

 private:
  std::string m_strInstallRoot;
};

// The install root when no TARGET is given: the installpath slot's folder
// when the slot was written and is not empty, else the installation's
// program folder (platform::InstallFolder(), R/opt/Kelmorad2012/). An
// unwritten slot is never taken for a folder.
std::string DefaultInstallRoot(const clientdeploy::SlotReading& installPath);
