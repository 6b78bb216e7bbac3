#pragma once
// CSetupSettings: values that belong to the product, not to one
// installation: the maker's addresses, the account that gets the intranet's
// rights and runs the service, the limits and pauses of the steps.
// CServerInstaller holds one (tests give theirs without pauses); the steps
// read it.
#include <chrono>
#include <string>

// The registry home of the setups and of the 2012 product.
inline constexpr const char* kSetupRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

struct CSetupSettings {
  std::string m_updateAddress = "http://www.kelmorad.example/";  // "update/update.asp?..." is appended
  std::string m_webSiteHost = "www.kelmorad.example";            // the maker's web site
  std::string m_dotNetDownloadPage = "https://dotnet.microsoft.com/download/dotnet-framework/net35-sp1";
  std::string m_serviceGroup = "kelmorad";  // the group given what the intranet data needs
  std::string m_serviceUser = "kelmorad";   // the account the service runs as (systemd)

  // Limits of the programs the steps run, in seconds.
  int m_clientDeploySeconds = 60;
  int m_serviceWrapperSeconds = 60;
  int m_oldUninstallerSeconds = 180;
  int m_webServiceSeconds = 1800;
  int m_toolSeconds = 60;
  // Pauses after the steps that leave something starting in the background.
  std::chrono::milliseconds m_pauseAfterEndPrograms{500};
  std::chrono::milliseconds m_pauseAfterExtract{500};
  std::chrono::milliseconds m_pauseAfterServiceStart{5000};
  std::chrono::milliseconds m_pauseAfterDataHolder{3000};
  std::chrono::milliseconds m_pauseAfterWebStop{800};
  std::chrono::milliseconds m_pauseAfterWebStart{5000};
};
