// The HTML view's page: rows, links, paging requests, escaping, and the
// page as a text document shows it.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <map>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include "client/HtmlResultView.h"
#include "client/ResultPaging.h"
#include "platform/text/Cp1252.h"

namespace {

// Builds result pages in memory from hand-made records and compares the markup, the link requests
// and the paging state they leave. Records are packed into a CResultList, Page::Build passes that
// list with its settings to the builder, and the builder keeps the body in itself and writes the
// next and previous requests into the CResultPaging of the same Page. That paging state outlives a
// build, so two builds on one Page act like a user turning pages. Some tests also load the
// composed page into a QTextDocument to see what its HTML parser makes of the markup.
CResultList List(const std::vector<CResultRecord>& records) {
  CResultList list;
  for (const CResultRecord& r : records) list.AddLast(r);
  return list;
}

// The word goes into both word fields, so an expected paging request such as the one for "w40"
// reads the same whichever field it was taken from. A non-empty relation turns the translations of
// the record into links.
CResultRecord Dict(int id, const std::string& word, const std::string& translation = "t",
                   const std::string& relation = "") {
  return {std::to_string(id), word, word, relation, translation};
}

// The id stays a string because fourteen digits such as 20120304123456 do not fit a 32-bit int,
// which Dict takes. The relation is empty, so the translation is expected as plain text.
CResultRecord User(const std::string& id, const std::string& word, const std::string& translation = "t") {
  return {id, word, word, "", translation};
}

// Paging is a member rather than a local of Build, since a later build reads what the earlier one
// left: the second page of a test gets its way back from it.
struct Page {
  CResultPaging paging;
  CHtmlPageBuilder builder;
  void Build(const CResultList& list, CPageSettings settings = {}, std::string ui = "DE") {
    CHtmlPageBuilder::Options options;
    options.uiLanguage = ui;
    builder.Build(list, settings, options, paging);
  }
};

TEST(HtmlView, ThreeRecordPage) {
  Page page;
  CPageSettings settings;
  settings.resultCount = 60;
  // Sixty results leave room for more than three rows, so no next page is due. The records cover a
  // gender mark, a user entry and a relation; the third alone yields links, GP as link0 and
  // general practitioner as link1.
  page.Build(List({Dict(25, "Haus {gn}g", "house|home"), User("20120304123456", "Haus", "my house"),
                   Dict(26, "Hausarzt", "GP|general practitioner", "Abk. abbr.")}),
             settings);
  const std::string links =
      "<table align=\"center\" width=\"100%\" border=\"0\" class=\"links\" style=\"table-layout:fixed\" "
      "cellpadding=\"2\" cellspacing=\"0\">\r\n<tr>\r\n\t<td width=\"345\" class=\"links\" align=\"left\">     <a "
      "href=\"event:back\"><img src=\"res://Kelmorad/GIF/back.gif\" border=\"0\"></a>\r\n</td>\r\n\t<td width=\"20\" class=\"links\">&nbsp;</td>\r\n\t<td width=\"345\" class=\"links\" "
      "align=\"right\">       <img src=\"res://Kelmorad/GIF/forward_disabled.gif\" border=\"0\">\r\n</td>\r\n</tr>\r\n"
      "</table>\r\n";
  const std::string table =
      "<table align=\"center\" width=\"100%\" border=\"0\" class=\"outer\" style=\"table-layout:fixed\" "
      "cellpadding=\"2\" cellspacing=\"0\">\r\n<tr>\r\n\t<th width=\"345\" align=\"center\">Deutsch</td>\r\n\t<th "
      "width=\"20\">&nbsp;</td>\r\n\t<th width=\"345\" align=\"center\">Englisch</td>\r\n</tr>\r\n"
      "<tr class=\"firstRow\">\r\n<td>Haus <span class=\"gender\">n</span></td>\r\n<td>&nbsp;</td>\r\n"
      "<td>house<br>home<br></td>\r\n</tr>\r\n"
      "<tr class=\"secondRow\">\r\n<td><span class=\"userword\">Haus</span></td>\r\n<td>&nbsp;</td>\r\n"
      "<td>my house<br></td>\r\n</tr>\r\n"
      "<tr class=\"firstRow\">\r\n<td>Hausarzt</td>\r\n<td>&nbsp;</td>\r\n<td><span class=\"relation\">Abk. "
      "abbr.</span><br><a href=\"event:link0\">GP</a><br><a href=\"event:link1\">general practitioner</a><br></td>\r\n"
      "</tr>\r\n</table>\r\n";
  EXPECT_EQ(page.builder.Body(), links + table + links);
  ASSERT_EQ(page.builder.LinkRequests().size(), 2u);
  EXPECT_EQ(page.builder.LinkRequests()[1],
            CSearchRequest("DE", "general practitioner", "", "up", "0", "", 60, REQUEST_LINK));
  // No next page; the previous page starts at the first entry shown.
  EXPECT_FALSE(page.paging.NextPageFlag());
  EXPECT_EQ(page.paging.PrevRequest(), CSearchRequest("DE", "Haus {gn}g", "", "down", "25", "20120304123456", 60,
                                                      REQUEST_PAGE));
  EXPECT_EQ(page.paging.FirstHeadword(), "Haus");
}

// A page of 50 asked for, built from 45 entries w1 ... w45 (ids 101 ...).
void BuildFullPage(Page& page) {
  std::vector<CResultRecord> records;
  for (int i = 1; i <= 45; ++i) records.push_back(Dict(100 + i, "w" + std::to_string(i)));
  CPageSettings settings;
  settings.resultCount = 50;
  page.Build(List(records), settings);
}

TEST(HtmlView, APageShowsTheResultCountLessTenRowsAndLinksTheNext) {
  Page page;
  BuildFullPage(page);
  // Fifty less ten gives 40 rows; the five records left over tell the builder that a next page
  // exists. The next request starts from the last row shown, w40 with id 100 + 40 = 140, and not
  // from the last record received.
  EXPECT_EQ(page.builder.RowCount(), 40);
  EXPECT_TRUE(page.paging.NextPageFlag());
  EXPECT_EQ(page.paging.NextRequest(), CSearchRequest("DE", "w40", "", "up", "140", "", 50, REQUEST_PAGE));
  EXPECT_NE(page.builder.Body().find("<a href=\"event:forward\">"), std::string::npos);
  EXPECT_EQ(page.builder.Body().find("w41"), std::string::npos);
}

TEST(HtmlView, APageOfUserEntriesOnlyCarriesThePreviousPagesLastDictionaryId) {
  Page page;
  CPageSettings settings;
  settings.resultCount = 12;  // two rows a page
  page.Build(List({Dict(7, "a"), Dict(8, "b"), Dict(9, "c")}), settings);
  EXPECT_EQ(page.paging.NextRequest().GetStartId(), "8");
  // Two rows fit, so u1 and u2 are shown and the page holds no dictionary entry. Its next request
  // keeps the 8 from the first build; taking the 9 of the entry left out would skip that entry.
  page.Build(List({User("20120304123456", "u1"), User("20120304123457", "u2"), User("20120304123458", "u3"),
                   Dict(9, "c")}),
             settings);
  EXPECT_EQ(page.paging.NextRequest().GetStartId(), "8");
  EXPECT_EQ(page.paging.NextRequest().GetUserStartId(), "20120304123457");
}

TEST(HtmlView, DescriptionRowsNotesAndEmptyLines) {
  Page page;
  CPageSettings settings;
  settings.searchMode = 2;
  settings.multiWordText = "alt haus";
  // The first record is a note in three languages, of which EN picks the second. The second has a
  // relation, so Maus becomes a link. In the third, the empty part between the two bars ends the
  // translation, so "ignored" is dropped while "old" stays.
  page.Build(List({{"9990000", "Meinten Sie|Did you mean|Vouliez-vous", "", "", ""},
                   {"9999999", "M\xE4use", "", "Plural von - plural of", "Maus"},
                   Dict(3, "alt", "old||ignored")}),
             settings, "EN");
  const std::string& body = page.builder.Body();
  EXPECT_NE(body.find("<span class=\"description\">Did you mean</span>"), std::string::npos);
  EXPECT_NE(body.find("<span class=\"relation\">Plural von - plural of</span><br><a href=\"event:link0\">Maus</a>"),
            std::string::npos);
  EXPECT_NE(body.find("<td>old<br></td>"), std::string::npos);
  EXPECT_EQ(body.find("ignored"), std::string::npos);
  EXPECT_EQ(page.builder.RowCount(), 3);
  // The description row keeps the row style: the note is the first "firstRow".
  EXPECT_NE(body.find("<tr class=\"firstRow\">\r\n<td>M\xE4use"), std::string::npos);
  // Multi-word paging: no previous page from the first note.
  EXPECT_FALSE(page.paging.PrevRequest().IsValid());
}

TEST(HtmlView, NoResults) {
  Page page;
  page.Build(CResultList());
  EXPECT_EQ(page.builder.Body(), "Keine Ergebnisse");
  EXPECT_FALSE(page.paging.NextRequest().IsValid());
  EXPECT_FALSE(page.paging.PrevRequest().IsValid());
}

// Every anchor and image of a document as the widget sees it.
void CollectLinks(const QTextDocument& doc, std::vector<std::string>& hrefs, std::vector<std::string>& images) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      // A picture inside a link is one fragment with both formats, so the two tests are
      // independent and such a fragment lands in both lists.
      if (f.isAnchor()) hrefs.push_back(f.anchorHref().toStdString());
      if (f.isImageFormat()) images.push_back(f.toImageFormat().name().toStdString());
    }
  }
}

