#pragma once
// CCreateShortcutsStep: the product's menu group (the application's name):
// the uninstaller's entry (without it the step fails at once), the
// network edition's console, the online update and the maker's web site,
// and the network edition's server help in the group's folder "Server".
// Every entry is recorded; a failure of the others is logged, shown once
// and fails the step. A cancel then fails it too.
#include "setup/server/InstallStep.h"

class CCreateShortcutsStep : public CInstallStep {
 public:
  explicit CCreateShortcutsStep(CInstallContext& context) : CInstallStep(context, "CreateShortcuts") {}
  int Run() override;
};

// CCreateAutostartStep: the network edition's console starts with every
// login, minimized (recorded). Adds its share to the bar.
class CCreateAutostartStep : public CInstallStep {
 public:
  explicit CCreateAutostartStep(CInstallContext& context) : CInstallStep(context, "CreateAutostart", 5) {}
  int Run() override;
};
