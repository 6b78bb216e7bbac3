#pragma once
// CInstallClientSupportStep (workstation and network editions): the client
// setup for the server machine. The carried template of ClientDeploy is
// written out, patched with this installation's values into
// Server/ClientDeploy (the program the administrator hands to client
// machines) and run once here, pointed at the install folder
// (RunClientDeploy). The step's share of the bar is given out while the
// client setup runs. Owns the slot patcher it writes the client setup with.
#include "foundation/deployslots/SlotPatcher.h"
#include "setup/server/InstallStep.h"

class CInstallClientSupportStep : public CInstallStep {
 public:
  static constexpr int kProgressShare = 20;

  explicit CInstallClientSupportStep(CInstallContext& context)
      : CInstallStep(context, "InstallClientSupport", kProgressShare) {}
  int Run() override;
  // Runs the written client setup with the install folder as its target:
  // the bar moves at once and with every wait cycle, short of the step's
  // end, and stands at the step's end afterwards. Fails when the client
  // setup failed or the run was cancelled.
  int RunClientDeploy();

 private:
  CSlotPatcher m_patcher;
};
