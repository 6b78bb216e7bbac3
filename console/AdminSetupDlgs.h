#pragma once
// The dialogs of the main window's command that builds what clients install:
//   CAdminClientDeployDlg - network edition: writes the client setup
//                           ClientDeploy from its template ClientDeploy.wtm
//                           in the console's folder with the connection data
//                           of the running server (template 399);
//   CAdminWebOfficeDlg    - intranet edition: asks for the address of the
//                           intranet pages that the server writes into the
//                           quick-search installer (templates 400 German, 401
//                           English); the main window sends it.
#include <string>
#include <string_view>

#include "console/AdminDeskApp.h"
#include "console/AdminDialogModels.h"
#include "foundation/deployslots/SlotPatcher.h"
#include "platform/ui/Dialog.h"

class CAdminClientDeployDlg : public platform::CDialog, public CSlotPatcher {
 public:
  static constexpr int kTemplateId = 399;
  static constexpr int IDC_INTRO = 1043;
  static constexpr int IDC_GROUP = 1044;
  static constexpr int IDC_NOTE = 1045;
  static constexpr int IDC_SERVER_LABEL = 1046;
  static constexpr int IDC_SERVER = 1047;
  static constexpr int IDC_PORT_LABEL = 1048;
  static constexpr int IDC_PORT = 1049;
  static constexpr int IDC_PATH_GROUP = 1052;
  static constexpr int IDC_PATH_QUESTION = 1053;
  static constexpr int IDC_STANDARD_PATH = 1062;
  static constexpr int IDC_OWN_PATH = 1063;
  static constexpr int IDC_PATH = 1064;

  // `app` (which must outlive the dialog) gives the folder, edition and
  // language; `dictHostText` is DictHost.xml as one text; the names are
  // those of the server's last login reply.
  CAdminClientDeployDlg(const CAdminDeskApp& app, std::string_view dictHostText, std::string appName,
                        std::string fullAppName, QWidget* parent = nullptr);

  // Texts, the server's address and port, the standard path chosen and the
  // path field disabled.
  bool OnInitDialog() override;
  // Writes the client setup, tells the outcome (warning icon) and ends with
  // IDOK either way.
  void OnOK() override;
  // The radio buttons enable the path field for the own path only.
  void OnCommand(int id) override;

  // What the last OnOK wrote or told.
  const CAdminClientDeployModel::Outcome& GetOutcome() const { return m_outcome; }

 private:
  const CAdminDeskApp& m_app;
  CAdminClientDeployModel m_model;
  std::string m_appName;
  std::string m_fullAppName;
  CAdminClientDeployModel::Outcome m_outcome;
};

class CAdminWebOfficeDlg : public platform::CDialog {
 public:
  static constexpr int kTemplateGerman = 400;
  static constexpr int kTemplateEnglish = 401;
  static constexpr int IDC_GROUP = 1044;
  static constexpr int IDC_NOTE = 1045;
  static constexpr int IDC_USER_GROUP = 1050;
  static constexpr int IDC_USER_TEXT = 1058;
  static constexpr int IDC_USER = 1059;
  static constexpr int IDC_SERVER_LABEL = 1060;
  static constexpr int IDC_SERVER = 1061;
  static constexpr int IDC_HINT = 1062;

  // Template 400 (German) or 401 (English); `dictHostText` is DictHost.xml
  // as one text.
  CAdminWebOfficeDlg(int templateId, std::string_view dictHostText, QWidget* parent = nullptr);

  // Proposes "http://", the server of the connection tag and "/Kelmorad2012"
  // (empty without the tag).
  bool OnInitDialog() override;
  // Takes the address as typed and ends with IDOK; an address the
  // quick-search installer cannot carry (CAdminWebOfficeModel::CheckAddress)
  // is refused with a message that says why, and the dialog stays open.
  void OnOK() override;

  const std::string& GetServerPath() const { return m_serverPath; }

 private:
  std::string m_serverPath;
  std::string m_language;  // of the template
};
