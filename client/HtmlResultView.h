#pragma once
// The HTML result view's page: the template TABLEVIEW.HTM (carried as the
// resource ":/kelmorad/tableview.htm": style sheet and the start page) and
// the body every search reply puts into it, a results table framed by two
// tables of paging links. Links use the view's own scheme "event:":
//   event:back      the previous page      event:forward   the next page
//   event:linkN     the follow-up search N of the page (0-based)
// Every text from the dictionary, a user entry or the server is HTML-escaped
// before it enters the page, so it shows as text and never becomes markup or
// a link; the only links of a page are its "event:" links.
#include <string>
#include <string_view>
#include <vector>

#include "client/ResultPaging.h"

// The page template's text (Windows-1252); empty when the resource is missing.
const std::string& HtmlPageTemplate();
// The template with its body replaced by `body`: the whole document a
// browser widget shows.
std::string ComposeHtmlPage(std::string_view body);

// The body text of a page with no results (in every interface language).
inline constexpr const char* kHtmlNoResults = "Keine Ergebnisse";

// Builds the body of one page; it is the HTML view's placer in the walk.
class CHtmlPageBuilder : public IRecordPlacer {
 public:
  struct Options {
    int areaWidth = 790;            // the result area's width in pixels
    std::string uiLanguage = "DE";  // headings and language parts
    std::string exeName = "Kelmorad";  // host of the "res://" image addresses
  };

  // Walks `list` with `paging` (StartPage first) and builds the page. An empty
  // list gives the "Keine Ergebnisse" page without links or page requests.
  void Build(const CResultList& list, const CPageSettings& settings, const Options& options, CResultPaging& paging);

  // The page body (links table, results table, links table).
  const std::string& Body() const { return m_body; }
  // The follow-up searches of the page, by link number.
  const std::vector<CSearchRequest>& LinkRequests() const { return m_links; }
  // Rows shown (description rows included).
  int RowCount() const { return m_rows; }

  bool PlaceRecord(const CResultRecord& record) override;

 private:
  std::string m_body;
  std::string m_rowsHtml;
  std::vector<CSearchRequest> m_links;
  int m_rows = 0;
  int m_limit = 0;
  bool m_firstRowStyle = true;
  std::string m_dictLanguage;
  int m_resultCount = 0;
  std::string m_uiLanguage;
};

// What an "event:" address asks for.
struct CEventLink {
  enum Kind { NONE, BACK, FORWARD, LINK } kind = NONE;
  int index = -1;  // LINK: the link number
};
// Reads an address of the HTML view: "event:" (exact case) followed by
// "back", "forward" or "link" and a decimal number (blanks before it are
// skipped; "%20" counts as a blank). LINK only for 0 <= N < `linkCount`;
// anything else, and every other address, is NONE.
CEventLink ParseEventLink(std::string_view url, std::size_t linkCount);
