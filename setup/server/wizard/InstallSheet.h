#pragma once
// The server setup's wizard frame: the sheet CInstallSheet (the one window of
// KelmoradNWEPSetup, caption string 10000) with its pages in a stack and the
// buttons Back 12323, Next 12324, Finish 12325, Cancel 2 and Help 9 below
// them, and the page base CInstallPage, which gives every page its frame
// (side picture 144, header picture 135, the page counter 1000/1001 with its
// labels 1003/1004 and the language button 1002), its texts and the cancel
// question.
//
// Texts: every page control whose id lies in 11000..12999 shows the string
// of its id in the sheet's language (German at the id, English at
// id + 10000). The language lives in the sheet only ("DE" at the start); the
// language button re-texts the visible page and the sheet's buttons, pages
// shown before keep their texts, pages not shown yet take the new language
// when they first show.
//
// Flow: a page shows; Next asks the page (OnWizardNext) and moves on when it
// agrees; Back asks OnWizardBack and moves back; Finish asks OnWizardFinish
// and ends the sheet with IDOK. On every activation the buttons start out as
// Back (not on the first page), Next and Cancel shown and enabled, Finish
// hidden; the page's OnSetActive changes them. Cancel, Escape and the close
// box ask the active page (OnQueryCancel).
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "setup/server/WizardModel.h"

class CServerInstaller;
class CInstallSheet;
class QStackedWidget;
class QVBoxLayout;
class CHoverBitmapButton;

class CInstallPage : public platform::CDialog {
 public:
  // Controls of every page.
  static constexpr int IDC_PAGE_NUMBER = 1000;
  static constexpr int IDC_PAGE_COUNT = 1001;
  static constexpr int IDC_SWITCH_LANGUAGE = 1002;
  static constexpr int IDC_PAGE_LABEL = 1003;
  static constexpr int IDC_OF_LABEL = 1004;
  static constexpr int IDB_HEADER = 135;
  static constexpr int IDB_SIDE = 144;
  // The ids whose controls show the string of their id.
  static constexpr int kFirstTextId = 11000;
  static constexpr int kLastTextId = 12999;

  // Chooses a folder starting at `start` (Windows-1252); the chosen one with
  // a trailing separator, "" when the user cancelled. Tests replace it.
  using FolderBrowser = std::function<std::string(QWidget* owner, const std::string& start)>;

  CInstallPage(int templateId, SetupPage kind, CInstallSheet& sheet);

  SetupPage Kind() const { return m_kind; }
  CInstallSheet& Sheet() const { return m_sheet; }
  CServerInstaller& Installer() const;
  bool IsInitialised() const { return m_initialised; }

  // First activation: the language button's pictures, then SetTexts.
  bool OnInitDialog() override;
  // Applies every text of the page in the sheet's language: the language
  // button's tip (10001), the sheet's buttons (10002..10005, Finish 10008),
  // the labels 1003/1004, every control 11000..12999, the counter (this
  // page's position + 1 of the number of pages); hides the Help button.
  virtual void SetTexts();
  // Every activation, after the sheet set its buttons to their defaults.
  virtual void OnSetActive() {}
  // The page is left (either way).
  virtual void OnKillActive() {}
  // The control that has the focus when the page shows (0: the sheet's
  // Next button, or Finish where Next is not offered).
  virtual int FirstFocusId() const { return 0; }
  // Next: true to move on, false to stay.
  virtual bool OnWizardNext() { return true; }
  // Back: enables Next; true to move back.
  virtual bool OnWizardBack();
  // Finish: true to end the sheet.
  virtual bool OnWizardFinish() { return true; }
  // Cancel, Escape or the close box: on the last page the sheet ends with
  // IDOK at once; otherwise the question 10502/10503 (the installation held
  // while it is open): Yes ends the sheet with IDCANCEL, or, while the
  // installation runs, sets its cancel flag and keeps the sheet until the
  // installation reports its end; No stays.
  virtual void OnQueryCancel();

  // Whether this page runs the installation now (the worker thread).
  bool IsWorkerRunning() const { return m_workerRunning; }

  // The folder browser (a folder dialog) and its test replacement (an empty
  // function restores the dialog).
  std::string BrowseForFolder(const std::string& start);
  static void SetFolderBrowser(FolderBrowser browser);

  // The text of `id` in the sheet's language.
  std::string Text(std::uint32_t id) const;

 protected:
  // Where a page puts its own controls (below the header picture).
  QVBoxLayout* Body() const { return m_body; }
  void OnCommand(int id) override;
  // Enter and Escape belong to the sheet.
  void keyPressEvent(QKeyEvent* event) override;
  void SetWorkerRunning(bool running) { m_workerRunning = running; }

 private:
  SetupPage m_kind;
  CInstallSheet& m_sheet;
  QVBoxLayout* m_body = nullptr;
  CHoverBitmapButton* m_languageButton = nullptr;
  bool m_initialised = false;
  bool m_workerRunning = false;
};

