#pragma once
// CSetPermissionsStep (intranet edition): where the web pages would open
// folders to everyone, a dedicated group (CSetupSettings::m_serviceGroup)
// gets what the feature needs: the log, user and temporary folders and
// globals.xml are readable and writable by the group (folders setgid, so
// new files keep the group), the key readable; the web folder is read-only
// to everybody; the download folder of the quick-search installer is
// writable by the installation only. Who may start the data holder is
// recorded with its application id. Adds its share to the bar; always
// succeeds.
#include "setup/server/InstallStep.h"

class CSetPermissionsStep : public CInstallStep {
 public:
  explicit CSetPermissionsStep(CInstallContext& context) : CInstallStep(context, "SetPermissions", 5) {}
  int Run() override;
};
