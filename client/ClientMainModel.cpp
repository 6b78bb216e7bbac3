#include "client/ClientMainModel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include "client/DisplayText.h"
#include "engine/CompTexts.h"
#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "platform/automation/Variant.h"
#include "platform/fs/WinPath.h"

namespace {

// The first month in which the new-version note is due.
constexpr int kNoteYear = 2015;
constexpr int kNoteMonth = 9;

CRegValue LanguageValue(platform::RegRoot root) { return client::SharedValue("Settings\\", "language", root); }

}  // namespace

CClientMainModel::CClientMainModel(IClientMainView& view, ICOMConnectionDriver& accessor, IClientClock& clock,
                                   Options options)
    : m_viewSink(view), m_accessor(accessor), m_clock(clock), m_options(std::move(options)) {
  client::RegisterClientStrings();
  ReadUiLanguage();
  CRegValue direction = client::ClientValue("Settings\\", "dictsourcelanguage");
  m_dictLanguage = direction.ReadString(GetDefaultLanguage());
  if (m_dictLanguage != "DE" && m_dictLanguage != "EN") {
    m_dictLanguage = "DE";
    direction.WriteString(m_dictLanguage);
  }
  ResetSearchState();
  m_rich.SetLanguages(m_uiLanguage, m_dictLanguage);
}

CClientMainModel::~CClientMainModel() = default;

void CClientMainModel::ReadUiLanguage() {
  CRegValue user = LanguageValue(HKEY_CURRENT_USER);
  if (user.ReadString("").empty()) user.WriteString(LanguageValue(HKEY_LOCAL_MACHINE).ReadString(""));
  std::string code = ToTwoLetterCode(user.ReadString(GetDefaultLanguage()));
  // An empty or unknown code is the user's own language, so every text and
  // template of the window agrees.
  if (code != "DE" && code != "EN" && code != "FR") code = GetDefaultLanguage();
  m_uiLanguage = code;
  m_language = code;
}

// ---------------------------------------------------------------- start-up

bool CClientMainModel::InitDialog(IProgramStarter& starter) {
  m_styles.LoadFile(m_options.programFolder);
  m_rich.SetStyles(m_styles);
  m_rich.SetLanguages(m_uiLanguage, m_dictLanguage);
  UpdatePageSize();
  ApplyLanguageTexts();
  SetState(STATE_OFFLINE);
  m_searchWords.Load();
  m_viewSink.OnSearchWordsChanged();
  m_viewSink.SetReplaceUmlauts(ReplaceUmlautsSetting());

  const CAccessorConnector::Result created =
      CAccessorConnector::Connect(m_accessor, m_clock, starter, m_options.programFolder);
  if (!created.created) {
    char code[16];
    std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(created.error));
    CErrorDialogContent content;
    content.hasTitle = true;
    content.title = Text(client::IDS_ERROR_TITLE);
    content.message = Text(client::IDS_INIT_FAILED) + "\n\n" + platform::HResultText(created.error) + " (" + code + ")";
    content.german = GermanUi();
    m_viewSink.ShowErrorDialog(content);
    m_viewSink.EndDialog(ID_CANCEL);
    return false;
  }
  m_edition = m_accessor.GetAppType();
  m_viewSink.OnFeaturesChanged();
  m_viewSink.StartTimer(TIMER_LOGIN, 100);
  SetView(static_cast<int>(client::ClientValue("Settings\\", "CurrentView").ReadDWord(0)));
  m_initialised = true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900, month = local.tm_mon + 1;
  if (year > kNoteYear || (year == kNoteYear && month >= kNoteMonth)) m_viewSink.StartTimer(TIMER_NEWVERSION, 60000);
  return true;
}

void CClientMainModel::OnTimer(int id) {
  switch (id) {
    case TIMER_LOGIN:
      m_viewSink.KillTimer(TIMER_LOGIN);
      Login();
      break;
    case TIMER_CONNECTIONPOLL:
      PollConnection();
      break;
    case TIMER_NEWVERSION:
      m_viewSink.KillTimer(TIMER_NEWVERSION);
      NewVersionNote();
      break;
    default:
      break;
  }
}

