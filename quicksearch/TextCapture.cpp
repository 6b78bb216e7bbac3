/*
 * Moves text between another application and the tool by way of the clipboard and synthetic keys.
 * TakeSourceWindow remembers the window, CaptureSelection copies from it, KeepSurroundingSpace
 * strips the text and stores its edges, and PasteBack returns to the same window. Capture and
 * paste-back share one pattern: save the clipboard, put their own text on it, send the keys, wait
 * while pumping events, restore. They also share one clipboard saver, so the save and the restore
 * of one must be finished before the other begins.
 */
#include "quicksearch/TextCapture.h"

#include <unistd.h>

#include "foundation/PrintfFormat.h"
#include "platform/text/Cp1252.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/ToolUtilities.h"
#include "quicksearch/VirtualKeys.h"

using namespace quicksearch;

// The clipboard is not kept as a member of its own: reads, writes, saving and restoring go through
// m_clipboardSaver.
CTextCapture::CTextCapture(IQuickSearchView& view, IDesktop& desktop, IClipboard& clipboard, IEventLoop& loop,
                           CSearchHost& host, std::function<bool()> stopping)
    : m_view(view),
      m_desktop(desktop),
      m_loop(loop),
      m_host(host),
      m_stopping(std::move(stopping)),
      m_clipboardSaver(clipboard),
      m_arrTerminalClasses(ReadTerminalWindowClasses()) {}

// ---- capture

bool CTextCapture::TakeSourceWindow() {
  m_hWndSource = m_desktop.GetForegroundWindow();
  m_host.Trace(FormatPrintf<unsigned, unsigned, unsigned>("calling hwnd: 0x%x, thread: 0x%x, our thread:0x%x",
                                                          static_cast<unsigned>(m_hWndSource),
                                                          m_desktop.GetWindowProcessId(m_hWndSource),
                                                          static_cast<unsigned>(::getpid())));
  if (m_hWndSource != 0 && m_desktop.IsOwnWindow(m_hWndSource)) {
    // Zero stands for no source, so a window remembered from an earlier capture is not used by
    // mistake.
    m_hWndSource = 0;
    m_host.Trace("hotkey from ourself ignored");
    return false;
  }
  return true;
}

std::string CTextCapture::CaptureSelection() {
  m_host.Trace("waiting for key release");
  WaitKeysUp();
  // The tool began to end meanwhile: the clipboard is not touched, no keys are sent.
  if (m_stopping()) return std::string();

  // The save has to come before the probe, because SetClipBoardText empties the clipboard.
  const int saved = m_clipboardSaver.Save();
  // A fresh GUID text makes the copy recognisable even when the user selects the very text that
  // was on the clipboard before.
  const std::string probe = MakeGuidText();
  m_host.Trace("setting clipboard text to guid:" + probe);
  SetClipBoardText(probe);
  m_loop.Sleep(50);

  m_host.Trace("sending Ctrl+C");
  SendCopyOrPaste('C', IsTerminalWindow(m_hWndSource), 50, 50);
  const std::string text = PollForCopiedText(probe);
  // Nothing but the probe (or nothing at all) came: the application copied no text.
  if (text.empty()) {
    m_host.Trace("cannot get text from clipboard, got guid");
    m_host.ShowMessage(m_host.LoadString(IDS_NO_SELECTED_TEXT), 0, "");
  }
  m_host.Trace("Got text from clipboard: '" + text + "'");
  m_host.Trace("trying to restore from tray");
  if (saved != 0) m_clipboardSaver.Restore();
  return text;
}

// The sleeps alone add up to 5 s (500 x 10 ms); pumping and reading come on top. Each successful
// read also empties the clipboard, so once the probe has been read back, later passes find nothing
// until the application copies.
std::string CTextCapture::PollForCopiedText(const std::string& probe) {
  for (int pass = 0; pass < 500 && !m_stopping(); ++pass) {
    m_loop.PumpMessages();
    std::string text = GetClipBoardText();
    if (!text.empty() && text != probe) {
      m_host.Trace("got text != guid from clipboard");
      return text;
    }
    m_loop.Sleep(10);
  }
  return std::string();
}

