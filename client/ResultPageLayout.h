#pragma once
// CResultPageLayout: the view the results are shown in (VIEW_RICHTEXT or
// VIEW_HTML, none at first) and how many results its page asks for: 60 in
// the HTML view, as many as the screen holds in the rich-text view
// (RichPageSize), 100 before a view is chosen. It also keeps the result
// area's width, which the HTML table's columns are made for.
class CResultPageLayout {
 public:
  // Chooses the view: 0 rich text, 1 HTML, -1 the other one, anything else
  // the rich text. Gives the view chosen; the page size follows at the next
  // UpdatePageSize.
  int SetView(int view);
  int View() const { return m_view; }

  // The screen's height and vertical resolution (the rich view's page size).
  void SetScreenMetrics(int screenHeight, int dpiY);
  void SetAreaWidth(int width) { m_areaWidth = width; }
  int AreaWidth() const { return m_areaWidth; }

  // Works out the page size for the view, the screen and the translation
  // style's height (twips).
  void UpdatePageSize(int translationTwips);
  int PageSize() const { return m_pageSize; }

  // The page size of the rich-text view for a screen and the translation
  // style's height (twips): as many lines as the screen holds, at least 11.
  static int RichPageSize(int screenHeight, int dpiY, int translationTwips);

 private:
  int m_view = -1;
  int m_pageSize = 100;
  int m_areaWidth = 790;
  int m_screenHeight = 800;
  int m_dpiY = 96;
};