TEST(HtmlView, TextsFromServerAndUsersNeverBecomeMarkupOrLinks) {
  Page page;
  page.Build(List({{"1", "<img src=\"http://evil/x.gif\" onerror=\"alert(1)\">", "W", "\"><script>alert(2)</script>",
                    "<a href=\"http://evil/\">click</a>|javascript:alert(3)"},
                   {"2", "Abk", "W", "Abk. abbr.", "<a href=\"file:///etc/passwd\">x</a>"},
                   {"20120304123456", "<b>bold</b>", "W", "", "</td></tr></table><table><tr><td>"}}));
  const std::string& body = page.builder.Body();
  // These are openings of raw tags. The same texts may appear with their brackets escaped, which
  // the last check of the test asks for by finding the image tag in the plain text.
  for (const char* forbidden : {"<img src=\"http", "<script", "<a href=\"http", "<a href=\"file", "<b>bold"}) {
    EXPECT_EQ(body.find(forbidden), std::string::npos) << forbidden;
  }
  QTextDocument doc;
  // The page is built in Cp1252, so it must be converted before fromUtf8 reads it; otherwise
  // umlauts would come out as broken characters.
  doc.setHtml(QString::fromUtf8(platform::Cp1252ToUtf8(ComposeHtmlPage(body))));
  std::vector<std::string> hrefs, images;
  CollectLinks(doc, hrefs, images);
  for (const std::string& h : hrefs) EXPECT_EQ(h.rfind("event:", 0), 0u) << h;
  for (const std::string& i : images) EXPECT_EQ(i.rfind("res://Kelmorad/GIF/", 0), 0u) << i;
  EXPECT_NE(doc.toPlainText().toStdString().find("<img src=\"http://evil/x.gif\""), std::string::npos);
}

