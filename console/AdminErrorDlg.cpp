/*
 * Builds and runs two dialogs: one shows an error with the administrator's contact, the other
 * edits that contact. The constructors create the widgets and register each under its control id;
 * OnInitDialog then fills them by id, so a control has to be added before its text can be set. The
 * error dialog works from its own copy of the info, while the contact dialog goes through
 * CAdminContactModel, loading on opening and saving on OK.
 */
#include "console/AdminErrorDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/AdminDialogModels.h"
#include "console/ConsoleStrings.h"
#include "foundation/desktop/DialogLayout.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiText.h"

using namespace console;


// ------------------------------------------------------------ CAdminErrorDlg

CAdminErrorDlg::CAdminErrorDlg(const CAdminErrorInfo& info, QWidget* parent)
    : CDialog(static_cast<int>(info.templateId), parent), m_info(info) {
  // Any template id other than the German one selects English, so an unexpected id still gives a
  // readable dialog.
  const std::string language = info.templateId == IDD_ADMIN_ERROR_DE ? "DE" : "EN";
  SetWindowText(ConsoleText(IDS_ERRDLG_TITLE, language));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(10);
  auto* message = AddControl(IDC_MESSAGE, WrappingLabel(this));
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  message->setMinimumWidth(400);
  layout->addWidget(message);

  layout->addWidget(Separator(this));

  auto* contact = AddControl(IDC_CONTACT_TEXT, WrappingLabel(this));
  contact->setText(platform::ToQString(ConsoleText(IDS_ERRDLG_CONTACT, language)));
  layout->addWidget(contact);
  auto* form = new QFormLayout;
  form->setContentsMargins(12, 0, 0, 0);
  form->addRow(platform::ToQString(ConsoleText(IDS_ERRDLG_NAME, language)), AddControl(IDC_NAME, new QLabel(this)));
  form->addRow(platform::ToQString(ConsoleText(IDS_ERRDLG_PHONE, language)), AddControl(IDC_PHONE, new QLabel(this)));
  form->addRow(platform::ToQString(ConsoleText(IDS_ERRDLG_EMAIL, language)), AddControl(IDC_EMAIL, new QLabel(this)));
  layout->addLayout(form);

  auto* note = AddControl(IDC_UPDATE_NOTE, WrappingLabel(this));
  note->setText(platform::ToQString(ConsoleText(IDS_ERRDLG_UPDATE_NOTE, language)));
  layout->addWidget(note);
  auto* hint = AddControl(IDC_UPDATE_HINT, WrappingLabel(this));
  hint->setText(platform::ToQString(ConsoleText(IDS_ERRDLG_UPDATE_HINT, language)));
  layout->addWidget(hint);

  auto* buttons = new QHBoxLayout;
  auto* update = AddControl(IDC_UPDATE, new QPushButton(this));
  update->setText(platform::ToQString(ConsoleText(IDS_ERRDLG_UPDATE_BUTTON, language)));
  // Qt makes push buttons in a dialog auto-default, which would let this one take over the Enter
  // key when focused. Switching that off leaves the role to OK.
  update->setAutoDefault(false);
  auto* ok = AddControl(platform::IDOK, new QPushButton(this));
  ok->setText(platform::ToQString(ConsoleText(IDS_ERRDLG_OK, language)));
  ok->setDefault(true);
  buttons->addWidget(update);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
}

bool CAdminErrorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_MESSAGE, m_info.message);
  SetDlgItemText(IDC_NAME, m_info.name);
  SetDlgItemText(IDC_PHONE, m_info.phone);
  SetDlgItemText(IDC_EMAIL, m_info.email);
  // The constructor has already set the title in the dialog's language, so an empty title needs no
  // action here.
  if (!m_info.title.empty()) SetWindowText(m_info.title);
  const bool update = !m_info.updateUrl.empty();
  // Note, hint and button depend on the same address and are switched together; this keeps the
  // button from being offered with nothing to open.
  for (const int id : {IDC_UPDATE_NOTE, IDC_UPDATE_HINT, IDC_UPDATE}) ShowDlgItem(id, update);
  return true;
}

