// The rich-text view's pages: the brace markup, lines that do not fit, the
// flow from the first page into the second, links, and a page of results.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextFragment>

#include "client/ClientStrings.h"
#include "client/RichResultView.h"
#include "platform/text/Cp1252.h"

namespace {

// The fragments of a page: text and the format it shows in.
struct TextRun {
  // The text is held in CP1252 again, so a test can compare it with the same byte strings it gave
  // to the page.
  std::string text;
  bool bold, italic, underline;
  QColor color;
};

// Walks the document block by block and collects the fragments, each a stretch of characters in
// one format. "Haus {gn}g tail" in a bold line therefore gives the runs "Haus ", "n" and " tail",
// and a space belongs to the run whose format it has.
std::vector<TextRun> Runs(const CRichTextPage& page) {
  std::vector<TextRun> runs;
  for (QTextBlock block = page.Document().begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      // Weights above Bold count as bold too.
      runs.push_back({platform::Utf8To1252(it.fragment().text().toStdString()), f.fontWeight() >= QFont::Bold,
                      f.fontItalic(), f.fontUnderline(), f.foreground().color()});
    }
  }
  return runs;
}

// The text must equal a whole run, spaces included, and the first match wins. The pointer leads
// into `runs`, so the vector has to outlive it; nullptr when no run matches.
const TextRun* Find(const std::vector<TextRun>& runs, const std::string& text) {
  for (const TextRun& r : runs) {
    if (r.text == text) return &r;
  }
  return nullptr;
}

// Only boldness, italics and colour differ between the styles of these tests. The colour has red
// in its low byte, so 0x0000FF is red and 0x00FF00 green.
CLineStyle Style(bool bold, bool italic, std::uint32_t color = 0) { return {200, bold, italic, false, color}; }

// Gives each test a page with room for all its lines and with the styles 1 and 2 set. Styles
// belong to a page: a test that makes a page of its own starts without them and sets those it
// needs.
class RichView : public ::testing::Test {
 protected:
  void SetUp() override {
    client::RegisterClientStrings();
    page.SetTextSize(400, 1000);
    page.SetStyle(1, Style(true, false, 0x808080));
    page.SetStyle(2, Style(false, true));
  }
  CRichTextPage page;
};

// The marked "n" takes the look of style 2, italic, not bold and black, and nothing of the bold
// red line around it. Behind the marker the line's own style must return in full.
TEST_F(RichView, GenderMarkerInsideABoldLineEndsBold) {
  ASSERT_TRUE(page.AppendLine("Haus {gn}g tail", Style(true, false, 0x0000FF)));
  const auto runs = Runs(page);
  const TextRun* n = Find(runs, "n");
  const TextRun* tail = Find(runs, " tail");
  ASSERT_TRUE(n && tail);
  EXPECT_FALSE(n->bold);
  EXPECT_TRUE(n->italic);
  EXPECT_EQ(n->color, QColor(0, 0, 0));
  EXPECT_TRUE(tail->bold);
  EXPECT_FALSE(tail->italic);
  EXPECT_EQ(tail->color, QColor(255, 0, 0));  // the line's colour again (red in the low byte)
}

TEST_F(RichView, AStyleDigitGivesBackTheLinesOwnBoldness) {
  // A bold region style inside a plain line must not leave the line bold
  // after a later gender marker.
  ASSERT_TRUE(page.AppendLine("x {1GB}1 {gm}g y", Style(false, false)));
  // The page puts a space before the text of a known style digit, inside the styled run, so the
  // run to look for is " GB" and not "GB".
  const auto runs = Runs(page);
  const TextRun* gb = Find(runs, " GB");
  const TextRun* y = Find(runs, " y");
  ASSERT_TRUE(gb && y);
  EXPECT_TRUE(gb->bold);
  EXPECT_FALSE(y->bold);
  EXPECT_FALSE(y->italic);
}