// The paging links hold their picture and nothing else: no blank beside it
// that the link's underline would show.
TEST(HtmlView, ThePagingLinksAreTheirPicturesAlone) {
  Page page;
  BuildFullPage(page);
  BuildFullPage(page);  // the second page links back and on
  ASSERT_TRUE(page.paging.PrevPageFlag() && page.paging.NextPageFlag());
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(platform::Cp1252ToUtf8(ComposeHtmlPage(page.builder.Body()))));
  std::map<std::string, int> pictures;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString href = fragment.charFormat().anchorHref();
      if (!href.startsWith(QStringLiteral("event:back")) && !href.startsWith(QStringLiteral("event:forward"))) continue;
      EXPECT_TRUE(fragment.charFormat().isImageFormat()) << href.toStdString() << ": \""
                                                          << fragment.text().toStdString() << "\"";
      // A picture is one character in a text document, so adding up fragment lengths counts
      // pictures even where Qt joins neighbours of the same format into one fragment.
      if (fragment.charFormat().isImageFormat()) pictures[href.toStdString()] += fragment.length();
    }
  }
  // Both links, above and below the results, one picture each.
  EXPECT_EQ(pictures, (std::map<std::string, int>{{"event:back", 2}, {"event:forward", 2}}));
}

TEST(HtmlView, TheTemplateAndAComposedPage) {
  const std::string& tpl = HtmlPageTemplate();
  ASSERT_FALSE(tpl.empty());
  EXPECT_NE(tpl.find("<title>Kelmorad 2006</title>"), std::string::npos);
  EXPECT_NE(tpl.find("charset=iso-8859-1"), std::string::npos);
  EXPECT_NE(tpl.find("span.userword { font-weight: bold; color: #800000; }"), std::string::npos);
  Page page;
  page.Build(List({Dict(1, "a", "b"), Dict(2, "c", "d")}));
  const std::string html = ComposeHtmlPage(page.builder.Body());
  EXPECT_NE(html.find("<style type=\"text/css\">"), std::string::npos);
  EXPECT_EQ(html.find("No results"), std::string::npos);  // the start page's body is replaced
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(platform::Cp1252ToUtf8(html)));
  int tables = 0, threeColumns = 0;
  // The upper link bar, the results and the lower link bar are separate tables directly under the
  // root frame, hence three. A table nested in another would not be visited and the count would
  // fall short.
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
      ++tables;
      if (table->columns() == 3) ++threeColumns;
    }
  }
  EXPECT_EQ(tables, 3);
  EXPECT_EQ(threeColumns, 3);
}

}  // namespace
