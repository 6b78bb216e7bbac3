/*
 * Builds two Qt dialogs whose controls are registered under numeric ids through AddControl, so the
 * later steps reach them by id and not by pointer. The client setup dialog creates its controls
 * without texts, fills them in OnInitDialog from the app's language and the connection its model
 * read, and leaves the work of OnOK to that model. The web office dialog takes its language from
 * the template id, so it can set its texts while it builds the controls. Its OnOK only checks and
 * stores the address, which the caller fetches with GetServerPath after the dialog has ended.
 */
#include "console/AdminSetupDlgs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "console/ConsoleStrings.h"
#include "foundation/desktop/DialogLayout.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiText.h"

using namespace console;


// ----------------------------------------------------- CAdminClientDeployDlg

CAdminClientDeployDlg::CAdminClientDeployDlg(const CAdminDeskApp& app, std::string_view dictHostText,
                                             std::string appName, std::string fullAppName, QWidget* parent)
    : CDialog(kTemplateId, parent),
      m_app(app),
      m_appName(std::move(appName)),
      m_fullAppName(std::move(fullAppName)) {
  // The connection is read before any control exists, because OnInitDialog shows the address and
  // port that the model holds from here on.
  m_model.ReadConnection(dictHostText);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(12);
  // The label gets no text here: the texts depend on the app's language and are set by control id
  // in OnInitDialog. A control added without an entry in the table there stays blank.
  auto* intro = AddControl(IDC_INTRO, WrappingLabel(this));
  intro->setMinimumWidth(420);
  layout->addWidget(intro);

  auto* connection = AddControl(IDC_GROUP, new QGroupBox(this));
  auto* connectionLayout = new QVBoxLayout(connection);
  connectionLayout->addWidget(AddControl(IDC_NOTE, WrappingLabel(connection)));
  auto* form = new QFormLayout;
  // The left label of each row is a caption from the string table, the right one a value from the
  // model. The values are labels and not edit fields, so the connection can be seen here but not
  // changed.
  form->addRow(AddControl(IDC_SERVER_LABEL, new QLabel(connection)), AddControl(IDC_SERVER, new QLabel(connection)));
  form->addRow(AddControl(IDC_PORT_LABEL, new QLabel(connection)), AddControl(IDC_PORT, new QLabel(connection)));
  connectionLayout->addLayout(form);
  layout->addWidget(connection);

  auto* path = AddControl(IDC_PATH_GROUP, new QGroupBox(this));
  auto* pathLayout = new QGridLayout(path);
  // The grid has two columns. The question and the standard path span both; in row 2 the button
  // for the own path takes column 0 and its edit field column 1, so that they stand side by side.
  pathLayout->addWidget(AddControl(IDC_PATH_QUESTION, WrappingLabel(path)), 0, 0, 1, 2);
  auto* standard = AddControl(IDC_STANDARD_PATH, new QRadioButton(path));
  auto* own = AddControl(IDC_OWN_PATH, new QRadioButton(path));
  // A QButtonGroup is exclusive by default, so checking one of the two buttons clears the other.
  // It is no widget and draws nothing; the group box owns it as its parent and deletes it.
  auto* group = new QButtonGroup(path);
  group->addButton(standard);
  group->addButton(own);
  pathLayout->addWidget(standard, 1, 0, 1, 2);
  pathLayout->addWidget(own, 2, 0);
  pathLayout->addWidget(AddControl(IDC_PATH, new QLineEdit(path)), 2, 1);
  // Extra width goes to the column of the edit field, so a long path gets the room and the radio
  // button keeps its natural size.
  pathLayout->setColumnStretch(1, 1);
  layout->addWidget(path);
  layout->addLayout(OkCancelRow(*this));
}

// Runs after the constructor has created the controls, since each text and state below is set
// through a control id.
bool CAdminClientDeployDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::string language = m_app.GetLanguage();
  // Pairs each control with its text id. IDOK and IDCANCEL stand here too, because the buttons of
  // this dialog carry their own captions, such as "Erzeugen" or "Create" for IDOK.
  const struct {
    int control;
    std::uint32_t text;
  } texts[] = {
      {IDC_INTRO, IDS_DEPLOY_INTRO},
      {IDC_GROUP, IDS_DEPLOY_GROUP},
      {IDC_NOTE, IDS_DEPLOY_NOTE},
      {IDC_SERVER_LABEL, IDS_DEPLOY_SERVER},
      {IDC_PORT_LABEL, IDS_DEPLOY_PORT},
      {platform::IDOK, IDS_DEPLOY_CREATE},
      {platform::IDCANCEL, IDS_DEPLOY_CANCEL},
      {IDC_PATH_GROUP, IDS_DEPLOY_FOLDER},
      {IDC_PATH_QUESTION, IDS_DEPLOY_WHERE},
      {IDC_STANDARD_PATH, IDS_DEPLOY_STANDARD},
      {IDC_OWN_PATH, IDS_DEPLOY_OWN},
  };
  for (const auto& t : texts) SetDlgItemText(t.control, ConsoleText(t.text, language));
  SetWindowText(ConsoleText(IDS_DEPLOY_TITLE, language));
  SetDlgItemText(IDC_SERVER, m_model.GetAddress());
  SetDlgItemText(IDC_PORT, m_model.GetPort());
  // The checked button and the disabled field belong together: the field is usable just while the
  // own path is chosen. Whoever changes the default choice must change both lines.
  CheckDlgButton(IDC_STANDARD_PATH, platform::BST_CHECKED);
  EnableDlgItem(IDC_PATH, false);
  return true;
}

