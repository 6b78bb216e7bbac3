/*
 * Turns result records into formatted lines on two text pages. The builder receives records one at
 * a time from the paging walk, splits them into lines, and moves from the first page to the second
 * when a line does not fit. A page writes each line into its document, interpreting the brace
 * codes on the way, then measures the document and removes the line if it is too tall. Marks taken
 * before a record let the builder undo all its lines on both pages.
 */
#include "client/RichResultView.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "client/ClientStrings.h"
#include "client/DisplayText.h"
#include "foundation/TextHelpers.h"
#include "platform/ui/UiText.h"

namespace {

constexpr std::uint32_t kMarkedColor = 0xDD1F36;

// Red sits in the low byte and blue in the third: 0xDD1F36 becomes red 54, green 31, blue 221.
QColor ToQColor(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// Carriage returns are dropped, so "\r\n" reaches the document as a single line break.
QString ToQString(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') clean += c;
  }
  return platform::ToQString(clean);
}

// The format in force while a line is written, with what the brace codes
// need to undo themselves.
struct MarkupState {
  struct Saved {
    QTextCharFormat format;
    int bold, italic, underline;
    std::uint32_t base;
  };
  QTextCharFormat format;
  // Counts kept beside the format. "{g" changes the format without touching them, so "}g" can read
  // from them whether bold or italic was on before.
  int bold = 0, italic = 0, underline = 0;
  std::vector<std::uint32_t> colors;
  std::uint32_t base = 0;
  // The foreground of the format as a number, kept so that "{g" and "{x" can push it on the colour
  // stack.
  std::uint32_t color = 0;
  std::vector<Saved> saved;

  void SetColor(std::uint32_t c) {
    color = c;
    format.setForeground(ToQColor(c));
  }
  void Bold(bool on) {
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    bold += on ? 1 : -1;
  }
  void Italic(bool on) {
    format.setFontItalic(on);
    italic += on ? 1 : -1;
  }
  void Underline(bool on) {
    format.setFontUnderline(on);
    underline += on ? 1 : -1;
  }
};

// Applies one brace code to the state. A closing digit undoes the most recently opened style
// whatever the digit says, so styles have to close in the reverse order of opening. Letters
// without a case here change nothing.
void ApplyMarkup(MarkupState& s, char brace, char code, const std::map<int, CLineStyle>& styles) {
  const bool open = brace == '{';
  if (code >= '0' && code <= '9') {
    if (open) {
      const auto it = styles.find(code - '0');
      if (it == styles.end()) return;
      // Saved before the style's own values go in. In a bold line the count is 1, and a style that
      // is not bold lowers it to 0, so a "}g" inside the style does not switch bold back on.
      s.saved.push_back({s.format, s.bold, s.italic, s.underline, s.base});
      const CLineStyle& style = it->second;
      s.Bold(style.bold);
      s.Italic(style.italic);
      s.Underline(style.underline);
      s.base = style.color;
      s.SetColor(style.color);
      // Heights are in twips, 20 to a point: 200 gives 10 points.
      s.format.setFontPointSize(style.height / 20.0);
    } else if (!s.saved.empty()) {
      // The counts go back with the format, so a later "}g" sees the line's own bold and italic.
      const MarkupState::Saved saved = s.saved.back();
      s.saved.pop_back();
      s.format = saved.format;
      s.bold = saved.bold;
      s.italic = saved.italic;
      s.underline = saved.underline;
      s.base = saved.base;
      const QColor c = saved.format.foreground().color();
      // Rebuilds the number with red in the low byte, the reverse of ToQColor: 54 + 31 * 256 + 221
      // * 65536 is 0xDD1F36 again.
      s.color = static_cast<std::uint32_t>(c.red() + c.green() * 256 + c.blue() * 65536);
    }
    return;
  }
  switch (code) {
    case 'b': s.Bold(open); break;
    case 'i': s.Italic(open); break;
    case 'u': s.Underline(open); break;
    case 'g':
      if (open) {
        s.colors.push_back(s.color);
        s.SetColor(0);
        // Set directly on the format and not through Bold and Italic, which would alter the counts
        // that "}g" needs.
        s.format.setFontWeight(QFont::Normal);
        s.format.setFontItalic(true);
      } else {
        if (!s.colors.empty()) {
          s.SetColor(s.colors.back());
          s.colors.pop_back();
        }
        if (s.italic <= 0) s.format.setFontItalic(false);
        if (s.bold > 0) s.format.setFontWeight(QFont::Bold);
      }
      break;
    case 'x':
      if (open) {
        s.colors.push_back(s.color);
        s.SetColor(kMarkedColor);
      } else if (!s.colors.empty()) {
        s.SetColor(s.colors.back());
        s.colors.pop_back();
      } else {
        // With no colour left on the stack, the colour of the line or of the open style applies.
        s.SetColor(s.base);
      }
      break;
    default: break;
  }
}

// The line's own spellings of the gender markers and blanks before style codes.
void PrepareLineMarkup(std::string& text) {
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      {" {1", "{1 "},     {" {2", "{2 "},       {" {3", "{3 "},       {"[n]", "{2n}2"},     {"[m]", "{2m}2"},
      {"[f]", "{2f}2"},   {"[npl]", "{2npl}2"}, {"[mpl]", "{2mpl}2"}, {"[fpl]", "{2fpl}2"}};
  // The pairs run in table order. " {1" becomes "{1 ", which moves the blank inside the style.
  // "Haus [n]" becomes "Haus {2n}2" and keeps its blank outside, because the blank rules have
  // already run by then.
  for (const auto& [from, to] : kForms) ReplaceAll(text, from, to);
}

}  // namespace