void CClientMainModel::Login() {
  m_autoLogin = true;
  RunLogin(false);
  // The poll runs from now on, also offline: it brings the client back.
  m_viewSink.StartTimer(TIMER_CONNECTIONPOLL, 10000);
}

bool CClientMainModel::RunLogin(bool quiet) {
  if (m_searching) return false;
  m_searching = true;
  SetState(STATE_CONNECTING);
  m_viewSink.SetWaitCursor(true);
  const auto fail = [&](const std::string& shown) {
    SetState(STATE_OFFLINE);
    if (!quiet && !shown.empty()) ShowError(shown, 0, false);
    m_searching = false;
    m_viewSink.SetWaitCursor(false);
    return false;
  };
  const std::string error = m_accessor.Login("book");
  if (m_accessor.LastCallFailed()) return fail(Text(client::IDS_CONNECTION_LOST));
  if (!error.empty()) {
    SetState(STATE_OFFLINE);
    // Each error document shows its language part, not its XML.
    if (!quiet) ShowError(error, 1, true);
    m_searching = false;
    m_viewSink.SetWaitCursor(false);
    return false;
  }
  const WaitOutcome outcome = WaitForRequest(
      m_clock, [this] { return m_accessor.GetLoginFinished(); }, {}, [this] { return m_accessor.LastCallFailed(); });
  if (outcome == WaitOutcome::CALL_FAILED) return fail(Text(client::IDS_CONNECTION_LOST));
  // Server messages without an error number are news, not failures.
  while (m_accessor.GetHasErrors() != 0 && !m_accessor.LastCallFailed()) {
    const std::string e = m_accessor.GetLastError();
    if (GetErrorNumber(e) != 0) break;
    if (!quiet) ShowError(SelectLanguagePart(e, m_uiLanguage), 0, false, Text(client::IDS_SERVER_MESSAGE).c_str());
    m_accessor.RemoveLastError();
  }
  if (m_accessor.LastCallFailed()) return fail(Text(client::IDS_CONNECTION_LOST));
  if (m_accessor.GetHasErrors() != 0) {
    const std::string e = m_accessor.GetLastError();
    m_accessor.RemoveLastError();
    return fail(SelectLanguagePart(e, m_uiLanguage));
  }
  if (outcome == WaitOutcome::TIMED_OUT) return fail(Text(client::IDS_NO_ANSWER));

  ApplyLanguageTexts();
  m_searching = false;
  SetState(STATE_READY);
  m_viewSink.SetWaitCursor(false);
  if (m_results.Empty()) StartSearch("");
  return true;
}

void CClientMainModel::Logout() {
  m_autoLogin = false;
  const std::string error = m_accessor.Logout();
  if (!error.empty()) ShowError(SelectLanguagePart(error, m_uiLanguage), 0, false);
  SetState(STATE_OFFLINE);
}

void CClientMainModel::PollConnection() {
  if (IsBusy()) return;
  if (m_state != STATE_READY) {
    if (!m_autoLogin) return;
    // An accessor that ended is started again through its registration.
    if (!m_accessor.HasObject() && !m_accessor.Create(nullptr)) return;
    if (m_accessor.GetIsConnected() != 0 && !m_accessor.LastCallFailed() && m_state == STATE_OFFLINE &&
        m_accessor.GetLoginFinished() != 0) {
      SetState(STATE_READY);
      return;
    }
    RunLogin(true);
    return;
  }
  if (m_accessor.GetIsConnected() == 0 || m_accessor.LastCallFailed()) {
    ConnectionLost();
    return;
  }
  const bool userDic = m_accessor.GetUserDicEnabled() != 0;
  if (userDic != m_userDicEnabled) {
    m_userDicEnabled = userDic;
    m_viewSink.OnFeaturesChanged();
  }
  if (m_accessor.GetBookEnabled() == 0 && !m_accessor.LastCallFailed()) {
    m_viewSink.KillTimer(TIMER_CONNECTIONPOLL);
    m_autoLogin = false;
    ShowError(Text(client::IDS_SERVER_MESSAGE) + "\n" + Text(client::IDS_CLIENT_REJECTED), 0, false);
    m_viewSink.EndDialog(ID_CANCEL);
    return;
  }
  if (m_accessor.GetMacrosEnabled() == 0 && !m_accessor.LastCallFailed() && m_quickSearch != nullptr &&
      m_quickSearch->IsQuickSearchRunning()) {
    m_quickSearch->StopQuickSearch();
  }
}

