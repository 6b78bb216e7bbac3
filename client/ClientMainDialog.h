#pragma once
// CClientMainDialog: the desktop client's one window (dialog 102). It builds
// the controls, lays them out, paints the background, turns clicks, keys,
// timers and window messages into calls of its model (CClientMainModel,
// which decides everything) and shows what the model asks for: it is the
// model's view (IClientMainView).
//
//   top band     direction tabs 1031-1034, history 1071/1072 around the
//                search field 1030, search buttons 1073/1074, the modes
//                1037-1039, settings 1059, user dictionary 1060, help 1061,
//                view switch 1062, the product logo 1058
//   result area  the HTML view 1025, or the rich-text view: the pages 1027
//                and 1028 in the open-book frame 10000-10012 with the page
//                buttons 1022/1023 (ready), or the closed book 10100-10112,
//                1004, 1005 (any other state)
//   bottom       the status line 1021 and the maker's logo 1063
//
// Waits for the accessor run in the window layer's modal wait: the window
// keeps painting, takes no input, and timers, link clicks, the language
// message, quit requests and closing that arrive meanwhile are put off until
// the wait is over (and until a modal command such as the settings is
// closed).
//
// The window rectangle is stored below "Window\" of the client's registry
// home on every move and resize once start-up is over, and restored at the
// next start (positions only where the display lets programs place their
// windows; elsewhere the size still applies).
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/ClientDialogs.h"
#include "client/ClientMainModel.h"
#include "client/MainBackdrop.h"
#include "client/MainLayout.h"
#include "foundation/desktop/DialogHelper.h"
#include "platform/ui/Dialog.h"

class QButtonGroup;
class QLabel;
class QTimer;
class CHoverBitmapButton;
class CResultBrowser;
class CResultRichEdit;
class CSearchComboBox;

class CClientMainDialog : public platform::CDialog, public CDialogHelper, public IClientMainView {
 public:
  static constexpr int IDD = 102;
  // Controls.
  static constexpr int IDC_GREY = 1004;
  static constexpr int IDC_COVER = 1005;
  static constexpr int IDC_STATUS = 1021;
  static constexpr int IDC_PREVPAGE = 1022;
  static constexpr int IDC_NEXTPAGE = 1023;
  static constexpr int IDC_HTMLVIEW = 1025;
  static constexpr int IDC_PAGE1 = 1027;
  static constexpr int IDC_PAGE2 = 1028;
  static constexpr int IDC_SEARCHFIELD = 1030;
  static constexpr int IDC_TAB_DEEN_DE = 1031;
  static constexpr int IDC_TAB_ENDE_DE = 1032;
  static constexpr int IDC_TAB_DEEN_EN = 1033;
  static constexpr int IDC_TAB_ENDE_EN = 1034;
  static constexpr int IDC_LEXICON = 1037;
  static constexpr int IDC_EXTENDED = 1038;
  static constexpr int IDC_MULTIWORD = 1039;
  static constexpr int IDC_MAKER_LOGO_TOP = 1056;  // hidden
  static constexpr int IDC_PRODUCT_LOGO = 1058;
  static constexpr int IDC_SETTINGS = 1059;
  static constexpr int IDC_USERDIC = 1060;
  static constexpr int IDC_HELP = 1061;
  static constexpr int IDC_SWITCHVIEW = 1062;
  static constexpr int IDC_MAKER_LOGO = 1063;
  static constexpr int IDC_HISTORY_BACK = 1071;
  static constexpr int IDC_HISTORY_FORWARD = 1072;
  static constexpr int IDC_SEARCH_DE = 1073;
  static constexpr int IDC_SEARCH_EN = 1074;
  static constexpr int IDC_OPEN_FRAME = 10000;    // 10000-10012
  static constexpr int IDC_CLOSED_FRAME = 10100;  // 10100-10112
  static constexpr int kFramePieces = 13;
  // A menu command that is accepted and does nothing.
  static constexpr int ID_NO_EFFECT = 32651;

  struct Options {
    // The client's program folder (Kelmorad.xml, the accessor at
    // ../Server/) and the program file's name.
    std::string programFolder;
    std::string exeName = "Kelmorad";
    // The dictionaries' content key; empty: read from the key files.
    std::string contentKey;
    // The accessor driver and the program starter; null: the window's own
    // (tests give theirs). Not owned.
    ICOMConnectionDriver* accessor = nullptr;
    IProgramStarter* starter = nullptr;
    // Nobody can see the window (the program runs without a display): the
    // error, information and question boxes are written to standard error
    // instead (UTF-8, a question answered No), so nothing waits for them.
    bool messagesToStandardError = false;
  };

  explicit CClientMainDialog(Options options, QWidget* parent = nullptr);
  ~CClientMainDialog() override;
  CClientMainDialog(const CClientMainDialog&) = delete;
  CClientMainDialog& operator=(const CClientMainDialog&) = delete;

