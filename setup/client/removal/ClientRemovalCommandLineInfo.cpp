/*
 * Takes the number after IGNOREPID itself and passes all other parameters to the base class.
 */
#include "setup/client/removal/ClientRemovalCommandLineInfo.h"

void CClientRemovalCommandLineInfo::ParseParam(std::string_view param, bool isFlag, bool isLast) {
  if (!isFlag && m_strLastSwitch == "IGNOREPID") {
    m_nIgnorePid = LeadingNumber(param);
    return;
  }
  CSetupCommandLineInfo::ParseParam(param, isFlag, isLast);
}