void CClientMainModel::NewVersionNote() {
  if (IsBusy()) {
    // Not in the middle of a request: ask a little later.
    m_viewSink.StartTimer(TIMER_NEWVERSION, 1000);
    return;
  }
  CRegValue notAgainValue = client::ClientValue("NotAgain\\", "NewVersion");
  if (notAgainValue.ReadDWord(0) != 0) return;
  bool notAgain = false;
  const bool yes = m_viewSink.AskQuestion(Text(client::IDS_NEW_VERSION_TITLE), Text(client::IDS_NEW_VERSION),
                                          GermanUi(), notAgain);
  if (notAgain) notAgainValue.WriteBinaryDWord(1);
  if (yes) m_viewSink.OpenDocument(Text(client::IDS_MAKER_ADDRESS));
}

void CClientMainModel::SetState(int state) {
  m_state = state;
  if (state == STATE_READY) {
    m_viewSink.StartTimer(TIMER_CONNECTIONPOLL, 10000);
    m_viewSink.SetWaitCursor(false);
  } else if (state == STATE_CONNECTING) {
    m_viewSink.SetWaitCursor(true);
  } else if (state == STATE_OFFLINE) {
    m_searching = false;
    m_viewSink.SetWaitCursor(false);
  }
  m_viewSink.OnStateChanged(state);
  m_viewSink.OnStatusChanged();
}

// ------------------------------------------------------------------- errors

void CClientMainModel::ShowError(const std::string& text, int code, bool select, const char* title) {
  for (std::string message : SplitErrorMessages(text)) {
    CErrorDialogContent content;
    content.message = select ? SelectLanguagePart(message, m_uiLanguage) : std::move(message);
    content.code = code;
    content.german = GermanUi();
    if (title != nullptr) {
      content.hasTitle = true;
      content.title = title;
    }
    // A failed call gives empty lines, so a dead accessor still lets the message show.
    if (m_accessor.HasObject()) {
      content.contactName = m_accessor.GetSAName();
      content.contactPhone = m_accessor.GetSAPhone();
      content.contactEmail = m_accessor.GetSAEmail();
    }
    m_viewSink.ShowErrorDialog(content);
  }
}

void CClientMainModel::ShowOldestError() {
  const std::string e = m_accessor.GetLastError();
  ShowError(SelectLanguagePart(e, m_uiLanguage), 0, false);
  m_accessor.RemoveLastError();
}

void CClientMainModel::ConnectionLost() {
  SetState(STATE_OFFLINE);
  ShowError(Text(client::IDS_CONNECTION_LOST), 0, false);
}

bool CClientMainModel::RequestSent(const std::string& error) {
  if (m_accessor.LastCallFailed()) {
    ConnectionLost();
    return false;
  }
  if (!error.empty()) {
    SetState(STATE_OFFLINE);
    ShowError(SelectLanguagePart(error, m_uiLanguage), 0, false);
    return false;
  }
  return true;
}

WaitOutcome CClientMainModel::WaitForAnswer(const std::function<std::int32_t()>& finished) {
  // Error replies set no completion, so queued errors end the wait as well.
  return WaitForRequest(m_clock, finished, [this] { return m_accessor.GetHasErrors(); },
                        [this] { return m_accessor.LastCallFailed(); });
}

