#pragma once
// CWriteServerRegistryStep: the registry values the server and the console
// read: the contact person, the install folder, and the emptied run-once
// entry of an uninstall. Adds its share to the bar; a cancel then fails it.
#include "setup/server/InstallStep.h"

class CWriteServerRegistryStep : public CInstallStep {
 public:
  explicit CWriteServerRegistryStep(CInstallContext& context) : CInstallStep(context, "WriteServerRegistry", 5) {}
  int Run() override;
};
