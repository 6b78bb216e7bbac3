/*
 * Keeps the bar's position and forwards the rest to the user interface if one is set, with the
 * variants that take ids loading their texts first and ending in SetStatusText or ShowMessage,
 * where the wait for a suspended run sits.
 */
#include "setup/server/InstallFeedback.h"

#include "setup/server/RunControl.h"
#include "setup/server/SetupTexts.h"

CInstallFeedback::CInstallFeedback(CRunControl& run, const CSetupTexts& texts) : m_run(run), m_texts(texts) {}

void CInstallFeedback::SetProgress(int value, int relative) {
  m_run.WaitWhileSuspended();
  // Counted without a user interface too, as callers compute from GetProgress; no limit is
  // applied, so 95 plus 10 gives 105.
  m_progress = relative != 0 ? m_progress + value : value;
  if (m_ui != nullptr) m_ui->SetProgressPosition(m_progress);
}

void CInstallFeedback::SetStatusById(std::uint32_t id) { SetStatusText(m_texts.LoadText(id)); }

void CInstallFeedback::SetStatusText(const std::string& text) {
  m_run.WaitWhileSuspended();
  if (m_ui != nullptr) m_ui->SetStatusText(text);
}

int CInstallFeedback::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
  m_run.WaitWhileSuspended();
  if (m_ui == nullptr) return IInstallerUi::kIdOk;
  return m_ui->ShowMessage(text, caption, type);
}

int CInstallFeedback::ShowMessageCaptionId(const std::string& text, std::uint32_t captionId, unsigned type) {
  return ShowMessage(text, m_texts.LoadText(captionId), type);
}

int CInstallFeedback::ShowMessageIds(std::uint32_t textId, std::uint32_t captionId, unsigned type) {
  return ShowMessage(m_texts.LoadText(textId), m_texts.LoadText(captionId), type);
}

void CInstallFeedback::OpenUrl(const std::string& url) {
  if (m_ui != nullptr) m_ui->OpenUrl(url);
}
