#pragma once
// CEndRunningProgramsStep: the product's programs (and those of its Office
// add-in's installer) are ended before their files are replaced, with a
// pause when one was running. Always succeeds.
#include "setup/server/InstallStep.h"

class CEndRunningProgramsStep : public CInstallStep {
 public:
  explicit CEndRunningProgramsStep(CInstallContext& context) : CInstallStep(context, "EndRunningPrograms") {}
  int Run() override;
};
