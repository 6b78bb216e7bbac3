// The display markers, language parts of server texts, error documents and
// the HTML view's "event:" addresses.
#include <gtest/gtest.h>

#include "client/DisplayText.h"
#include "client/HtmlResultView.h"

namespace {

TEST(DisplayText, MarkersForDisplay) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"house {bGB}b", "house {1GB}1"},
      {"Haus [n]", "Haus {2[n]}2"},
      {"Weib [npl] {bobs.}b", "Weib {2[npl]}2 {3obs.}3"},
      // The unit forms after the unit span's "/" up to the next marker, the blank kept outside.
      {"Kilometer pro Stunde {u}u/km/h {bGB}b", "Kilometer pro Stunde {u}u/{4km/h}4 {1GB}1"},
      {"{fAG}f company", "{4AG}4 company"},
      {"a/b without unit span", "a/b without unit span"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    ConvertMarkersForDisplay(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(DisplayText, MarkersToHtmlEscapeTheTextFirst) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"house {bGB}b", "house <span class=\"usgb\">GB</span>"},
      {"Haus [n]", "Haus <span class=\"mfn\">[n]</span>"},
      {"{uA}u|{bB}b {iC}i", "<u>A</u><br><b>B</b> <i>C</i>"},
      {"{gm}g {xmark}x", "<span class=\"gender\">m</span> <span class=\"marked\">mark</span>"},
      // Markup typed into a user word stays text.
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"<a href=\"http://x\">x</a> & co", "&lt;a href=&quot;http://x&quot;&gt;x&lt;/a&gt; &amp; co"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    ConvertMarkersToHtml(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(DisplayText, StripMarkersForTheStatusLine) {
  std::string text = "{uHaus}u {gn}g {bGB}b {xa}x";
  StripDisplayMarkers(text);
  // The region marker goes first without its blank (the listed order).
  EXPECT_EQ(text, "Haus  a");
}

TEST(DisplayText, SelectLanguagePart) {
  const struct {
    const char* text;
    const char* ui;
    const char* out;
  } cases[] = {
      {"<xml><error>a|b</error><errorno>3</errorno></xml>", "DE", "a"},
      {"<xml><error>a|b</error><errorno>3</errorno></xml>", "EN", "b"},
      {"<xml><error>a|b</error></xml>", "FR", "b"},
      {"x", "DE", "undefinierter Fehler x"},
      {"x", "", "undefinierter Fehler x"},
      {"x", "EN", "undefined error x"},
      {"a|b|c", "FR", "b"},
      {"a|b|c", "DE", "a"},
      {"Ja|Yes", "EN", "Yes"},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectLanguagePart(c.text, c.ui), c.out) << c.text << " " << c.ui;
}

TEST(DisplayText, ErrorNumbersAndMessages) {
  EXPECT_EQ(GetErrorNumber("<xml><error>a|b</error><errorno>770</errorno></xml>"), 770);
  EXPECT_EQ(GetErrorNumber("<xml><error>a|b</error></xml>"), 0);
  EXPECT_EQ(GetErrorNumber("plain text"), 0);
  // A number beyond the int range is no other number: never 0, the "no error".
  EXPECT_EQ(GetErrorNumber("<xml><errorno>4294967296</errorno></xml>"), INT32_MAX);
  EXPECT_EQ(GetErrorNumber("<xml><errorno>-4294967296</errorno></xml>"), -INT32_MAX);
  const std::string two = "<xml><error>a|b</error></xml><xml><error>c|d</error></xml>junk";
  EXPECT_EQ(SplitErrorMessages(two),
            (std::vector<std::string>{"<xml><error>a|b</error></xml>", "<xml><error>c|d</error></xml>"}));
  EXPECT_EQ(SplitErrorMessages("plain"), std::vector<std::string>{"plain"});
  // A cut-off document is still shown.
  EXPECT_EQ(SplitErrorMessages("<xml><error>a"), std::vector<std::string>{"<xml><error>a"});
}

// A status line too long for its room: the texts it quotes lose their ends,
// the longest first, and what follows them (the number of results) stays.
TEST(DisplayText, ALineQuotingTextsFitsByShorteningThem) {
  const auto compose = [](const std::vector<std::string>& t) {
    return "Suche nach '" + t[0] + "', ab '" + t[1] + "', 57 Ergebnis(se)";
  };
  const std::string full = compose({"*versicherungs*", "Versicherungsaufsicht"});
  const struct {
    std::size_t room;  // characters
    std::string line;
  } cases[] = {
      {full.size(), full},
      {full.size() - 1, "Suche nach '*versicherungs*', ab 'Versicherungsaufsic\x85', 57 Ergebnis(se)"},
      // Both shortened once the headword is no longer the longer one.
      {full.size() - 8, "Suche nach '*versicherung\x85', ab 'Versicherungs\x85', 57 Ergebnis(se)"},
      // Nothing fits: every text down to the ellipsis, the count still whole.
      {10, "Suche nach '\x85', ab '\x85', 57 Ergebnis(se)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitQuotingLine({"*versicherungs*", "Versicherungsaufsicht"}, compose,
                             [&](const std::string& line) { return line.size() <= c.room; }),
              c.line)
        << c.room;
  }
  // A line that quotes nothing stays as it is.
  EXPECT_EQ(FitQuotingLine({}, [](const std::vector<std::string>&) { return std::string("Lexikon"); },
                           [](const std::string&) { return false; }),
            "Lexikon");
}

TEST(DisplayText, ColumnHeadings) {
  EXPECT_EQ(SourceLanguageName("DE", "DE") + "/" + TargetLanguageName("DE", "DE"), "Deutsch/Englisch");
  EXPECT_EQ(SourceLanguageName("DE", "EN") + "/" + TargetLanguageName("DE", "EN"), "German/English");
  EXPECT_EQ(SourceLanguageName("EN", "DE") + "/" + TargetLanguageName("EN", "DE"), "Englisch/Deutsch");
  EXPECT_EQ(SourceLanguageName("EN", "FR") + "/" + TargetLanguageName("EN", "FR"), "English/German");
}

TEST(DisplayText, IdKinds) {
  EXPECT_TRUE(IsUserEntryId("12345678901"));
  EXPECT_FALSE(IsUserEntryId("1234567890"));
  EXPECT_TRUE(IsDescriptionId("9990000"));
  EXPECT_TRUE(IsDescriptionId("9990099"));
  EXPECT_FALSE(IsDescriptionId("9990100"));
  EXPECT_FALSE(IsDescriptionId("9999999"));
}

TEST(EventLink, Addresses) {
  const struct {
    const char* url;
    CEventLink::Kind kind;
    int index;
  } cases[] = {
      {"event:back", CEventLink::BACK, -1},
      {"event:forward", CEventLink::FORWARD, -1},
      {"event:link0", CEventLink::LINK, 0},
      {"event:link2", CEventLink::LINK, 2},
      {"event:link%202", CEventLink::LINK, 2},
      {"event:link 2", CEventLink::LINK, 2},
      {"event:link3", CEventLink::NONE, -1},   // three links: 0 to 2
      {"event:link99999999999999999999", CEventLink::NONE, -1},
      {"event:link-1", CEventLink::NONE, -1},
      {"event:foo", CEventLink::NONE, -1},
      {"EVENT:back", CEventLink::NONE, -1},
      {"http://example.org/", CEventLink::NONE, -1},
      {"javascript:alert(1)", CEventLink::NONE, -1},
  };
  for (const auto& c : cases) {
    const CEventLink link = ParseEventLink(c.url, 3);
    EXPECT_EQ(link.kind, c.kind) << c.url;
    EXPECT_EQ(link.index, c.index) << c.url;
  }
}

}  // namespace
