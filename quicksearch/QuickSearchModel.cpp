/*
 * Turns the window's events into calls on the session, capture, list, direction and hot key parts,
 * and runs the flows that need several of them. A hot key puts the captured text into the lists,
 * DoSearch picks the mode, and RunSearch connects, sends and fills the lists; DoReplace takes the
 * chosen translation back to the source window. Events can arrive while a flow waits, so BeginFlow
 * and CanStartRequest guard the entry. Each successful BeginFlow needs an EndFlow, followed by
 * FinishPendingExit for an exit asked for meanwhile.
 */
#include "quicksearch/QuickSearchModel.h"

#include "quicksearch/SearchLists.h"
#include "quicksearch/ServerSlot.h"

// The capture's callback asks m_session, which is declared before m_capture and so is built
// earlier and destroyed later. Keep that order of the members.
CQuickSearchModel::CQuickSearchModel(IQuickSearchView& view, IDesktop& desktop, IClipboard& clipboard,
                                     IHotKeys& hotKeys, IEventLoop& loop)
    : m_view(view),
      m_desktop(desktop),
      m_loop(loop),
      m_session(view, *this),
      m_capture(view, desktop, clipboard, loop, *this, [this] { return m_session.IsTerminating(); }),
      m_lists(*this),
      m_direction(view),
      m_hotKeyRegistration(hotKeys, view, *this) {
  m_language = ReadProductLanguage(GetDefaultLanguage());
  const CTraceSettings trace = InitTraceSettings();
  if (trace.m_bEnabled) {
    m_traceLog.SetPath(trace.m_strPath);
    m_bLogEnabled = true;
  }
  m_strServerUrl = ServerUrlFromSlot(ReadServerSlot());
  // Set before OnInitDialog registers the keys, so a key press finds its handler.
  m_hotKeyRegistration.SetHandler([this](int id) { OnHotKey(id); });
}

CQuickSearchModel::~CQuickSearchModel() = default;

// ---- host services ----

void CQuickSearchModel::Trace(std::string_view line) {
  if (m_bLogEnabled) m_traceLog.WriteTimestamped(line);
}

void CQuickSearchModel::ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) {
  if (m_session.IsTerminating()) {
    Trace("message not shown, the tool is ending: " + text);
    return;
  }
  m_view.ShowMessage(text, code, caption);
}

void CQuickSearchModel::ShowMessageById(std::uint32_t id, std::uint32_t code, const std::string& caption) {
  ShowMessage(LoadString(id), code, caption);
}

bool CQuickSearchModel::AskQuestion(const std::string& text, const std::string& title) {
  if (m_session.IsTerminating()) return false;
  return m_view.AskQuestion(text, title);
}

bool CQuickSearchModel::RunAuthenticationDialog(CAuthenticationRequest& request) {
  if (m_session.IsTerminating()) return false;
  return m_view.RunAuthenticationDialog(request);
}

void CQuickSearchModel::OpenUrl(const std::string& url) { m_desktop.OpenUrl(url); }

void CQuickSearchModel::Repaint() { m_view.Repaint(); }

// Returns only when the request is done. With CQtEventLoop on the application's thread, the
// request runs on a worker thread while timers and hot keys are still handled here, so other
// methods of the model can run in between.
void CQuickSearchModel::RunRequest(const std::function<void()>& request) { m_loop.RunAside(request); }

// ---- start-up, timers, commands ----

void CQuickSearchModel::OnInitDialog() {
  Trace("CKelmoradOfficeIntDlg::OnInitDialog reached");
  m_hotKeyRegistration.AddAtoms();
  m_hotKeyRegistration.RegisterStored();
  m_lists.LoadHistory();
  m_view.UpdateControls();
  m_direction.Init();
  m_view.UpdateControls();
  EnableReplaceButtons();
  m_view.SetTimer(TIMER_TO_TRAY_AT_START, 100);
  m_view.SetTimer(TIMER_REPLACE_BUTTONS, 1000);
  Trace("CKelmoradOfficeIntDlg::OnInitDialog exit");
}

