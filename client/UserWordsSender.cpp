#include "client/UserWordsSender.h"

#include <algorithm>

#include "client/ClientStrings.h"
#include "client/DisplayText.h"
#include "engine/UserWordItems.h"
#include "foundation/PrintfFormat.h"

CUserWordsSender::CUserWordsSender(IClientMainView& view, ICOMConnectionDriver& accessor, CAccessorLink& link,
                                   const std::string& uiLanguage, std::function<void()> refresh)
    : m_view(view), m_accessor(accessor), m_link(link), m_uiLanguage(uiLanguage), m_refresh(std::move(refresh)) {}

bool CUserWordsSender::Send(const std::string& changes, const std::string& language, bool refresh) {
  return SendChanges(changes, language, refresh) == Outcome::kStored;
}

CUserWordsSender::Outcome CUserWordsSender::SendChanges(const std::string& changes, const std::string& language,
                                                        bool refresh) {
  if (changes.empty()) return Outcome::kStored;
  if (!m_link.BeginRequest()) return Outcome::kNotSent;
  const std::string error = m_accessor.UserChanges("<language>" + language + "</language>" + changes);
  if (!m_link.RequestSent(error)) return Outcome::kNotSent;
  m_view.SetWaitCursor(true);
  const WaitOutcome outcome = m_link.WaitForAnswer([this] { return m_accessor.GetUserChangesFinished(); });
  m_view.SetWaitCursor(false);
  // Changes that were not confirmed are not reported as saved.
  if (outcome != WaitOutcome::FINISHED || m_accessor.GetHasErrors() != 0) {
    const bool refused = outcome != WaitOutcome::CALL_FAILED && m_accessor.GetHasErrors() != 0 &&
                         GetErrorNumber(m_accessor.GetLastError()) == kChangesRefused;
    m_link.RequestFailed(outcome == WaitOutcome::FINISHED ? WaitOutcome::ERRORS_QUEUED : outcome);
    return refused ? Outcome::kRefused : Outcome::kUnconfirmed;
  }
  m_link.EndRequest();
  if (refresh) {
    m_link.SetState(STATE_READY);
    m_refresh();
  }
  return Outcome::kStored;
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

void CUserWordsSender::OnImportStarting(int items) {
  m_importFailed = false;
  m_importItems = items;
  m_importHanded = 0;
  m_importStored = 0;
}

bool CUserWordsSender::OnUserWordsImported(const std::string& changes, bool moreFollow) {
  const int items = CountUserWordItems(changes);
  m_importHanded += items;
  bool ok = true;
  if (!changes.empty()) {
    const Outcome outcome = SendChanges(changes, "DE", !moreFollow);
    ok = outcome == Outcome::kStored;
    if (ok) {
      m_importStored += items;
    } else if (outcome == Outcome::kRefused) {
      // The server kept the items it could store (the engines' own rule);
      // when it could have stored them all, it refused the batch as a whole.
      // Its answer does not tell the two apart when both meet (a batch with
      // an item it refuses, sent to a dictionary that takes no changes):
      // then this counts too many as stored.
      const int storable = CountStorableUserWordItems(changes);
      if (storable < items) m_importStored += storable;
    }
  } else if (!moreFollow) {
    // An import that ends with an empty batch still ends with the refresh.
    ok = FinishEmptyImport();
  }
  if (!ok) {
    m_importFailed = true;
    ShowImportCounts();
  }
  if (moreFollow) return ok;
  const bool failed = m_importFailed;
  OnImportStarting(0);  // a next import that is not announced counts afresh
  if (failed) return false;
  const bool german = m_uiLanguage == "DE";
  m_view.ShowInfo(client::ClientText(client::IDS_IMPORT_TITLE, m_uiLanguage),
                  client::ClientText(client::IDS_IMPORT_DONE, m_uiLanguage), german);
  return true;
}

void CUserWordsSender::ShowImportCounts() {
  // An import nobody announced counts what was handed on.
  const int total = std::max(m_importItems, m_importHanded);
  std::string text;
  FormatPrintfRuntime(client::ClientText(client::IDS_IMPORT_COUNTS, m_uiLanguage), text, m_importStored, total,
                      total - m_importStored);
  m_view.ShowInfo(client::ClientText(client::IDS_IMPORT_TITLE, m_uiLanguage), text, m_uiLanguage == "DE");
}
