/*
 * Takes a new server address and port through a chain of checks and hands them to the caller
 * without writing any file. The constructor reads the current values into the model and builds the
 * controls, OnInitDialog fills them, and OnOK lets the entries pass only after validation, the
 * user's consent and a successful connection check. The getters return empty strings until that
 * chain has ended with IDOK.
 */
#include "console/AdminConnectionDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/ConsoleStrings.h"
#include "foundation/desktop/DialogLayout.h"
#include "foundation/desktop/FilteredEdit.h"
#include "foundation/desktop/IPCheckDlg.h"
#include "platform/ui/MessageBox.h"

using namespace console;

CAdminConnectionDlg::CAdminConnectionDlg(std::string language, std::string_view dictHostText, QWidget* parent)
    : CDialog(kTemplateId, parent), m_language(std::move(language)) {
  // OnInitDialog shows the address and port read here, so the model must be filled before the
  // dialog runs.
  m_model.ReadConnection(dictHostText);
  SetWindowText(ConsoleText(IDS_CONNECTION_TITLE, m_language));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(12);
  auto* intro = AddControl(IDC_INTRO, WrappingLabel(this));
  intro->setMinimumWidth(400);
  layout->addWidget(intro);
  // Created without a parent; it belongs to the outer layout once addLayout has taken it.
  auto* grid = new QGridLayout;
  grid->addWidget(AddControl(IDC_ADDRESS_LABEL, new QLabel(this)), 0, 0);
  grid->addWidget(AddControl(IDC_ADDRESS, new QLineEdit(this)), 1, 0);
  grid->addWidget(AddControl(IDC_PORT_LABEL, new QLabel(this)), 2, 0);
  m_portEdit = AddControl(IDC_PORT, new CFilteredEdit(this));
  m_portEdit->setMaximumWidth(90);
  grid->addWidget(m_portEdit, 3, 0, Qt::AlignLeft);
  layout->addLayout(grid);
  layout->addLayout(OkCancelRow(*this));
}

bool CAdminConnectionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // These limits cover length and characters, not the range: 99999 has five digits but is above
  // 65535, so OnOK still has to validate.
  m_portEdit->SetMaxChars(CAdminConnectionModel::kPortMaxChars);
  m_portEdit->SetAllowedChars(CAdminConnectionModel::kPortChars);
  SetDlgItemText(IDC_INTRO, ConsoleText(IDS_CONNECTION_INTRO, m_language));
  SetDlgItemText(IDC_ADDRESS_LABEL, ConsoleText(IDS_CONNECTION_ADDRESS, m_language));
  SetDlgItemText(IDC_PORT_LABEL, ConsoleText(IDS_CONNECTION_PORT, m_language));
  SetDlgItemText(platform::IDOK, ConsoleText(IDS_CONNECTION_APPLY, m_language));
  SetDlgItemText(platform::IDCANCEL, ConsoleText(IDS_CONNECTION_CANCEL, m_language));
  SetDlgItemText(IDC_ADDRESS, m_model.GetAddress());
  SetDlgItemText(IDC_PORT, m_model.GetPort());
  return true;
}

void CAdminConnectionDlg::OnOK() {
  // Both texts are read once, so the values validated, checked and finally kept are the same.
  const std::string address = GetDlgItemText(IDC_ADDRESS);
  const std::string port = GetDlgItemText(IDC_PORT);
  // The values go into the configuration files: only plain host names,
  // addresses and port numbers.
  if (!CAdminConnectionModel::Validate(address, port)) {
    platform::ShowMessageBox(this, ConsoleText(IDS_CONNECTION_BAD_ADDRESS, m_language),
                             ConsoleText(IDS_IPCHECK_TITLE, m_language), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // Any answer but Yes leaves the dialog open, and no connection is tried.
  if (platform::ShowMessageBox(this, ConsoleText(IDS_CONNECTION_QUESTION, m_language),
                               ConsoleText(IDS_CONNECTION_QUESTION_TITLE, m_language),
                               platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    return;
  }
  CIPCheckDlg check(this, m_language);
  // The socket test inside the check dialog must have its target before DoModal runs it.
  m_model.PrepareCheck(check.GetSocketTest(), address, port);
  if (check.DoModal() != CIPCheckDlg::kReached) {
    platform::ShowMessageBox(this, ConsoleText(IDS_IPCHECK_FAILED, m_language),
                             ConsoleText(IDS_IPCHECK_TITLE, m_language), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // Stored only now, so a refused attempt never shows up in the getters, and before EndDialog, so
  // the values are there when the caller sees IDOK.
  m_address = address;
  m_port = port;
  EndDialog(platform::IDOK);
}
