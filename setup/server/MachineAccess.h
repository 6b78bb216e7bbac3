#pragma once
// CMachineAccess: the parts of the machine the server setup's steps control:
// the service manager, the control that ends running programs and the
// accounts the permission step asks for its group. Each is the one a caller
// gave (not owned; tests give stand-ins) or, without one, the machine's own
// (the service manager made on first use and owned here). CServerInstaller
// owns the one CMachineAccess; the callers set the parts on the window's
// thread before the run.
#include <memory>

#include "setup/common/ProgramControl.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/SystemAccounts.h"

class CMachineAccess {
 public:
  CMachineAccess() = default;
  CMachineAccess(const CMachineAccess&) = delete;
  CMachineAccess& operator=(const CMachineAccess&) = delete;

  // Null: the machine's, CreateServiceManager().
  void SetServiceManager(IServiceManager* manager);
  // Null: the program's, ProgramControl().
  void SetProgramControl(IProgramControl* control) { m_programControl = control; }
  // Null: the machine's.
  void SetSystemAccounts(ISystemAccounts* accounts) { m_accounts = accounts; }

  IServiceManager& ServiceManager();
  IProgramControl& Programs();
  ISystemAccounts& Accounts();

 private:
  std::unique_ptr<IServiceManager> m_ownServiceManager;
  IServiceManager* m_serviceManager = nullptr;
  IProgramControl* m_programControl = nullptr;
  CSystemAccounts m_ownAccounts;
  ISystemAccounts* m_accounts = nullptr;
};
