/*
 * Runs the main window's searches. Typed searches, page buttons, history buttons and links all end
 * in Search, which notes the request, sends it by the current mode, waits for the answer and has
 * the pages draw it. The mode and the remembered words are shared state that SendRequest and
 * PageSettings read, so callers set them before calling Search.
 */
#include "client/SearchSession.h"

#include "client/HtmlResultView.h"

CSearchSession::CSearchSession(IClientMainView& view, ICOMConnectionDriver& accessor, CAccessorLink& link,
                               CResultPages& pages, const std::string& dictLanguage, ISearchSessionOwner& owner)
    : m_view(view), m_accessor(accessor), m_link(link), m_pages(pages), m_dictLanguage(dictLanguage), m_owner(owner) {}

void CSearchSession::LoadSearchWords() {
  m_searchWords.Load();
  m_view.OnSearchWordsChanged();
}

// ------------------------------------------------------------- new searches

void CSearchSession::SetSearchMode(int mode) {
  // The range test relies on MODE_LEXICON being the lowest and MODE_MULTIWORD the highest mode
  // value.
  if (mode < MODE_LEXICON || mode > MODE_MULTIWORD || mode == m_searchMode) return;
  m_searchMode = mode;
  m_view.OnSearchModeChanged(mode);
}

void CSearchSession::StartSearch(const std::string& fieldText) {
  m_searchWords.Save(fieldText);
  m_view.OnSearchWordsChanged();
  // The other two modes return at once without a text, so an empty field has to switch to the
  // lexicon search to run anything.
  if (fieldText.empty()) SetSearchMode(MODE_LEXICON);
  if (m_searchMode == MODE_EXTENDED) SearchExtended(fieldText);
  else if (m_searchMode == MODE_MULTIWORD) SearchMultiWord(fieldText);
  else SearchLexicon(fieldText);
}

void CSearchSession::PrepareNewSearch(bool fromScratch) {
  m_view.ClearSearchField();
  m_pages.PrepareNewSearch(fromScratch);
  if (fromScratch) m_likePattern.clear();
}

void CSearchSession::SearchLexicon(const std::string& text) {
  PrepareNewSearch(true);
  // Set before Search, because SendRequest appends this word to the request as the mark.
  m_lexiconWord = text;
  Search(CSearchRequest(m_dictLanguage, text, "", "up", "0", "", m_pages.PageSize(), REQUEST_NEW));
}

// The text travels as the pattern with an empty search word, so CleanSearchWord does not touch it:
// braces in a pattern are sent as typed.
void CSearchSession::SearchExtended(const std::string& text) {
  if (text.empty()) return;
  PrepareNewSearch(false);
  m_likePattern = text;
  Search(CSearchRequest(m_dictLanguage, "", text, "up", "0", "", m_pages.PageSize(), REQUEST_NEW));
}

void CSearchSession::SearchMultiWord(const std::string& text) {
  if (text.empty()) return;
  PrepareNewSearch(true);
  Search(CSearchRequest(m_dictLanguage, text, "", "up", "0", "", m_pages.PageSize(), REQUEST_NEW));
}

bool CSearchSession::Search(const CSearchRequest& requestIn) {
  // One request at a time: a click or a timer that arrives during a wait
  // does not start a second one.
  if (m_link.RequestUnderWay()) return false;
  const CSearchRequest request = requestIn;  // the caller's copy may belong to the page redrawn below
  m_pages.DropNoExactMatchNote();
  // Must happen before SendRequest, which chooses between SearchMW and Search by the mode. A link
  // followed in the extended mode keeps that mode.
  if (m_searchMode == MODE_MULTIWORD && request.GetKind() == REQUEST_LINK) SetSearchMode(MODE_LEXICON);
  if (request.GetKind() == REQUEST_LINK) m_lexiconWord.clear();
  // Only REQUEST_NEW is recorded; paging, links and history runs leave the list alone. This and
  // the current request are set before the connection is tested, so a search that fails offline
  // can still be reached in the history and repeated by RerunCurrentSearch.
  if (request.GetKind() == REQUEST_NEW) m_history.Add(request, m_searchMode, m_dictLanguage);
  m_currentRequest = request;

  const bool connected = m_accessor.GetIsConnected() != 0;
  // LastCallFailed speaks of the call just made, so it is asked right after GetIsConnected; a
  // failed call counts as a lost connection.
  if (m_accessor.LastCallFailed() || !connected) {
    m_link.ConnectionLost();
    return false;
  }
  m_view.SetWaitCursor(true);
  m_link.BeginRequest();
  if (!m_link.RequestSent(SendRequest(request))) return false;
  const WaitOutcome outcome = m_link.WaitForAnswer([this] { return m_accessor.GetSearchFinished(); });
  if (outcome != WaitOutcome::FINISHED) return m_link.RequestFailed(outcome);
  if (m_accessor.GetHasErrors() != 0 || m_accessor.LastCallFailed()) {
    return m_link.RequestFailed(WaitOutcome::ERRORS_QUEUED);
  }
  // The reply is handed over before the call is checked; on a failure ShowReply is skipped, so
  // nothing new is drawn.
  m_pages.KeepReply(m_accessor.GetSearchResult("book"));
  if (m_accessor.LastCallFailed()) {
    m_link.ConnectionLost();
    return false;
  }
  ShowReply();
  m_link.EndRequest();
  return true;
}

