#pragma once
// CQuickSearchModel: everything the quick-search window (CKelmoradOfficeIntDlg)
// does apart from drawing itself. The window holds one, implements
// IQuickSearchView for it, forwards its events (hot keys, timers, commands,
// list selections, typed text) and shows what the model's members hold.
//
// The flow:
// - Start: construction reads the language, the search direction, the trace
//   switch and the server address (the program file's slot); OnInitDialog
//   registers both hot keys, loads the history, offers the two directions,
//   and starts timer 3 (to the tray after 100 ms) and timer 1 (every second:
//   the replace buttons).
// - Hot key (OnHotKey): remembers the active window, waits until all keys
//   are up, saves the clipboard, puts a probe text on it, sends Ctrl+C
//   (Ctrl+Shift+C to terminals), polls until other text arrives, restores
//   the clipboard, shows itself, and searches the text without its
//   surrounding white space, which is kept for the paste-back.
// - Paste-back (DoReplace): brings the source window back, saves the
//   clipboard, offers the chosen translation (markup and labels removed,
//   the white space around it again) by delayed rendering, sends Ctrl+V
//   (Ctrl+Shift+V to terminals), waits 3 to 4 s for the request, restores
//   the clipboard and hides itself.
// - The session with the server opens at the first search and closes 30 s
//   after the last search, paste-back or minimise (timer 2), and at exit.
//
// Captures and paste-backs pump the event loop while they wait, so events
// arrive in the middle of them; m_bBusy keeps a second one from starting,
// and an exit asked for meanwhile waits until they are done. A request to
// the backend runs aside (IEventLoop::RunAside) while the event loop goes on:
// meanwhile no other request, capture or paste-back starts, and an exit
// cancels the request and ends the program once it is back; the logout at
// the end is bounded to a few seconds.
//
// Every trace line goes to the trace file only while the trace is on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LanguageSupport.h"
#include "quicksearch/ClipboardSaver.h"
#include "quicksearch/Desktop.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchView.h"
#include "quicksearch/SearchBackend.h"
#include "quicksearch/TraceLog.h"

class CQuickSearchModel : public CLanguageSupport, public CSearchHost {
 public:
  // Timer ids.
  static constexpr int TIMER_REPLACE_BUTTONS = 1;
  static constexpr int TIMER_DISCONNECT = 2;
  static constexpr int TIMER_TO_TRAY_AT_START = 3;
  static constexpr int TIMER_ACTIVATEWINDOW = 4;
  static constexpr int TIMER_ALT_R = 5;
  static constexpr int TIMER_ALT_A = 6;
  static constexpr int kDisconnectMs = 30000;

  // Search modes (radio buttons 1037-1039).
  static constexpr int kModeDictionary = 0;
  static constexpr int kModeExtended = 1;
  static constexpr int kModeMultiword = 2;

  static constexpr const char* kMakerHomePage = "https://www.dravelmonsen.de/";

  // The collaborators must outlive the model. Reads the settings (see the
  // file comment); the backend comes with SetBackend.
  CQuickSearchModel(IQuickSearchView& view, IDesktop& desktop, IClipboard& clipboard, IHotKeys& hotKeys,
                    IEventLoop& loop);
  ~CQuickSearchModel() override;
  CQuickSearchModel(const CQuickSearchModel&) = delete;
  CQuickSearchModel& operator=(const CQuickSearchModel&) = delete;

  // The search backend (CreateSearchBackend(model, model.GetServerUrl()) in a program).
  void SetBackend(std::unique_ptr<CSearchBackend> backend) { m_backend = std::move(backend); }
  CSearchBackend* GetBackend() const { return m_backend.get(); }

