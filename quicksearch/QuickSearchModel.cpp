#include "quicksearch/QuickSearchModel.h"

#include <unistd.h>

#include <algorithm>

#include "foundation/PrintfFormat.h"
#include "platform/text/Cp1252.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/SearchLists.h"
#include "quicksearch/ServerSlot.h"
#include "quicksearch/ToolUtilities.h"
#include "quicksearch/VirtualKeys.h"

using namespace quicksearch;

CQuickSearchModel::CQuickSearchModel(IQuickSearchView& view, IDesktop& desktop, IClipboard& clipboard,
                                     IHotKeys& hotKeys, IEventLoop& loop)
    : m_view(view), m_desktop(desktop), m_hotKeys(hotKeys), m_loop(loop), m_clipboardSaver(clipboard) {
  m_language = ReadProductLanguage(GetDefaultLanguage());
  m_strDictSourceLanguage = ToolValue("Settings\\", "dictsourcelanguage").ReadString("DE");
  const CTraceSettings trace = InitTraceSettings();
  if (trace.m_bEnabled) {
    m_traceLog.SetPath(trace.m_strPath);
    m_bLogEnabled = true;
  }
  m_strServerUrl = ServerUrlFromSlot(ReadServerSlot());
  m_arrTerminalClasses = ReadTerminalWindowClasses();
  m_hotKeys.SetHandler([this](int id) { OnHotKey(id); });
}

CQuickSearchModel::~CQuickSearchModel() { m_hotKeys.SetHandler(nullptr); }

// ---- host services ----

void CQuickSearchModel::Trace(std::string_view line) {
  if (m_bLogEnabled) m_traceLog.WriteTimestamped(line);
}

void CQuickSearchModel::ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) {
  if (m_bTerminating) {
    Trace("message not shown, the tool is ending: " + text);
    return;
  }
  m_view.ShowMessage(text, code, caption);
}

void CQuickSearchModel::ShowMessageById(std::uint32_t id, std::uint32_t code, const std::string& caption) {
  ShowMessage(LoadString(id), code, caption);
}

bool CQuickSearchModel::AskQuestion(const std::string& text, const std::string& title) {
  if (m_bTerminating) return false;
  return m_view.AskQuestion(text, title);
}

bool CQuickSearchModel::RunAuthenticationDialog(CAuthenticationRequest& request) {
  if (m_bTerminating) return false;
  return m_view.RunAuthenticationDialog(request);
}

void CQuickSearchModel::OpenUrl(const std::string& url) { m_desktop.OpenUrl(url); }

void CQuickSearchModel::Repaint() { m_view.Repaint(); }

// ---- start-up, timers, commands ----

void CQuickSearchModel::OnInitDialog() {
  Trace("CKelmoradOfficeIntDlg::OnInitDialog reached");
  m_nHotKeyDeEn = m_hotKeys.AddAtom("KelmoradOfficeIntegrationDEEN");
  m_nHotKeyEnDe = m_hotKeys.AddAtom("KelmoradOfficeIntegrationENDE");
  RegisterHotKeys();
  LoadHistory();
  m_arrDictionaries = {"GER|ENG|Deutsch|Deutsch -> Englisch", "ENG|GER|Englisch|Englisch -> Deutsch"};
  m_nDictionarySelection = 0;
  OnDictionaryChanged();
  m_view.UpdateControls();
  EnableReplaceButtons();
  m_view.SetTimer(TIMER_TO_TRAY_AT_START, 100);
  m_view.SetTimer(TIMER_REPLACE_BUTTONS, 1000);
  Trace("CKelmoradOfficeIntDlg::OnInitDialog exit");
}

void CQuickSearchModel::RestartDisconnectTimer() {
  m_view.KillTimer(TIMER_DISCONNECT);
  m_view.SetTimer(TIMER_DISCONNECT, kDisconnectMs);
}

