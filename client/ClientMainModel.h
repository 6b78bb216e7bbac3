#pragma once
// CClientMainModel: everything the desktop client's main window decides,
// without a widget. It is the window's one model and the face of four parts,
// each with its own concern:
//   CAccessorLink     the link to the accessor: the dialog states, login,
//                     logout, the connection poll, one request at a time and
//                     its waits, the error dialogs (AccessorLink.h);
//   CResultPages      the records on display, paging, the HTML page and the
//                     two rich-text pages, the view and the status line
//                     (ResultPages.h);
//   CSearchSession    the search modes, the requests, the page commands, the
//                     history and the earlier search words (SearchSession.h);
//   CUserWordsSender  user-dictionary changes and import batches
//                     (UserWordsSender.h).
// The model itself keeps the interface language and the dictionary
// direction, the window title, the start-up and the timers, the settings,
// help and new-version commands, and delegates everything else.
//
// The main window (CClientMainDialog) owns one model, gives it its view
// (IClientMainView: what the model asks the window to do), the accessor
// driver and a clock, calls the model's operations from its slots and timers,
// and reads the model's getters to fill its widgets.
//
// Waits for the accessor run on the window's thread through the clock (the
// window's clock keeps painting but takes no user input). While a request is
// under way (IsBusy) the model refuses to start another one and the
// connection poll pauses.
//
// Registry: the interface language is read from HKCU (else HKLM, copied to
// HKCU) "Software\Dravelmonsen\Kelmorad\2012\Settings\language"; the client's
// own values live below "...\2012\Client\" (see ClientRegistry.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/AccessorConnector.h"
#include "client/AccessorLink.h"
#include "client/ClientMainView.h"
#include "client/DisplayText.h"
#include "client/ClientClock.h"
#include "client/ComConnectionDriver.h"
#include "client/HtmlResultView.h"
#include "client/LineStyles.h"
#include "client/ResultList.h"
#include "client/ResultPaging.h"
#include "client/ResultPages.h"
#include "client/RichResultView.h"
#include "client/SearchHistory.h"
#include "client/SearchReply.h"
#include "client/SearchRequest.h"
#include "client/SearchSession.h"
#include "client/SearchWordList.h"
#include "client/UserWordsImport.h"
#include "client/UserWordsSender.h"
#include "foundation/LanguageSupport.h"