TEST_F(RichView, UnknownDigitsMarkedPartsAndGenderForms) {
  // No style 7 is set, so both markers vanish and "b" stays in the line's own format, without the
  // extra space that a known digit brings. PlainText ends each line with a line break.
  ASSERT_TRUE(page.AppendLine("a{7b}7c", Style(false, false)));
  EXPECT_EQ(page.PlainText(), "abc\n");
  for (const TextRun& r : Runs(page)) EXPECT_FALSE(r.bold) << r.text;

  // A part in {x}x has a fixed colour that overrides the line's green; the green must be back for
  // the text after it.
  CRichTextPage marked;
  marked.SetTextSize(400, 1000);
  ASSERT_TRUE(marked.AppendLine("p {xq}x r", Style(false, false, 0x00FF00)));
  const auto runs = Runs(marked);
  EXPECT_EQ(Find(runs, "q")->color, QColor(0x36, 0x1F, 0xDD));
  EXPECT_EQ(Find(runs, " r")->color, QColor(0, 255, 0));

  CRichTextPage gender;
  gender.SetTextSize(400, 1000);
  gender.SetStyle(2, Style(false, true));
  // A gender in square brackets is shown like one in {g}g: the brackets go and the letter takes
  // style 2.
  ASSERT_TRUE(gender.AppendLine("Haus [n]", Style(true, false)));
  EXPECT_EQ(gender.PlainText(), "Haus n\n");
  // The temporary vector lives to the end of the full expression, long enough to read the flag
  // through the pointer.
  EXPECT_TRUE(Find(Runs(gender), "n")->italic);
}

TEST_F(RichView, ALineThatDoesNotFitIsTakenOutAgain) {
  CRichTextPage small;
  small.SetTextSize(300, 60);
  int lines = 0;
  while (small.AppendLine("line " + std::to_string(lines), Style(false, false))) ++lines;
  EXPECT_GE(lines, 2);
  EXPECT_FALSE(small.IsOverflowing());
  const std::string text = small.PlainText();
  EXPECT_EQ(text.find("line " + std::to_string(lines)), std::string::npos);
  EXPECT_NE(text.find("line " + std::to_string(lines - 1)), std::string::npos);
  // At the top the same: nothing is left of the refused line.
  EXPECT_FALSE(small.InsertLineAtTop("top", Style(false, false)));
  EXPECT_EQ(small.PlainText(), text);
}

// The fields are id, shown word, search word, relation and translation; `word` serves for both
// words. Bars in the translation separate parts that the page shows on lines of their own.
CResultRecord Record(const std::string& id, const std::string& word, const std::string& translation,
                     const std::string& relation = "") {
  return {id, word, word, relation, translation};
}

TEST(RichPages, RecordsFlowIntoTheSecondPageAndAWholeRecordIsRefused) {
  client::RegisterClientStrings();
  CRichPageBuilder pages;
  // Pages this low fill up after a few records, so the loop reaches both the second page and the
  // refusal.
  pages.SetPageSize(300, 120);
  pages.StartPage("up");
  int placed = 0;
  bool secondUsed = false;
  for (;; ++placed) {
    // Both texts are taken before each attempt, because a refused record must leave the two pages
    // exactly as they were.
    const std::string first = pages.FirstPage().PlainText(), second = pages.SecondPage().PlainText();
    if (!pages.AddEntryLines(Record(std::to_string(placed + 1), "word" + std::to_string(placed), "one|two|three"))) {
      // Nothing of the refused record stays on either page.
      EXPECT_EQ(pages.FirstPage().PlainText(), first);
      EXPECT_EQ(pages.SecondPage().PlainText(), second);
      break;
    }
    if (!pages.SecondPage().PlainText().empty()) secondUsed = true;
    // The second page only takes lines once the first is full.
    if (!secondUsed) {
      EXPECT_TRUE(pages.SecondPage().PlainText().empty());
    }
    // Ends the test if no record is ever refused; without a bound the loop would not stop.
    ASSERT_LT(placed, 100);
  }
  EXPECT_TRUE(secondUsed);
  EXPECT_GE(placed, 2);
}