void CQuickSearchModel::OnTimer(int id) {
  switch (id) {
    case TIMER_REPLACE_BUTTONS:
      EnableReplaceButtons();
      break;
    case TIMER_DISCONNECT:
      Trace("got timer TIMER_DISCONNECT");
      m_view.KillTimer(TIMER_DISCONNECT);
      Disconnect();
      break;
    case TIMER_TO_TRAY_AT_START:
      m_view.KillTimer(TIMER_TO_TRAY_AT_START);
      m_view.MinimizeToTray();
      break;
    case TIMER_ACTIVATEWINDOW:
      m_view.KillTimer(TIMER_ACTIVATEWINDOW);
      if (m_desktop.IsWindow(m_hWndTopMost)) m_desktop.SetTopMost(m_hWndTopMost, false);
      m_hWndTopMost = 0;
      break;
    case TIMER_ALT_R:
      m_view.KillTimer(TIMER_ALT_R);
      WaitForKeyRelease();
      DoReplace();
      break;
    case TIMER_ALT_A:
      m_view.KillTimer(TIMER_ALT_A);
      m_view.MinimizeToTray();
      break;
    default:
      break;
  }
}

bool CQuickSearchModel::OnAltKey(char key) {
  if (!m_bReplaceEnabled || (key != 'R' && key != 'A')) return false;
  m_view.SetTimer(key == 'R' ? TIMER_ALT_R : TIMER_ALT_A, 20);
  return true;
}

void CQuickSearchModel::OnOK(bool focusOnListOrReplace) {
  if (focusOnListOrReplace) {
    DoReplace();
  } else {
    DoSearch(std::string());
  }
}

void CQuickSearchModel::OnCancel() { m_view.MinimizeToTray(); }

void CQuickSearchModel::OnMinimize() {
  Trace("CKelmoradOfficeIntDlg::OnSysCommand, got SC_MINIMIZE, Setting timer for AutoDisconnect");
  RestartDisconnectTimer();
}

bool CQuickSearchModel::OnExit() {
  // A request in flight is cut short: the program ends once it is back.
  if (m_bInRequest && m_backend != nullptr) {
    Trace("exit: cancelling the request in flight");
    m_backend->Cancel();
  }
  // Asked again while the logout of the end runs: that cancel is all.
  if (m_bExiting) return false;
  if (m_bBusy || m_bInRequest) {
    m_bExitPending = true;
    return false;
  }
  DisconnectForExit();
  return true;
}

bool CQuickSearchModel::OnTerminate() {
  Trace("the tool is asked to end");
  m_bTerminating = true;
  return OnExit();
}

void CQuickSearchModel::FinishPendingExit() {
  if (!m_bExitPending || m_bBusy || m_bInRequest) return;
  m_bExitPending = false;
  DisconnectForExit();
  m_view.EndDialog();
}

void CQuickSearchModel::DisconnectForExit() {
  m_bExiting = true;
  Trace("CKelmoradOfficeIntDlg::Disconnect entered");
  if (m_backend != nullptr) CallBackend([this] { return m_backend->DisconnectForExit(); });
  m_bConnected = false;
  Trace("CKelmoradOfficeIntDlg::Disconnect exit");
}

bool CQuickSearchModel::CallBackend(const std::function<bool()>& call) {
  m_bInRequest = true;
  const bool result = call();
  m_bInRequest = false;
  return result;
}

void CQuickSearchModel::RunRequest(const std::function<void()>& request) { m_loop.RunAside(request); }

void CQuickSearchModel::OnHelp() {
  OpenUrl(m_strServerUrl + (CLanguageSupport::GetLanguage() == "DE" ? "/hlp/Client/index.htm"
                                                                    : "/hlp/Client/index_en.htm"));
}

void CQuickSearchModel::OnLogo() { OpenUrl(kMakerHomePage); }

