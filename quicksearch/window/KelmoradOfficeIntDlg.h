#pragma once
// CKelmoradOfficeIntDlg: the quick-search tool's one window (template 313).
// It sits in the notification area (CTrayDialog) until a hot key brings it
// up with the hits for the word the user had selected somewhere, and pastes
// the chosen translation back. What it does lives in its CQuickSearchModel;
// the window implements IQuickSearchView for it, forwards timers, commands,
// list choices and typed text, and shows what the model holds.
//
// The window is 532 pixels wide (its top picture "OIBGTOP", 532 x 100) with
// the grey 0xA3A3A3 below; its controls stand at fixed places (kLayout).
// Each of the search, replace and cancel buttons is there three times
// (German, English, French) on one place, and only the language's variant
// shows. Typing anywhere in the window types into the search box; Enter
// pastes back from the lists and the replace buttons and searches elsewhere;
// Alt+R pastes back and Alt+A hides while the replace buttons are enabled.
//
// The window attaches itself to the message bus: the language message
// 0x1800 reads the shared language again, and after the settings dialog the
// window posts it to the product's other windows.
#include <QMenu>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/desktop/TrayDialog.h"
#include "platform/ui/WindowMessage.h"
#include "quicksearch/Clipboard.h"
#include "quicksearch/Desktop.h"
#include "quicksearch/QuickSearchModel.h"
#include "quicksearch/QuickSearchView.h"

class QComboBox;
class QListWidget;
class QRadioButton;
class QLabel;
class CFlagComboBox;
class CHoverBitmapButton;

class CKelmoradOfficeIntDlg : public CTrayDialog, public IQuickSearchView {
 public:
  static constexpr int IDD = 313;
  static constexpr int IDI_MAINFRAME = 128;
  static constexpr std::uint32_t WM_LANGUAGE_CHANGED = 0x1800;
  // The width of the top picture, and so of the client area.
  static constexpr int kClientWidth = 532;
  static constexpr int kClientHeight = 310;
  static constexpr int kTopHeight = 100;
  static constexpr unsigned kDialogColour = 0xA3A3A3;

  // Control ids.
  static constexpr int IDC_DICTIONARY = 1040;
  static constexpr int IDC_SEARCH = 1030;
  static constexpr int IDC_BACK = 1057;
  static constexpr int IDC_FORWARD = 1101;
  static constexpr int IDC_SEARCH_DE = 1102;
  static constexpr int IDC_SEARCH_EN = 1103;
  static constexpr int IDC_SEARCH_FR = 1108;
  static constexpr int IDC_MODE_DICTIONARY = 1037;
  static constexpr int IDC_MODE_EXTENDED = 1038;
  static constexpr int IDC_MODE_MULTIWORD = 1039;
  static constexpr int IDC_LOGO = 1058;
  static constexpr int IDC_MAKER = 1056;
  static constexpr int IDC_HELPMENU = 1059;
  static constexpr int IDC_HITS_CAPTION = 1006;
  static constexpr int IDC_TRANSLATIONS_CAPTION = 1007;
  static constexpr int IDC_HITS = 1004;
  static constexpr int IDC_TRANSLATIONS = 1005;
  static constexpr int IDC_REPLACE_DE = 1106;
  static constexpr int IDC_REPLACE_EN = 1107;
  static constexpr int IDC_REPLACE_FR = 1109;
  static constexpr int IDC_CANCEL_DE = 1104;
  static constexpr int IDC_CANCEL_EN = 1105;
  static constexpr int IDC_CANCEL_FR = 2106;

  // Where the help menu opens (client coordinates).
  static constexpr int kHelpMenuX = 351;
  static constexpr int kHelpMenuY = 24;

  // One control's place: left, top, and the right edge: kKeepWidth keeps
  // the control's width, kListsRight is kListsRightMargin inside the client's
  // right edge.
  struct CPlacement {
    int id;
    int left;
    int top;
    int right;
  };
  static constexpr int kKeepWidth = -1;
  static constexpr int kListsRight = -2;
  static constexpr int kListsRightMargin = 105;
  static const CPlacement kLayout[];
  static const int kLayoutCount;

  // The collaborators must outlive the window. `tray`: the notification
  // area (null: the desktop's).
  CKelmoradOfficeIntDlg(IDesktop& desktop, IClipboard& clipboard, IHotKeys& hotKeys, IEventLoop& loop,
                        std::unique_ptr<platform::ITrayIcon> tray = nullptr, QWidget* parent = nullptr);
  ~CKelmoradOfficeIntDlg() override;

  CQuickSearchModel& Model() { return m_model; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;
  void OnTimer(std::uintptr_t id) override;
  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

  // Puts each control of kLayout at its place; the two lists reach to
  // kListsRightMargin inside the right edge.
  void LayoutControls();
  // The settings command: the settings dialog, then the hot keys again.
  virtual void OnSettings();
  // Opens the help menu at its place.
  virtual void OnHelpMenu();
  // Reads the search text, the mode and the translation choice into the model.
  void PushControls();
  // Ends the tool at once (SIGTERM, SIGINT: the session ends): the dialogs
  // and message boxes open over the window close, what still runs shows
  // nothing more (CQuickSearchModel::OnTerminate), the tool logs out and its
  // run returns.
  void EndNow();

  // ---- IQuickSearchView ----
  WindowId GetWindowId() override;
  void RestoreFromTray() override;
  void MinimizeToTray() override;
  void UpdateControls() override;
  void EnableReplaceButtons(bool enable) override;
  void ApplyTexts() override;
  void SetWaitCursor(bool on) override;
  void FocusTranslationList() override;
  void CloseSearchDropDown() override;
  void Repaint() override;
  void EndDialog() override;
  void SetTimer(int id, int milliseconds) override;
  void KillTimer(int id) override;
  void ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) override;
  bool AskQuestion(const std::string& text, const std::string& title) override;
  bool RunAuthenticationDialog(CAuthenticationRequest& request) override;
  void BroadcastLanguageChanged() override;

  // The help menu as it stands (for the tests).
  QMenu* GetHelpMenu() const { return m_helpMenu.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CHoverBitmapButton* AddBitmapButton(int id, const char* caption);
  // Types the key into the search box (its whole text replaced).
  void TypeIntoSearchBox(QKeyEvent* key);
  bool IsInSearchBox(QObject* object) const;
  void SetHelpMenu(std::uint32_t menuId);

  IDesktop& m_desktop;
  CQuickSearchModel m_model;
  CFlagComboBox* m_dictionaryBox = nullptr;
  QComboBox* m_searchBox = nullptr;
  QComboBox* m_hitList = nullptr;
  QListWidget* m_translationList = nullptr;
  QRadioButton* m_modes[3] = {};
  std::unique_ptr<QMenu> m_helpMenu;
  QPixmap m_topBitmap;
  bool m_waitCursor = false;
  bool m_updating = false;
  std::uint32_t m_busHandle = 0;
};