class CClientMainModel : public CLanguageSupport,
                         public IUserWordsImportSink,
                         private IAccessorLinkEvents,
                         private ISearchSessionOwner {
 public:
  struct Options {
    // The client's program folder (Kelmorad.xml, the accessor at
    // ../Server/) and the program file's name (image addresses of the page).
    std::string programFolder;
    std::string exeName = "Kelmorad";
    // The dictionaries' content key; empty: read from the key file in the
    // program folder, else in the accessor's folder.
    std::string contentKey;
  };

  // Reads the interface language and the dictionary direction (a stored
  // direction other than "DE" and "EN" becomes "DE" and is written back).
  CClientMainModel(IClientMainView& view, ICOMConnectionDriver& accessor, IClientClock& clock, Options options);
  CClientMainModel(const CClientMainModel&) = delete;
  CClientMainModel& operator=(const CClientMainModel&) = delete;
  ~CClientMainModel() override;

  // ---- start-up and connection
  // The start-up of the window: line styles from Kelmorad.xml, page size,
  // texts, STATE_OFFLINE, the search words, the accessor object (see
  // CAccessorConnector; on failure the error dialog 10210/10209 with the
  // failure's description and code, and false: the window ends), timer 1
  // (login), the stored view, and timer 5 (new-version note).
  bool InitDialog(IProgramStarter& starter);
  void SetQuickSearchControl(IQuickSearchControl* control) { m_link.SetQuickSearchControl(control); }
  // The window's timers (TIMER_LOGIN, TIMER_CONNECTIONPOLL, TIMER_NEWVERSION).
  void OnTimer(int id);
  // Logs in with "book": STATE_CONNECTING, the request, the wait, server
  // messages without an error number shown as "Message from server", then
  // STATE_READY (the title set, the first search run when no results are
  // shown) or STATE_OFFLINE with the error shown.
  void Login() { m_link.Login(); }
  // Logs out (STATE_OFFLINE).
  void Logout() { m_link.Logout(); }
  // The connection poll: in STATE_READY it checks the connection (lost:
  // STATE_OFFLINE and "Connection to server lost!"), the user-dictionary
  // switch, the book switch (off: the message, and the window ends) and the
  // macros switch (off: the quick search is stopped). Offline it logs in
  // again quietly, so the client recovers once the server is back.
  void PollConnection() { m_link.PollConnection(); }
  // The new-version note (timer 5).
  void NewVersionNote();
  void SetState(int state) { m_link.SetState(state); }
  int GetState() const { return m_link.State(); }
  // The login at start (timer 1) was refused; the user was told why.
  bool LoginRefused() const { return m_link.LoginRefused(); }
  // Set at the end of InitDialog: from then on moves and resizes store the
  // window's rectangle (SaveWindowPlacement in MainLayout.h).
  bool IsInitialised() const { return m_initialised; }

  // ---- searching
  // Enter or a search button with the search field's text: the word is saved
  // in the list, and a search runs in the current mode (an empty text: a
  // lexicon search from the dictionary's beginning).
  void StartSearch(const std::string& fieldText) { m_session.StartSearch(fieldText); }
  void SearchLexicon(const std::string& text) { m_session.SearchLexicon(text); }
  void SearchExtended(const std::string& text) { m_session.SearchExtended(text); }
  void SearchMultiWord(const std::string& text) { m_session.SearchMultiWord(text); }
  // Runs `request` through the accessor and shows its reply. False when it
  // did not run or failed (then STATE_OFFLINE with the error shown, and the
  // results on display stay).
  bool Search(const CSearchRequest& request) { return m_session.Search(request); }
  bool RerunCurrentSearch() { return m_session.RerunCurrentSearch(); }
  // The page buttons and keys: the next (previous) page when there is one.
  bool OnNextPage() { return m_session.OnNextPage(); }
  bool OnPrevPage() { return m_session.OnPrevPage(); }
  // The history buttons.
  bool HistoryBack() { return m_session.HistoryBack(); }
  bool HistoryForward() { return m_session.HistoryForward(); }
  // An address the HTML view navigates to: "event:" addresses run their
  // command; false for every other address (which the view refuses too).
  bool FollowHtmlLink(const std::string& url) { return m_session.FollowHtmlLink(url); }
  // A link line of a rich-text page was clicked.
  bool FollowRichLink(const CSearchRequest& request) { return m_session.FollowRichLink(request); }
  void SetSearchMode(int mode) { m_session.SetSearchMode(mode); }
  int GetSearchMode() const { return m_session.Mode(); }
  bool IsBusy() const { return m_link.IsBusy(); }

  // ---- commands
  // The direction tabs: "DE" or "EN"; with `newSearch` the field is emptied
  // and a lexicon search from the dictionary's beginning runs.
  void SetDictionaryLanguage(const std::string& language, bool newSearch);
  // The view switch: 0 rich text, 1 HTML, -1 the other one.
  void SetView(int view);
  // Ctrl+L: German <-> English, stored.
  void ToggleUiLanguage();
  // Message 0x1800: the stored interface language is read again.
  void OnLanguageChanged();
  // Sends user-dictionary changes ("<userword ...>" items) with the request
  // language `language`; with `refresh` the state becomes ready, queued
  // errors are shown and the current search runs again. Empty changes: true
  // without a call.
  bool SendUserChanges(const std::string& changes, const std::string& language, bool refresh) {
    return m_sender.Send(changes, language, refresh);
  }
  // The user-dictionary dialog's changes, with UserDictionaryLanguage().
  bool SendUserDictionaryChanges(const std::string& changes);
  // Message 0x1600 from an import (the add-ons dialog hands its texts here,
  // see UserWordsImport.h): one batch of changes with the language "DE",
  // `moreFollow` set for all but the last. False when the batch failed (the
  // error is shown; the import stops); after the last batch the results are
  // refreshed and, when no batch failed, "Words have been successfully
  // imported" is shown; after a failure, how many of the import's words
  // were stored and how many were not.
  bool OnUserWordsImported(const std::string& changes, bool moreFollow) override {
    return m_sender.OnUserWordsImported(changes, moreFollow);
  }
  // A new import of `items` items: a failure of an earlier one (which
  // stopped before its last batch) does not keep this one from reporting
  // success.
  void OnImportStarting(int items) override { m_sender.OnImportStarting(items); }
  // A modal command (the user-dictionary or settings dialog) runs: while it
  // does, the connection poll and the new-version note wait (the command's
  // own requests, such as SendUserDictionaryChanges, still run).
  void SetBusy(bool busy) { m_link.SetBusy(busy); }
  // The settings dialog was closed: with OK and another interface language
  // the window takes it and tells the other windows; in any case the
  // special-letter switch is read again.
  void OnSettingsClosed(bool ok, const std::string& dialogLanguage);
  // The switch "ReplaceCompTexts" (below the product key, 0 when missing).
  static bool ReplaceUmlautsSetting();
  // Help (F1, Ctrl+H, button 1061): the help file for the interface language.
  void OnHelp();
  // The logo buttons: the product's (1058) or the maker's (1056, 1063) site.
  void OpenProductSite();
  void OpenMakerSite();

  // ---- what the window shows
  const std::string& UiLanguage() const { return m_uiLanguage; }
  // The German texts and templates ("DE"); every other language shows the
  // English ones.
  bool GermanUi() const { return m_uiLanguage == "DE"; }
  // The language the user-dictionary requests name ("EN" for an English or
  // French interface, else "DE"): the servers keep engines for these two.
  std::string UserDictionaryLanguage() const { return m_uiLanguage == "DE" ? "DE" : "EN"; }
  const std::string& DictLanguage() const { return m_dictLanguage; }
  int View() const { return m_pages.View(); }
  int PageSize() const { return m_pages.PageSize(); }
  const std::string& Title() const { return m_title; }
  std::string StatusLine() const { return m_pages.StatusLine(); }
  // The status line as it fits where `fits` says: the search text and the
  // first headword it quotes shortened, the number of results whole.
  std::string FittedStatusLine(const std::function<bool(const std::string&)>& fits) const {
    return m_pages.FittedStatusLine(fits);
  }
  // The main window's rule for the language part of a text (see
  // SelectLanguagePart in DisplayText.h), in the interface language.
  std::string SelectText(std::string_view text) const override {
    return SelectLanguagePart(std::string(text), m_uiLanguage);
  }
  // The string-table text of `id` in the interface language.
  std::string Text(std::uint32_t id) const { return LoadStringForLanguage(id, m_uiLanguage); }
  // Whether the search controls (1030, 1022, 1023, 1062, 1060, 1071, 1072,
  // 1073, 1074) are enabled: in STATE_READY only.
  bool SearchControlsEnabled() const { return m_link.Ready(); }
  bool CanGoBack() const { return SearchControlsEnabled() && m_session.History().CanGoBack(); }
  bool CanGoForward() const { return SearchControlsEnabled() && m_session.History().CanGoForward(); }
  bool PrevPageEnabled() const { return SearchControlsEnabled() && m_pages.PrevPageAvailable(); }
  bool NextPageEnabled() const { return SearchControlsEnabled() && m_pages.NextPageAvailable(); }
  bool UserDictionaryEnabled() const { return SearchControlsEnabled() && m_link.UserDictionaryEnabled(); }
  // The settings button: the workstation edition only.
  bool SettingsEnabled() const { return m_link.Edition() == "EP"; }
  const std::string& Edition() const { return m_link.Edition(); }
  // The direction tab (1031, 1033: "DE"; 1032, 1034: "EN") that is enabled:
  // the one of the other direction.
  bool DirectionTabEnabled(const std::string& language) const { return language != m_dictLanguage; }

  // The HTML view's whole document and its body.
  std::string HtmlPage() const { return ComposeHtmlPage(m_pages.HtmlBody()); }
  const std::string& HtmlBody() const { return m_pages.HtmlBody(); }
  const std::vector<CSearchRequest>& HtmlLinks() const { return m_pages.HtmlLinks(); }
  CRichPageBuilder& RichPages() { return m_pages.RichPages(); }

  const CResultList& Results() const { return m_pages.Results(); }
  const CSearchRequest& CurrentRequest() const { return m_session.CurrentRequest(); }
  const CSearchHistory& History() const { return m_session.History(); }
  const CResultPaging& Paging() const { return m_pages.Paging(); }
  const std::vector<std::string>& SearchWords() const { return m_session.SearchWords(); }
  const CLineStyles& LineStyles() const { return m_pages.LineStyles(); }
  const std::string& LastReply() const { return m_pages.LastReply(); }
  int LexiconResultCount() const { return m_pages.LexiconResultCount(); }
  int ExtendedResultCount() const { return m_pages.ExtendedResultCount(); }

  // ---- layout facts the window tells the model
  // The result area's width (the HTML table's column widths).
  void SetResultAreaWidth(int width) { m_pages.SetResultAreaWidth(width); }
  // The text rectangle of each rich-text page, in pixels.
  void SetRichPageSize(int width, int height) { m_pages.SetRichPageSize(width, height); }
  // The screen's height and vertical resolution (the rich view's page size).
  void SetScreenMetrics(int screenHeight, int dpiY) { m_pages.SetScreenMetrics(screenHeight, dpiY); }
  // Draws the page of results again (after a resize).
  void RenderResults() { m_session.RenderResults(); }

  // The window title for the accessor's names (see the title rule in the
  // .cpp): the application name's part for the interface language, " - " and
  // the dictionary's name for the direction, "Kelmorad" written
  // "KELMORAD" and "3.00" as "5.02".
  static std::string MakeTitle(const std::string& appName, const std::string& dicName,
                               const std::string& uiLanguage, const std::string& dictLanguage);
  // The page size of the rich-text view for a screen and the translation
  // style's height (twips): as many lines as the screen holds, at least 11.
  static int RichPageSize(int screenHeight, int dpiY, int translationTwips) {
    return CResultPages::RichPageSize(screenHeight, dpiY, translationTwips);
  }

 private:
  void ApplyLanguageTexts();
  // IAccessorLinkEvents: the title takes the accessor's names; the first
  // search runs when no results are shown.
  void OnLoginAccepted() override { ApplyLanguageTexts(); }
  void OnLoggedIn() override;
  // ISearchSessionOwner: a history entry's direction, without a search.
  void SwitchDirection(const std::string& language) override { SetDictionaryLanguage(language, false); }
  void ReadUiLanguage();

  IClientMainView& m_viewSink;
  ICOMConnectionDriver& m_accessor;
  const Options m_options;

  // The interface language and the dictionary direction; the parts below
  // read both (declared first, so they outlive the parts).
  std::string m_uiLanguage;
  std::string m_dictLanguage = "DE";
  bool m_initialised = false;
  std::string m_title;

  CAccessorLink m_link;
  CResultPages m_pages;
  CSearchSession m_session;
  CUserWordsSender m_sender;
};