bool CClientMainModel::RequestFailed(WaitOutcome outcome) {
  if (outcome == WaitOutcome::CALL_FAILED) {
    ConnectionLost();
    return false;
  }
  SetState(STATE_OFFLINE);
  if (m_accessor.GetHasErrors() != 0 && !m_accessor.LastCallFailed()) {
    ShowOldestError();
  } else {
    ShowError(Text(client::IDS_NO_ANSWER), 0, false);
  }
  return false;
}

// ---------------------------------------------------------------- searching

void CClientMainModel::ResetSearchState() {
  m_likePattern.clear();
  m_rememberedWord.clear();
  m_paging.ResetIds();
}

void CClientMainModel::SetSearchMode(int mode) {
  if (mode < MODE_LEXICON || mode > MODE_MULTIWORD || mode == m_searchMode) return;
  m_searchMode = mode;
  m_viewSink.OnSearchModeChanged(mode);
}

void CClientMainModel::StartSearch(const std::string& fieldText) {
  m_searchWords.Save(fieldText);
  m_viewSink.OnSearchWordsChanged();
  if (fieldText.empty()) SetSearchMode(MODE_LEXICON);
  if (m_searchMode == MODE_EXTENDED) SearchExtended(fieldText);
  else if (m_searchMode == MODE_MULTIWORD) SearchMultiWord(fieldText);
  else SearchLexicon(fieldText);
}

void CClientMainModel::PrepareNewSearch(bool fromScratch) {
  m_viewSink.ClearSearchField();
  m_paging.SetPrevPageFlag(false);
  if (!fromScratch) return;
  m_paging.InvalidatePrevRequest();
  m_results.Clear();
  ResetSearchState();
}

void CClientMainModel::SearchLexicon(const std::string& text) {
  PrepareNewSearch(true);
  m_rememberedWord = text;
  m_lexiconWord = text;
  Search(CSearchRequest(m_dictLanguage, text, "", "up", "0", "", m_pageSize, REQUEST_NEW));
}

void CClientMainModel::SearchExtended(const std::string& text) {
  if (text.empty()) return;
  PrepareNewSearch(false);
  m_rememberedWord.clear();
  m_likePattern = text;
  Search(CSearchRequest(m_dictLanguage, "", text, "up", "0", "", m_pageSize, REQUEST_NEW));
}

void CClientMainModel::SearchMultiWord(const std::string& text) {
  if (text.empty()) return;
  PrepareNewSearch(true);
  m_rememberedWord = text;
  Search(CSearchRequest(m_dictLanguage, text, "", "up", "0", "", m_pageSize, REQUEST_NEW));
}

bool CClientMainModel::Search(const CSearchRequest& requestIn) {
  // One request at a time: a click or a timer that arrives during a wait
  // does not start a second one.
  if (m_searching) return false;
  const CSearchRequest request = requestIn;  // the caller's copy may belong to the page redrawn below
  m_results.RemoveFirstWithId(kNoExactMatchId);
  if (m_searchMode == MODE_MULTIWORD && request.GetKind() == REQUEST_LINK) SetSearchMode(MODE_LEXICON);
  if (request.GetKind() == REQUEST_LINK) m_lexiconWord.clear();
  if (request.GetKind() == REQUEST_NEW) {
    m_history.Add(request, m_searchMode, m_dictLanguage);
  } else if (m_searchMode != MODE_MULTIWORD) {
    m_rememberedWord.clear();
  }
  m_currentRequest = request;

  const bool connected = m_accessor.GetIsConnected() != 0;
  if (m_accessor.LastCallFailed() || !connected) {
    ConnectionLost();
    return false;
  }
  m_viewSink.SetWaitCursor(true);
  m_searching = true;
  std::string error;
  if (m_searchMode == MODE_MULTIWORD) {
    m_multiWordWord = request.GetSearchWord();
    error = m_accessor.SearchMW(request.GetLanguage(), request.GetSearchWord(), request.GetLikePattern(),
                                request.GetDirection(), request.GetStartId(), request.GetUserStartId(),
                                request.GetResultCount());
  } else {
    std::string word = request.GetSearchWord();
    if (m_searchMode == MODE_LEXICON && !m_lexiconWord.empty()) word += "|" + m_lexiconWord;
    error = m_accessor.Search(request.GetLanguage(), word, request.GetLikePattern(), request.GetDirection(),
                              request.GetStartId(), request.GetUserStartId(), request.GetResultCount());
  }
  if (!RequestSent(error)) return false;
  const WaitOutcome outcome = WaitForAnswer([this] { return m_accessor.GetSearchFinished(); });
  if (outcome != WaitOutcome::FINISHED) return RequestFailed(outcome);
  if (m_accessor.GetHasErrors() != 0 || m_accessor.LastCallFailed()) return RequestFailed(WaitOutcome::ERRORS_QUEUED);
  m_lastReply = m_accessor.GetSearchResult("book");
  if (m_accessor.LastCallFailed()) {
    ConnectionLost();
    return false;
  }
  ParseSearchReply();
  m_searching = false;
  return true;
}

