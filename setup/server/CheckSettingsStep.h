#pragma once
// CCheckSettingsStep, the first step: the medium's folder defaults to the
// program's, and the install folder must be set and fit for the
// installation (InstallFolderProblemText) before the install log starts
// there. Nothing, the log included, is written into a folder that fails.
#include <string>

#include "setup/server/InstallStep.h"

class CCheckSettingsStep : public CInstallStep {
 public:
  explicit CCheckSettingsStep(CInstallContext& context) : CInstallStep(context, "CheckSettings") {}
  int Run() override;

  // Why `folder` cannot be the install folder, in the user-interface
  // language: others may change it or a folder above it, it or a folder
  // above it is a file, or this process cannot create or write it. Empty
  // when it can.
  std::string InstallFolderProblemText(const std::string& folder) const;

 private:
  // Puts the log at `path` and records it ("LogFile").
  void StartLog(const std::string& path) const;
};
