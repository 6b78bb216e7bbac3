/*
 * Asks for a user name and password in a dialog that sizes itself to its texts. The constructor
 * creates the controls at provisional places; OnInitDialog then fills in the language texts, fits
 * the width and calls LayoutControls. That last step measures the labels, so their texts must be
 * in them by then. DoDataExchange carries the public string members into the controls and the two
 * entries back. Both ways of closing read the fields, so only the dialog's result tells a caller
 * whether to use them.
 */
#include "quicksearch/window/AuthenticationDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

namespace {

// The word wrap matters to the layout: it makes a label's height depend on its width, which
// PlaceText and LayoutControls measure. The label is returned so that the caller can change the
// alignment, as the two field labels do.
QLabel* AddTopLabel(platform::CDialog& dialog, int id, int x, int y, int w, int h) {
  auto* label = dialog.AddControl(id, new QLabel(&dialog));
  label->setGeometry(x, y, w, h);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// The places of the dialog, top to bottom.
constexpr int kLeft = 16;
// The texts end at 16 + 388 = 404, where the fields (130 + 274) and the Cancel button (314 + 90)
// end too.
constexpr int kTextWidth = 388;
constexpr int kTextsTop = 98;
constexpr int kErrorMinHeight = 32;
constexpr int kErrorMaxLines = 8;
constexpr int kPromptMinHeight = 46;
constexpr int kContactMinHeight = 32;
constexpr int kTextGap = 2;
constexpr int kErrorPadding = 6;  // below the message, before the prompt
constexpr int kFieldsGap = 9;
constexpr int kRowHeight = 30;
// Counted from the top of the password row, not from its bottom.
constexpr int kButtonsGap = 39;
constexpr int kButtonHeight = 26;
constexpr int kBottomMargin = 12;
constexpr int kDialogWidth = 420;

}  // namespace

CAuthenticationDialog::CAuthenticationDialog(QWidget* parent)
    : CSkinDialog(IDD, parent, SkinTitle{IDS_AUTH_TITLE, 5, 1}) {
  m_germanBanner = "BGAUTHENTICATIONDE";
  m_englishBanner = "BGAUTHENTICATIONEN";
  m_frenchBanner = "BGAUTHENTICATIONFR";
  m_transparent = {IDC_PROMPT, IDC_USERNAME_LABEL, IDC_PASSWORD_LABEL, IDC_CONTACT, IDC_ERROR};
  // The server's message: as many lines as it has, up to kErrorMaxLines;
  // a longer one scrolls.
  m_errorArea = new QScrollArea(this);
  m_errorArea->setFrameShape(QFrame::NoFrame);
  m_errorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // LayoutControls sets the label's size itself; a resizable widget would be stretched by the
  // scroll area instead.
  m_errorArea->setWidgetResizable(false);
  m_errorArea->viewport()->setAutoFillBackground(false);
  m_errorArea->setGeometry(kLeft, kTextsTop, kTextWidth, kErrorMinHeight);
  QLabel* error = AddTopLabel(*this, IDC_ERROR, 0, 0, kTextWidth, kErrorMinHeight);
  error->setStyleSheet("font-weight: bold");
  // The label was made as a child of the dialog; from here on it belongs to the scroll area and
  // its position counts from the area's viewport. LayoutControls therefore only resizes it and
  // moves the area.
  m_errorArea->setWidget(error);
  AddTopLabel(*this, IDC_PROMPT, kLeft, 132, kTextWidth, kPromptMinHeight);
  AddTopLabel(*this, IDC_CONTACT, kLeft, 180, kTextWidth, kContactMinHeight);
  // The server's texts are shown as they are, never as markup.
  error->setTextFormat(Qt::PlainText);
  GetDlgItemAs<QLabel>(IDC_CONTACT)->setTextFormat(Qt::PlainText);
  AddTopLabel(*this, IDC_USERNAME_LABEL, 16, 222, 110, 22)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  AddControl(IDC_USERNAME, new QLineEdit(this))->setGeometry(130, 221, 274, 24);
  AddTopLabel(*this, IDC_PASSWORD_LABEL, 16, 252, 110, 22)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* password = AddControl(IDC_PASSWORD, new QLineEdit(this));
  password->setEchoMode(QLineEdit::Password);
  password->setGeometry(130, 251, 274, 24);
  // The German and English variants of a button share one place.
  AddControl(IDC_APPLY_DE, new CHoverBitmapButton("APPLY_DE_", this))->setGeometry(214, 290, 90, 26);
  AddControl(IDC_APPLY_EN, new CHoverBitmapButton("APPLY_EN_", this))->setGeometry(214, 290, 90, 26);
  AddControl(IDC_CANCEL_DE, new CHoverBitmapButton("CANCEL_DE_", this))->setGeometry(314, 290, 90, 26);
  AddControl(IDC_CANCEL_EN, new CHoverBitmapButton("CANCEL_EN_", this))->setGeometry(314, 290, 90, 26);
  SetDialogSize(420, 328);
}

// The contact and error texts only go out to the labels. Nothing is checked, so empty entries are
// accepted.
bool CAuthenticationDialog::DoDataExchange(bool save) {
  if (save) {
    m_strUserName = GetDlgItemText(IDC_USERNAME);
    m_strPassword = GetDlgItemText(IDC_PASSWORD);
    return true;
  }
  SetDlgItemText(IDC_CONTACT, m_strContact);
  SetDlgItemText(IDC_PASSWORD, m_strPassword);
  SetDlgItemText(IDC_USERNAME, m_strUserName);
  SetDlgItemText(IDC_ERROR, m_strErrorMessage);
  return true;
}

// The language must be set before the dialog runs, since it is read here once. LayoutControls
// comes last because it uses the label texts as well as the width and button positions left by
// FitWidthToBackground.
bool CAuthenticationDialog::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  CHoverBitmapButton *german = nullptr, *english = nullptr;
  SetupLanguageButtons2(german, english, IDC_APPLY_DE, IDC_APPLY_EN, platform::IDC_HAND_CURSOR);
  SetupLanguageButtons2(german, english, IDC_CANCEL_DE, IDC_CANCEL_EN, platform::IDC_HAND_CURSOR);
  // The French texts are the English ones.
  const std::string language = GetLanguage() == "DE" ? "DE" : "EN";
  SetDlgItemText(IDC_PROMPT, LoadStringForLanguage(IDS_AUTH_PROMPT, language));
  SetDlgItemText(IDC_USERNAME_LABEL, LoadStringForLanguage(IDS_AUTH_USERNAME, language));
  SetDlgItemText(IDC_PASSWORD_LABEL, LoadStringForLanguage(IDS_AUTH_PASSWORD, language));
  SetWindowText(LoadStringForLanguage(IDS_AUTH_TITLE, language));
  FitWidthToBackground();
  LayoutControls();
  return true;
}

