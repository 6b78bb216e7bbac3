/*
 * Lays out the add-ons dialog and turns its buttons into calls on the model. The constructor
 * builds two sections, imports with the CSV export and then mail with the spreadsheet, and
 * OnInitDialog sets up the buttons. OnCommand is the single entry for clicks: it first runs an
 * import or file dialog where one is needed and then gives the result to the model, which does the
 * work and shows the messages.
 */
#include "client/UserDicAddonsDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "client/Artwork.h"
#include "client/ImportDialogs.h"
#include "client/UserDicTexts.h"
#include "foundation/desktop/Artwork.h"

// The template id comes from a static function because the base class needs it before m_model
// exists.
CUserDicAddonsDialog::CUserDicAddonsDialog(std::string language, IUserWordsImportSink& sink,
                                           IAddonsPlatform& platform, QWidget* parent)
    : CClientSkinDialog(CUserDicAddonsModel::TemplateId(language), language, parent),
      m_model(language, Prompts(), platform, sink) {
  m_germanBanner = client_art::BGUSERDICADDONSDE;
  m_englishBanner = client_art::BGUSERDICADDONSEN;
  m_frenchBanner = client_art::BGUSERDICADDONSEN;
  m_transparent = {IDC_IMPORT_GROUP,    IDC_IMPORT_HEADING, IDC_IMPORT97_LABEL, IDC_IMPORT2003_LABEL,
                   IDC_IMPORTCSV_LABEL, IDC_EXPORTCSV_LABEL, IDC_ADDONS_GROUP,  IDC_ADDONS_HEADING,
                   IDC_MAIL_LABEL,      IDC_EXCEL_LABEL};
  const int id = GetTemplateId();
  SetWindowText(TemplateText(id, 0));

  auto section = [&](int headingId, int groupId) {
    Body()->addWidget(AddHeading(headingId, TemplateText(id, headingId)));
    auto* group = AddControl(groupId, new QGroupBox(this));
    auto* grid = new QGridLayout(group);
    // The label column takes all spare width, which keeps the buttons in column 1 at the right
    // edge.
    grid->setColumnStretch(0, 1);
    Body()->addWidget(group);
    return grid;
  };
  auto line = [&](QGridLayout* grid, int labelId, QWidget* button) {
    // The row count grows with each added line, so every call lands below the one before.
    const int row = grid->rowCount();
    grid->addWidget(AddLabel(labelId, TemplateText(id, labelId), true), row, 0);
    grid->addWidget(button, row, 1, Qt::AlignRight | Qt::AlignVCenter);
  };
  auto pair = [&](int germanId, int englishId) {
    // A grid cell takes one widget, so the German and English buttons share a holder. Its margins
    // are zero to keep them level with the single buttons of the other lines.
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    AddButtonPair(row, germanId, TemplateText(id, germanId), englishId, TemplateText(id, englishId));
    return holder;
  };

  QGridLayout* imports = section(IDC_IMPORT_HEADING, IDC_IMPORT_GROUP);
  line(imports, IDC_IMPORT97_LABEL, AddBitmapButton(IDC_IMPORT97, TemplateText(id, IDC_IMPORT97)));
  line(imports, IDC_IMPORT2003_LABEL, AddBitmapButton(IDC_IMPORT2003, TemplateText(id, IDC_IMPORT2003)));
  line(imports, IDC_IMPORTCSV_LABEL, AddBitmapButton(IDC_IMPORTCSV, TemplateText(id, IDC_IMPORTCSV)));
  line(imports, IDC_EXPORTCSV_LABEL, AddBitmapButton(IDC_EXPORTCSV, TemplateText(id, IDC_EXPORTCSV)));
  QGridLayout* addons = section(IDC_ADDONS_HEADING, IDC_ADDONS_GROUP);
  line(addons, IDC_MAIL_LABEL, pair(IDC_MAIL_DE, IDC_MAIL_EN));
  line(addons, IDC_EXCEL_LABEL, pair(IDC_EXCEL_DE, IDC_EXCEL_EN));

  Body()->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButtonPair(buttons, IDC_CLOSE_DE, TemplateText(id, IDC_CLOSE_DE), IDC_CLOSE_EN, TemplateText(id, IDC_CLOSE_EN));
  Body()->addLayout(buttons);
}

bool CUserDicAddonsDialog::OnInitDialog() {
  CClientSkinDialog::OnInitDialog();
  SetupButtons({IDC_IMPORT97, IDC_IMPORT2003, IDC_IMPORTCSV, IDC_EXPORTCSV});
  SetupButtonPairs({{IDC_MAIL_DE, IDC_MAIL_EN}, {IDC_EXCEL_DE, IDC_EXCEL_EN}, {IDC_CLOSE_DE, IDC_CLOSE_EN}});
  FitWidthToBackground();
  return true;
}

void CUserDicAddonsDialog::OnCommand(int id) {
  // Only the close buttons end the dialog; after an import or export it stays open, so several can
  // be done in one run. Both buttons of a language pair lead to the same action.
  switch (id) {
    case IDC_IMPORT97:
      Import(ImportKind::k2000);
      return;
    case IDC_IMPORT2003:
      Import(ImportKind::k2003);
      return;
    case IDC_IMPORTCSV:
      Import(ImportKind::kCsv);
      return;
    case IDC_EXPORTCSV:
      OnExportCsv();
      return;
    case IDC_MAIL_DE:
    case IDC_MAIL_EN:
      SendByMail();
      return;
    case IDC_EXCEL_DE:
    case IDC_EXCEL_EN:
      OpenInSpreadsheet();
      return;
    case IDC_CLOSE_DE:
    case IDC_CLOSE_EN:
      EndDialog(platform::IDOK);
      return;
    default:
      CClientSkinDialog::OnCommand(id);
  }
}

void CUserDicAddonsDialog::Import(ImportKind kind) {
  const std::unique_ptr<CImportDialog> dialog = MakeImportDialog(kind, GetLanguage(), this);
  // A cancelled import leaves the model untouched, so ImportSent does not change.
  if (dialog->DoModal() != platform::IDOK) return;
  // The items are read from the import dialog after its modal run, so the dialog object has to
  // live until this call is done.
  m_model.OnImportItems(kind, dialog->GetItemsText());
}

// An empty path from the chooser ends in the model without a file or a message.
void CUserDicAddonsDialog::OnExportCsv() { m_model.OnExportCsv(FileChooser().SaveFile(this)); }
