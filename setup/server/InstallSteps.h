/*
 * Holds the setup's step objects by value, so they are built and destroyed together. Each receives
 * the same context reference, which is how steps can share the values of a run without knowing one
 * another. Building the struct runs no step; that takes a call of the step's Run.
 */
#pragma once
// CInstallSteps: the step objects of the server setup's run, one per step,
// all on the run's one context. CServerInstaller owns them and runs them in
// the order of its step list.
#include "setup/server/CarryOverUserDictionaryStep.h"
#include "setup/server/CheckSettingsStep.h"
#include "setup/server/CreateShortcutsStep.h"
#include "setup/server/EndRunningProgramsStep.h"
#include "setup/server/InstallClientSupportStep.h"
#include "setup/server/InstallFilesStep.h"
#include "setup/server/InstallServiceStep.h"
#include "setup/server/RemovePrevious2009Step.h"
#include "setup/server/SetPermissionsStep.h"
#include "setup/server/StartConsoleStep.h"
#include "setup/server/StartDataHolderStep.h"
#include "setup/server/StartServiceStep.h"
#include "setup/server/StopServiceStep.h"
#include "setup/server/WebServiceSteps.h"
#include "setup/server/WriteServerConfigStep.h"
#include "setup/server/WriteServerRegistryStep.h"

// Steps derived from CInstallStep cannot be copied, so this struct cannot be either and has to be
// built in place. A new step needs both a member and an entry in the initialiser list.
struct CInstallSteps {
  // `context` must outlive the steps.
  explicit CInstallSteps(CInstallContext& context)
      : m_checkSettings(context),
        m_stopService(context),
        m_endRunningPrograms(context),
        m_carryOverUserDictionary(context),
        m_removePrevious2009(context),
        m_installClientSupport(context),
        m_stopWebService(context),
        m_installFiles(context),
        m_writeServerConfig(context),
        m_createShortcuts(context),
        m_createAutostart(context),
        m_writeServerRegistry(context),
        m_installService(context),
        m_startService(context),
        m_startConsole(context),
        m_startDataHolder(context),
        m_setPermissions(context),
        m_startWebService(context) {}

  // Members are constructed in the order declared here, whatever the initialiser list says, so the
  // two are kept in the same order.
  CCheckSettingsStep m_checkSettings;
  CStopServiceStep m_stopService;
  CEndRunningProgramsStep m_endRunningPrograms;
  CCarryOverUserDictionaryStep m_carryOverUserDictionary;
  CRemovePrevious2009Step m_removePrevious2009;
  CInstallClientSupportStep m_installClientSupport;
  CStopWebServiceStep m_stopWebService;
  // Keeps the dictionary's name while it runs and clears it at the start of the next Run.
  CInstallFilesStep m_installFiles;
  CWriteServerConfigStep m_writeServerConfig;
  CCreateShortcutsStep m_createShortcuts;
  CCreateAutostartStep m_createAutostart;
  CWriteServerRegistryStep m_writeServerRegistry;
  CInstallServiceStep m_installService;
  CStartServiceStep m_startService;
  CStartConsoleStep m_startConsole;
  CStartDataHolderStep m_startDataHolder;
  CSetPermissionsStep m_setPermissions;
  CStartWebServiceStep m_startWebService;
};
