#pragma once
// CQuickSearchModel: everything the quick-search window (CKelmoradOfficeIntDlg)
// does apart from drawing itself. The window holds one, implements
// IQuickSearchView for it, forwards its events (hot keys, timers, commands,
// list selections, typed text) and shows what the model's getters hold.
//
// The model is the face of five parts, each with its own concern:
//   CTextCapture         capture and paste-back: the source window, the
//                        clipboard, the copy and paste keys (TextCapture.h);
//   CResultLists         the search text and its history, the mode, the
//                        results and the two lists (ResultLists.h);
//   CDictionaryDirection the dictionary box and the source language
//                        (DictionaryDirection.h);
//   CServerSession       the session with the backend, the logout timer, one
//                        request or flow at a time, and the end
//                        (ServerSession.h);
//   CHotKeyRegistration  the two hot keys (HotKeyRegistration.h).
// The model itself keeps the language, the trace, the server address, the
// replace buttons and the tray timers, serves the backend as its host
// (CSearchHost), and runs the flows that join the parts:
//
// - Start: construction reads the language, the search direction, the trace
//   switch and the server address (the program file's slot); OnInitDialog
//   registers both hot keys, loads the history, offers the two directions,
//   and starts timer 3 (to the tray after 100 ms) and timer 1 (every second:
//   the replace buttons).
// - Hot key (OnHotKey): remembers the active window, captures its selected
//   text, shows itself, and searches the text without its surrounding white
//   space, which is kept for the paste-back.
// - Paste-back (DoReplace): the chosen translation (markup and labels
//   removed, the white space around it again) goes into the source window;
//   the window hides itself.
// - The session with the server opens at the first search and closes 30 s
//   after the last search, paste-back or minimise (timer 2), and at exit.
//
// Captures and paste-backs pump the event loop while they wait, so events
// arrive in the middle of them, and a request to the backend runs aside
// while the event loop goes on; the session keeps a second one from
// starting, and an exit asked for meanwhile waits until they are done (a
// request is cancelled). Once the session ends (OnTerminate) no message,
// question or login dialog shows any more.
//
// Every trace line goes to the trace file only while the trace is on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LanguageSupport.h"
#include "quicksearch/Desktop.h"
#include "quicksearch/DictionaryDirection.h"
#include "quicksearch/HotKeyRegistration.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchView.h"
#include "quicksearch/ResultLists.h"
#include "quicksearch/SearchBackend.h"
#include "quicksearch/ServerSession.h"
#include "quicksearch/TextCapture.h"
#include "quicksearch/TraceLog.h"

class CQuickSearchModel : public CLanguageSupport, public CSearchHost {
 public:
  // Timer ids.
  static constexpr int TIMER_REPLACE_BUTTONS = 1;
  static constexpr int TIMER_DISCONNECT = CServerSession::TIMER_DISCONNECT;
  static constexpr int TIMER_TO_TRAY_AT_START = 3;
  static constexpr int TIMER_ACTIVATEWINDOW = CTextCapture::TIMER_ACTIVATEWINDOW;
  static constexpr int TIMER_ALT_R = 5;
  static constexpr int TIMER_ALT_A = 6;

  // Search modes (radio buttons 1037-1039).
  static constexpr int kModeDictionary = CResultLists::kModeDictionary;
  static constexpr int kModeExtended = CResultLists::kModeExtended;
  static constexpr int kModeMultiword = CResultLists::kModeMultiword;

  static constexpr const char* kMakerHomePage = "https://www.dravelmonsen.de/";

  // The collaborators must outlive the model. Reads the settings (see the
  // file comment); the backend comes with SetBackend.
  CQuickSearchModel(IQuickSearchView& view, IDesktop& desktop, IClipboard& clipboard, IHotKeys& hotKeys,
                    IEventLoop& loop);
  ~CQuickSearchModel() override;
  CQuickSearchModel(const CQuickSearchModel&) = delete;
  CQuickSearchModel& operator=(const CQuickSearchModel&) = delete;

