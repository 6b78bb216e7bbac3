#include "client/UserWordsSender.h"

#include "client/ClientStrings.h"

CUserWordsSender::CUserWordsSender(IClientMainView& view, ICOMConnectionDriver& accessor, CAccessorLink& link,
                                   const std::string& uiLanguage, std::function<void()> refresh)
    : m_view(view), m_accessor(accessor), m_link(link), m_uiLanguage(uiLanguage), m_refresh(std::move(refresh)) {}

bool CUserWordsSender::Send(const std::string& changes, const std::string& language, bool refresh) {
  if (changes.empty()) return true;
  if (!m_link.BeginRequest()) return false;
  const std::string error = m_accessor.UserChanges("<language>" + language + "</language>" + changes);
  if (!m_link.RequestSent(error)) return false;
  m_view.SetWaitCursor(true);
  const WaitOutcome outcome = m_link.WaitForAnswer([this] { return m_accessor.GetUserChangesFinished(); });
  m_view.SetWaitCursor(false);
  // Changes that were not confirmed are not reported as saved.
  if (outcome != WaitOutcome::FINISHED) return m_link.RequestFailed(outcome);
  if (m_accessor.GetHasErrors() != 0) return m_link.RequestFailed(WaitOutcome::ERRORS_QUEUED);
  m_link.EndRequest();
  if (refresh) {
    m_link.SetState(STATE_READY);
    m_refresh();
  }
  return true;
}

bool CUserWordsSender::FinishEmptyImport() {
  if (m_link.RequestUnderWay()) return true;
  m_link.SetState(STATE_READY);
  if (m_accessor.GetHasErrors() != 0) {
    m_link.SetState(STATE_OFFLINE);
    m_link.ShowOldestError();
    return false;
  }
  m_refresh();
  return true;
}

bool CUserWordsSender::OnUserWordsImported(const std::string& changes, bool moreFollow) {
  // An import that ends with an empty batch still ends with the refresh.
  const bool ok = !changes.empty() ? Send(changes, "DE", !moreFollow) : moreFollow || FinishEmptyImport();
  if (!ok) m_importFailed = true;
  if (moreFollow) return ok;
  const bool failed = m_importFailed;
  m_importFailed = false;
  if (failed) return false;
  const bool german = m_uiLanguage == "DE";
  m_view.ShowInfo(client::ClientText(client::IDS_IMPORT_TITLE, m_uiLanguage),
                  client::ClientText(client::IDS_IMPORT_DONE, m_uiLanguage), german);
  return true;
}