TEST(RichPages, LinkLinesCarryTheirFollowUpSearch) {
  client::RegisterClientStrings();
  CRichPageBuilder pages;
  // The second language is the one the link requests carry, as the "EN" in the expected request
  // below shows.
  pages.SetLanguages("DE", "EN");
  pages.SetResultCount(50);
  pages.SetPageSize(400, 1000);
  pages.StartPage("up");
  ASSERT_TRUE(pages.AddEntryLines(Record("5", "AG", "{uAktiengesellschaft}u|public company", "Abk. abbr.")));
  ASSERT_TRUE(pages.AddEntryLines(Record("9999999", "M\xE4use", "Maus", "Plural von - plural of")));
  const CRichTextPage& page = pages.FirstPage();
  const std::string text = page.PlainText();
  // The abbreviation's relation is not shown; the note's is.
  EXPECT_EQ(text.find("Abk. abbr."), std::string::npos);
  EXPECT_NE(text.find("Plural von - plural of"), std::string::npos);
  // Two links come from the two translation parts of "AG" and one from the note's "Maus". The size
  // is asserted first because the lines below index into the list.
  ASSERT_EQ(page.Links().size(), 3u);
  // The request is put together from the builder's settings: "EN" from SetLanguages, "up" from
  // StartPage and 50 from SetResultCount. The word has lost its {u}u markers.
  EXPECT_EQ(page.Links()[0].request,
            CSearchRequest("EN", "Aktiengesellschaft", "", "up", "0", "", 50, REQUEST_LINK));
  // A position in the document, two characters into "public company"; LinkAt finds the link whose
  // range covers it.
  const int inside = page.Links()[1].start + 2;
  ASSERT_NE(page.LinkAt(inside), nullptr);
  EXPECT_EQ(page.LinkAt(inside)->GetSearchWord(), "public company");
  EXPECT_EQ(page.LinkAt(0), nullptr);  // the headword is no link
  EXPECT_EQ(page.Links()[2].request.GetSearchWord(), "Maus");
}

// Going back fills the second page first, and each inserted record lands above the ones already
// there. The caller therefore hands over the records last to first, here "2" and then "1", to have
// them read in order.
TEST(RichPages, PreviousPagesAreInsertedAtTheTopInReadingOrder) {
  client::RegisterClientStrings();
  CRichPageBuilder pages;
  pages.SetPageSize(400, 1000);
  pages.StartPage("down");
  ASSERT_TRUE(pages.InsertEntryLines(Record("2", "second", "b1|b2", "rel")));
  ASSERT_TRUE(pages.InsertEntryLines(Record("1", "first", "a1")));
  EXPECT_TRUE(pages.FirstPage().PlainText().empty());
  // Two empty lines stand before each headword; the relation, if there is one, comes between the
  // headword and the translations.
  EXPECT_EQ(pages.SecondPage().PlainText(), "\n\nfirst\na1\n\n\nsecond\nrel\nb1\nb2\n");
}

// An interface language without texts of its own, here FR, falls back to English. That holds for
// the description row as well: its word carries one text per language between bars, and FR gets
// the second, not the third.
TEST(RichPages, EmptyListAndDescriptionRowsByLanguage) {
  client::RegisterClientStrings();
  for (const auto& [ui, expected, description] :
       {std::tuple{"DE", "Keine Ergebnisse", "Meinten Sie"}, std::tuple{"EN", "No results", "Did you mean"},
        std::tuple{"FR", "No results", "Did you mean"}}) {
    CRichPageBuilder pages;
    pages.SetLanguages(ui, "DE");
    pages.SetPageSize(400, 1000);
    CResultPaging paging;
    pages.Render(CResultList(), CPageSettings(), paging);
    // The message for an empty list goes onto both pages, not just the first.
    EXPECT_EQ(pages.FirstPage().PlainText(), std::string(expected) + "\n") << ui;
    EXPECT_EQ(pages.SecondPage().PlainText(), std::string(expected) + "\n") << ui;
    CResultList list;
    list.AddLast(Record("9990001", "Meinten Sie|Did you mean|Vouliez-vous", ""));
    pages.Render(list, CPageSettings(), paging);
    EXPECT_NE(pages.FirstPage().PlainText().find(description), std::string::npos) << ui;
  }
  EXPECT_EQ(CopyCommandText("DE"), "Kopieren (Strg+C)");
  EXPECT_EQ(CopyCommandText("EN"), "Copy (Ctrl+C)");
  EXPECT_EQ(CopyCommandText("FR"), "Copy (Ctrl+C)");
}

}  // namespace
