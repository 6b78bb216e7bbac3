#pragma once
// IQuickSearchView: what the quick-search window (CKelmoradOfficeIntDlg)
// does for its model (CQuickSearchModel). The window implements it; tests
// implement it with a recorder. All calls come on the window's thread.
#include <cstdint>
#include <string>

#include "quicksearch/Desktop.h"
#include "quicksearch/SearchBackend.h"

class IQuickSearchView {
 public:
  virtual ~IQuickSearchView() = default;

  // The window's own top-level window on the desktop (0 while it has none).
  virtual WindowId GetWindowId() = 0;
  // Shows the window from the tray / hides it to the tray.
  virtual void RestoreFromTray() = 0;
  virtual void MinimizeToTray() = 0;
  // Writes the model's control values to the widgets: search text and its
  // list, mode, hit and translation lists with their selections, hit
  // caption, dictionary selection (UpdateData(FALSE)).
  virtual void UpdateControls() = 0;
  // Enables or disables the replace buttons 1106 and 1107.
  virtual void EnableReplaceButtons(bool enable) = 0;
  // Applies the model's language to every text, button variant and menu.
  virtual void ApplyTexts() = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // Gives the keyboard focus to the translation list (1005).
  virtual void FocusTranslationList() = 0;
  // Closes the search box's drop-down list.
  virtual void CloseSearchDropDown() = 0;
  // Repaints the window at once.
  virtual void Repaint() = 0;
  // Ends the program (an exit that had to wait for a capture or a paste-back).
  virtual void EndDialog() = 0;

  // Window timers: starts (or restarts) timer `id` with `milliseconds`, or
  // stops it; a due timer calls CQuickSearchModel::OnTimer(id).
  virtual void SetTimer(int id, int milliseconds) = 0;
  virtual void KillTimer(int id) = 0;

  // The tool's modal dialogs.
  virtual void ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) = 0;
  virtual bool AskQuestion(const std::string& text, const std::string& title) = 0;
  virtual bool RunAuthenticationDialog(CAuthenticationRequest& request) = 0;

  // Posts the language message 0x1800 to the product's other windows.
  virtual void BroadcastLanguageChanged() = 0;
};
