#pragma once
// CRemovePrevious2009Step (update of a found previous version): the previous
// version's own uninstallers, which the setup carries, are written into the
// install folder, run unattended and removed again. Adds its share to the
// bar; always succeeds.
#include "setup/server/InstallStep.h"

class CRemovePrevious2009Step : public CInstallStep {
 public:
  explicit CRemovePrevious2009Step(CInstallContext& context) : CInstallStep(context, "RemovePrevious2009", 5) {}
  int Run() override;
};
