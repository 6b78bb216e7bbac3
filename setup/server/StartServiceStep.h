#pragma once
// CStartServiceStep (network edition): starts the server's service and, after
// the pause its start takes, fails when the server is not running.
#include "setup/server/InstallStep.h"

class CStartServiceStep : public CInstallStep {
 public:
  explicit CStartServiceStep(CInstallContext& context) : CInstallStep(context, "StartService") {}
  int Run() override;
};
