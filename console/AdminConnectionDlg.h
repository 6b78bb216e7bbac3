#pragma once
// CAdminConnectionDlg: the administrator changes the address and port under
// which clients reach the server (template 165). The values are taken only
// when they are plain host or address characters and a port 1..65535, the
// administrator agreed to the server's restart, and the IP check
// (CIPCheckDlg) reached this machine there. The main window then rewrites
// the connection tags of DictHost.xml and KelmoradAccessor.xml and asks the
// server to restart (CAdminDeskModel::ApplyConnectionSettings).
#include <string>
#include <string_view>

#include "console/AdminDialogModels.h"
#include "platform/ui/Dialog.h"

class CFilteredEdit;

class CAdminConnectionDlg : public platform::CDialog {
 public:
  static constexpr int kTemplateId = 165;
  static constexpr int IDC_ADDRESS = 1010;
  static constexpr int IDC_PORT = 1011;
  static constexpr int IDC_INTRO = 1037;
  static constexpr int IDC_ADDRESS_LABEL = 11902;
  static constexpr int IDC_PORT_LABEL = 11903;

  // `dictHostText`: DictHost.xml of the console's folder as one text (empty
  // when it cannot be read); the texts in `language`.
  CAdminConnectionDlg(std::string language, std::string_view dictHostText, QWidget* parent = nullptr);

  // The port takes five digits; the texts are set; address and port of the
  // connection tag are shown ("localhost" and 46601 without one).
  bool OnInitDialog() override;
  // See the class comment; every refusal keeps the dialog open with the
  // entered values.
  void OnOK() override;

  // The values taken (after IDOK).
  const std::string& GetAddress() const { return m_address; }
  const std::string& GetPort() const { return m_port; }

 private:
  std::string m_language;
  CAdminConnectionModel m_model;
  CFilteredEdit* m_portEdit;
  std::string m_address;
  std::string m_port;
};