  // ---- start-up and window events ----
  void OnInitDialog();
  void OnTimer(int id);
  // Alt+R / Alt+A in the window: timer 5 or 6 (20 ms) when the replace
  // buttons are enabled; true when one was started.
  bool OnAltKey(char key);
  // Enter: DoReplace when the focus is on a list or a replace button, else DoSearch("").
  void OnOK(bool focusOnListOrReplace);
  // Escape, a cancel button, closing: to the tray.
  void OnCancel();
  // The window was minimised: the logout comes 30 s later.
  void OnMinimize();
  void OnSearchButton() { DoSearch(std::string()); }
  void OnReplace() { DoReplace(); }
  // Exit command: logs out; true when the program may end now. While a
  // capture, paste-back or request runs it waits for it (a request is
  // cancelled) and then ends the program through the view.
  bool OnExit();
  // The session ends (SIGTERM, SIGINT): as OnExit, but promptly. From now on
  // no message, question or login dialog shows (each is answered as
  // cancelled at once), and a capture under way puts the clipboard back and
  // stops there, without its search.
  bool OnTerminate();
  bool IsTerminating() const { return m_bTerminating; }
  void OnHelp();
  void OnLogo();
  // The settings dialog: before it the hot keys are given back; after OK its
  // language and combinations are taken (a combination without key gets the
  // direction's default), registered and the language is announced to the
  // other windows; after Cancel the stored ones are registered again.
  void OnSettingsOpening() { UnregisterHotKeys(); }
  void OnSettingsAccepted(const std::string& language, const CHotKeyCombination& deEn,
                          const CHotKeyCombination& enDe);
  void OnSettingsCancelled() { RegisterHotKeys(); }
  // Message 0x1800: the shared language is read again.
  void OnLanguageChanged();
  // The hot key `id` was pressed.
  void OnHotKey(int id);

  // ---- the controls' values, as the window pushes them ----
  void SetSearchText(std::string text) { m_strSearchText = std::move(text); }
  void SetSearchMode(int mode) { m_nSearchMode = mode; }
  void SetTranslationSelection(int index) { m_nTranslationIndex = index; }
  void OnHitSelChange(int index);
  void OnDictionarySelChange(int index);

  // ---- operations (the window's own, see the file comment) ----
  void DoSearch(std::string word);
  void SearchDictionary(const std::string& word);
  void SearchExtended(const std::string& word);
  void SearchMultiword(const std::string& word);
  void RunSearch(const std::string& searchWord, const std::string& likePattern);
  void ClearResults() { m_arrResults.clear(); }
  void FillResultList();
  void ShowTranslations(int index);
  void SaveHistory();
  void LoadHistory();
  void SelectSourceLanguage(const std::string& language);
  void OnDictionaryChanged();
  bool Connect();
  bool Disconnect();
  bool SendSearch(const std::string& searchWord, const std::string& likePattern);
  void DoReplace();
  bool ActivateWindow(WindowId window);
  bool WaitForKeyRelease();
  std::string GetClipBoardText();
  bool SetClipBoardText(const std::string& text);
  bool SetClipBoardTextUnrendered(const std::string& text);
  // A request for the text offered by SetClipBoardTextUnrendered.
  void OnRenderFormat();
  void RegisterHotKeys();
  void UnregisterHotKeys();
  // Replace buttons enabled exactly when the source is a window and both lists have a selection.
  void EnableReplaceButtons();

