#pragma once
// CResultPages: the pages of results the main window shows. It owns the
// records of the reply on display (CResultList) and the reply's text with
// its reader (CReplyDecoder), the walk over them with its page requests
// (CResultPaging), the HTML page and the two rich-text pages built from
// them, the line styles, the view on display with its page size and the
// layout facts the pages are drawn for (CResultPageLayout), and the status
// line under them (CStatusLine).
//
// CClientMainModel owns one CResultPages and gives it the window
// (IClientMainView, told when a page was drawn, the view switched or the
// status line changed) and its interface language; both must outlive it.
// The search session hands it each reply (KeepReply, ReadReply) and has it
// draw the page for the search the page belongs to (Render).
//
// Registry: the view on display is stored as the client's
// "Settings\CurrentView" (see ClientRegistry.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientMainView.h"
#include "client/DisplayText.h"
#include "client/HtmlResultView.h"
#include "client/LineStyles.h"
#include "client/ReplyDecoder.h"
#include "client/ResultList.h"
#include "client/ResultPageLayout.h"
#include "client/ResultPaging.h"
#include "client/RichResultView.h"
#include "client/SearchReply.h"
#include "client/SearchRequest.h"
#include "client/StatusLine.h"

class CResultPages {
 public:
  // `programFolder` holds Kelmorad.xml (the line styles) and the key file;
  // `exeName` is the host of the HTML page's image addresses; `contentKey`
  // deciphers the entry texts (empty: read from the key file in the program
  // folder, else in the accessor's folder "../Server"). No view is on
  // display until SetView.
  CResultPages(IClientMainView& view, const std::string& uiLanguage, std::string programFolder, std::string exeName,
               std::string contentKey);
  CResultPages(const CResultPages&) = delete;
  CResultPages& operator=(const CResultPages&) = delete;
  ~CResultPages();

  // ---- set-up
  // Reads the line styles from Kelmorad.xml and renews the page size.
  void LoadStyles();
  // The interface language and the dictionary direction of the rich-text
  // pages (their texts and follow-up searches).
  void SetLanguages(const std::string& uiLanguage, const std::string& dictLanguage);
  // The view as stored (0, the rich-text view, when none is); SetView
  // mends any other value.
  static int StoredView();
  // Switches to `view`: 0 rich text, 1 HTML, -1 the other one, anything else
  // the rich text; stores it, renews the page size and tells the window. The
  // caller draws the page again.
  void SetView(int view);
  // The result area's width (the HTML table's column widths).
  void SetResultAreaWidth(int width) { m_layout.SetAreaWidth(width); }
  // The text rectangle of each rich-text page, in pixels.
  void SetRichPageSize(int width, int height) { m_rich.SetPageSize(width, height); }
  // The screen's height and vertical resolution (the rich view's page size).
  void SetScreenMetrics(int screenHeight, int dpiY);

  // ---- a new search and its reply
  // What every new search does to the pages: no previous page;
  // `fromScratch` (lexicon and multi-word searches) also drops the records,
  // the previous-page request and the page's ids.
  void PrepareNewSearch(bool fromScratch);
  // Drops the no-exact-match note before a search runs.
  void DropNoExactMatchNote() { m_results.RemoveFirstWithId(kNoExactMatchId); }
  // The page commands manage the previous-page flag (see CResultPaging).
  void SetPrevPageFlag(bool on) { m_paging.SetPrevPageFlag(on); }
  // Keeps the accessor's reply ("book" form) as the last reply.
  void KeepReply(std::string reply) { m_lastReply = std::move(reply); }
  // Reads the last reply of a search in `searchMode` into the records: a
  // forward page replaces them; a previous page, read backwards, goes to the
  // head as far as the view's page holds it. A reply that cannot be read
  // changes nothing.
  void ReadReply(int searchMode);
  // Draws the page of results in the view on display for the search
  // `search` (its page size and reply direction are the pages' own), tells
  // the window and renews the status line. Nothing without a view.
  void Render(const CPageSettings& search);

  // ---- what the window shows
  int View() const { return m_layout.View(); }
  // The results asked for a page: 60 in the HTML view, as many as the screen
  // holds in the rich-text view (RichPageSize), 100 before a view is chosen.
  int PageSize() const { return m_layout.PageSize(); }
  // The page requests exist (the window's buttons also need STATE_READY);
  // the HTML view offers a previous page only when the reply left records
  // out.
  bool PrevPageAvailable() const;
  bool NextPageAvailable() const;
  const std::string& StatusLine() const { return m_statusLine.Text(); }
  // The status line as it fits where `fits` says (see FitQuotingLine): the
  // texts it quotes shortened, the number of results whole.
  std::string FittedStatusLine(const std::function<bool(const std::string&)>& fits) const;
  const std::string& HtmlBody() const { return m_html.Body(); }
  const std::vector<CSearchRequest>& HtmlLinks() const { return m_html.LinkRequests(); }
  CRichPageBuilder& RichPages() { return m_rich; }
  const CResultList& Results() const { return m_results; }
  const CResultPaging& Paging() const { return m_paging; }
  const CLineStyles& LineStyles() const { return m_styles; }
  const std::string& LastReply() const { return m_lastReply; }
  // The result count of the last reply of a lexicon (extended) search.
  int LexiconResultCount() const { return m_lexiconCount; }
  int ExtendedResultCount() const { return m_extendedCount; }

  // The page size of the rich-text view for a screen and the translation
  // style's height (twips): as many lines as the screen holds, at least 11.
  static int RichPageSize(int screenHeight, int dpiY, int translationTwips) {
    return CResultPageLayout::RichPageSize(screenHeight, dpiY, translationTwips);
  }

 private:
  void UpdatePageSize();
  void UpdateStatusLine(const CPageSettings& search);
  // Tells the user once that the dictionaries cannot be decoded: which key
  // file and what to do.
  void ReportMissingKey();
  std::string Text(std::uint32_t id) const;

  IClientMainView& m_viewSink;
  const std::string& m_uiLanguage;
  const std::string m_programFolder;
  const std::string m_exeName;

  CResultList m_results;
  CResultPaging m_paging;
  CHtmlPageBuilder m_html;
  CRichPageBuilder m_rich;
  CLineStyles m_styles;
  CReplyDecoder m_decoder;
  std::string m_lastReply;
  std::string m_replyDirection = "up";
  int m_lexiconCount = 0;
  int m_extendedCount = 0;
  CStatusLine m_statusLine;
  CResultPageLayout m_layout;
};
