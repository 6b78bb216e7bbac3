#pragma once
// The names the installer's steps share: the services and programs they
// control, the web server's pool and directory, and the carried programs
// and files (resources of type "BinariesZipped").
namespace installer_names {

inline constexpr const char* kServiceName = "KelmoradService2012";
inline constexpr const char* kWebServiceName = "w3svc";
inline constexpr const char* kAppPoolName = "KelmoradIntranet2012";
inline constexpr const char* kVirtualDirectoryName = "Kelmorad2012";
inline constexpr const char* kDataHolderAppId = "{FCF60184-009F-4889-9CF9-2D6AF11D7278}";

inline constexpr int kResDictHost = 136;
inline constexpr int kResClientDeployTemplate = 137;
inline constexpr int kResUninstall = 138;
inline constexpr int kResServerHelp = 139;
inline constexpr int kResServiceWrapper = 145;
inline constexpr int kResSvcRestart = 150;
inline constexpr int kResAdminDesk = 152;
inline constexpr int kResClientRemoval2009 = 163;
inline constexpr int kResUninstall2009 = 164;
inline constexpr int kResDataHolder = 165;
inline constexpr int kResSortwordIni = 166;

}  // namespace installer_names