  // ---- CSearchHost ----
  std::string GetDictSourceLanguage() const override { return m_strDictSourceLanguage; }
  std::string GetLanguage() const override { return CLanguageSupport::GetLanguage(); }
  std::string LoadString(std::uint32_t id) const override { return CLanguageSupport::LoadString(id); }
  void Trace(std::string_view line) override;
  void ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) override;
  bool AskQuestion(const std::string& text, const std::string& title) override;
  bool RunAuthenticationDialog(CAuthenticationRequest& request) override;
  void OpenUrl(const std::string& url) override;
  void Repaint() override;
  void RunRequest(const std::function<void()>& request) override;

  // Takes `code` as the language without storing it.
  void TakeLanguage(std::string code) { m_language = std::move(code); }
  // The string `id` formatted for the message.
  void ShowMessageById(std::uint32_t id, std::uint32_t code, const std::string& caption);

  // ---- what the window shows ----
  const std::string& GetServerUrl() const { return m_strServerUrl; }
  void SetServerUrl(std::string url) { m_strServerUrl = std::move(url); }
  const std::string& GetSearchText() const { return m_strSearchText; }
  const std::vector<std::string>& GetHistory() const { return m_arrHistory; }
  int GetSearchMode() const { return m_nSearchMode; }
  const std::vector<std::string>& GetHitItems() const { return m_arrHitItems; }
  int GetHitSelection() const { return m_nHitSelection; }
  const std::vector<std::string>& GetTranslationItems() const { return m_arrTranslationItems; }
  int GetTranslationSelection() const { return m_nTranslationIndex; }
  const std::string& GetHitCaption() const { return m_strHitCaption; }
  const std::vector<std::string>& GetDictionaries() const { return m_arrDictionaries; }
  int GetDictionarySelection() const { return m_nDictionarySelection; }
  bool AreReplaceButtonsEnabled() const { return m_bReplaceEnabled; }
  const std::vector<CResultEntry>& GetResults() const { return m_arrResults; }
  const std::string& GetLeadingSpace() const { return m_strLeadingSpace; }
  const std::string& GetTrailingSpace() const { return m_strTrailingSpace; }
  WindowId GetSourceWindow() const { return m_hWndSource; }
  bool IsBusy() const { return m_bBusy; }
  // A request to the backend is under way.
  bool IsInRequest() const { return m_bInRequest; }
  bool IsConnected() const { return m_bConnected; }
  bool IsLogEnabled() const { return m_bLogEnabled; }
  int GetHotKeyDeEn() const { return m_nHotKeyDeEn; }
  int GetHotKeyEnDe() const { return m_nHotKeyEnDe; }
  CTraceLog& GetTraceLog() { return m_traceLog; }
  CClipboardSaver& GetClipboardSaver() { return m_clipboardSaver; }

 private:
  // Registers one direction's combination, reporting a failure (message 11000).
  void RegisterHotKey(int id, const CHotKeyCombination& combination);
  // Why `combination` could not be registered, in the tool's words.
  std::string HotKeyFailureReason(const CHotKeyCombination& combination, const CHotKeyError& error) const;
  // Ctrl+C / Ctrl+V, with Shift for the terminals' window classes.
  void SendCopyOrPaste(char key, bool terminal, int holdMs, int afterMs);
  bool IsTerminalWindow(WindowId window);
  // Waits up to 400 passes of 10 ms until no watched key is down.
  void WaitKeysUp();
  // Ends the program when an exit waited for the flow that just finished.
  void FinishPendingExit();
  // The logout at the program's end.
  void DisconnectForExit();
  // Runs one call of the backend, marked as the request under way.
  bool CallBackend(const std::function<bool()>& call);
  void RestartDisconnectTimer();

  IQuickSearchView& m_view;
  IDesktop& m_desktop;
  IHotKeys& m_hotKeys;
  IEventLoop& m_loop;
  CClipboardSaver m_clipboardSaver;
  std::unique_ptr<CSearchBackend> m_backend;
  CTraceLog m_traceLog;
  bool m_bLogEnabled = false;

  std::string m_strServerUrl;
  std::string m_strDictSourceLanguage = "DE";
  std::vector<std::string> m_arrDictionaries;
  std::string m_strCurrentDict;
  std::vector<std::string> m_arrDictParts;
  int m_nDictionarySelection = -1;

  std::string m_strSearchText;
  std::vector<std::string> m_arrHistory;
  int m_nSearchMode = kModeDictionary;
  std::vector<std::string> m_arrHitItems;
  int m_nHitSelection = -1;
  std::vector<std::string> m_arrTranslationItems;
  int m_nTranslationIndex = -1;
  std::string m_strHitCaption;
  bool m_bReplaceEnabled = false;

  std::vector<CResultEntry> m_arrResults;
  bool m_bConnected = false;
  std::string m_strLastSearchText;
  int m_nLastSearchMode = kModeDictionary;
  std::string m_strLeadingSpace;
  std::string m_strTrailingSpace;
  bool m_bBusy = false;
  bool m_bExitPending = false;
  bool m_bInRequest = false;
  bool m_bExiting = false;
  bool m_bTerminating = false;
  WindowId m_hWndSource = 0;
  WindowId m_hWndTopMost = 0;
  std::string m_strPendingPaste;
  bool m_bClipBoardRequested = false;
  int m_nHotKeyDeEn = 0;
  int m_nHotKeyEnDe = 0;
  std::vector<std::string> m_arrTerminalClasses;
};