void CAdminErrorDlg::OnCommand(int id) {
  if (id == IDC_UPDATE) {
    // What the browser makes of it is not the console's to report.
    platform::ShellOpen(m_info.updateUrl);
    // Returning before the base class handles the command leaves the dialog open; other ids, OK
    // among them, go on to CDialog.
    return;
  }
  CDialog::OnCommand(id);
}

// ---------------------------------------------------------- CAdminContactDlg

CAdminContactDlg::CAdminContactDlg(std::string language, QWidget* parent)
    : CDialog(kTemplateId, parent), m_language(std::move(language)) {
  // The parameter was moved from in the initialiser list, so only m_language may be used from here
  // on.
  SetWindowText(ConsoleText(IDS_CONTACT_TITLE, m_language));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(12);
  auto* intro = AddControl(IDC_INTRO, WrappingLabel(this));
  intro->setMinimumWidth(380);
  layout->addWidget(intro);
  auto* grid = new QGridLayout;
  const struct {
    int label;
    int edit;
  } rows[] = {{IDC_NAME_LABEL, IDC_NAME}, {IDC_EMAIL_LABEL, IDC_EMAIL}, {IDC_PHONE_LABEL, IDC_PHONE}};
  int row = 0;
  // Label and edit of a pair share a grid row: name in 0, email in 1, phone in 2. The ids are this
  // class's own; IDC_NAME is 1011 here but 1008 in CAdminErrorDlg. The labels stay without text
  // until OnInitDialog.
  for (const auto& r : rows) {
    grid->addWidget(AddControl(r.label, new QLabel(this)), row, 0);
    grid->addWidget(AddControl(r.edit, new QLineEdit(this)), row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(*this));
}

bool CAdminContactDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A local model is enough, since the edits hold the values while the dialog is open and OnOK
  // collects them anew.
  CAdminContactModel contact;
  contact.Load();
  SetDlgItemText(IDC_NAME, contact.name);
  SetDlgItemText(IDC_EMAIL, contact.email);
  SetDlgItemText(IDC_PHONE, contact.phone);
  SetDlgItemText(IDC_INTRO, ConsoleText(IDS_CONTACT_INTRO, m_language));
  SetDlgItemText(IDC_NAME_LABEL, ConsoleText(IDS_CONTACT_NAME, m_language));
  SetDlgItemText(IDC_EMAIL_LABEL, ConsoleText(IDS_CONTACT_EMAIL, m_language));
  SetDlgItemText(IDC_PHONE_LABEL, ConsoleText(IDS_CONTACT_PHONE, m_language));
  // The two buttons come from OkCancelRow in the constructor; their texts are replaced here
  // through the standard ids.
  SetDlgItemText(platform::IDOK, ConsoleText(IDS_CONTACT_APPLY, m_language));
  SetDlgItemText(platform::IDCANCEL, ConsoleText(IDS_CONTACT_CANCEL, m_language));
  return true;
}

void CAdminContactDlg::OnOK() {
  CAdminContactModel contact;
  contact.name = GetDlgItemText(IDC_NAME);
  contact.email = GetDlgItemText(IDC_EMAIL);
  contact.phone = GetDlgItemText(IDC_PHONE);
  if (!contact.Save()) {
    // Clients would go on showing the old contact without a word.
    platform::ShowMessageBox(this, ConsoleText(IDS_CONTACT_WRITE_FAILED, m_language),
                             ConsoleText(IDS_ERROR_TITLE, m_language), platform::MB_OK | platform::MB_ICONWARNING);
    // Without EndDialog the typed texts stay for another try. Save attempts all three values, so
    // some may already be stored, and a repeated OK simply writes them again.
    return;
  }
  EndDialog(platform::IDOK);
}
