#include "client/ClientMainModel.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "client/ClientRegistry.h"
#include "client/ClientStrings.h"
#include "client/DisplayText.h"
#include "engine/CompTexts.h"
#include "foundation/FileHelpers.h"
#include "foundation/PrintfFormat.h"
#include "platform/fs/WinPath.h"

namespace {

// The first month in which the new-version note is due.
constexpr int kNoteYear = 2015;
constexpr int kNoteMonth = 9;

CRegValue LanguageValue(platform::RegRoot root) { return client::SharedValue("Settings\\", "language", root); }

}  // namespace

CClientMainModel::CClientMainModel(IClientMainView& view, ICOMConnectionDriver& accessor, IClientClock& clock,
                                   Options options)
    : m_viewSink(view),
      m_accessor(accessor),
      m_options(std::move(options)),
      m_link(view, accessor, clock, m_uiLanguage, *this),
      m_pages(view, m_uiLanguage, m_options.programFolder, m_options.exeName, m_options.contentKey) {
  client::RegisterClientStrings();
  ReadUiLanguage();
  CRegValue direction = client::ClientValue("Settings\\", "dictsourcelanguage");
  m_dictLanguage = direction.ReadString(GetDefaultLanguage());
  if (m_dictLanguage != "DE" && m_dictLanguage != "EN") {
    m_dictLanguage = "DE";
    direction.WriteString(m_dictLanguage);
  }
  ResetSearchState();
  m_pages.SetLanguages(m_uiLanguage, m_dictLanguage);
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
  m_pages.LoadStyles();
  m_pages.SetLanguages(m_uiLanguage, m_dictLanguage);
  ApplyLanguageTexts();
  SetState(STATE_OFFLINE);
  m_searchWords.Load();
  m_viewSink.OnSearchWordsChanged();
  m_viewSink.SetReplaceUmlauts(ReplaceUmlautsSetting());

  if (!m_link.Connect(starter, m_options.programFolder)) {
    m_viewSink.EndDialog(ID_CANCEL);
    return false;
  }
  m_viewSink.StartTimer(TIMER_LOGIN, 100);
  SetView(CResultPages::StoredView());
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

void CClientMainModel::OnLoggedIn() {
  if (m_pages.Results().Empty()) StartSearch("");
}

// ---------------------------------------------------------------- searching

void CClientMainModel::ResetSearchState() {
  m_likePattern.clear();
  m_rememberedWord.clear();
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
  m_pages.PrepareNewSearch(fromScratch);
  if (fromScratch) ResetSearchState();
}

void CClientMainModel::SearchLexicon(const std::string& text) {
  PrepareNewSearch(true);
  m_rememberedWord = text;
  m_lexiconWord = text;
  Search(CSearchRequest(m_dictLanguage, text, "", "up", "0", "", m_pages.PageSize(), REQUEST_NEW));
}

void CClientMainModel::SearchExtended(const std::string& text) {
  if (text.empty()) return;
  PrepareNewSearch(false);
  m_rememberedWord.clear();
  m_likePattern = text;
  Search(CSearchRequest(m_dictLanguage, "", text, "up", "0", "", m_pages.PageSize(), REQUEST_NEW));
}

void CClientMainModel::SearchMultiWord(const std::string& text) {
  if (text.empty()) return;
  PrepareNewSearch(true);
  m_rememberedWord = text;
  Search(CSearchRequest(m_dictLanguage, text, "", "up", "0", "", m_pages.PageSize(), REQUEST_NEW));
}

bool CClientMainModel::Search(const CSearchRequest& requestIn) {
  // One request at a time: a click or a timer that arrives during a wait
  // does not start a second one.
  if (m_link.RequestUnderWay()) return false;
  const CSearchRequest request = requestIn;  // the caller's copy may belong to the page redrawn below
  m_pages.DropNoExactMatchNote();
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
    m_link.ConnectionLost();
    return false;
  }
  m_viewSink.SetWaitCursor(true);
  m_link.BeginRequest();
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
  if (!m_link.RequestSent(error)) return false;
  const WaitOutcome outcome = m_link.WaitForAnswer([this] { return m_accessor.GetSearchFinished(); });
  if (outcome != WaitOutcome::FINISHED) return m_link.RequestFailed(outcome);
  if (m_accessor.GetHasErrors() != 0 || m_accessor.LastCallFailed()) {
    return m_link.RequestFailed(WaitOutcome::ERRORS_QUEUED);
  }
  m_pages.KeepReply(m_accessor.GetSearchResult("book"));
  if (m_accessor.LastCallFailed()) {
    m_link.ConnectionLost();
    return false;
  }
  ShowReply();
  m_link.EndRequest();
  return true;
}