std::string CSearchSession::SendRequest(const CSearchRequest& request) {
  if (m_searchMode == MODE_MULTIWORD) {
    m_multiWordWord = request.GetSearchWord();
    return m_accessor.SearchMW(request.GetLanguage(), request.GetSearchWord(), request.GetLikePattern(),
                               request.GetDirection(), request.GetStartId(), request.GetUserStartId(),
                               request.GetResultCount());
  }
  std::string word = request.GetSearchWord();
  // A lexicon search for "Haus" sends "Haus|Haus". Page requests keep the mark of the search they
  // belong to, while a link has cleared it in Search and sends its word alone.
  if (m_searchMode == MODE_LEXICON && !m_lexiconWord.empty()) word += "|" + m_lexiconWord;
  return m_accessor.Search(request.GetLanguage(), word, request.GetLikePattern(), request.GetDirection(),
                           request.GetStartId(), request.GetUserStartId(), request.GetResultCount());
}

void CSearchSession::ShowReply() {
  if (m_link.Ready()) {
    m_pages.ReadReply(m_searchMode);
    RenderResults();
  }
  m_view.SetWaitCursor(false);
}

CPageSettings CSearchSession::PageSettings() const {
  CPageSettings settings;
  settings.dictLanguage = m_dictLanguage;
  settings.searchMode = m_searchMode;
  settings.likePattern = m_likePattern;
  settings.multiWordText = m_multiWordWord;
  return settings;
}

// --------------------------------------------------- paging, history, links

bool CSearchSession::OnNextPage() {
  if (!m_pages.Paging().NextRequest().IsValid()) return false;
  m_pages.SetPrevPageFlag(true);
  return Search(m_pages.Paging().NextRequest());
}

bool CSearchSession::OnPrevPage() {
  if (!m_pages.Paging().PrevRequest().IsValid()) return false;
  return Search(m_pages.Paging().PrevRequest());
}

bool CSearchSession::HistoryBack() {
  // Tested before Back, which moves the history position: if Search refused the request
  // afterwards, the position would no longer match the results on display.
  if (m_link.RequestUnderWay() || !m_history.CanGoBack()) return false;
  return RunHistoryEntry(*m_history.Back());
}

bool CSearchSession::HistoryForward() {
  if (m_link.RequestUnderWay() || !m_history.CanGoForward()) return false;
  return RunHistoryEntry(*m_history.Forward());
}

bool CSearchSession::RunHistoryEntry(const CSearchHistory::Entry& entryIn) {
  // A copy, since the reference points into the history's own storage.
  const CSearchHistory::Entry entry = entryIn;
  SetSearchMode(entry.mode);
  // The request carries its own language; the switch is for m_dictLanguage, which PageSettings
  // reads when the page is drawn.
  m_owner.SwitchDirection(entry.language);
  m_likePattern = entry.request.GetLikePattern();
  // The entry's own word is marked again, not the word of the search left.
  if (entry.mode == MODE_LEXICON) m_lexiconWord = entry.request.GetSearchWord();
  // The stored kind is REQUEST_HISTORY, so Search neither adds the entry again, which would cut
  // off the entries ahead, nor clears the word set above.
  return Search(entry.request);
}

// The result tells whether the address was a command, not whether a search ran: a page link with
// no such page still gives true.
bool CSearchSession::FollowHtmlLink(const std::string& url) {
  const CEventLink link = ParseEventLink(url, m_pages.HtmlLinks().size());
  switch (link.kind) {
    case CEventLink::BACK: OnPrevPage(); return true;
    case CEventLink::FORWARD: OnNextPage(); return true;
    case CEventLink::LINK: {
      const CSearchRequest request = m_pages.HtmlLinks()[static_cast<std::size_t>(link.index)];
      Search(request);
      return true;
    }
    case CEventLink::NONE:
      // An "event:" address that names nothing is still not navigated to.
      return url.rfind("event:", 0) == 0;
  }
  return false;
}

bool CSearchSession::FollowRichLink(const CSearchRequest& request) {
  if (!request.IsValid()) return false;
  return Search(CSearchRequest(request));
}