std::string CClientMainModel::EffectiveContentKey() const {
  if (!m_options.contentKey.empty()) return m_options.contentKey;
  std::string key = LoadContentKey(m_options.programFolder);
  if (key.empty()) key = LoadContentKey(JoinPath(m_options.programFolder, "../Server", true));
  return key;
}

namespace {

// The HTML view's placer while a reply is read: it counts rows.
class CRowCounter : public IRecordPlacer {
 public:
  explicit CRowCounter(int limit) : m_limit(limit) {}
  bool PlaceRecord(const CResultRecord&) override { return ++m_rows < m_limit; }

 private:
  int m_limit;
  int m_rows = 0;
};

}  // namespace

void CClientMainModel::ParseSearchReply() {
  if (m_state != STATE_READY) {
    m_viewSink.SetWaitCursor(false);
    return;
  }
  if (!m_reader) m_reader = std::make_unique<CSearchReplyReader>(EffectiveContentKey());
  if (m_reader->SetReply(m_lastReply)) {
    const CSearchReplyHeader& header = m_reader->Header();
    m_replyDirection = header.direction;
    m_lexiconCount = m_extendedCount = 0;
    if (header.hasResultCount) {
      if (m_searchMode == MODE_LEXICON) m_lexiconCount = header.resultCount;
      else if (m_searchMode == MODE_EXTENDED) m_extendedCount = header.resultCount;
    }
    CResultRecord record;
    if (m_replyDirection == "up") {
      // Every record of a forward page is kept; the final drawing decides
      // what the page shows, so nothing needs to be placed now.
      m_results.Clear();
      if (header.hasNote) m_results.AddLast(header.note);
      while (m_reader->ReadNextResult(record)) m_results.AddLast(record);
    } else {
      // A previous page is read backwards: what fits goes to the head.
      m_paging.SetPrevPageFlag(false);
      CRowCounter counter(m_pageSize - 9);
      if (m_view == VIEW_RICHTEXT) m_rich.StartPage(m_replyDirection);
      while (m_reader->ReadNextResult(record)) {
        const bool fits = m_view == VIEW_RICHTEXT ? m_rich.InsertEntryLines(record)
                          : m_view == VIEW_HTML   ? counter.PlaceRecord(record)
                                                  : true;
        if (!fits) {
          m_paging.SetPrevPageFlag(true);
          break;
        }
        m_results.AddFirst(record);
      }
    }
  }
  RenderResults();
  m_viewSink.SetWaitCursor(false);
}

void CClientMainModel::RenderResults() {
  CPageSettings settings;
  settings.dictLanguage = m_dictLanguage;
  settings.resultCount = m_pageSize;
  settings.searchMode = m_searchMode;
  settings.likePattern = m_likePattern;
  settings.multiWordText = m_multiWordWord;
  settings.replyDirection = m_replyDirection;
  if (m_view == VIEW_RICHTEXT) {
    m_rich.SetResultCount(m_pageSize);
    m_rich.Render(m_results, settings, m_paging);
  } else if (m_view == VIEW_HTML) {
    CHtmlPageBuilder::Options options;
    options.areaWidth = m_areaWidth;
    options.uiLanguage = m_uiLanguage;
    options.exeName = m_options.exeName;
    m_html.Build(m_results, settings, options, m_paging);
  } else {
    return;
  }
  m_viewSink.OnPageRendered();
  UpdateStatusLine();
}

