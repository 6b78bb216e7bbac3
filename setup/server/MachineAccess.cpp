/*
 * Each access chooses afresh between the part a caller set and the machine's own, so a new setting
 * counts from the next call on.
 */
#include "setup/server/MachineAccess.h"

void CMachineAccess::SetServiceManager(IServiceManager* manager) {
  m_serviceManager = manager;
  // Ends a manager made here earlier, and with it the references handed out.
  m_ownServiceManager.reset();
}

IServiceManager& CMachineAccess::ServiceManager() {
  if (m_serviceManager != nullptr) return *m_serviceManager;
  if (!m_ownServiceManager) m_ownServiceManager = CreateServiceManager();
  return *m_ownServiceManager;
}

IProgramControl& CMachineAccess::Programs() {
  return m_programControl != nullptr ? *m_programControl : ProgramControl();
}

ISystemAccounts& CMachineAccess::Accounts() { return m_accounts != nullptr ? *m_accounts : m_ownAccounts; }
