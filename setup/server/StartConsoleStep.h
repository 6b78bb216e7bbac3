#pragma once
// CStartConsoleStep (network edition): starts the administration console,
// minimized and detached. Always succeeds.
#include "setup/server/InstallStep.h"

class CStartConsoleStep : public CInstallStep {
 public:
  explicit CStartConsoleStep(CInstallContext& context) : CInstallStep(context, "StartConsole") {}
  int Run() override;
};