void CQuickSearchModel::OnSettingsAccepted(const std::string& language, const CHotKeyCombination& deEn,
                                           const CHotKeyCombination& enDe) {
  TakeLanguage(language);
  m_view.ApplyTexts();
  RegisterHotKey(m_nHotKeyDeEn, EffectiveHotKey(HotKeyDirection::DeEn, deEn));
  RegisterHotKey(m_nHotKeyEnDe, EffectiveHotKey(HotKeyDirection::EnDe, enDe));
  m_view.BroadcastLanguageChanged();
}

void CQuickSearchModel::OnLanguageChanged() {
  TakeLanguage(ReadProductLanguage(GetDefaultLanguage()));
  m_view.ApplyTexts();
}

void CQuickSearchModel::RegisterHotKey(int id, const CHotKeyCombination& combination) {
  CHotKeyError error;
  const bool ok = m_hotKeys.RegisterHotKey(id, combination.Modifiers(), combination.m_nKey, error);
  Trace(FormatPrintf<unsigned, int, unsigned, int, int>("RegisterHotKey(0x%x, %d, %d, '%c') returned %d",
                                                        static_cast<unsigned>(m_view.GetWindowId()), id,
                                                        combination.Modifiers(), combination.m_nKey, ok ? 1 : 0));
  if (ok) return;
  std::string text;
  FormatPrintfRuntime(LoadString(IDS_HOTKEY_FAILED), text, HotKeyFailureReason(combination, error));
  Trace(text + " (" + error.m_strDetail + ")");
  ShowMessage(text, 0, "");
}

std::string CQuickSearchModel::HotKeyFailureReason(const CHotKeyCombination& combination,
                                                   const CHotKeyError& error) const {
  std::string modifiers, key;
  FormatHotKey(combination.m_nAlt, combination.m_nCtrl, combination.m_nShift, combination.m_nKey,
               CLanguageSupport::GetLanguage(), modifiers, key);
  const std::string keys = modifiers.empty() ? key : modifiers + " + " + key;
  std::uint32_t id = IDS_HOTKEY_REFUSED;
  switch (error.m_kind) {
    case CHotKeyError::Kind::Taken: id = IDS_HOTKEY_TAKEN; break;
    case CHotKeyError::Kind::NoKey: id = IDS_HOTKEY_NO_KEY; break;
    case CHotKeyError::Kind::NoDisplay: return LoadString(IDS_HOTKEY_NO_DISPLAY);
    default: break;
  }
  std::string reason;
  FormatPrintfRuntime(LoadString(id), reason, keys);
  return reason;
}

void CQuickSearchModel::RegisterHotKeys() {
  RegisterHotKey(m_nHotKeyDeEn, ReadHotKeySetting(HotKeyDirection::DeEn));
  RegisterHotKey(m_nHotKeyEnDe, ReadHotKeySetting(HotKeyDirection::EnDe));
}

void CQuickSearchModel::UnregisterHotKeys() {
  m_hotKeys.UnregisterHotKey(m_nHotKeyDeEn);
  m_hotKeys.UnregisterHotKey(m_nHotKeyEnDe);
}

void CQuickSearchModel::EnableReplaceButtons() {
  m_bReplaceEnabled = m_desktop.IsWindow(m_hWndSource) && m_nTranslationIndex >= 0 && m_nHitSelection >= 0;
  m_view.EnableReplaceButtons(m_bReplaceEnabled);
}

// ---- searching and the lists ----

void CQuickSearchModel::DoSearch(std::string word) {
  m_view.SetWaitCursor(true);
  SaveHistory();
  if (word.empty()) word = m_strSearchText;
  switch (m_nSearchMode) {
    case kModeExtended:
      SearchExtended(word);
      break;
    case kModeMultiword:
      SearchMultiword(word);
      break;
    default:
      SearchDictionary(word);
      break;
  }
  m_view.FocusTranslationList();
  m_view.SetWaitCursor(false);
}

void CQuickSearchModel::SearchDictionary(const std::string& word) {
  m_strSearchText.clear();
  m_view.CloseSearchDropDown();
  RunSearch(word, std::string());
}