// Handles the two radio buttons itself and passes every other id to the base class, so a new
// control with a reaction of its own needs its branch before that call.
void CAdminClientDeployDlg::OnCommand(int id) {
  if (id == IDC_STANDARD_PATH || id == IDC_OWN_PATH) {
    // The clicked id alone decides: IDC_OWN_PATH gives true and enables the field,
    // IDC_STANDARD_PATH gives false and disables it. Text already typed is not cleared by this.
    EnableDlgItem(IDC_PATH, id == IDC_OWN_PATH);
    return;
  }
  CDialog::OnCommand(id);
}

void CAdminClientDeployDlg::OnOK() {
  // The choice is read from the button at the moment of OK. The field's text goes to Build in
  // either case, even when the field is disabled, so it is `own` that tells whether the text
  // counts.
  const bool own = IsDlgButtonChecked(IDC_OWN_PATH) == platform::BST_CHECKED;
  // The outcome is stored before the message is shown, since the box takes its text and title from
  // it and GetOutcome returns the same values after the dialog has closed.
  m_outcome = m_model.Build(*this, m_app, m_appName, m_fullAppName, own, GetDlgItemText(IDC_PATH));
  platform::ShowMessageBox(this, m_outcome.text, m_outcome.title, platform::MB_OK | platform::MB_ICONWARNING);
  EndDialog(platform::IDOK);
}

// -------------------------------------------------------- CAdminWebOfficeDlg

CAdminWebOfficeDlg::CAdminWebOfficeDlg(int templateId, std::string_view dictHostText, QWidget* parent)
    : CDialog(templateId, parent),
      m_serverPath(CAdminWebOfficeModel::DefaultAddress(dictHostText)),
      m_language(templateId == kTemplateGerman ? "DE" : "EN") {
  // The template carries its language's texts.
  const std::string& language = m_language;
  // The lambda refers to m_language through `language` and is used in this constructor only, so
  // the reference cannot outlive the dialog. Each template id other than kTemplateGerman gives
  // "EN".
  const auto text = [&language](std::uint32_t id) { return platform::ToQString(ConsoleText(id, language)); };
  SetWindowText(ConsoleText(IDS_WEBOFFICE_TITLE, language));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(12);

  auto* connection = AddControl(IDC_GROUP, new QGroupBox(text(IDS_WEBOFFICE_GROUP), this));
  auto* connectionLayout = new QVBoxLayout(connection);
  auto* note = AddControl(IDC_NOTE, WrappingLabel(connection));
  note->setText(text(IDS_WEBOFFICE_NOTE));
  connectionLayout->addWidget(note);
  auto* row = new QHBoxLayout;
  row->addWidget(AddControl(IDC_SERVER_LABEL, new QLabel(text(IDS_WEBOFFICE_SERVER), connection)));
  auto* server = AddControl(IDC_SERVER, new QLineEdit(connection));
  server->setMinimumWidth(320);
  // The stretch of 1 lets the address field take the spare width, while the caption before it
  // keeps its size.
  row->addWidget(server, 1);
  connectionLayout->addLayout(row);
  auto* hint = AddControl(IDC_HINT, WrappingLabel(connection));
  hint->setText(text(IDS_WEBOFFICE_HINT));
  connectionLayout->addWidget(hint);
  layout->addWidget(connection);

  // The installer the server writes is the same for every user: the box
  // stays empty.
  auto* user = AddControl(IDC_USER_GROUP, new QGroupBox(text(IDS_WEBOFFICE_USER_GROUP), this));
  auto* userLayout = new QVBoxLayout(user);
  auto* userText = AddControl(IDC_USER_TEXT, WrappingLabel(user));
  userText->setText(text(IDS_WEBOFFICE_USER_TEXT));
  userLayout->addWidget(userText);
  auto* users = AddControl(IDC_USER, new QComboBox(user));
  users->setEnabled(false);
  userLayout->addWidget(users);
  layout->addWidget(user);

  // The row has to exist before the next two calls, which replace the captions of its buttons by
  // id.
  layout->addLayout(OkCancelRow(*this));
  SetDlgItemText(platform::IDOK, ConsoleText(IDS_WEBOFFICE_CREATE, language));
  SetDlgItemText(platform::IDCANCEL, ConsoleText(IDS_WEBOFFICE_CANCEL, language));
}

bool CAdminWebOfficeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The field shows the address worked out in the constructor from the connection tag. It is a
  // proposal that the user may overwrite.
  SetDlgItemText(IDC_SERVER, m_serverPath);
  return true;
}

void CAdminWebOfficeDlg::OnOK() {
  const std::string address = GetDlgItemText(IDC_SERVER);
  // An empty message means that the address is accepted; otherwise it is the complete text for the
  // box, already in the dialog's language.
  const std::string problem = CAdminWebOfficeModel::AddressMessage(address, m_language);
  if (!problem.empty()) {
    // The dialog stays open with the address as typed, to be corrected.
    platform::ShowMessageBox(this, problem, ConsoleText(IDS_ERROR_TITLE, m_language),
                             platform::MB_OK | platform::MB_ICONWARNING);
    // Focus returns to the field once the message box is closed, so the user can go on typing at
    // once.
    if (QWidget* field = GetDlgItem(IDC_SERVER)) field->setFocus();
    return;
  }
  // Stored only after the check, so a refused address never replaces the earlier value, and before
  // EndDialog, so the caller finds it in GetServerPath once the dialog has ended.
  m_serverPath = address;
  EndDialog(platform::IDOK);
}
