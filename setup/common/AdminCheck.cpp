/*
 * Compares the effective, not the real, user id with root's.
 */
#include "setup/common/AdminCheck.h"

#include <unistd.h>

bool CAdminCheck::IsUserAdministrator() { return ::geteuid() == 0; }
