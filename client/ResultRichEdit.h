#pragma once
// CResultRichEdit: one page of the rich-text result view (controls 1027 and
// 1028), a read-only text widget that shows a CRichTextPage's document as it
// stands (the page decides the lines; the widget only shows them and reacts
// to the mouse):
//   - over a link line the cursor is the hand and the line's follow-up
//     search becomes the page's current request;
//   - a left click on a link posts the message WM_RICH_LINK (0x1810) with
//     the page's control id to the owner window, which runs the request
//     taken at the click (CClickedRequest), after the mouse message;
//   - a right click offers the copy command in the page's interface language
//     ("Kopieren (Strg+C)" for German, "Copy (Ctrl+C)" otherwise).
// The page's text stands at the widget's top-left corner; its width and
// height are the page's text size, so what the page measured is what shows.
#include <QTextEdit>

#include "client/RichResultView.h"
#include "client/SearchRequest.h"

class CResultRichEdit : public QTextEdit {
 public:
  // A link of a page was clicked; wParam: the page's control id.
  static constexpr std::uint32_t WM_RICH_LINK = 0x1810;

  explicit CResultRichEdit(QWidget* parent = nullptr);
  ~CResultRichEdit() override;
  CResultRichEdit(const CResultRichEdit&) = delete;
  CResultRichEdit& operator=(const CResultRichEdit&) = delete;

  // Shows `page` (not owned; it must outlive the widget or be replaced by
  // null, which shows an empty page).
  void SetPage(CRichTextPage* page);
  CRichTextPage* Page() const { return m_page; }
  // The text width the page wraps at (the widget's width).
  void SetTextWidth(int width);

  // The link under the mouse (not valid when none).
  const CSearchRequest& GetCurrentRequest() const { return m_current; }
  // The link of the last click (not valid when the click was not on one).
  const CSearchRequest& ClickedRequest() const { return m_clicked; }
  // The link at a point of the widget's viewport; null when there is none.
  const CSearchRequest* LinkAtPoint(const QPoint& point) const;
  // The copy command's text (Windows-1252) for the page's language.
  std::string CopyCommand() const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CRichTextPage* m_page = nullptr;
  QTextDocument* m_empty = nullptr;  // shown without a page
  CSearchRequest m_current;
  CSearchRequest m_clicked;
};
