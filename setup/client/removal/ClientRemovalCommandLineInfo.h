#pragma once
// CClientRemovalCommandLineInfo: the client uninstaller's command line, the
// uninstallers' switches (SILENT, INSTALL) and IGNOREPID: the number after it
// is a process the uninstaller must not end (its caller, whose program name
// may be on the list of programs it ends); 0 when absent.
#include <sys/types.h>

#include "setup/common/SetupCommandLineInfo.h"

class CClientRemovalCommandLineInfo : public CSetupCommandLineInfo {
 public:
  void ParseParam(std::string_view param, bool isFlag, bool isLast) override;
  long GetIgnorePid() const { return m_nIgnorePid; }

 private:
  long m_nIgnorePid = 0;
};