// For "  cat\r\n", first is 2 and the last kept character is at 4, so "cat" is returned, with two
// blanks kept in front and "\r\n" behind.
std::string CTextCapture::KeepSurroundingSpace(const std::string& text) {
  static constexpr const char* kWhiteSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  const std::string trimmed =
      first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
  if (trimmed.size() < text.size()) {
    // The trimmed text starts with the first character that is not white space, so it cannot be
    // found earlier than there. When the text is all white space, the search for an empty string
    // gives 0: the leading part is empty and the trailing part holds everything.
    const std::size_t at = text.find(trimmed);
    m_strLeadingSpace = text.substr(0, at);
    m_strTrailingSpace = text.substr(at + trimmed.size());
  } else {
    m_strLeadingSpace.clear();
    m_strTrailingSpace.clear();
  }
  return trimmed;
}

// ---- paste-back

bool CTextCapture::PasteBack(const std::string& text) {
  ActivateWindow(m_hWndSource);
  m_loop.Sleep(50);
  const int saved = m_clipboardSaver.Save();
  // Reset before the text is offered: OnRenderFormat sets the flag, and one left from an earlier
  // paste would end the wait at once.
  m_bClipBoardRequested = false;
  // Without our text on the clipboard, Ctrl+V would paste the user's own content.
  if (SetClipBoardTextUnrendered(text)) {
    m_host.Trace("Send Ctrl+V");
    SendCopyOrPaste('V', IsTerminalWindow(m_hWndSource), 50, 100);
    const std::int64_t start = m_loop.Seconds();
    // Whole seconds are compared, so the wait lasts between 3 and 4 s: begun at 10.9 it counts
    // from 10 and ends when the clock shows 14, after 3.1 s.
    while (m_loop.Seconds() - start <= 3) {
      m_loop.PumpMessages();
      if (m_bClipBoardRequested) {
        m_host.Trace("m_bClipBoardRequested got");
        break;
      }
      // A request that had arrived was served by the pump just now.
      if (m_stopping()) {
        m_host.Trace("the tool is ending: the paste-back waits no longer");
        break;
      }
      m_loop.Idle();
    }
  }
  // Read once here, so the message, the pause and the result agree even if a request comes in
  // later.
  const bool fetched = m_bClipBoardRequested;
  if (fetched) {
    // Gives the application a moment to take the text over before the restore replaces it.
    m_loop.Sleep(50);
  } else {
    m_host.Trace("text from clipboard not requested");
    m_host.ShowMessage(m_host.LoadString(IDS_REPLACE_FAILED), 0, "");
  }
  if (saved != 0) m_clipboardSaver.Restore();
  return fetched;
}

// ---- windows and keys

bool CTextCapture::ActivateWindow(WindowId window) {
  m_host.Trace("CKelmoradOfficeIntDlg::ActivateWindow reached");
  const bool isWindow = m_desktop.IsWindow(window);
  if (isWindow) {
    m_host.Trace("hwnd ok");
    m_desktop.SetTopMost(window, true);
    m_desktop.ActivateWindow(window);
    m_host.Trace("setting timer TIMER_ACTIVATEWINDOW");
    // Kept apart from m_hWndSource, because the timer must lower this very window even if another
    // source has been taken by then.
    m_hWndTopMost = window;
    m_view.SetTimer(TIMER_ACTIVATEWINDOW, 100);
  }
  m_host.Trace("CKelmoradOfficeIntDlg::ActivateWindow exit");
  return isWindow;
}

void CTextCapture::OnActivateTimer() {
  m_view.KillTimer(TIMER_ACTIVATEWINDOW);
  // Asked again because the window may have closed during the 100 ms.
  if (m_desktop.IsWindow(m_hWndTopMost)) m_desktop.SetTopMost(m_hWndTopMost, false);
  m_hWndTopMost = 0;
}

// A window can report several class names; one match with one configured name is enough. Both
// sides are lowered in Windows-1252, so case does not count.
bool CTextCapture::IsTerminalWindow(WindowId window) {
  for (const std::string& name : m_desktop.GetWindowClass(window)) {
    const std::string lower = platform::MakeLower1252(name);
    for (const std::string& terminal : m_arrTerminalClasses) {
      if (lower == platform::MakeLower1252(terminal)) return true;
    }
  }
  return false;
}

