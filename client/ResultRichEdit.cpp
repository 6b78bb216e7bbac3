/*
 * Displays the document of a CRichTextPage and turns mouse positions into the links of that page.
 * Mouse moves and left presses both look up the link through LinkAtPoint and keep a copy of its
 * request, so the stored requests do not depend on the page's link list. A press on a valid link
 * also posts a message to the window. An empty document of the widget's own stands in when there
 * is no page.
 */
#include "client/ResultRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiText.h"

CResultRichEdit::CResultRichEdit(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // In this mode the value given to setLineWrapColumnOrWidth counts pixels, which SetTextWidth
  // relies on.
  setLineWrapMode(QTextEdit::FixedPixelWidth);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Without tracking, moves arrive only while a button is held, and the hand cursor would not
  // follow the links.
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::ArrowCursor);
  m_empty = new QTextDocument(this);
  setDocument(m_empty);
}

CResultRichEdit::~CResultRichEdit() {
  // The page's document is the page's own: the widget lets go of it first.
  setDocument(m_empty);
}

// Both stored requests are reset because they were copied from links of the page shown before.
void CResultRichEdit::SetPage(CRichTextPage* page) {
  m_page = page;
  m_current = CSearchRequest();
  m_clicked = CSearchRequest();
  setDocument(page != nullptr ? &page->Document() : m_empty);
}

void CResultRichEdit::SetTextWidth(int width) { setLineWrapColumnOrWidth(width > 0 ? width : 1); }

// Takes viewport coordinates and adds the scroll offsets: with the view scrolled down by 40, a
// point at y 10 is looked up at y 50. The result points into the page's link list, so copy it
// before the page changes.
const CSearchRequest* CResultRichEdit::LinkAtPoint(const QPoint& point) const {
  if (m_page == nullptr) return nullptr;
  const QPointF inDocument(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
  // An exact hit only: the blank beside a short line is no link.
  const int position = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
  if (position < 0) return nullptr;
  return m_page->LinkAt(position);
}

std::string CResultRichEdit::CopyCommand() const {
  return CopyCommandText(m_page != nullptr ? m_page->UiLanguage() : std::string("EN"));
}

void CResultRichEdit::mouseMoveEvent(QMouseEvent* event) {
  const CSearchRequest* link = LinkAtPoint(event->position().toPoint());
  m_current = link != nullptr ? *link : CSearchRequest();
  viewport()->setCursor(link != nullptr ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QTextEdit::mouseMoveEvent(event);
}

void CResultRichEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The request is taken now: a mouse move before the message is handled
    // must not change which search runs.
    const CSearchRequest* link = LinkAtPoint(event->position().toPoint());
    m_clicked = link != nullptr ? *link : CSearchRequest();
    if (m_clicked.IsValid()) {
      platform::PostWindowMessage(window(), WM_RICH_LINK, static_cast<std::uintptr_t>(platform::GetDlgCtrlID(this)));
    }
  }
  QTextEdit::mousePressEvent(event);
}

void CResultRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(platform::ToQString(CopyCommand()));
  // The call waits until the menu closes and returns null when it is dismissed, in which case
  // nothing is copied.
  if (menu.exec(event->globalPos()) == copy) this->copy();
}