void CQuickSearchModel::OnTimer(int id) {
  switch (id) {
    case TIMER_REPLACE_BUTTONS:
      EnableReplaceButtons();
      break;
    case TIMER_DISCONNECT:
      m_session.OnDisconnectTimer();
      break;
    case TIMER_TO_TRAY_AT_START:
      // This timer is meant to fire once, while TIMER_REPLACE_BUTTONS keeps running; without the
      // kill the window would go back to the tray again and again.
      m_view.KillTimer(TIMER_TO_TRAY_AT_START);
      m_view.MinimizeToTray();
      break;
    case TIMER_ACTIVATEWINDOW:
      m_capture.OnActivateTimer();
      break;
    case TIMER_ALT_R:
      m_view.KillTimer(TIMER_ALT_R);
      // The keys of Alt+R may still be down, and a held Alt would mix with the paste keys. The
      // timer is killed first, so it cannot start a second replace during the wait.
      m_capture.WaitForKeyRelease();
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
  // The work is left to a timer, so the key handler returns before a paste-back begins. Only
  // capital letters match; the caller has to convert.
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
  m_session.RestartDisconnectTimer();
}

void CQuickSearchModel::OnHelp() {
  OpenUrl(m_strServerUrl + (CLanguageSupport::GetLanguage() == "DE" ? "/hlp/Client/index.htm"
                                                                    : "/hlp/Client/index_en.htm"));
}

void CQuickSearchModel::OnLogo() { OpenUrl(kMakerHomePage); }

void CQuickSearchModel::OnSettingsAccepted(const std::string& language, const CHotKeyCombination& deEn,
                                           const CHotKeyCombination& enDe) {
  // Taken first, so that the window's texts and any report about a refused combination come in the
  // new language. This does not store the code, whereas OnLanguageChanged reads the stored one.
  TakeLanguage(language);
  m_view.ApplyTexts();
  m_hotKeyRegistration.Register(deEn, enDe);
  m_view.BroadcastLanguageChanged();
}

void CQuickSearchModel::OnLanguageChanged() {
  TakeLanguage(ReadProductLanguage(GetDefaultLanguage()));
  m_view.ApplyTexts();
}

void CQuickSearchModel::EnableReplaceButtons() {
  // Checked again every second by timer, because the source window belongs to another program and
  // can close without an event here.
  m_bReplaceEnabled = m_desktop.IsWindow(m_capture.GetSourceWindow()) && m_lists.HasSelections();
  m_view.EnableReplaceButtons(m_bReplaceEnabled);
}

// ---- searching and the lists ----

void CQuickSearchModel::DoSearch(std::string word) {
  m_view.SetWaitCursor(true);
  // The history is saved while the search text is still there; the mode methods below clear it.
  // `word` is a copy and survives that.
  SaveHistory();
  if (word.empty()) word = m_lists.GetSearchText();
  switch (m_lists.GetSearchMode()) {
    case kModeExtended:
      SearchExtended(word);
      break;
    case kModeMultiword:
      SearchMultiword(word);
      break;
    // An unknown mode is treated as dictionary mode, the one mode that also sends a search without
    // a word.
    default:
      SearchDictionary(word);
      break;
  }
  m_view.FocusTranslationList();
  m_view.SetWaitCursor(false);
}

void CQuickSearchModel::SearchDictionary(const std::string& word) {
  m_lists.SetSearchText(std::string());
  m_view.CloseSearchDropDown();
  RunSearch(word, std::string());
}

void CQuickSearchModel::SearchExtended(const std::string& word) {
  if (word.empty()) return;
  m_lists.SetSearchText(std::string());
  m_view.CloseSearchDropDown();
  // The word goes out as the pattern, with the search word empty; the other two modes do the
  // reverse.
  RunSearch(std::string(), word);
}

void CQuickSearchModel::SearchMultiword(const std::string& word) {
  if (word.empty()) return;
  m_lists.SetSearchText(std::string());
  m_view.CloseSearchDropDown();
  RunSearch(word, std::string());
}

void CQuickSearchModel::RunSearch(const std::string& searchWord, const std::string& likePattern) {
  // The event loop runs while a request waits for the server: a second
  // search meanwhile is dropped.
  if (!m_session.CanStartRequest()) {
    Trace("search dropped: a request is running or the tool is ending");
    return;
  }
  if (!m_session.IsConnected()) m_session.Connect();
  m_lists.ClearResults();
  // A failed search leaves the results empty: the lists then keep no earlier
  // word's hits, and the replace buttons go off with them.
  m_session.SendSearch(searchWord, likePattern, m_lists.Results());
  m_lists.FillResultList();
  m_session.RestartDisconnectTimer();
  m_view.UpdateControls();
  EnableReplaceButtons();
  // Comes last because it may end the program. Within a hot key's flow, OnHotKey calls it once
  // more after EndFlow.
  m_session.FinishPendingExit();
}

void CQuickSearchModel::SaveHistory() {
  m_lists.SaveHistory();
  m_view.UpdateControls();
}

void CQuickSearchModel::OnHitSelChange(int index) {
  m_lists.SelectHit(index);
  m_view.UpdateControls();
}

void CQuickSearchModel::OnDictionarySelChange(int index) {
  m_direction.Select(index);
  m_view.UpdateControls();
}

// ---- capture and paste-back ----

void CQuickSearchModel::OnHotKey(int id) {
  Trace("CKelmoradOfficeIntDlg::OnHotKey reached");
  if (!m_session.BeginFlow()) {
    Trace("mutex cannot be locked");
    Trace("CKelmoradOfficeIntDlg::OnHotKey exit");
    // No EndFlow here: the running flow belongs to an earlier call, which ends it itself.
    return;
  }
  Trace("mutex locked");
  if (!m_capture.TakeSourceWindow()) {
    // Every way out after a successful BeginFlow must pass EndFlow, or later hot keys and
    // paste-backs would be turned away.
    m_session.EndFlow();
    m_session.FinishPendingExit();
    return;
  }
  // The selection must be copied while the source window is still active, so this comes before the
  // tool restores and activates its own window.
  const std::string text = m_capture.CaptureSelection();
  if (m_session.IsTerminating()) {
    Trace("the tool is ending: no search");
    m_session.EndFlow();
    m_session.FinishPendingExit();
    return;
  }

  m_view.RestoreFromTray();
  Trace("trying to activate window");
  m_capture.ActivateWindow(m_view.GetWindowId());
  // Set before the search, since the backend asks the model for the source language.
  SelectDirectionOf(id);
  m_lists.SetSearchText(m_capture.KeepSurroundingSpace(text));
  m_lists.SetSearchMode(kModeDictionary);
  m_view.UpdateControls();
  DoSearch(std::string());
  // RunSearch updates the buttons only when its search goes ahead; after a dropped one, this call
  // still takes the new source window into account.
  EnableReplaceButtons();

  Trace("mutex unlocked");
  m_session.EndFlow();
  Trace("CKelmoradOfficeIntDlg::OnHotKey exit");
  m_session.FinishPendingExit();
}

void CQuickSearchModel::SelectDirectionOf(int hotKeyId) {
  const std::string& source = m_direction.GetSourceLanguage();
  if (hotKeyId == GetHotKeyDeEn() && source != "DE") {
    Trace("source search (DE)");
    m_direction.SelectSourceLanguage("DE");
  } else if (hotKeyId == GetHotKeyEnDe() && source != "EN") {
    Trace("reverse search (EN)");
    m_direction.SelectSourceLanguage("EN");
  }
}

void CQuickSearchModel::DoReplace() {
  Trace("CKelmoradOfficeIntDlg::DoReplace entered");
  // The window may have closed since the last timer tick, so the enabled state of the buttons is
  // not relied on.
  if (!m_desktop.IsWindow(m_capture.GetSourceWindow())) return;
  const std::string* translation = m_lists.SelectedTranslation();
  if (translation == nullptr) return;
  // If " house " was captured, "Haus" becomes " Haus ". The text is built as a copy before
  // PasteBack, because events handled during the paste may change the lists that `translation`
  // points into.
  const std::string text = m_capture.WithSurroundingSpace(StripMarkup(*translation, true));
  Trace("replace with '" + text + "'");
  if (!m_session.BeginFlow()) {
    Trace("mutex cannot be locked by DoReplace");
    return;
  }
  Trace("mutex locked by DoReplace");
  m_capture.PasteBack(text);
  m_view.MinimizeToTray();
  m_session.RestartDisconnectTimer();
  Trace("mutex unlocked by DoReplace");
  m_session.EndFlow();
  m_session.FinishPendingExit();
}
