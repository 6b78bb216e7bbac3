#pragma once
// CSearchSession: the searches of the main window. It owns the search mode
// (lexicon, extended, multi-word), the request on display and what the
// three modes keep of it (the extended search's pattern, the lexicon word
// the accessor marks, the multi-word search's words), the history of new
// searches, the list of earlier search words, and the commands that run a
// search: the search field, the page buttons, the history buttons and the
// links of both views.
//
// CClientMainModel owns one session and gives it the window
// (IClientMainView), the accessor driver, the accessor link (which runs one
// request at a time and shows failures), the result pages (which read each
// reply and draw it), its dictionary direction and itself as
// ISearchSessionOwner; all of them must outlive the session.
#include <string>
#include <vector>

#include "client/AccessorLink.h"
#include "client/ClientMainView.h"
#include "client/ComConnectionDriver.h"
#include "client/ResultPages.h"
#include "client/ResultPaging.h"
#include "client/SearchHistory.h"
#include "client/SearchRequest.h"
#include "client/SearchWordList.h"

// What the session asks of its owner.
class ISearchSessionOwner {
 public:
  virtual ~ISearchSessionOwner() = default;
  // A history entry runs in the direction it had: the owner switches to
  // `language` ("DE" or "EN") without a search of its own.
  virtual void SwitchDirection(const std::string& language) = 0;
};

class CSearchSession {
 public:
  // `dictLanguage` is the owner's dictionary direction, read at every
  // search. The mode starts as the lexicon search.
  CSearchSession(IClientMainView& view, ICOMConnectionDriver& accessor, CAccessorLink& link, CResultPages& pages,
                 const std::string& dictLanguage, ISearchSessionOwner& owner);
  CSearchSession(const CSearchSession&) = delete;
  CSearchSession& operator=(const CSearchSession&) = delete;

  // Reads the stored list of earlier search words and tells the window.
  void LoadSearchWords();

  // ---- new searches
  // Enter or a search button with the search field's text: the word is saved
  // in the list, and a search runs in the current mode (an empty text: a
  // lexicon search from the dictionary's beginning).
  void StartSearch(const std::string& fieldText);
  void SearchLexicon(const std::string& text);
  // The extended and the multi-word search do nothing without a text.
  void SearchExtended(const std::string& text);
  void SearchMultiWord(const std::string& text);
  // Runs `request` through the accessor (one request at a time, see
  // CAccessorLink) and has the pages read and draw its reply. A new request
  // goes into the history; a link leaves the multi-word mode for the lexicon
  // and marks no word. False when it did not run or failed (then
  // STATE_OFFLINE with the error shown, and the results on display stay).
  bool Search(const CSearchRequest& request);
  bool RerunCurrentSearch() { return Search(m_currentRequest); }

  // ---- paging, history, links
  // The page buttons and keys: the next (previous) page when there is one.
  bool OnNextPage();
  bool OnPrevPage();
  // The history buttons: the entry runs with the mode, direction and words
  // it had. False while a request is under way or without an entry.
  bool HistoryBack();
  bool HistoryForward();
  // An address the HTML view navigates to: "event:" addresses run their
  // command; false for every other address (which the view refuses too).
  bool FollowHtmlLink(const std::string& url);
  // A link line of a rich-text page was clicked (an invalid request: false).
  bool FollowRichLink(const CSearchRequest& request);

  // ---- the mode and what the pages are drawn for
  // Another valid mode is taken and the window told; anything else changes
  // nothing.
  void SetSearchMode(int mode);
  int Mode() const { return m_searchMode; }
  // The search's part of the page settings (direction, mode, pattern, words).
  CPageSettings PageSettings() const;
  // Draws the page of results for the search on display.
  void RenderResults() { m_pages.Render(PageSettings()); }

  const CSearchRequest& CurrentRequest() const { return m_currentRequest; }
  const CSearchHistory& History() const { return m_history; }
  const std::vector<std::string>& SearchWords() const { return m_searchWords.Words(); }

 private:
  // What every new search does first: the field emptied, no previous page;
  // `fromScratch` (lexicon and multi-word) also drops the results, the
  // previous-page request, the page's ids and the extended pattern.
  void PrepareNewSearch(bool fromScratch);
  bool RunHistoryEntry(const CSearchHistory::Entry& entry);
  // Sends `request` in the current mode; the request method's error text.
  std::string SendRequest(const CSearchRequest& request);
  // Shows the last reply: read and drawn in STATE_READY.
  void ShowReply();

  IClientMainView& m_view;
  ICOMConnectionDriver& m_accessor;
  CAccessorLink& m_link;
  CResultPages& m_pages;
  const std::string& m_dictLanguage;
  ISearchSessionOwner& m_owner;

  int m_searchMode = MODE_LEXICON;
  CSearchRequest m_currentRequest;
  std::string m_likePattern;    // the extended search's pattern
  std::string m_lexiconWord;    // the word a lexicon search marks ("word|mark")
  std::string m_multiWordWord;  // the words of the last multi-word request
  CSearchHistory m_history;
  CSearchWordList m_searchWords;
};
