#include "quicksearch/window/AuthenticationDialog.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

namespace {

QLabel* AddLabel(platform::CDialog& dialog, int id, int x, int y, int w, int h) {
  auto* label = dialog.AddControl(id, new QLabel(&dialog));
  label->setGeometry(x, y, w, h);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

CAuthenticationDialog::CAuthenticationDialog(QWidget* parent)
    : CSkinDialog(IDD, parent, SkinTitle{IDS_AUTH_TITLE, 5, 1}) {
  m_germanBanner = "BGAUTHENTICATIONDE";
  m_englishBanner = "BGAUTHENTICATIONEN";
  m_frenchBanner = "BGAUTHENTICATIONFR";
  m_transparent = {IDC_PROMPT, IDC_USERNAME_LABEL, IDC_PASSWORD_LABEL, IDC_CONTACT, IDC_ERROR};
  AddLabel(*this, IDC_ERROR, 16, 98, 388, 32)->setStyleSheet("font-weight: bold");
  AddLabel(*this, IDC_PROMPT, 16, 132, 388, 46);
  AddLabel(*this, IDC_CONTACT, 16, 180, 388, 32);
  AddLabel(*this, IDC_USERNAME_LABEL, 16, 222, 110, 22)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  AddControl(IDC_USERNAME, new QLineEdit(this))->setGeometry(130, 221, 274, 24);
  AddLabel(*this, IDC_PASSWORD_LABEL, 16, 252, 110, 22)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* password = AddControl(IDC_PASSWORD, new QLineEdit(this));
  password->setEchoMode(QLineEdit::Password);
  password->setGeometry(130, 251, 274, 24);
  AddControl(IDC_APPLY_DE, new CHoverBitmapButton("APPLY_DE_", this))->setGeometry(214, 290, 90, 26);
  AddControl(IDC_APPLY_EN, new CHoverBitmapButton("APPLY_EN_", this))->setGeometry(214, 290, 90, 26);
  AddControl(IDC_CANCEL_DE, new CHoverBitmapButton("CANCEL_DE_", this))->setGeometry(314, 290, 90, 26);
  AddControl(IDC_CANCEL_EN, new CHoverBitmapButton("CANCEL_EN_", this))->setGeometry(314, 290, 90, 26);
  SetDialogSize(420, 328);
}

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
  return true;
}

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