bool CClientMainModel::PrevPageEnabled() const {
  if (!SearchControlsEnabled() || !m_paging.PrevRequest().IsValid()) return false;
  return m_view != VIEW_HTML || m_paging.PrevPageFlag();
}

bool CClientMainModel::NextPageEnabled() const {
  return SearchControlsEnabled() && m_paging.NextPageFlag() && m_paging.NextRequest().IsValid();
}

bool CClientMainModel::OnNextPage() {
  if (!m_paging.NextRequest().IsValid()) return false;
  m_paging.SetPrevPageFlag(true);
  return Search(m_paging.NextRequest());
}

bool CClientMainModel::OnPrevPage() {
  if (!m_paging.PrevRequest().IsValid()) return false;
  return Search(m_paging.PrevRequest());
}

bool CClientMainModel::HistoryBack() {
  if (m_searching || !m_history.CanGoBack()) return false;
  return RunHistoryEntry(*m_history.Back());
}

bool CClientMainModel::HistoryForward() {
  if (m_searching || !m_history.CanGoForward()) return false;
  return RunHistoryEntry(*m_history.Forward());
}

bool CClientMainModel::RunHistoryEntry(const CSearchHistory::Entry& entryIn) {
  const CSearchHistory::Entry entry = entryIn;
  SetSearchMode(entry.mode);
  SetDictionaryLanguage(entry.language, false);
  m_rememberedWord = entry.request.GetSearchWord();
  m_likePattern = entry.request.GetLikePattern();
  // The entry's own word is marked again, not the word of the search left.
  if (entry.mode == MODE_LEXICON) m_lexiconWord = entry.request.GetSearchWord();
  return Search(entry.request);
}

bool CClientMainModel::FollowHtmlLink(const std::string& url) {
  const CEventLink link = ParseEventLink(url, m_html.LinkRequests().size());
  switch (link.kind) {
    case CEventLink::BACK: OnPrevPage(); return true;
    case CEventLink::FORWARD: OnNextPage(); return true;
    case CEventLink::LINK: {
      const CSearchRequest request = m_html.LinkRequests()[static_cast<std::size_t>(link.index)];
      Search(request);
      return true;
    }
    case CEventLink::NONE:
      // An "event:" address that names nothing is still not navigated to.
      return url.rfind("event:", 0) == 0;
  }
  return false;
}

bool CClientMainModel::FollowRichLink(const CSearchRequest& request) {
  if (!request.IsValid()) return false;
  return Search(CSearchRequest(request));
}

// ------------------------------------------------------------- status line

void CClientMainModel::UpdateStatusLine() {
  const std::string& headword = m_paging.FirstHeadword();
  std::string text;
  if (m_searchMode == MODE_LEXICON) {
    if (headword.empty()) text = Text(client::IDS_STATUS_LEXICON_START);
    else FormatPrintfRuntime(Text(client::IDS_STATUS_LEXICON_FROM), text, headword);
  } else if (m_searchMode == MODE_EXTENDED) {
    if (!m_likePattern.empty()) {
      if (m_extendedCount <= 200) {
        FormatPrintfRuntime(Text(client::IDS_STATUS_EXTENDED), text, m_likePattern, headword, m_extendedCount);
      } else {
        FormatPrintfRuntime(Text(client::IDS_STATUS_EXTENDED_MORE), text, m_likePattern, headword, 200);
      }
    }
  } else {
    // A page of notes alone (nothing found) names the words searched for.
    FormatPrintfRuntime(Text(client::IDS_STATUS_MULTIWORD), text, headword.empty() ? m_multiWordWord : headword);
  }
  m_statusLine = text;
  m_viewSink.OnStatusChanged();
}