// ------------------------------------------------------------ CRichTextPage

CRichTextPage::CRichTextPage() {
  m_document.setDocumentMargin(0);
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(0.5);  // 10 twips, the pages' default; every line sets its own height
  m_document.setDefaultFont(font);
  m_document.setTextWidth(m_width);
}

void CRichTextPage::SetTextSize(int width, int height) {
  // At least 1, since QTextDocument takes a text width of -1 as no wrapping at all.
  m_width = width > 0 ? width : 1;
  m_height = height > 0 ? height : 1;
  m_document.setTextWidth(m_width);
}

void CRichTextPage::SetStyle(int digit, const CLineStyle& style) { m_styles[digit] = style; }

// Styles, size and languages stay, so a cleared page can be filled again at once.
void CRichTextPage::Clear() {
  m_document.clear();
  m_links.clear();
}

QTextCharFormat CRichTextPage::LineFormat(const CLineStyle& style) const {
  QTextCharFormat f;
  f.setFontFamilies({QStringLiteral("Arial")});
  f.setFontPointSize(style.height / 20.0);
  f.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(style.italic);
  f.setFontUnderline(style.underline);
  f.setForeground(ToQColor(style.color));
  return f;
}

// Writes the line in pieces, one insertion for each stretch between brace codes. The reported
// range ends before the closing block, so the line break is not part of a link.
void CRichTextPage::WriteLine(std::string text, const CLineStyle& style, int position, int& start, int& end) {
  MarkupState s;
  s.format = LineFormat(style);
  s.bold = style.bold ? 1 : 0;
  s.italic = style.italic ? 1 : 0;
  s.underline = style.underline ? 1 : 0;
  // The line's colour lies at the bottom of the stack, so a "}x" without its "{x" falls back to
  // it.
  s.colors.push_back(style.color);
  s.base = style.color;
  s.color = style.color;
  PrepareLineMarkup(text);

  QTextCursor cursor(&m_document);
  cursor.setPosition(position);
  start = cursor.position();
  for (;;) {
    const std::size_t p = text.find_first_of("{}");
    if (p == std::string::npos) break;
    if (p > 0) cursor.insertText(ToQString(std::string_view(text).substr(0, p)), s.format);
    // Each code takes two characters, known or not, so neither the brace nor its letter is shown.
    // For "{bHaus}b" the loop switches bold on, inserts "Haus", and switches bold off. A brace at
    // the very end is passed with '\0', which matches no code.
    ApplyMarkup(s, text[p], p + 1 < text.size() ? text[p + 1] : '\0', m_styles);
    text.erase(0, std::min(text.size(), p + 2));
  }
  if (!text.empty()) cursor.insertText(ToQString(text), s.format);
  end = cursor.position();
  // Ends the line. At the top of the page this pushes the older text down; at the end it leaves an
  // empty block where the next line will go.
  cursor.insertBlock(QTextBlockFormat(), s.format);
}

