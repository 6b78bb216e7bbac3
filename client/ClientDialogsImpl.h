#pragma once
// CClientDialogs: the main window's settings and user dictionary commands
// (IClientDialogs) on the client's dialogs. The main window's model supplies
// the interface language, the edition and the sending of changes and
// imports; the accessor driver and the application (the quick-search
// program) are given here.
#include <memory>

#include "client/ClientDialogs.h"
#include "client/ComConnectionDriver.h"
#include "client/DialogServices.h"
#include "client/UserDicAddonsModel.h"

class CClientDialogs : public IClientDialogs {
 public:
  // `accessor` and `quickSearch` must outlive the object.
  CClientDialogs(ICOMConnectionDriver& accessor, IQuickSearchControl& quickSearch);
  CClientDialogs(const CClientDialogs&) = delete;
  CClientDialogs& operator=(const CClientDialogs&) = delete;

  // The mail and file services of the add-ons (default: the system's,
  // CUserDicAddonsPlatform); not owned, must outlive the object.
  void SetAddonsPlatform(IAddonsPlatform* platform) { m_platform = platform; }

  // CNetworkSettingsDialog for the network edition "NW" (its quick-search
  // switch usable when the accessor allows macros), CSettingsDialog for any
  // other, in the model's interface language. The model's connection poll
  // waits while the dialog is open; afterwards the model takes the outcome
  // (OnSettingsClosed: a new language is applied and announced).
  int RunSettingsDialog(QWidget* parent, CClientMainModel& model) override;
  // CUserDictionaryDialog on the accessor in the language of the model's
  // user-dictionary requests; imports go to the model as they are made, and
  // after IDOK the collected changes are sent (SendUserDictionaryChanges).
  // A failure the mail program reports after the dialogs have closed is
  // shown over `parent` (the main window) while the client runs.
  int RunUserDictionaryDialog(QWidget* parent, CClientMainModel& model) override;

 private:
  ICOMConnectionDriver& m_accessor;
  IQuickSearchControl& m_quickSearch;
  // The system platform's late messages (declared first: they outlive it).
  CWindowPrompts m_latePrompts{nullptr, "DE"};
  CUserDicAddonsPlatform m_systemPlatform;
  IAddonsPlatform* m_platform = nullptr;
};