void CClientMainModel::ShowReply() {
  if (m_link.Ready()) {
    m_pages.ReadReply(m_searchMode);
    RenderResults();
  }
  m_viewSink.SetWaitCursor(false);
}

CPageSettings CClientMainModel::PageSettings() const {
  CPageSettings settings;
  settings.dictLanguage = m_dictLanguage;
  settings.searchMode = m_searchMode;
  settings.likePattern = m_likePattern;
  settings.multiWordText = m_multiWordWord;
  return settings;
}

void CClientMainModel::RenderResults() { m_pages.Render(PageSettings()); }

bool CClientMainModel::OnNextPage() {
  if (!m_pages.Paging().NextRequest().IsValid()) return false;
  m_pages.SetPrevPageFlag(true);
  return Search(m_pages.Paging().NextRequest());
}

bool CClientMainModel::OnPrevPage() {
  if (!m_pages.Paging().PrevRequest().IsValid()) return false;
  return Search(m_pages.Paging().PrevRequest());
}

bool CClientMainModel::HistoryBack() {
  if (m_link.RequestUnderWay() || !m_history.CanGoBack()) return false;
  return RunHistoryEntry(*m_history.Back());
}

bool CClientMainModel::HistoryForward() {
  if (m_link.RequestUnderWay() || !m_history.CanGoForward()) return false;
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
  const CEventLink link = ParseEventLink(url, m_pages.HtmlLinks().size());
  switch (link.kind) {
    case CEventLink::BACK: OnPrevPage(); return true;
    case CEventLink::FORWARD: OnNextPage(); return true;
    case CEventLink::LINK: {
      const CSearchRequest request = m_pages.HtmlLinks()[static_cast<std::size_t>(link.index)];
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
  m_pages.SetLanguages(m_uiLanguage, m_dictLanguage);
  if (newSearch) {
    m_viewSink.ClearSearchField();
    SetSearchMode(MODE_LEXICON);
    StartSearch("");
  }
}

void CClientMainModel::SetView(int view) {
  m_pages.SetView(view);
  RenderResults();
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
  m_pages.SetLanguages(m_uiLanguage, m_dictLanguage);
  // Headings, notes and "No results" follow the new language at once.
  RenderResults();
}

bool CClientMainModel::SendUserChanges(const std::string& changes, const std::string& language, bool refresh) {
  if (changes.empty()) return true;
  if (!m_link.BeginRequest()) return false;
  const std::string error = m_accessor.UserChanges("<language>" + language + "</language>" + changes);
  if (!m_link.RequestSent(error)) return false;
  m_viewSink.SetWaitCursor(true);
  const WaitOutcome outcome = m_link.WaitForAnswer([this] { return m_accessor.GetUserChangesFinished(); });
  m_viewSink.SetWaitCursor(false);
  // Changes that were not confirmed are not reported as saved.
  if (outcome != WaitOutcome::FINISHED) return m_link.RequestFailed(outcome);
  if (m_accessor.GetHasErrors() != 0) return m_link.RequestFailed(WaitOutcome::ERRORS_QUEUED);
  m_link.EndRequest();
  if (refresh) {
    m_link.SetState(STATE_READY);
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
    if (!moreFollow && !m_link.RequestUnderWay()) {
      m_link.SetState(STATE_READY);
      if (m_accessor.GetHasErrors() != 0) {
        m_link.SetState(STATE_OFFLINE);
        m_link.ShowOldestError();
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
    m_pages.SetLanguages(m_uiLanguage, m_dictLanguage);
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
