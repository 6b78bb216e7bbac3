/*
 * Runs the settings and the user dictionary as modal dialogs and hands their outcome to the main
 * window's model. CBusyScope marks the model busy just while a dialog's own loop runs. The mark is
 * taken back before the model is told the result or given changes to send.
 */
#include "client/ClientDialogsImpl.h"

#include "client/ClientMainModel.h"
#include "client/SettingsDialog.h"
#include "client/UserDicTexts.h"
#include "client/UserDictionaryDialog.h"

namespace {

// The model's connection poll and new-version note wait while a modal
// command runs.
class CBusyScope {
 public:
  explicit CBusyScope(CClientMainModel& model) : m_model(model) { m_model.SetBusy(true); }
  // Clears the mark on each way out of the block, an exception included.
  ~CBusyScope() { m_model.SetBusy(false); }
  CBusyScope(const CBusyScope&) = delete;
  CBusyScope& operator=(const CBusyScope&) = delete;

 private:
  CClientMainModel& m_model;
};

}  // namespace

CClientDialogs::CClientDialogs(ICOMConnectionDriver& accessor, IQuickSearchControl& quickSearch)
    : m_accessor(accessor), m_quickSearch(quickSearch) {
  RegisterUserDicTexts();
  m_systemPlatform.SetLatePrompts(&m_latePrompts);
}

int CClientDialogs::RunSettingsDialog(QWidget* parent, CClientMainModel& model) {
  std::unique_ptr<CSettingsDialog> dialog;
  if (model.Edition() == "NW") {
    auto network = std::make_unique<CNetworkSettingsDialog>(model.UiLanguage(), m_quickSearch, parent);
    network->SetQuickSearchAvailable(m_accessor.GetMacrosEnabled() != 0);
    dialog = std::move(network);
  } else {
    dialog = std::make_unique<CSettingsDialog>(model.UiLanguage(), m_quickSearch, parent);
  }
  int result;
  {
    CBusyScope busy(model);
    result = dialog->DoModal();
  }
  // The dialog is asked for its language after a cancel too; the first argument tells the model
  // whether the settings were taken.
  model.OnSettingsClosed(result == platform::IDOK, dialog->Model().GetDialogLanguage());
  return result;
}

int CClientDialogs::RunUserDictionaryDialog(QWidget* parent, CClientMainModel& model) {
  IAddonsPlatform& platform = m_platform != nullptr ? *m_platform : m_systemPlatform;
  m_latePrompts.SetParent(parent);
  m_latePrompts.SetLanguage(model.UserDictionaryLanguage());
  CUserDictionaryDialog dialog(m_accessor, model.UserDictionaryLanguage(), model, platform, parent);
  int result;
  {
    CBusyScope busy(model);
    result = dialog.DoModal();
  }
  // The changes are read from the closed dialog, so it is declared outside the busy block. With
  // another result they are dropped.
  if (result == platform::IDOK) model.SendUserDictionaryChanges(dialog.GetCollectedChanges());
  return result;
}
