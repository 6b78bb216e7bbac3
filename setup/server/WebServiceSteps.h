#pragma once
// The intranet edition's web service around the installation: stopped
// before the files are copied (CStopWebServiceStep) and, whatever happened
// in between, started again and reset (CStartWebServiceStep), each with the
// pause the settings give. Both always succeed.
#include "setup/server/InstallStep.h"

class CStopWebServiceStep : public CInstallStep {
 public:
  explicit CStopWebServiceStep(CInstallContext& context) : CInstallStep(context, "StopWebService") {}
  int Run() override;
};

class CStartWebServiceStep : public CInstallStep {
 public:
  explicit CStartWebServiceStep(CInstallContext& context) : CInstallStep(context, "StartWebService") {}
  int Run() override;
};
