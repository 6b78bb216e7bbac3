#pragma once
// CWriteServerConfigStep: what the network edition's server reads at its
// start: its configuration file Server/DictHost.xml (written whole or not
// at all, and recorded), its data folder with the user dictionary of an
// earlier installation moved there, and the reservation of its port. The
// other editions only add the step's share to the bar. A cancel then fails
// the step.
#include <string>

#include "setup/server/InstallStep.h"

class CWriteServerConfigStep : public CInstallStep {
 public:
  explicit CWriteServerConfigStep(CInstallContext& context) : CInstallStep(context, "WriteServerConfig", 5) {}
  int Run() override;

  // The text of DictHost.xml (19 lines, CR LF between them, none after the
  // last), with every value XML-escaped.
  std::string FormatServerConfig() const;

 private:
  // The server's user dictionary of an earlier installation, in the Server
  // folder, moves into Server/data/ (where DictHost.xml names it) unless
  // one is there.
  void MoveUserDictionaryToDataFolder() const;
  // The sysctl drop-in that reserves the port (setup/common/
  // PortReservation.h); a failure is only a log line.
  void ReserveServerPort() const;
};
