/*
 * Lays out the notice at fixed places first and then adapts it to what it has to show. The
 * constructor builds the label and both close buttons. OnInitDialog then sets the title, picks the
 * button for the language, fits the width and, last, grows the height. The caller sets m_text and
 * m_title before DoModal, because both are used while the dialog opens.
 */
#include "foundation/desktop/InfoDialog.h"

#include <QLabel>

#include "foundation/desktop/Artwork.h"
#include "foundation/desktop/MessageDialogs.h"
#include "foundation/desktop/SkinRules.h"

CInfoDialog::CInfoDialog(int templateId, QWidget* parent) : CSkinDialog(templateId, parent) {
  m_germanBanner = desktop_art::BGINFO;
  m_englishBanner = desktop_art::BGINFO;
  m_transparent = {IDC_TEXT};
  SetWindowText(TemplateTexts(templateId).productTitle);
  auto* text = AddControl(IDC_TEXT, new QLabel(this));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setGeometry(20, 94, 360, 96);
  const int left = CentredLeft(400, 100);
  AddControl(IDC_CLOSE_DE, new CHoverBitmapButton(desktop_art::CLOSE_DE_, this))->setGeometry(left, 200, 100, 26);
  // The left of 20 is provisional: FitWidthToBackground puts this button on the German one's
  // rectangle.
  AddControl(IDC_CLOSE_EN, new CHoverBitmapButton(desktop_art::CLOSE_EN_, this))->setGeometry(20, 200, 100, 26);
  SetDialogSize(400, 240);
}

bool CInfoDialog::DoDataExchange(bool save) {
  if (save) {
    m_text = GetDlgItemText(IDC_TEXT);
  } else {
    SetDlgItemText(IDC_TEXT, m_text);
  }
  return true;
}

bool CInfoDialog::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  // Must follow the base call, which may set a title built from SkinTitle and would overwrite this
  // one.
  SetWindowText(m_title);
  SetupBitmapButton(m_closeGerman, IDC_CLOSE_DE, kHoverCursorId);
  SetupBitmapButton(m_closeEnglish, IDC_CLOSE_EN, kHoverCursorId);
  const bool german = GetLanguage() == "DE";
  ShowItem(IDC_CLOSE_DE, german);
  ShowItem(IDC_CLOSE_EN, !german);
  FitWidthToBackground();
  GrowToText();
  return true;
}

void CInfoDialog::GrowToText() {
  auto* text = qobject_cast<QLabel*>(GetDlgItem(IDC_TEXT));
  if (text == nullptr) return;
  const QRect place = text->geometry();
  // A text needing 130 pixels in the 96-pixel label gives extra 34: the label becomes 130 high,
  // the buttons move from 200 to 234 and the dialog grows from 240 to 274.
  const int extra = text->heightForWidth(place.width()) - place.height();
  if (extra <= 0) return;
  text->setGeometry(place.adjusted(0, 0, 0, extra));
  for (const int id : {IDC_CLOSE_DE, IDC_CLOSE_EN}) {
    if (QWidget* button = GetDlgItem(id)) button->move(button->x(), button->y() + extra);
  }
  SetDialogSize(width(), height() + extra);
}

void CInfoDialog::FitWidthToBackground() {
  CSkinDialog::FitWidthToBackground();
  if (GetDlgItem(IDC_CLOSE_DE) == nullptr) return;
  const platform::CRect r = GetItemRect(IDC_CLOSE_DE);
  MoveDlgItem(IDC_CLOSE_EN, r.left, r.top, r.right, r.bottom);
}

void CInfoDialog::OnCommand(int id) {
  if (id == IDC_CLOSE_DE || id == IDC_CLOSE_EN) {
    EndDialog(platform::IDOK);
    return;
  }
  CSkinDialog::OnCommand(id);
}