  // The settings and user dictionary dialogs (null: those commands do
  // nothing) and the quick-search control of the application. Not owned.
  void SetDialogs(IClientDialogs* dialogs) { m_dialogs = dialogs; }
  void SetQuickSearchControl(IQuickSearchControl* control) { m_model->SetQuickSearchControl(control); }

  CClientMainModel& Model() { return *m_model; }
  const CClientMainModel& Model() const { return *m_model; }

  // Start-up: the stored window rectangle, then the model's start-up (line
  // styles, texts, the accessor object, the login timer, the stored view;
  // when the accessor cannot be created the error is shown and the dialog
  // ends). Sets the focus itself: false.
  bool OnInitDialog() override;
  // Enter, Ctrl+S and the search buttons: a search of the field's text in
  // the current mode.
  void OnOK() override;
  // The close box (Escape is swallowed by the key handling): the window ends.
  void OnCancel() override;
  void OnCommand(int id) override;
  void OnTimer(std::uintptr_t id) override;
  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

  // Commands.
  void OnNextPage();
  void OnPrevPage();
  void OnSettings();
  void OnUserDictionary();
  void OnHelpButton();
  // The key handling ahead of the focused control (see MainKeys.h); true
  // when the key was taken.
  bool PreTranslateKey(QKeyEvent& event);

  // Places the controls for the window's size, state and view; with
  // `render` the page of results is drawn again for the new sizes.
  void Layout(bool render = true);
  // Texts, tooltips, title, direction tabs and language buttons.
  void ApplyLanguageTexts();
  // Enabled and visible states of the controls from the model.
  void UpdateControlStates();
  // The rich-text view with its frame of the state (shown), or none of it.
  void ShowRichFrame(bool show);

  // True while a wait for the accessor or a modal command runs.
  bool IsBusy() const;

  // The controls, for the program's tests.
  CSearchComboBox* SearchField() const { return m_searchField; }
  CResultBrowser* HtmlView() const { return m_htmlView; }
  CResultRichEdit* RichPage(int index) const { return m_pages[index]; }
  CHoverBitmapButton* Button(int id) const;
  // The status line as shown (its quoted texts shortened where it is long).
  std::string StatusText() const;

  // ---- IClientMainView
  void OnStateChanged(int state) override;
  void SetWaitCursor(bool on) override;
  void ShowErrorDialog(const CErrorDialogContent& content) override;
  bool AskQuestion(const std::string& title, const std::string& text, bool german, bool& notAgain) override;
  void ShowInfo(const std::string& title, const std::string& text, bool german) override;
  void OnPageRendered() override;
  void OnStatusChanged() override;
  void OnTitleChanged(const std::string& title) override;
  void OnLanguageTextsChanged() override;
  void OnSearchModeChanged(int mode) override;
  void ClearSearchField() override;
  void OnSearchWordsChanged() override;
  void OnViewChanged(int view) override;
  void OnFeaturesChanged() override;
  void SetReplaceUmlauts(bool on) override;
  void BroadcastLanguageChanged() override;
  void StartTimer(int id, int milliseconds) override;
  void KillTimer(int id) override;
  void EndDialog(int result) override;
  void OpenDocument(const std::string& address) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // A message box's title and text on standard error, for a window nobody
  // can see (Options::messagesToStandardError).
  void WriteMessage(const std::string& title, const std::string& text) const;
  // Work put off while the window is busy.
  enum Pending : unsigned {
    PENDING_RENDER = 1,
    PENDING_LANGUAGE = 2,
    PENDING_QUIT = 4,
    PENDING_CLOSE = 8,
    PENDING_LINK = 16,
  };

  void CreateControls();
  CHoverBitmapButton* AddButton(int id, const char* caption);
  QLabel* AddPicture(int id, const char* picture, bool scaled);
  void Defer(unsigned what);
  void RunPending();
  void FollowHtmlLink(const std::string& address);
  void FollowRichLink(int pageId);
  void RunModalCommand(const std::function<void()>& command);
  // The control rectangles of the open and closed book for the result area.
  void LayoutRichFrame(const CRichViewLayout& layout);
  void StoreWindowRect();
  // The status line as it fits beside the maker's logo (FittedStatusLine).
  void ShowStatusLine();

  Options m_options;
  std::unique_ptr<ICOMConnectionDriver> m_ownAccessor;
  std::unique_ptr<IProgramStarter> m_ownStarter;
  CEventLoopClock m_clock;
  std::unique_ptr<CClientMainModel> m_model;
  IClientDialogs* m_dialogs = nullptr;

  CSearchComboBox* m_searchField = nullptr;
  CResultBrowser* m_htmlView = nullptr;
  CResultRichEdit* m_pages[2] = {nullptr, nullptr};
  QLabel* m_status = nullptr;
  QButtonGroup* m_modes = nullptr;
  QTimer* m_pendingTimer = nullptr;
  QTimer* m_storeTimer = nullptr;

  CMainBackdrop m_backdrop;

  unsigned m_pending = 0;
  std::string m_pendingLink;  // an HTML link clicked while busy
  int m_pendingPage = 0;      // or the page of a rich link
  bool m_waitCursor = false;
  bool m_built = false;
};