// ----------------------------------------------------------------- commands

void CClientMainModel::ApplyLanguageTexts() {
  std::string appName, dicName;
  if (m_accessor.HasObject()) {
    appName = m_accessor.GetAppName();
    dicName = m_accessor.GetDicName();
  }
  m_title = MakeTitle(appName, dicName, m_uiLanguage, m_dictLanguage);
  m_viewSink.OnTitleChanged(m_title);
  m_viewSink.OnLanguageTextsChanged();
}

void CClientMainModel::SetDictionaryLanguage(const std::string& language, bool newSearch) {
  m_dictLanguage = language == "EN" ? "EN" : "DE";
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString(m_dictLanguage);
  ApplyLanguageTexts();
  m_rich.SetLanguages(m_uiLanguage, m_dictLanguage);
  if (newSearch) {
    m_viewSink.ClearSearchField();
    SetSearchMode(MODE_LEXICON);
    StartSearch("");
  }
}

void CClientMainModel::SetView(int view) {
  if (view != -1 && view != VIEW_RICHTEXT && view != VIEW_HTML) view = VIEW_RICHTEXT;
  if (view == -1) view = m_view == VIEW_RICHTEXT ? VIEW_HTML : VIEW_RICHTEXT;
  client::ClientValue("Settings\\", "CurrentView").WriteBinaryDWord(static_cast<std::uint32_t>(view));
  m_view = view;
  UpdatePageSize();
  m_viewSink.OnViewChanged(view);
  RenderResults();
}

void CClientMainModel::UpdatePageSize() {
  const int translation = m_styles.Get(STYLE_TRANSLATION).height;
  m_pageSize = m_view == VIEW_HTML       ? 60
               : m_view == VIEW_RICHTEXT ? RichPageSize(m_screenHeight, m_dpiY, translation)
                                         : 100;
}

int CClientMainModel::RichPageSize(int screenHeight, int dpiY, int translationTwips) {
  if (screenHeight <= 0 || dpiY <= 0) return 100;
  // A line of less than a pixel counts as one pixel.
  const int lineHeight = std::max(1, dpiY * translationTwips / 1440);
  return std::max(11, (screenHeight - 140) / lineHeight);
}

void CClientMainModel::ToggleUiLanguage() {
  m_uiLanguage = GermanUi() ? "EN" : "DE";
  m_language = m_uiLanguage;
  LanguageValue(HKEY_CURRENT_USER).WriteString(m_uiLanguage);
  OnLanguageChanged();
}

void CClientMainModel::OnLanguageChanged() {
  ReadUiLanguage();
  ApplyLanguageTexts();
  m_rich.SetLanguages(m_uiLanguage, m_dictLanguage);
  // Headings, notes and "No results" follow the new language at once.
  RenderResults();
}

bool CClientMainModel::SendUserChanges(const std::string& changes, const std::string& language, bool refresh) {
  if (changes.empty()) return true;
  if (m_searching) return false;
  m_searching = true;
  const std::string error = m_accessor.UserChanges("<language>" + language + "</language>" + changes);
  if (!RequestSent(error)) return false;
  m_viewSink.SetWaitCursor(true);
  const WaitOutcome outcome = WaitForAnswer([this] { return m_accessor.GetUserChangesFinished(); });
  m_viewSink.SetWaitCursor(false);
  // Changes that were not confirmed are not reported as saved.
  if (outcome != WaitOutcome::FINISHED) return RequestFailed(outcome);
  if (m_accessor.GetHasErrors() != 0) return RequestFailed(WaitOutcome::ERRORS_QUEUED);
  m_searching = false;
  if (refresh) {
    SetState(STATE_READY);
    RerunCurrentSearch();
  }
  return true;
}

bool CClientMainModel::SendUserDictionaryChanges(const std::string& changes) {
  return SendUserChanges(changes, UserDictionaryLanguage(), true);
}

