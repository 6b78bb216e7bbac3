#pragma once
// CQuickSearchSetupDlg: the quick-search installer's window (template 102):
// the install type (current user, or all users, which only an administrator
// may choose), the install folder that follows from it, the server address
// from the installer's slot, and the buttons Install, Uninstall and Cancel
// in the language shown, a language switch (for this run only), help (the
// server's help pages) and the maker's logo. The work is CQuickSearchSetup's;
// the dialog shows its outcome in the information or the error dialog and
// ends after a success (IDOK). Cancel and Escape end it with IDCANCEL,
// Enter with IDOK; both leave everything as it was. A silent start ("-SILENT
// n", n not 0) ends the dialog with IDOK as soon as it is initialised.
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/desktop/SkinDialog.h"
#include "setup/client/weboffice/QuickSearchSetup.h"

class CAdminCheck;

class CQuickSearchSetupDlg : public CSkinDialog {
 public:
  static constexpr int IDD = 102;
  static constexpr int IDC_LOGO = 1001;
  static constexpr int IDC_TYPE_CAPTION = 1002;
  static constexpr int IDC_BROWSE_DE = 1003;
  static constexpr int IDC_BROWSE_EN = 1004;
  static constexpr int IDC_FOLDER = 1005;
  static constexpr int IDC_SERVER = 1006;
  static constexpr int IDC_SERVER_CAPTION = 1007;
  static constexpr int IDC_CANCEL_DE = 1047;
  static constexpr int IDC_CANCEL_EN = 1048;
  static constexpr int IDC_INSTALL_DE = 1058;
  static constexpr int IDC_INSTALL_EN = 1061;
  static constexpr int IDC_UNINSTALL_DE = 1062;
  static constexpr int IDC_UNINSTALL_EN = 1063;
  static constexpr int IDC_SWITCH_LANGUAGE = 1059;
  static constexpr int IDC_HELP = 1060;
  static constexpr int IDC_FOLDER_CAPTION = 11004;
  static constexpr int IDC_TYPE_FRAME = 11019;
  static constexpr int IDC_CURRENT_USER = 11020;
  static constexpr int IDC_ALL_USERS = 11021;

  // `serverSlotText` is the text of the installer's address slot; `silent`
  // the number after SILENT; `setup` does the work (not owned; null: the
  // dialog's own); `admin` decides whether all users may be chosen (not
  // owned; null: CAdminCheck).
  CQuickSearchSetupDlg(std::string serverSlotText, std::int32_t silent = 0, CQuickSearchSetup* setup = nullptr,
                       CAdminCheck* admin = nullptr, QWidget* parent = nullptr);
  ~CQuickSearchSetupDlg() override;

  bool OnInitDialog() override;
  bool DoDataExchange(bool save) override;
  void OnCommand(int id) override;

  // The operations of the dialog.
  virtual void LayoutControls();
  virtual void OnInstallTypeChanged();
  virtual bool OnSilentStart() { return true; }
  virtual void ApplyLanguage();
  virtual void OnSwitchLanguage();
  virtual void OnHelp();
  virtual void OnLogo();
  virtual void Install();
  virtual void Uninstall();

  // The address used for the tool and the help: the slot's text without
  // trailing blanks, ending in "/".
  const std::string& GetServerUrl() const { return m_strServerUrl; }
  int GetInstallType() const { return m_nInstallType; }
  const std::string& GetInstallFolder() const { return m_strInstallFolder; }
  // The address the help button opens for the current language.
  std::string HelpAddress() const;

 protected:
  void FitWidthToBackground() override;
  void paintEvent(QPaintEvent* event) override;
  // Shows the outcome: the information dialog after a success, the error
  // dialog after a failure. Tests override it.
  virtual void ShowResult(const QuickSearchSetupResult& result);
  // Opens an address in the desktop's browser (tests override it).
  virtual void OpenAddress(const std::string& address);

 private:
  std::string ResultText(const QuickSearchSetupResult& result) const;

  int m_nInstallType = -1;
  std::string m_strInstallFolder;
  std::string m_strServerText;
  std::string m_strServerUrl;
  std::int32_t m_nSilent = 0;
  std::unique_ptr<CQuickSearchSetup> m_ownSetup;
  CQuickSearchSetup* m_setup;
  CAdminCheck* m_admin;
  std::unique_ptr<CAdminCheck> m_ownAdmin;
  QPixmap m_germanBackground;
  QPixmap m_englishBackground;
  QSize m_germanBackgroundInfo;
  QSize m_englishBackgroundInfo;
  CHoverBitmapButton* m_buttons[10] = {};
  CHoverBitmapButton* m_logo = nullptr;
};