int CAuthenticationDialog::PlaceText(int id, int top, int minHeight) {
  auto* label = GetDlgItemAs<QLabel>(id);
  const int height = std::max(minHeight, label->heightForWidth(kTextWidth));
  label->setGeometry(kLeft, top, kTextWidth, height);
  return top + height;
}

// Stacks everything downwards in y. With short texts the results are the constructor's places:
// prompt at 98 + 32 + 2 = 132, contact at 132 + 46 + 2 = 180, fields at 180 + 32 + 9 = 221 and
// 251, buttons at 290, height 290 + 26 + 12 = 328.
void CAuthenticationDialog::LayoutControls() {
  auto* error = GetDlgItemAs<QLabel>(IDC_ERROR);
  // The bold font's lines (the style sheet applies once the label is polished).
  error->ensurePolished();
  const int maxHeight = error->fontMetrics().lineSpacing() * kErrorMaxLines;
  const int textHeight = error->heightForWidth(kTextWidth);
  int needed = std::max(kErrorMinHeight, textHeight);
  // The padding only shows once the text outgrows the minimum: a text 20 high keeps an area of 32,
  // one 30 high gets 36.
  int areaHeight = std::max(kErrorMinHeight, textHeight + kErrorPadding);
  if (needed > maxHeight) {
    // Scrolled: the text leaves room for the scroll bar.
    areaHeight = maxHeight;
    const int width = kTextWidth - m_errorArea->verticalScrollBar()->sizeHint().width();
    // The narrower width can wrap the text into more lines, so its height is measured again.
    needed = error->heightForWidth(width);
    error->resize(width, needed);
  } else {
    error->resize(kTextWidth, needed);
  }
  m_errorArea->setGeometry(kLeft, kTextsTop, kTextWidth, areaHeight);

  int y = kTextsTop + areaHeight + kTextGap;
  y = PlaceText(IDC_PROMPT, y, kPromptMinHeight) + kTextGap;
  y = PlaceText(IDC_CONTACT, y, kContactMinHeight) + kFieldsGap;
  for (const auto& [label, edit] : {std::pair{IDC_USERNAME_LABEL, IDC_USERNAME}, {IDC_PASSWORD_LABEL, IDC_PASSWORD}}) {
    GetDlgItem(label)->move(kLeft, y + 1);
    GetDlgItem(edit)->move(130, y);
    y += kRowHeight;
  }
  // The loop has already stepped one row past the password field; taking that row off again leaves
  // the buttons 39 below the field's top.
  y += kButtonsGap - kRowHeight;
  for (const int button : {IDC_APPLY_DE, IDC_APPLY_EN, IDC_CANCEL_DE, IDC_CANCEL_EN}) {
    // Only the height changes here, so a horizontal place set by FitWidthToBackground survives.
    GetDlgItem(button)->move(GetDlgItem(button)->x(), y);
  }
  SetDialogSize(std::max(width(), kDialogWidth), y + kButtonHeight + kBottomMargin);
}

// Once the base class has done its part, each English button takes over the rectangle of its
// German twin, so a pair stays on one spot. An empty rectangle is not copied.
void CAuthenticationDialog::FitWidthToBackground() {
  CSkinDialog::FitWidthToBackground();
  const platform::CRect apply = GetItemRect(IDC_APPLY_DE);
  if (!apply.IsRectEmpty()) SetItemRect(IDC_APPLY_EN, apply.left, apply.top, apply.right, apply.bottom);
  const platform::CRect cancel = GetItemRect(IDC_CANCEL_DE);
  if (!cancel.IsRectEmpty()) SetItemRect(IDC_CANCEL_EN, cancel.left, cancel.top, cancel.right, cancel.bottom);
}

void CAuthenticationDialog::OnOK() {
  UpdateData(true);
  EndDialog(platform::IDOK);
}

void CAuthenticationDialog::OnCancel() {
  UpdateData(true);
  EndDialog(platform::IDCANCEL);
}

void CAuthenticationDialog::OnCommand(int id) {
  if (id == IDC_APPLY_DE || id == IDC_APPLY_EN) {
    OnOK();
  } else if (id == IDC_CANCEL_DE || id == IDC_CANCEL_EN) {
    OnCancel();
  } else {
    CSkinDialog::OnCommand(id);
  }
}