bool CClientMainModel::OnUserWordsImported(const std::string& changes, bool moreFollow) {
  bool ok;
  if (!changes.empty()) {
    ok = SendUserChanges(changes, "DE", !moreFollow);
  } else {
    // An import that ends with an empty batch still ends with the refresh.
    ok = true;
    if (!moreFollow && !m_searching) {
      SetState(STATE_READY);
      if (m_accessor.GetHasErrors() != 0) {
        SetState(STATE_OFFLINE);
        ShowOldestError();
        ok = false;
      } else {
        RerunCurrentSearch();
      }
    }
  }
  if (!ok) m_importFailed = true;
  if (moreFollow) return ok;
  const bool failed = m_importFailed;
  m_importFailed = false;
  if (failed) return false;
  m_viewSink.ShowInfo(Text(client::IDS_IMPORT_TITLE), Text(client::IDS_IMPORT_DONE), GermanUi());
  return true;
}

bool CClientMainModel::ReplaceUmlautsSetting() {
  return client::SharedValue("Settings\\", "ReplaceCompTexts").ReadDWord(0) != 0;
}

void CClientMainModel::OnSettingsClosed(bool ok, const std::string& dialogLanguage) {
  if (ok && !dialogLanguage.empty() && dialogLanguage != m_uiLanguage) {
    m_uiLanguage = m_language = dialogLanguage;
    ApplyLanguageTexts();
    m_rich.SetLanguages(m_uiLanguage, m_dictLanguage);
    RenderResults();
    m_viewSink.BroadcastLanguageChanged();
  }
  m_viewSink.SetReplaceUmlauts(ReplaceUmlautsSetting());
}

void CClientMainModel::OnHelp() {
  const std::string file = GermanUi() ? "../Help/Client/Index.htm" : "../Help/Client/Index_en.htm";
  const std::filesystem::path page =
      platform::MapWindowsPath(JoinPath(m_options.programFolder, file, true)).lexically_normal();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(page, ec)) {
    // Without its pages the help would open nothing at all: say why.
    std::string text;
    FormatPrintfRuntime(Text(client::IDS_HELP_MISSING), text, platform::NativeTo1252(page));
    m_viewSink.ShowInfo(Text(client::IDS_HELP_TITLE), text, GermanUi());
    return;
  }
  m_viewSink.OpenDocument(page.string());
}

void CClientMainModel::OpenProductSite() { m_viewSink.OpenDocument(Text(client::IDS_PRODUCT_ADDRESS)); }
void CClientMainModel::OpenMakerSite() { m_viewSink.OpenDocument(Text(client::IDS_MAKER_ADDRESS)); }

// ----------------------------------------------------------------- layout

void CClientMainModel::SetResultAreaWidth(int width) { m_areaWidth = width; }

void CClientMainModel::SetRichPageSize(int width, int height) { m_rich.SetPageSize(width, height); }

void CClientMainModel::SetScreenMetrics(int screenHeight, int dpiY) {
  m_screenHeight = screenHeight;
  m_dpiY = dpiY;
  UpdatePageSize();
}

// ------------------------------------------------------------------ title

std::string CClientMainModel::MakeTitle(const std::string& appName, const std::string& dicName,
                                        const std::string& uiLanguage, const std::string& dictLanguage) {
  std::string t = appName.empty() ? "KELMORAD 2012|KELMORAD 2012" : appName;
  // A name in one language is the name in every language.
  if (t.find('|') != std::string::npos) t = SelectLanguagePart(t, uiLanguage);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r' || t.back() == '\n')) t.pop_back();
  std::string d = dicName;
  const std::size_t first = d.find('|');
  const std::size_t second = first == std::string::npos ? first : d.find('|', first + 1);
  if (second != std::string::npos) {
    d = dictLanguage == "DE" ? d.substr(0, second) : d.substr(second + 1);
    const std::size_t bar = d.find('|');
    if (bar != std::string::npos) t += " - " + d.substr(bar + 1);
  }
  ReplaceAll(t, "Kelmorad", "KELMORAD");
  ReplaceAll(t, "3.00", FormatPrintf("%d.%02d", 5, 2));
  return t;
}