void CQuickSearchModel::SearchExtended(const std::string& word) {
  if (word.empty()) return;
  m_strSearchText.clear();
  m_view.CloseSearchDropDown();
  RunSearch(std::string(), word);
}

void CQuickSearchModel::SearchMultiword(const std::string& word) {
  if (word.empty()) return;
  m_strSearchText.clear();
  m_view.CloseSearchDropDown();
  RunSearch(word, std::string());
}

void CQuickSearchModel::RunSearch(const std::string& searchWord, const std::string& likePattern) {
  // The event loop runs while a request waits for the server: a second
  // search meanwhile is dropped.
  if (m_bInRequest || m_bExiting || m_bTerminating) {
    Trace("search dropped: a request is running or the tool is ending");
    return;
  }
  if (!m_bConnected) Connect();
  ClearResults();
  if (SendSearch(searchWord, likePattern)) FillResultList();
  RestartDisconnectTimer();
  m_view.UpdateControls();
  FinishPendingExit();
}

void CQuickSearchModel::FillResultList() {
  m_arrHitItems.clear();
  m_arrTranslationItems.clear();
  m_nHitSelection = -1;
  m_nTranslationIndex = -1;
  if (m_arrResults.empty()) {
    m_strHitCaption = LoadString(IDS_HITS);
    return;
  }
  for (const CResultEntry& entry : m_arrResults) m_arrHitItems.push_back(HitItemText(entry));
  m_nHitSelection = 0;
  ShowTranslations(0);
  FormatPrintfRuntime(LoadString(IDS_HITS_FOUND), m_strHitCaption,
                      LoadString(IDS_MODE_DICTIONARY + static_cast<std::uint32_t>(m_nLastSearchMode)),
                      m_strLastSearchText, static_cast<int>(m_arrResults.size()));
}

void CQuickSearchModel::ShowTranslations(int index) {
  m_arrTranslationItems.clear();
  m_nTranslationIndex = -1;
  if (index < 0 || static_cast<std::size_t>(index) >= m_arrResults.size()) return;
  for (const std::string& part : m_arrResults[static_cast<std::size_t>(index)].m_arrParts) {
    m_arrTranslationItems.push_back(StripMarkup(part, false));
  }
  if (!m_arrTranslationItems.empty()) m_nTranslationIndex = 0;
}

void CQuickSearchModel::OnHitSelChange(int index) {
  m_nHitSelection = index;
  if (index >= 0 && static_cast<std::size_t>(index) < m_arrResults.size()) ShowTranslations(index);
  m_view.UpdateControls();
}

void CQuickSearchModel::SaveHistory() {
  m_nLastSearchMode = m_nSearchMode;
  m_strLastSearchText = m_strSearchText;
  ::SaveHistory(m_strSearchText, m_arrHistory);
  m_view.UpdateControls();
}

void CQuickSearchModel::LoadHistory() {
  m_arrHistory = ::LoadHistory();
  m_view.UpdateControls();
}

void CQuickSearchModel::SelectSourceLanguage(const std::string& language) {
  m_strDictSourceLanguage = language;
  ToolValue("Settings\\", "dictsourcelanguage").SetString(language);
  const std::string current = m_arrDictParts.empty() ? std::string() : ToTwoLetterCode(m_arrDictParts.front());
  if (current != language) {
    for (std::size_t i = 0; i < m_arrDictionaries.size(); ++i) {
      std::vector<std::string> parts;
      SplitToArray(m_arrDictionaries[i], parts, "|", false);
      if (!parts.empty() && ToTwoLetterCode(parts.front()) == language) {
        m_nDictionarySelection = static_cast<int>(i);
        OnDictionaryChanged();
        break;
      }
    }
  }
  m_view.ApplyTexts();
}

void CQuickSearchModel::OnDictionaryChanged() {
  if (m_nDictionarySelection < 0 || static_cast<std::size_t>(m_nDictionarySelection) >= m_arrDictionaries.size()) {
    return;
  }
  m_strCurrentDict = m_arrDictionaries[static_cast<std::size_t>(m_nDictionarySelection)];
  SplitToArray(m_strCurrentDict, m_arrDictParts, "|", false);
  SelectSourceLanguage(ToTwoLetterCode(m_arrDictParts.empty() ? std::string() : m_arrDictParts.front()));
}