// The line is written first and measured afterwards, because its height after wrapping is known
// only from the layout. The link is recorded only once the line is certain to stay.
bool CRichTextPage::AppendLine(const std::string& text, const CLineStyle& style, const CSearchRequest& link) {
  const Mark mark = GetMark();
  int start = 0, end = 0;
  WriteLine(text, style, mark.characters, start, end);
  if (IsOverflowing()) {
    TruncateTo(mark);
    return false;
  }
  if (link.IsValid()) m_links.push_back({start, end, link});
  return true;
}

bool CRichTextPage::InsertLineAtTop(const std::string& text, const CLineStyle& style) {
  const int before = GetMark().characters;
  int start = 0, end = 0;
  WriteLine(text, style, 0, start, end);
  // Taken from the document's length, so the line break counts too: "Haus" adds 5 positions, and
  // every link moves by 5.
  const int inserted = GetMark().characters - before;
  if (IsOverflowing()) {
    QTextCursor cursor(&m_document);
    cursor.setPosition(0);
    cursor.setPosition(inserted, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return false;
  }
  for (Link& l : m_links) {
    l.start += inserted;
    l.end += inserted;
  }
  return true;
}

bool CRichTextPage::IsOverflowing() const {
  // A text exactly as tall as the page still fits.
  return m_document.documentLayout()->documentSize().height() > m_height;
}

const CSearchRequest* CRichTextPage::LinkAt(int position) const {
  for (const Link& l : m_links) {
    if (position >= l.start && position < l.end) return &l.request;
  }
  return nullptr;
}

std::string CRichTextPage::PlainText() const {
  return platform::FromQString(m_document.toPlainText());
}

CRichTextPage::Mark CRichTextPage::GetMark() const {
  // QTextCursor wants a non-const document, but here it only reads the end position.
  QTextCursor cursor(const_cast<QTextDocument*>(&m_document));
  cursor.movePosition(QTextCursor::End);
  return {cursor.position(), m_links.size()};
}

// The mark must come from this page, with nothing inserted above it since. Links are added in line
// order, so cutting the list to its old length drops just those of the removed lines.
void CRichTextPage::TruncateTo(const Mark& mark) {
  QTextCursor cursor(&m_document);
  cursor.setPosition(mark.characters);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  if (m_links.size() > mark.links) m_links.resize(mark.links);
}

// --------------------------------------------------------- CRichPageBuilder

CRichPageBuilder::CRichPageBuilder() { SetStyles(m_styles); }

void CRichPageBuilder::SetStyles(const CLineStyles& styles) {
  m_styles = styles;
  // The position in this table plus one is the digit, so STYLE_GBUS answers to 1 and
  // STYLE_ABBREVIATION to 4.
  constexpr LineStyleIndex kDigits[] = {STYLE_GBUS, STYLE_MFN, STYLE_OBS, STYLE_ABBREVIATION};
  for (CRichTextPage& page : m_pages) {
    for (int d = 0; d < 4; ++d) page.SetStyle(d + 1, m_styles.Get(kDigits[d]));
  }
}

void CRichPageBuilder::SetLanguages(const std::string& uiLanguage, const std::string& dictLanguage) {
  m_uiLanguage = uiLanguage;
  m_dictLanguage = dictLanguage;
  for (CRichTextPage& page : m_pages) {
    page.SetUiLanguage(uiLanguage);
    page.SetDictionaryLanguage(dictLanguage);
  }
}

void CRichPageBuilder::SetPageSize(int width, int height) {
  for (CRichTextPage& page : m_pages) page.SetTextSize(width, height);
}

void CRichPageBuilder::StartPage(const std::string& direction) {
  m_pages[0].Clear();
  m_pages[1].Clear();
  m_current = direction == "up" ? 0 : 1;
}

// Moves on from the first page to the second but never back, which keeps the lines in order. The
// switch remains even when the line fails on the second page too, so AddEntryLines has to restore
// m_current.
bool CRichPageBuilder::AppendStyledLine(std::string text, LineStyleIndex style, const CSearchRequest& link) {
  ConvertMarkersForDisplay(text);
  if (m_pages[m_current].AppendLine(text, m_styles.Get(style), link)) return true;
  if (m_current != 0) return false;
  m_current = 1;
  return m_pages[1].AppendLine(text, m_styles.Get(style), link);
}

// The mirror of AppendStyledLine: it begins on the second page and moves to the first when that
// one is full.
bool CRichPageBuilder::InsertStyledLine(const std::string& text, LineStyleIndex style) {
  if (m_pages[m_current].InsertLineAtTop(text, m_styles.Get(style))) return true;
  if (m_current != 1) return false;
  m_current = 0;
  return m_pages[0].InsertLineAtTop(text, m_styles.Get(style));
}

// The result is ignored on purpose of layout: a record whose separator no longer fits still counts
// as shown, and the separator does not open the second page.
void CRichPageBuilder::AppendSeparator() {
  m_pages[m_current].AppendLine("\n", m_styles.Get(STYLE_SEPARATOR));
}

bool CRichPageBuilder::AddEntryLines(const CResultRecord& r) {
  // A record is shown whole or not at all: what it wrote before a line that
  // does not fit is taken out again.
  const CRichTextPage::Mark marks[2] = {m_pages[0].GetMark(), m_pages[1].GetMark()};
  // A record may start on the first page and run over to the second, so undoing it needs both
  // marks and the page that was current.
  const int current = m_current;
  const auto rollback = [&] {
    m_pages[0].TruncateTo(marks[0]);
    m_pages[1].TruncateTo(marks[1]);
    m_current = current;
    return false;
  };
  if (IsDescriptionId(r.id)) {
    if (!AppendStyledLine("\n", STYLE_RESULTDESCRIPTION) ||
        !AppendStyledLine(SelectLanguagePart(r.word, m_uiLanguage), STYLE_RESULTDESCRIPTION)) {
      return rollback();
    }
    AppendSeparator();
    return true;
  }
  if (!AppendStyledLine(r.word, IsUserEntryId(r.id) ? STYLE_USERWORD : STYLE_WORD)) return rollback();
  // When the relation holds both "Abk" and "abb", it is not shown and each translation line
  // becomes a link that searches for its own text.
  bool link = r.relation.find("Abk") != std::string::npos && r.relation.find("abb") != std::string::npos;
  if (r.id == kNoExactMatchId) {
    // Also keeps the general relation line below from writing the relation a second time.
    link = true;
    AppendStyledLine(r.relation, STYLE_RELATION);
  }
  if (!r.relation.empty() && !link && !AppendStyledLine(r.relation, STYLE_RELATION)) return rollback();
  std::size_t from = 0;
  for (;;) {
    // Each '|' starts a new line: "Haus|Heim" gives two, and an empty translation gives one empty
    // line.
    const std::size_t bar = r.translation.find('|', from);
    const std::string line = r.translation.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    const bool fits =
        link ? AppendStyledLine(line, STYLE_LINK,
                                CSearchRequest(m_dictLanguage, line, "", "up", "0", "", m_resultCount, REQUEST_LINK))
             : AppendStyledLine(line, STYLE_TRANSLATION);
    if (!fits) return rollback();
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  AppendSeparator();
  return true;
}

// Each line goes in at the top, so the record is written from its last line to its first and reads
// separator, word, relation, translations. Lines already inserted stay when a later one does not
// fit.
bool CRichPageBuilder::InsertEntryLines(const CResultRecord& r) {
  const bool link = r.relation.find("Abk") != std::string::npos && r.relation.find("abb") != std::string::npos;
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = r.translation.find('|', from);
    lines.push_back(r.translation.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!InsertStyledLine(*it, link ? STYLE_LINK : STYLE_TRANSLATION)) return false;
  }
  if (!r.relation.empty() && !link && !InsertStyledLine(r.relation, STYLE_RELATION)) return false;
  if (!InsertStyledLine(r.word, STYLE_WORD)) return false;
  return InsertStyledLine("\n", STYLE_SEPARATOR);
}

// The paging is reset before anything else, so an empty list, which returns without a walk, leaves
// both page requests invalid.
void CRichPageBuilder::Render(const CResultList& list, const CPageSettings& settings, CResultPaging& paging) {
  paging.StartPage();
  StartPage("up");
  if (list.Empty()) {
    const std::string text = client::ClientText(client::IDS_NO_RESULTS, m_uiLanguage);
    for (CRichTextPage& page : m_pages) page.AppendLine(text, m_styles.Get(STYLE_WORD));
    return;
  }
  paging.WalkPage(list, settings, *this);
}

std::string CopyCommandText(const std::string& uiLanguage) {
  return client::ClientText(client::IDS_MENU_COPY, uiLanguage == "DE" ? "DE" : "EN");
}
