#pragma once
// CTextCapture: how the quick-search tool takes the text selected in another
// application and pastes a translation back into it, through the clipboard
// and synthetic keys.
//
// - Capture (CaptureSelection): waits until all keys are up (the hot key's
//   own would mix with the Ctrl+C), saves the clipboard, puts a probe text on
//   it, sends Ctrl+C (Ctrl+Shift+C to terminals), polls until other text
//   arrives, and puts the clipboard back. The white space around the text is
//   cut off and kept (KeepSurroundingSpace) for the paste-back.
// - Paste-back (PasteBack): brings the source window back, saves the
//   clipboard, offers the text by delayed rendering, sends Ctrl+V
//   (Ctrl+Shift+V to terminals), waits 3 to 4 s for the request, and puts
//   the clipboard back.
// Both pump the event loop while they wait, and both stop waiting as soon as
// the tool is ending (`stopping`). The capture then neither touches the
// clipboard nor sends keys when it has not yet begun, and stops waiting for
// the copy; the paste-back serves a request that has already arrived, stops
// waiting for one and puts the clipboard back at once (an application that
// asks for the text only after that gets the user's own content).
//
// The terminals are the window classes of the setting TerminalWindowClasses
// (ReadTerminalWindowClasses), read at construction. CQuickSearchModel owns
// one capture; the window, desktop, clipboard, event loop and host (trace
// lines, texts and messages) must outlive it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quicksearch/ClipboardSaver.h"
#include "quicksearch/Desktop.h"
#include "quicksearch/QuickSearchView.h"
#include "quicksearch/SearchBackend.h"

class CTextCapture {
 public:
  static constexpr int TIMER_ACTIVATEWINDOW = 4;

  // `stopping` tells whether the tool is ending.
  CTextCapture(IQuickSearchView& view, IDesktop& desktop, IClipboard& clipboard, IEventLoop& loop,
               CSearchHost& host, std::function<bool()> stopping);
  CTextCapture(const CTextCapture&) = delete;
  CTextCapture& operator=(const CTextCapture&) = delete;

  // ---- capture
  // The active window becomes the source; false (and no source) when it is
  // one of the tool's own.
  bool TakeSourceWindow();
  // The selected text of the source (see the file comment), or "" when it
  // copied none (reported: message 10007).
  std::string CaptureSelection();
  // `text` without its surrounding blanks, tabs and line ends, which are kept.
  std::string KeepSurroundingSpace(const std::string& text);

  // ---- paste-back
  // `translation` with the kept white space around it.
  std::string WithSurroundingSpace(const std::string& translation) const {
    return m_strLeadingSpace + translation + m_strTrailingSpace;
  }
  // Pastes `text` into the source window (see the file comment); false when
  // the application did not fetch it (reported: message 10008).
  bool PasteBack(const std::string& text);

  // ---- windows and keys
  // Raises and activates `window`, keeping it topmost until timer 4
  // (TIMER_ACTIVATEWINDOW, 100 ms) calls OnActivateTimer; false when it is
  // no window.
  bool ActivateWindow(WindowId window);
  void OnActivateTimer();
  // Waits up to 4 s until none of the watched keys is down.
  bool WaitForKeyRelease();

  // ---- the clipboard
  // The plain text (Windows-1252, up to its first NUL), or ""; the clipboard
  // is emptied after a read.
  std::string GetClipBoardText();
  // Empties the clipboard and puts `text` on it; false when it was not taken.
  bool SetClipBoardText(const std::string& text);
  // Offers `text` by delayed rendering (OnRenderFormat at each request).
  bool SetClipBoardTextUnrendered(const std::string& text);
  void OnRenderFormat();

  WindowId GetSourceWindow() const { return m_hWndSource; }
  const std::string& GetLeadingSpace() const { return m_strLeadingSpace; }
  const std::string& GetTrailingSpace() const { return m_strTrailingSpace; }
  CClipboardSaver& GetClipboardSaver() { return m_clipboardSaver; }

 private:
  // Ctrl+C / Ctrl+V, with Shift for the terminals' window classes.
  void SendCopyOrPaste(char key, bool terminal, int holdMs, int afterMs);
  bool IsTerminalWindow(WindowId window);
  // Waits up to 400 passes of 10 ms until no watched key is down.
  void WaitKeysUp();
  // Up to 500 passes of 10 ms for text other than `probe`; "" when none came.
  std::string PollForCopiedText(const std::string& probe);

  IQuickSearchView& m_view;
  IDesktop& m_desktop;
  IEventLoop& m_loop;
  CSearchHost& m_host;
  std::function<bool()> m_stopping;
  CClipboardSaver m_clipboardSaver;
  std::vector<std::string> m_arrTerminalClasses;
  WindowId m_hWndSource = 0;
  WindowId m_hWndTopMost = 0;
  std::string m_strLeadingSpace;
  std::string m_strTrailingSpace;
  bool m_bClipBoardRequested = false;
};
