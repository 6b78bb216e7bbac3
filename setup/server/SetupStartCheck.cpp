/*
 * Decides whether the setup may start; the server's lock is tested first, so IDS_SERVER_RUNNING
 * wins when both refusals apply.
 */
#include "setup/server/SetupStartCheck.h"

#include "platform/instance/SingleInstance.h"
#include "setup/common/AdminCheck.h"
#include "setup/server/SetupStrings.h"

std::uint32_t SetupStartRefusal(CAdminCheck& adminCheck) {
  if (platform::SingleInstanceLock::IsHeld("KelmoradNWEPServer2012")) return IDS_SERVER_RUNNING;
  if (!adminCheck.IsUserAdministrator()) return IDS_NOT_ADMINISTRATOR;
  return 0;
}