class CWelcomePage;
class CSysReqPage;
class CLicAgrPage;
class CUpdatePage;
class CDestinationPage;
class CIPConfigPage;
class CWebDirPage;
class CUserDataPage;
class CStartInstallPage;
class CProgressPage;
class CFinishedPage;

class CInstallSheet : public platform::CDialog {
 public:
  // The sheet's buttons.
  static constexpr int ID_WIZBACK = 12323;
  static constexpr int ID_WIZNEXT = 12324;
  static constexpr int ID_WIZFINISH = 12325;
  static constexpr int ID_HELP = 9;
  // The timer that brings the sheet to the front after it showed.
  static constexpr std::uintptr_t kFrontTimer = 1;

  // A sheet with one page object of each class, working on `installer` (not
  // owned); only the welcome page stands in it until BuildPages.
  explicit CInstallSheet(CServerInstaller& installer, QWidget* parent = nullptr);
  ~CInstallSheet() override;

  CServerInstaller& Installer() const { return m_installer; }

  // Leaves the welcome page and appends the pages of `edition` (1, 2, 3;
  // the update page when the installer's update flag is set). False, and
  // only the welcome page, for any other edition.
  bool BuildPages(std::uint16_t edition);

  // "DE" or empty -> "EN", anything else -> "DE"; in memory only.
  void ToggleLanguage();
  const std::string& GetLanguage() const { return m_language; }
  // Also the language of the message and file boxes (SetQtTextsLanguage).
  void SetLanguage(std::string code);
  // The text of `id` in the sheet's language.
  std::string LoadText(std::uint32_t id) const;
  // Sets `control`'s text to string `stringId` when that is not empty; a
  // null control is ignored.
  void SetItemText(QWidget* control, std::uint32_t stringId);
  // The same for the sheet's control `controlId` (its buttons included).
  void SetDlgItemTextById(int controlId, std::uint32_t stringId);

  // The pages standing in the sheet, in order.
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CInstallPage* GetPage(int index) const;
  // -1 when `page` does not stand in the sheet.
  int GetPageIndex(const CInstallPage* page) const;
  CInstallPage* GetActivePage() const { return GetPage(m_active); }
  int GetActiveIndex() const { return m_active; }
  bool IsLastPage(const CInstallPage* page) const;
  // Shows the page at `index` (activating it as described above).
  bool SetActivePage(int index);

  // Presses a sheet button as the user would (nothing when it is hidden or
  // disabled). True when it was pressed.
  bool PressButton(int id);
  // Ends the sheet (the modal run's result).
  void EndWizard(int result);

  // Set by the progress page from the installation's end message.
  void SetInstallationFailed(bool failed) { m_installationFailed = failed; }
  bool IsInstallationFailed() const { return m_installationFailed; }
  bool HasInstallationRun() const { return m_installationRan; }
  void SetInstallationRan() { m_installationRan = true; }

  // The page objects.
  CWelcomePage& WelcomePage() const { return *m_welcome; }
  CSysReqPage& SysReqPage() const { return *m_sysReq; }
  CLicAgrPage& LicAgrPage() const { return *m_licAgr; }
  CUpdatePage& UpdatePage() const { return *m_update; }
  CDestinationPage& DestinationPage() const { return *m_destination; }
  CIPConfigPage& IPConfigPage() const { return *m_ipConfig; }
  CWebDirPage& WebDirPage() const { return *m_webDir; }
  CUserDataPage& UserDataPage() const { return *m_userData; }
  CStartInstallPage& StartInstallPage() const { return *m_startInstall; }
  CProgressPage& ProgressPage() const { return *m_progress; }
  CFinishedPage& FinishedPage() const { return *m_finished; }

  // Shows the first page and brings the sheet to the front once it shows.
  bool OnInitDialog() override;
  void OnTimer(std::uintptr_t id) override;
  // Enter: Next, or Finish where Next is not offered.
  void OnOK() override;
  // Cancel, Escape, the close box: the active page decides.
  void OnCancel() override;
  void OnCommand(int id) override;

 private:
  CInstallPage* PageOf(SetupPage kind) const;

  CServerInstaller& m_installer;
  std::string m_language = "DE";
  QStackedWidget* m_stack = nullptr;
  std::vector<CInstallPage*> m_pages;
  int m_active = -1;
  bool m_installationFailed = false;
  bool m_installationRan = false;

  CWelcomePage* m_welcome;
  CSysReqPage* m_sysReq;
  CLicAgrPage* m_licAgr;
  CUpdatePage* m_update;
  CDestinationPage* m_destination;
  CIPConfigPage* m_ipConfig;
  CWebDirPage* m_webDir;
  CUserDataPage* m_userData;
  CStartInstallPage* m_startInstall;
  CProgressPage* m_progress;
  CFinishedPage* m_finished;
};
