/*
 * Turns the last reply kept into records and the records into a drawn page with its status line.
 * ReadReply fills the record list through the decoder, and Render hands that list to the builder
 * of the view on display, together with the paging state both steps share. The reply's direction
 * decides whether records replace the list or join it at the head. The page size depends on view,
 * screen and translation style, so a change to one of these works it out again. Render uses the
 * direction and counts that ReadReply left, so a reply must be read before it is drawn.
 */
#include "client/ResultPages.h"

#include <algorithm>
#include <cstdint>

#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include "foundation/PrintfFormat.h"

namespace {

CRegValue CurrentViewValue() { return client::ClientValue("Settings\\", "CurrentView"); }

// The HTML view's placer while a reply is read: it counts rows.
class CRowCounter : public IRecordPlacer {
 public:
  explicit CRowCounter(int limit) : m_limit(limit) {}
  // Refuses the record that reaches the limit: with a page size of 60 the limit is 51, so 50
  // records are placed and the 51st is not.
  bool PlaceRecord(const CResultRecord&) override { return ++m_rows < m_limit; }

 private:
  const int m_limit;
  int m_rows = 0;
};

}  // namespace

// m_decoder is built from the member m_programFolder, not from the moved parameter, which works
// because the class declares that member earlier.
CResultPages::CResultPages(IClientMainView& view, const std::string& uiLanguage, std::string programFolder,
                           std::string exeName, std::string contentKey)
    : m_viewSink(view),
      m_uiLanguage(uiLanguage),
      m_programFolder(std::move(programFolder)),
      m_exeName(std::move(exeName)),
      m_decoder(m_programFolder, std::move(contentKey)) {}

CResultPages::~CResultPages() = default;

// ------------------------------------------------------------------- set-up

void CResultPages::LoadStyles() {
  m_styles.LoadFile(m_programFolder);
  m_rich.SetStyles(m_styles);
  // The page size uses the translation style's height, so the styles must be loaded first.
  UpdatePageSize();
}

void CResultPages::SetLanguages(const std::string& uiLanguage, const std::string& dictLanguage) {
  m_rich.SetLanguages(uiLanguage, dictLanguage);
}

int CResultPages::StoredView() { return static_cast<int>(CurrentViewValue().ReadDWord(0)); }

void CResultPages::SetView(int view) {
  // The layout turns -1 or an unknown value into a real view first, so only a real view is stored
  // and reported.
  view = m_layout.SetView(view);
  CurrentViewValue().WriteBinaryDWord(static_cast<std::uint32_t>(view));
  UpdatePageSize();
  m_viewSink.OnViewChanged(view);
}

void CResultPages::SetScreenMetrics(int screenHeight, int dpiY) {
  m_layout.SetScreenMetrics(screenHeight, dpiY);
  UpdatePageSize();
}

void CResultPages::UpdatePageSize() { m_layout.UpdatePageSize(m_styles.Get(STYLE_TRANSLATION).height); }

// ------------------------------------------------------------------ replies

void CResultPages::PrepareNewSearch(bool fromScratch) {
  m_paging.SetPrevPageFlag(false);
  // Without fromScratch the old records stay, so that a previous page can be added in front of
  // them.
  if (!fromScratch) return;
  m_paging.InvalidatePrevRequest();
  m_results.Clear();
  m_paging.ResetIds();
}

void CResultPages::ReportMissingKey() {
  std::string keyFile;
  if (!m_decoder.TakeMissingKeyReport(keyFile)) return;
  CErrorDialogContent content;
  content.hasTitle = true;
  content.title = Text(client::IDS_ERROR_TITLE);
  FormatPrintfRuntime(Text(client::IDS_KEY_UNREADABLE), content.message, keyFile);
  content.german = m_uiLanguage == "DE";
  m_viewSink.ShowErrorDialog(content);
}