  // The search backend (CreateSearchBackend(model, model.GetServerUrl()) in a program).
  void SetBackend(std::unique_ptr<CSearchBackend> backend) { m_session.SetBackend(std::move(backend)); }
  CSearchBackend* GetBackend() const { return m_session.GetBackend(); }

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
  bool OnExit() { return m_session.OnExit(); }
  // The session ends (SIGTERM, SIGINT): as OnExit, but promptly. From now on
  // no message, question or login dialog shows (each is answered as
  // cancelled at once), a capture under way puts the clipboard back and
  // stops there, without its search, and a paste-back under way stops
  // waiting for the application's request and puts the clipboard back.
  bool OnTerminate() { return m_session.OnTerminate(); }
  bool IsTerminating() const { return m_session.IsTerminating(); }
  void OnHelp();
  void OnLogo();
  // The settings dialog: before it the hot keys are given back; after OK its
  // language and combinations are taken (a combination without key gets the
  // direction's default; one that cannot be registered is reported, and the
  // direction keeps, and stores again, the one from before), registered and
  // the language is announced to the other windows; after Cancel the stored
  // ones are registered again.
  void OnSettingsOpening() { UnregisterHotKeys(); }
  void OnSettingsAccepted(const std::string& language, const CHotKeyCombination& deEn,
                          const CHotKeyCombination& enDe);
  void OnSettingsCancelled() { m_hotKeyRegistration.RegisterStored(); }
  // Message 0x1800: the shared language is read again.
  void OnLanguageChanged();
  // The hot key `id` was pressed.
  void OnHotKey(int id);

  // ---- the controls' values, as the window pushes them ----
  void SetSearchText(std::string text) { m_lists.SetSearchText(std::move(text)); }
  void SetSearchMode(int mode) { m_lists.SetSearchMode(mode); }
  void SetTranslationSelection(int index) { m_lists.SetTranslationSelection(index); }
  void OnHitSelChange(int index);
  void OnDictionarySelChange(int index);

  // The logout now (the next search starts a new session).
  bool Disconnect() { return m_session.Disconnect(); }
  void UnregisterHotKeys() { m_hotKeyRegistration.Unregister(); }
  // Replace buttons enabled exactly when the source is a window and both lists have a selection.
  void EnableReplaceButtons();

  // ---- CSearchHost ----
  std::string GetDictSourceLanguage() const override { return m_direction.GetSourceLanguage(); }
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
  const std::string& GetSearchText() const { return m_lists.GetSearchText(); }
  const std::vector<std::string>& GetHistory() const { return m_lists.GetHistory(); }
  int GetSearchMode() const { return m_lists.GetSearchMode(); }
  const std::vector<std::string>& GetHitItems() const { return m_lists.GetHitItems(); }
  int GetHitSelection() const { return m_lists.GetHitSelection(); }
  const std::vector<std::string>& GetTranslationItems() const { return m_lists.GetTranslationItems(); }
  int GetTranslationSelection() const { return m_lists.GetTranslationSelection(); }
  const std::string& GetHitCaption() const { return m_lists.GetHitCaption(); }
  const std::vector<std::string>& GetDictionaries() const { return m_direction.GetDictionaries(); }
  int GetDictionarySelection() const { return m_direction.GetSelection(); }
  bool AreReplaceButtonsEnabled() const { return m_bReplaceEnabled; }
  const std::vector<CResultEntry>& GetResults() const { return m_lists.GetResults(); }
  const std::string& GetLeadingSpace() const { return m_capture.GetLeadingSpace(); }
  const std::string& GetTrailingSpace() const { return m_capture.GetTrailingSpace(); }
  WindowId GetSourceWindow() const { return m_capture.GetSourceWindow(); }
  bool IsBusy() const { return m_session.IsBusy(); }
  // A request to the backend is under way.
  bool IsInRequest() const { return m_session.IsInRequest(); }
  bool IsConnected() const { return m_session.IsConnected(); }
  bool IsLogEnabled() const { return m_bLogEnabled; }
  int GetHotKeyDeEn() const { return m_hotKeyRegistration.GetDeEn(); }
  int GetHotKeyEnDe() const { return m_hotKeyRegistration.GetEnDe(); }

 private:
  // A search of `word` (the search text when empty) in the current mode; the
  // extended and multiword modes do nothing without a word.
  void DoSearch(std::string word);
  void SearchDictionary(const std::string& word);
  void SearchExtended(const std::string& word);
  void SearchMultiword(const std::string& word);
  // Connects when needed, sends the search and fills the lists, empty when
  // it failed, and the replace buttons follow (dropped while a request runs
  // or the tool is ending).
  void RunSearch(const std::string& searchWord, const std::string& likePattern);
  void SaveHistory();
  // The chosen translation pasted into the source window.
  void DoReplace();
  // The hot key's direction: DE->EN or EN->DE becomes the source language.
  void SelectDirectionOf(int hotKeyId);

  IQuickSearchView& m_view;
  IDesktop& m_desktop;
  IEventLoop& m_loop;
  CTraceLog m_traceLog;
  bool m_bLogEnabled = false;
  std::string m_strServerUrl;
  bool m_bReplaceEnabled = false;
  CServerSession m_session;
  CTextCapture m_capture;
  CResultLists m_lists;
  CDictionaryDirection m_direction;
  CHotKeyRegistration m_hotKeyRegistration;
};
