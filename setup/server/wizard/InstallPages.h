#pragma once
// The pages of the server setup's wizard. Each collects what the installer
// needs or shows where it stands; what a page decides lives in
// setup/server/WizardModel.h.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "setup/server/InstallerUi.h"
#include "setup/server/wizard/InstallSheet.h"

class QComboBox;
class QProgressBar;
class CFilteredEdit;
class CSocketTest;

// Advice to close other programs and the legal notice; no Back button.
class CWelcomePage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 105;
  explicit CWelcomePage(CInstallSheet& sheet);
  void OnSetActive() override;
  void OnKillActive() override;
};

// The edition's requirements (read-only edit 1018, string 10259 + edition);
// Next runs the installer's .NET check and stays when it fails.
class CSysReqPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 107;
  static constexpr int IDC_REQUIREMENTS = 1018;
  explicit CSysReqPage(CInstallSheet& sheet);
  void SetTexts() override;
  bool OnWizardNext() override;
};

// The agreement (edit 11300) and the box 11301 that must be ticked for Next.
// Every activation shows the built-in German agreement; the language button
// replaces it with the agreement in the chosen language.
class CLicAgrPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 108;
  static constexpr int IDC_AGREEMENT = 11300;
  static constexpr int IDC_AGREE = 11301;
  explicit CLicAgrPage(CInstallSheet& sheet);
  void OnSetActive() override;
  void OnCommand(int id) override;
  int FirstFocusId() const override { return IDC_AGREE; }

 private:
  void UpdateNext();
};

// Update only: looks for the previous version on every activation and shows
// what was found (1081).
class CUpdatePage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 303;
  static constexpr int IDC_RESULT = 1081;
  explicit CUpdatePage(CInstallSheet& sheet);
  void OnSetActive() override;
};

// The install folder (edit 1005, browse 11403). Next hands it to the
// installer with a trailing separator; an empty folder is refused, and so
// is one the installation cannot use (the installer's
// InstallFolderProblemText), with the reason.
class CDestinationPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 109;
  static constexpr int IDC_FOLDER = 1005;
  static constexpr int IDC_BROWSE = 11403;
  explicit CDestinationPage(CInstallSheet& sheet);
  bool OnInitDialog() override;
  bool OnWizardNext() override;
  void OnCommand(int id) override;
  int FirstFocusId() const override { return IDC_FOLDER; }
  const std::string& GetFolder() const { return m_folder; }

 private:
  std::string m_folder;
};

// Network edition: the server address (1010) and port (1011, five digits)
// clients use. Next needs both and an IP check that reaches this machine
// there (message 10317/10316 otherwise).
class CIPConfigPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 114;
  static constexpr int IDC_SERVER = 1010;
  static constexpr int IDC_PORT = 1011;
  static constexpr const char* kDefaultPort = "46049";
  explicit CIPConfigPage(CInstallSheet& sheet);
  bool OnInitDialog() override;
  void OnSetActive() override;
  bool OnWizardNext() override;
  int FirstFocusId() const override { return IDC_SERVER; }
  // Runs the IP check's wait dialog (CIPCheckDlg) on `server` and `port`;
  // TRUE when it reached this machine there, else shows the failure.
  virtual bool CheckConnection(const std::string& server, int port);
  // Next only while server and port are both given.
  virtual void UpdateNextButton();
  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  CFilteredEdit* m_portEdit = nullptr;
};

// Intranet edition: the web site (combo box 1057) that gets the virtual
// directory "Kelmorad2012", and the address at which the workstations reach
// this server (edit 1058; this machine's fully qualified name at first):
// the intranet pages' address, and the one the quick-search installer for
// download carries. Next needs a usable address (message 10560 otherwise).
class CWebDirPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 113;
  static constexpr int IDC_SITES = 1057;
  static constexpr int IDC_ADDRESS = 1058;
  explicit CWebDirPage(CInstallSheet& sheet);
  bool OnInitDialog() override;
  void OnSetActive() override;
  bool OnWizardNext() override;
  const std::vector<std::string>& GetSites() const { return m_sites; }

 private:
  std::vector<std::string> m_sites;
  int m_selected = 0;
};

// The administrator contact shown to the users (1011 name, 1012 e-mail,
// 1013 phone); Next needs all three (message 10519/10520 otherwise).
class CUserDataPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 116;
  static constexpr int IDC_NAME = 1011;
  static constexpr int IDC_EMAIL = 1012;
  static constexpr int IDC_PHONE = 1013;
  explicit CUserDataPage(CInstallSheet& sheet);
  bool OnWizardNext() override;
  int FirstFocusId() const override { return IDC_NAME; }
};

// Ready to install: Next starts, Back corrects.
class CStartInstallPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 110;
  explicit CStartInstallPage(CInstallSheet& sheet);
};

// Runs the installation: 500 ms after it showed, the installer's run starts
// on its worker thread; the bar (1048) and the status (11602) follow it, its
// messages show over the sheet; the end message 0x1400 ends the sheet
// (cancelled) or moves to the finished page.
//
// The page is the installer's user interface: calls from the worker thread
// are carried to the window's thread (progress and status queued, a message
// box as a call the worker waits for); calls on the window's thread (the
// pages' .NET, site and directory operations) act at once.
class CProgressPage : public CInstallPage, public IInstallerUi {
 public:
  static constexpr int kTemplateId = 111;
  static constexpr int IDC_PROGRESS = 1048;
  static constexpr int IDC_STATUS = 11602;
  static constexpr std::uintptr_t kStartTimer = 1;
  static constexpr unsigned kStartDelayMs = 500;
  explicit CProgressPage(CInstallSheet& sheet);
  ~CProgressPage() override;

  void OnSetActive() override;
  void OnTimer(std::uintptr_t id) override;
  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

  // IInstallerUi.
  void SetProgressPosition(int position) override;
  void SetStatusText(const std::string& text) override;
  int ShowMessage(const std::string& text, const std::string& caption, unsigned type) override;
  void OpenUrl(const std::string& url) override;

  // The sheet is going away while the installation runs: cancel it, answer
  // its messages with Cancel without showing them and wait for its end.
  void AbandonInstallation();

 private:
  QProgressBar* m_bar = nullptr;
  std::atomic<bool> m_abandoned{false};
  bool m_endReceived = false;
};

// Success or failure of the installation, and the box 12003 that starts
// the product on Finish.
class CFinishedPage : public CInstallPage {
 public:
  static constexpr int kTemplateId = 115;
  static constexpr int IDC_SUCCESS = 12000;
  static constexpr int IDC_FAILURE = 12001;
  static constexpr int IDC_INTRANET = 12002;
  static constexpr int IDC_START = 12003;
  explicit CFinishedPage(CInstallSheet& sheet);
  void SetTexts() override;
  void OnSetActive() override;
  bool OnWizardFinish() override;
  int FirstFocusId() const override { return IDC_START; }

 private:
  // The failure text names the installation's log, or says there is none,
  // and names the uninstaller the failed run left, when it is there.
  void SetFailureText();
};
