#pragma once
// CStopServiceStep: the server's service is stopped before its files are
// replaced. There may be no such service yet: the step always succeeds.
#include "setup/server/InstallStep.h"

class CStopServiceStep : public CInstallStep {
 public:
  explicit CStopServiceStep(CInstallContext& context) : CInstallStep(context, "StopService") {}
  int Run() override;
};