void CQuickSearchModel::OnDictionarySelChange(int index) {
  m_nDictionarySelection = index;
  OnDictionaryChanged();
  m_view.UpdateControls();
}

// ---- the session ----

bool CQuickSearchModel::Connect() {
  Trace("CKelmoradOfficeIntDlg::Connect entered");
  m_bConnected = m_backend != nullptr && !m_bInRequest && CallBackend([this] { return m_backend->Connect(); });
  Trace("CKelmoradOfficeIntDlg::Connect exit");
  return m_bConnected;
}

bool CQuickSearchModel::Disconnect() {
  Trace("CKelmoradOfficeIntDlg::Disconnect entered");
  // Not in the middle of another request (the time-out of the session while
  // a search waits): the search starts the session's time again.
  if (m_bInRequest) {
    Trace("CKelmoradOfficeIntDlg::Disconnect exit, a request is running");
    return false;
  }
  const bool result = m_backend != nullptr && CallBackend([this] { return m_backend->Disconnect(); });
  m_bConnected = false;
  Trace("CKelmoradOfficeIntDlg::Disconnect exit");
  return result;
}

bool CQuickSearchModel::SendSearch(const std::string& searchWord, const std::string& likePattern) {
  Trace("CKelmoradOfficeIntDlg::SendSearch entered");
  const bool result = m_backend != nullptr && !m_bInRequest &&
                      CallBackend([&] { return m_backend->SendSearch(searchWord, likePattern, m_arrResults); });
  Trace("CKelmoradOfficeIntDlg::SendSearch exit");
  return result;
}

// ---- capture, clipboard, paste-back ----

bool CQuickSearchModel::IsTerminalWindow(WindowId window) {
  for (const std::string& name : m_desktop.GetWindowClass(window)) {
    const std::string lower = platform::MakeLower1252(name);
    for (const std::string& terminal : m_arrTerminalClasses) {
      if (lower == platform::MakeLower1252(terminal)) return true;
    }
  }
  return false;
}