// The modifiers go down before the key and come up after it in reverse order, so the application
// sees the key with its modifiers held throughout. `key` must be a capital letter, whose character
// code is also its virtual-key code. A copy to a terminal takes 5+5+50+5+5+50 = 120 ms of sleeps,
// to another window 110 ms.
void CTextCapture::SendCopyOrPaste(char key, bool terminal, int holdMs, int afterMs) {
  m_desktop.SendKey(VK_CONTROL, true);
  m_loop.Sleep(5);
  if (terminal) {
    m_desktop.SendKey(VK_SHIFT, true);
    m_loop.Sleep(5);
  }
  m_desktop.SendKey(static_cast<std::uint8_t>(key), true);
  m_loop.Sleep(holdMs);
  m_desktop.SendKey(static_cast<std::uint8_t>(key), false);
  m_loop.Sleep(5);
  if (terminal) {
    m_desktop.SendKey(VK_SHIFT, false);
    m_loop.Sleep(5);
  }
  m_desktop.SendKey(VK_CONTROL, false);
  m_loop.Sleep(afterMs);
}

// Running out of passes is not reported: the caller goes on although a key may still be down.
void CTextCapture::WaitKeysUp() {
  for (int pass = 0; pass < 400 && !m_stopping(); ++pass) {
    if (!m_desktop.IsAnyKeyDown(WatchedKeys())) {
      m_host.Trace("all keys are up");
      return;
    }
    m_loop.PumpMessages();
    m_loop.Sleep(10);
  }
}

bool CTextCapture::WaitForKeyRelease() {
  m_host.Trace("waiting for key release");
  WaitKeysUp();
  return true;
}

// ---- the clipboard

std::string CTextCapture::GetClipBoardText() {
  m_host.Trace("CKelmoradOfficeIntDlg::GetClipBoardText entered");
  m_host.Trace("try to get text from clipboard");
  std::string text;
  if (!m_clipboardSaver.IsFormatAvailable(kClipboardTextFormat)) {
    m_host.Trace("clipboard format CF_TEXT not available");
  } else {
    m_host.Trace("clipboard format CF_TEXT available");
    std::string utf8;
    if (!m_clipboardSaver.ReadFormatData(kClipboardTextFormat, utf8)) {
      m_host.Trace("GetClipboardData failed");
    } else {
      m_host.Trace("GetClipboardData ok");
      // Clipboard data may carry a terminating NUL; it and what follows would make the comparison
      // with the probe fail.
      const std::size_t nul = utf8.find('\0');
      if (nul != std::string::npos) utf8.resize(nul);
      text = platform::Utf8To1252(utf8);
      // Emptied only after a successful read, so PollForCopiedText does not get the same text
      // twice.
      m_clipboardSaver.Clear();
    }
  }
  m_host.Trace("CKelmoradOfficeIntDlg::GetClipBoardText exit");
  return text;
}

bool CTextCapture::SetClipBoardText(const std::string& text) {
  m_host.Trace("CKelmoradOfficeIntDlg::SetClipBoardText entered");
  m_clipboardSaver.Clear();
  const bool ok =
      m_clipboardSaver.GetClipboard().SetFormats({{kClipboardTextFormat, platform::Cp1252ToUtf8(text)}});
  if (!ok) m_host.Trace("SetClipboardData failed:clipboard not taken");
  m_host.Trace("CKelmoradOfficeIntDlg::SetClipBoardText exit");
  return ok;
}

bool CTextCapture::SetClipBoardTextUnrendered(const std::string& text) {
  m_host.Trace("CKelmoradOfficeIntDlg::SetClipBoardTextUnrendered entered");
  // The callback runs when an application asks for the text. PasteBack learns of it through
  // m_bClipBoardRequested, which is why it has to pump events while waiting.
  const bool ok = m_clipboardSaver.GetClipboard().SetDelayedText(platform::Cp1252ToUtf8(text),
                                                                 [this] { OnRenderFormat(); });
  m_host.Trace(ok ? "OpenClipboard ok" : "OpenClipboard not ok");
  m_host.Trace("CKelmoradOfficeIntDlg::SetClipBoardTextUnrendered exit");
  return ok;
}

void CTextCapture::OnRenderFormat() {
  m_host.Trace("CKelmoradOfficeIntDlg::OnRenderFormat entered");
  m_host.Trace("Type CF_TEXT");
  m_bClipBoardRequested = true;
  m_host.Trace("CKelmoradOfficeIntDlg::OnRenderFormat exit");
}