void CResultPages::ReadReply(int searchMode) {
  // Leaving here keeps the records, direction and counts of the reply before.
  if (!m_decoder.SetReply(m_lastReply)) return;
  const CSearchReplyHeader& header = m_decoder.Header();
  m_replyDirection = header.direction;
  // Both counts start at 0 for each readable reply, so a reply without a count, or one from
  // another search mode, leaves no old number behind.
  m_lexiconCount = m_extendedCount = 0;
  if (header.hasResultCount) {
    if (searchMode == MODE_LEXICON) m_lexiconCount = header.resultCount;
    else if (searchMode == MODE_EXTENDED) m_extendedCount = header.resultCount;
  }
  CResultRecord record;
  if (m_replyDirection == "up") {
    // Every record of a forward page is kept; the final drawing decides
    // what the page shows, so nothing needs to be placed now.
    m_results.Clear();
    // The note goes in before the records and so heads the page.
    if (header.hasNote) m_results.AddLast(header.note);
    while (m_decoder.Next(record)) m_results.AddLast(record);
    ReportMissingKey();
    return;
  }
  // A previous page is read backwards: what fits goes to the head.
  m_paging.SetPrevPageFlag(false);
  // Rows are counted only for the HTML view; the rich-text builder judges by the lines it inserts.
  CRowCounter counter(PageSize() - 9);
  const int view = View();
  if (view == VIEW_RICHTEXT) m_rich.StartPage(m_replyDirection);
  while (m_decoder.Next(record)) {
    const bool fits = view == VIEW_RICHTEXT ? m_rich.InsertEntryLines(record)
                      : view == VIEW_HTML   ? counter.PlaceRecord(record)
                                            : true;
    // The record that does not fit is left out and the rest stay unread; the flag keeps the way to
    // them open in PrevPageAvailable.
    if (!fits) {
      m_paging.SetPrevPageFlag(true);
      break;
    }
    // Records arriving as c, b, a end up in the list as a, b, c, ahead of those already there.
    m_results.AddFirst(record);
  }
  // Asked after the loop because the decoder notes undecoded rows only as they are read.
  ReportMissingKey();
}

// ------------------------------------------------------------------ drawing

void CResultPages::Render(const CPageSettings& search) {
  // Works on a copy, so the caller's settings keep their own result count and direction.
  CPageSettings settings = search;
  settings.resultCount = PageSize();
  settings.replyDirection = m_replyDirection;
  if (View() == VIEW_RICHTEXT) {
    m_rich.SetResultCount(PageSize());
    m_rich.Render(m_results, settings, m_paging);
  } else if (View() == VIEW_HTML) {
    CHtmlPageBuilder::Options options;
    options.areaWidth = m_layout.AreaWidth();
    options.uiLanguage = m_uiLanguage;
    options.exeName = m_exeName;
    m_html.Build(m_results, settings, options, m_paging);
  } else {
    // Without a view nothing was drawn, so the window is not told and the status line stays as it
    // was.
    return;
  }
  m_viewSink.OnPageRendered();
  UpdateStatusLine(settings);
}

bool CResultPages::PrevPageAvailable() const {
  if (!m_paging.PrevRequest().IsValid()) return false;
  // In the rich-text view a valid request is enough; the HTML view also needs the flag set when a
  // backward read stopped early.
  return View() != VIEW_HTML || m_paging.PrevPageFlag();
}

bool CResultPages::NextPageAvailable() const {
  return m_paging.NextPageFlag() && m_paging.NextRequest().IsValid();
}

std::string CResultPages::Text(std::uint32_t id) const { return client::ClientText(id, m_uiLanguage); }

void CResultPages::UpdateStatusLine(const CPageSettings& search) {
  const std::string& headword = m_paging.FirstHeadword();
  // The format, its quoted texts and its number.
  std::string format;
  std::vector<std::string> texts;
  int number = 0;
  if (search.searchMode == MODE_LEXICON) {
    if (headword.empty()) {
      format = Text(client::IDS_STATUS_LEXICON_START);
    } else {
      format = Text(client::IDS_STATUS_LEXICON_FROM);
      texts = {headword};
    }
  } else if (search.searchMode == MODE_EXTENDED) {
    // With an empty pattern the format stays empty, and so an empty line replaces the old status.
    if (!search.likePattern.empty()) {
      format = Text(m_extendedCount <= 200 ? client::IDS_STATUS_EXTENDED : client::IDS_STATUS_EXTENDED_MORE);
      texts = {search.likePattern, headword};
      // The number shown stops at 200: a count of 350 picks the other text and still shows 200.
      number = std::min(m_extendedCount, 200);
    }
  } else {
    // A page of notes alone (nothing found) names the words searched for.
    format = Text(client::IDS_STATUS_MULTIWORD);
    texts = {headword.empty() ? search.multiWordText : headword};
  }
  m_statusLine.Set(std::move(format), std::move(texts), number);
  m_viewSink.OnStatusChanged();
}

std::string CResultPages::FittedStatusLine(const std::function<bool(const std::string&)>& fits) const {
  return m_statusLine.Fitted(fits);
}