void CQuickSearchModel::SendCopyOrPaste(char key, bool terminal, int holdMs, int afterMs) {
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

void CQuickSearchModel::WaitKeysUp() {
  for (int pass = 0; pass < 400 && !m_bTerminating; ++pass) {
    if (!m_desktop.IsAnyKeyDown(WatchedKeys())) {
      Trace("all keys are up");
      return;
    }
    m_loop.PumpMessages();
    m_loop.Sleep(10);
  }
}

bool CQuickSearchModel::WaitForKeyRelease() {
  Trace("waiting for key release");
  WaitKeysUp();
  return true;
}

std::string CQuickSearchModel::GetClipBoardText() {
  Trace("CKelmoradOfficeIntDlg::GetClipBoardText entered");
  Trace("try to get text from clipboard");
  std::string text;
  if (!m_clipboardSaver.IsFormatAvailable(kClipboardTextFormat)) {
    Trace("clipboard format CF_TEXT not available");
  } else {
    Trace("clipboard format CF_TEXT available");
    std::string utf8;
    if (!m_clipboardSaver.ReadFormatData(kClipboardTextFormat, utf8)) {
      Trace("GetClipboardData failed");
    } else {
      Trace("GetClipboardData ok");
      const std::size_t nul = utf8.find('\0');
      if (nul != std::string::npos) utf8.resize(nul);
      text = platform::Utf8To1252(utf8);
      m_clipboardSaver.Clear();
    }
  }
  Trace("CKelmoradOfficeIntDlg::GetClipBoardText exit");
  return text;
}

bool CQuickSearchModel::SetClipBoardText(const std::string& text) {
  Trace("CKelmoradOfficeIntDlg::SetClipBoardText entered");
  m_clipboardSaver.Clear();
  const bool ok =
      m_clipboardSaver.GetClipboard().SetFormats({{kClipboardTextFormat, platform::Cp1252ToUtf8(text)}});
  if (!ok) Trace("SetClipboardData failed:clipboard not taken");
  Trace("CKelmoradOfficeIntDlg::SetClipBoardText exit");
  return ok;
}

bool CQuickSearchModel::SetClipBoardTextUnrendered(const std::string& text) {
  Trace("CKelmoradOfficeIntDlg::SetClipBoardTextUnrendered entered");
  m_strPendingPaste = text;
  const bool ok = m_clipboardSaver.GetClipboard().SetDelayedText(platform::Cp1252ToUtf8(text),
                                                                 [this] { OnRenderFormat(); });
  Trace(ok ? "OpenClipboard ok" : "OpenClipboard not ok");
  Trace("CKelmoradOfficeIntDlg::SetClipBoardTextUnrendered exit");
  return ok;
}

void CQuickSearchModel::OnRenderFormat() {
  Trace("CKelmoradOfficeIntDlg::OnRenderFormat entered");
  Trace("Type CF_TEXT");
  m_bClipBoardRequested = true;
  Trace("CKelmoradOfficeIntDlg::OnRenderFormat exit");
}

bool CQuickSearchModel::ActivateWindow(WindowId window) {
  Trace("CKelmoradOfficeIntDlg::ActivateWindow reached");
  const bool isWindow = m_desktop.IsWindow(window);
  if (isWindow) {
    Trace("hwnd ok");
    m_desktop.SetTopMost(window, true);
    m_desktop.ActivateWindow(window);
    Trace("setting timer TIMER_ACTIVATEWINDOW");
    m_hWndTopMost = window;
    m_view.SetTimer(TIMER_ACTIVATEWINDOW, 100);
  }
  Trace("CKelmoradOfficeIntDlg::ActivateWindow exit");
  return isWindow;
}

void CQuickSearchModel::OnHotKey(int id) {
  Trace("CKelmoradOfficeIntDlg::OnHotKey reached");
  if (m_bBusy || m_bInRequest || m_bExiting) {
    Trace("mutex cannot be locked");
    Trace("CKelmoradOfficeIntDlg::OnHotKey exit");
    return;
  }
  m_bBusy = true;
  Trace("mutex locked");

  m_hWndSource = m_desktop.GetForegroundWindow();
  Trace(FormatPrintf<unsigned, unsigned, unsigned>("calling hwnd: 0x%x, thread: 0x%x, our thread:0x%x",
                                                   static_cast<unsigned>(m_hWndSource),
                                                   m_desktop.GetWindowProcessId(m_hWndSource),
                                                   static_cast<unsigned>(::getpid())));
  if (m_hWndSource != 0 && m_desktop.IsOwnWindow(m_hWndSource)) {
    m_hWndSource = 0;
    Trace("hotkey from ourself ignored");
    m_bBusy = false;
    FinishPendingExit();
    return;
  }

  // The hot key's own keys must be up, or they would mix with the Ctrl+C.
  Trace("waiting for key release");
  WaitKeysUp();

  const int saved = m_clipboardSaver.Save();
  const std::string marker = MakeGuidText();
  Trace("setting clipboard text to guid:" + marker);
  SetClipBoardText(marker);
  m_loop.Sleep(50);

  Trace("sending Ctrl+C");
  SendCopyOrPaste('C', IsTerminalWindow(m_hWndSource), 50, 50);

  std::string text;
  bool gotText = false;
  for (int pass = 0; pass < 500 && !m_bTerminating; ++pass) {
    m_loop.PumpMessages();
    text = GetClipBoardText();
    if (!text.empty() && text != marker) {
      Trace("got text != guid from clipboard");
      gotText = true;
      break;
    }
    m_loop.Sleep(10);
  }
  // Nothing but the probe (or nothing at all) came: the application copied no text.
  if (!gotText) {
    Trace("cannot get text from clipboard, got guid");
    ShowMessageById(IDS_NO_SELECTED_TEXT, 0, "");
    text.clear();
  }
  Trace("Got text from clipboard: '" + text + "'");
  Trace("trying to restore from tray");
  if (saved != 0) m_clipboardSaver.Restore();
  if (m_bTerminating) {
    Trace("the tool is ending: no search");
    m_bBusy = false;
    FinishPendingExit();
    return;
  }

  m_view.RestoreFromTray();
  Trace("trying to activate window");
  ActivateWindow(m_view.GetWindowId());

  if (id == m_nHotKeyDeEn && m_strDictSourceLanguage != "DE") {
    Trace("source search (DE)");
    SelectSourceLanguage("DE");
  } else if (id == m_nHotKeyEnDe && m_strDictSourceLanguage != "EN") {
    Trace("reverse search (EN)");
    SelectSourceLanguage("EN");
  }

  static constexpr const char* kWhiteSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  const std::string trimmed =
      first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
  if (trimmed.size() < text.size()) {
    const std::size_t at = text.find(trimmed);
    m_strLeadingSpace = text.substr(0, at);
    m_strTrailingSpace = text.substr(at + trimmed.size());
  } else {
    m_strLeadingSpace.clear();
    m_strTrailingSpace.clear();
  }

  m_strSearchText = trimmed;
  m_nSearchMode = kModeDictionary;
  m_view.UpdateControls();
  DoSearch(std::string());
  EnableReplaceButtons();

  Trace("mutex unlocked");
  m_bBusy = false;
  Trace("CKelmoradOfficeIntDlg::OnHotKey exit");
  FinishPendingExit();
}

void CQuickSearchModel::DoReplace() {
  Trace("CKelmoradOfficeIntDlg::DoReplace entered");
  if (!m_desktop.IsWindow(m_hWndSource)) return;
  if (m_nHitSelection < 0 || static_cast<std::size_t>(m_nHitSelection) >= m_arrResults.size()) return;
  const CResultEntry& entry = m_arrResults[static_cast<std::size_t>(m_nHitSelection)];
  if (m_nTranslationIndex < 0 || static_cast<std::size_t>(m_nTranslationIndex) >= entry.m_arrParts.size()) return;
  const std::string text = m_strLeadingSpace +
                           StripMarkup(entry.m_arrParts[static_cast<std::size_t>(m_nTranslationIndex)], true) +
                           m_strTrailingSpace;
  Trace("replace with '" + text + "'");
  if (m_bBusy || m_bInRequest || m_bExiting) {
    Trace("mutex cannot be locked by DoReplace");
    return;
  }
  m_bBusy = true;
  Trace("mutex locked by DoReplace");

  ActivateWindow(m_hWndSource);
  m_loop.Sleep(50);
  const int saved = m_clipboardSaver.Save();
  m_bClipBoardRequested = false;
  // Without our text on the clipboard, Ctrl+V would paste the user's own content.
  if (SetClipBoardTextUnrendered(text)) {
    Trace("Send Ctrl+V");
    SendCopyOrPaste('V', IsTerminalWindow(m_hWndSource), 50, 100);
    const std::int64_t start = m_loop.Seconds();
    while (m_loop.Seconds() - start <= 3) {
      m_loop.PumpMessages();
      if (m_bClipBoardRequested) {
        Trace("m_bClipBoardRequested got");
        break;
      }
      m_loop.Idle();
    }
  }
  if (m_bClipBoardRequested) {
    m_loop.Sleep(50);
  } else {
    Trace("text from clipboard not requested");
    ShowMessageById(IDS_REPLACE_FAILED, 0, "");
  }
  if (saved != 0) m_clipboardSaver.Restore();
  m_view.MinimizeToTray();
  RestartDisconnectTimer();
  Trace("mutex unlocked by DoReplace");
  m_bBusy = false;
  FinishPendingExit();
}
