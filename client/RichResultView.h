#pragma once
// The rich-text result view's content: two pages side by side, filled like
// the pages of an open book (the second takes over when the first is full).
// Each page is a QTextDocument that a text widget shows as it stands
// (QTextEdit::setDocument); this file decides what goes on it.
//
// A line is written in a line style (CLineStyle) and carries a small markup
// of brace codes interpreted while it is written:
//   {0-9 ... }0-9   a style digit of the page (1 "gbus", 2 "mfn", 3 "obs",
//                   4 "abbreviation"); an unknown digit changes nothing
//   {b }b  {i }i  {u }u   bold, italic, underline
//   {g ... }g       a gender marker: black italic
//   {x ... }x       a marked part: blue (0xDD1F36, red in the low byte)
// A line that does not fit below the lines before it is taken out again.
// Lines that are links (follow-up searches) keep their character range and
// request; the widget asks LinkAt for the position under the mouse.
#include <QTextCharFormat>
#include <QTextDocument>
#include <map>
#include <string>
#include <vector>

#include "client/LineStyles.h"
#include "client/ResultPaging.h"
#include "client/SearchRequest.h"

class CRichTextPage {
 public:
  struct Link {
    int start = 0;  // character range [start, end) of the line in the document
    int end = 0;
    CSearchRequest request;
  };

  // An empty page; the document's default font is "Arial" and its margin 0
  // (the widget adds the page's insets).
  CRichTextPage();
  CRichTextPage(const CRichTextPage&) = delete;
  CRichTextPage& operator=(const CRichTextPage&) = delete;

  // The size of the text rectangle in pixels: lines wrap at `width` and the
  // page is full at `height`.
  void SetTextSize(int width, int height);
  int TextHeight() const { return m_height; }
  // Inserts or replaces the style of a digit (0-9).
  void SetStyle(int digit, const CLineStyle& style);
  // The interface language ("DE" picks the German copy command) and the
  // dictionary direction, kept for the widget.
  void SetUiLanguage(const std::string& language) { m_uiLanguage = language; }
  void SetDictionaryLanguage(const std::string& language) { m_dictLanguage = language; }
  const std::string& UiLanguage() const { return m_uiLanguage; }
  const std::string& DictionaryLanguage() const { return m_dictLanguage; }

  // Empties the page and its links.
  void Clear();
  // Writes `text` (Windows-1252, with markup) as a new line at the end in
  // `style`; false when it does not fit (the line is taken out again). A
  // valid `link` makes the line a link.
  bool AppendLine(const std::string& text, const CLineStyle& style, const CSearchRequest& link = {});
  // The same at the top of the page; records no link.
  bool InsertLineAtTop(const std::string& text, const CLineStyle& style);
  // Whether the text reaches below the page's height.
  bool IsOverflowing() const;

  // The link at a character position; null when there is none.
  const CSearchRequest* LinkAt(int position) const;
  const std::vector<Link>& Links() const { return m_links; }

  // The page as plain text (Windows-1252), lines separated by "\n".
  std::string PlainText() const;
  QTextDocument& Document() { return m_document; }
  const QTextDocument& Document() const { return m_document; }

  // A mark of the page's current end, and the way back to it (a record that
  // did not fit is taken out as a whole).
  struct Mark {
    int characters = 0;
    std::size_t links = 0;
  };
  Mark GetMark() const;
  void TruncateTo(const Mark& mark);

 private:
  // Writes the line at `position` (0 or the end); returns the character
  // range written.
  void WriteLine(std::string text, const CLineStyle& style, int position, int& start, int& end);
  QTextCharFormat LineFormat(const CLineStyle& style) const;

  QTextDocument m_document;
  std::map<int, CLineStyle> m_styles;
  std::vector<Link> m_links;
  int m_width = 300;
  int m_height = 400;
  std::string m_uiLanguage = "DE";
  std::string m_dictLanguage = "DE";
};

// The two pages of the view, the lines of result records and the final
// drawing of a page of results; the view's placer in the walk of
// CResultPaging.
class CRichPageBuilder : public IRecordPlacer {
 public:
  CRichPageBuilder();

  CRichTextPage& FirstPage() { return m_pages[0]; }
  CRichTextPage& SecondPage() { return m_pages[1]; }
  const CRichTextPage& FirstPage() const { return m_pages[0]; }
  const CRichTextPage& SecondPage() const { return m_pages[1]; }

  // Line styles, the dictionary direction (for follow-up searches), the page
  // size (result count of follow-up searches) and the interface language.
  void SetStyles(const CLineStyles& styles);
  void SetLanguages(const std::string& uiLanguage, const std::string& dictLanguage);
  void SetResultCount(int count) { m_resultCount = count; }
  // The text rectangle of each page in pixels.
  void SetPageSize(int width, int height);

  // Clears both pages; lines go to the first page ("up") or, for a previous
  // page ("down"), to the second.
  void StartPage(const std::string& direction);
  // The lines of one record at the end of the pages; false when the pages
  // are full (what the record had written is taken out again).
  bool AddEntryLines(const CResultRecord& record);
  // The lines of one record at the top of the pages, for a previous page
  // read backwards; false when the pages are full.
  bool InsertEntryLines(const CResultRecord& record);
  // Draws the page of results from the first record of `list`, with the
  // page requests of `paging`; "No results" on each page for an empty list.
  void Render(const CResultList& list, const CPageSettings& settings, CResultPaging& paging);

  bool PlaceRecord(const CResultRecord& record) override { return AddEntryLines(record); }

 private:
  bool AppendStyledLine(std::string text, LineStyleIndex style, const CSearchRequest& link = {});
  bool InsertStyledLine(const std::string& text, LineStyleIndex style);
  void AppendSeparator();

  CRichTextPage m_pages[2];
  int m_current = 0;
  CLineStyles m_styles;
  std::string m_uiLanguage = "DE";
  std::string m_dictLanguage = "DE";
  int m_resultCount = 100;
};

// Text of the copy command of a page's context menu in `uiLanguage`.
std::string CopyCommandText(const std::string& uiLanguage);
