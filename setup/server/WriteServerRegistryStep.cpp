/*
 * Sets five registry values, the last of them the run-once value KelmoradUninstall, which it
 * empties, then adds its share to the progress. The cancel is asked only after that, so a
 * cancelled step returns 0 with its values already in place.
 */
#include "setup/server/WriteServerRegistryStep.h"

#include "foundation/RegValue.h"
#include "setup/server/Installation.h"

int CWriteServerRegistryStep::Run() {
  const CInstallation& installation = Installation();
  CRegValue(HKEY_LOCAL_MACHINE, "Server\\UserInfo\\", "saname").SetString(installation.m_contactName);
  CRegValue(HKEY_LOCAL_MACHINE, "Server\\UserInfo\\", "saemail").SetString(installation.m_contactEMail);
  CRegValue(HKEY_LOCAL_MACHINE, "Server\\UserInfo\\", "saphone").SetString(installation.m_contactPhone);
  CRegValue(HKEY_LOCAL_MACHINE, "Server\\", "RootDir").SetString(installation.m_installFolder);
  CRegValue(HKEY_LOCAL_MACHINE, "", CRegValue::KEY_ALL_ACCESS, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
            "KelmoradUninstall")
      .SetString("");
  AddProgressShare();
  if (IsCancelled()) return 0;
  return 1;
}
