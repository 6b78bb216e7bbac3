#pragma once
// CStartDataHolderStep (intranet edition): starts the data holder once
// without arguments, so that it writes its registration, and waits (at most
// the pause the settings give) until it has ended. Always succeeds.
#include "setup/server/InstallStep.h"

class CStartDataHolderStep : public CInstallStep {
 public:
  explicit CStartDataHolderStep(CInstallContext& context) : CInstallStep(context, "StartDataHolder") {}
  int Run() override;
};
