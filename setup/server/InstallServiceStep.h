#pragma once
// CInstallServiceStep (network edition): the service wrapper registers the
// server as the machine's service, an earlier registration removed first.
// Adds its share to the bar; a cancel then fails it.
#include "setup/server/InstallStep.h"

class CInstallServiceStep : public CInstallStep {
 public:
  explicit CInstallServiceStep(CInstallContext& context) : CInstallStep(context, "InstallService", 2) {}
  int Run() override;
};
