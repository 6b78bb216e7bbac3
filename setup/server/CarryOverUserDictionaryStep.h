#pragma once
// CCarryOverUserDictionaryStep (update of a found previous version): the
// previous server's user dictionary is copied into the new installation
// (the network edition's data folder, else the Server folder) unless one is
// there already, which the user is told. Its result is not used.
#include "setup/server/InstallStep.h"

class CCarryOverUserDictionaryStep : public CInstallStep {
 public:
  explicit CCarryOverUserDictionaryStep(CInstallContext& context)
      : CInstallStep(context, "CarryOverUserDictionary") {}
  int Run() override;
};
