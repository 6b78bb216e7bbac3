/*
 * Lays out a one-line window with a bilingual waiting text on the left and a larger, bold clock on
 * the right. It keeps no time itself: the clock starts at "00:00" and changes only when the owner
 * calls SetTime with a text that is already formatted.
 */
#include "console/ConnectingDlg.h"

#include <QHBoxLayout>
#include <QLabel>

#include "console/ConsoleStrings.h"
#include "platform/ui/UiText.h"

using namespace console;

CConnectingDlg::CConnectingDlg(QWidget* parent) : CDialog(kTemplateId, parent) {
  // The caption holds both languages: the window shows before the texts of
  // the server's login are known.
  SetWindowText(ConsoleText(IDS_CONNECTING_TITLE, "DE"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 18, 24, 18);
  layout->setSpacing(16);
  // Asking for "DE" favours no language, as the German and English entries of this id hold the
  // same bilingual text.
  auto* wait = new QLabel(platform::ToQString(ConsoleText(IDS_CONNECTING_WAIT, "DE")), this);
  layout->addWidget(wait, 1);
  auto* time = AddControl(IDC_TIME, new QLabel("00:00", this));
  QFont font = time->font();
  font.setBold(true);
  // The size is set relative to the label's own font, so the clock stays larger than the text
  // beside it whatever font the desktop uses: 10 points become 13.
  font.setPointSize(font.pointSize() + 3);
  time->setFont(font);
  layout->addWidget(time);
  setMinimumWidth(360);
  // Takes the close button off the title bar, so the window offers no button that would suggest
  // the wait can be cancelled.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void CConnectingDlg::SetTime(const std::string& elapsed) { SetDlgItemText(IDC_TIME, elapsed); }
