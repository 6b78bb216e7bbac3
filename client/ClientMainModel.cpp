/*
 * Keeps the interface language and the dictionary direction in step between the registry, the
 * window title and the result pages. A change of either first updates the member, then the title
 * and texts through the view, then the pages, and only then draws or searches again, so new output
 * uses the new language. Start-up is split: InitDialog connects the accessor and starts timers,
 * and OnTimer later runs the login and the new-version note. Requests themselves go through the
 * link and session parts, which report back through the private callbacks.
 */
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

// The parts take m_uiLanguage and m_dictLanguage while the body has yet to fill them, so their
// constructors must not depend on the values. The options are moved first, therefore the parts
// read m_options and never the emptied parameter.
CClientMainModel::CClientMainModel(IClientMainView& view, ICOMConnectionDriver& accessor, IClientClock& clock,
                                   Options options)
    : m_viewSink(view),
      m_accessor(accessor),
      m_options(std::move(options)),
      m_link(view, accessor, clock, m_uiLanguage, *this),
      m_pages(view, m_uiLanguage, m_options.programFolder, m_options.exeName, m_options.contentKey),
      m_session(view, accessor, m_link, m_pages, m_dictLanguage, *this),
      m_sender(view, accessor, m_link, m_uiLanguage, [this] { m_session.RerunCurrentSearch(); }) {
  client::RegisterClientStrings();
  ReadUiLanguage();
  CRegValue direction = client::ClientValue("Settings\\", "dictsourcelanguage");
  // The default is checked like a stored value: if it is neither "DE" nor "EN", "DE" is used and
  // stored.
  m_dictLanguage = direction.ReadString(GetDefaultLanguage());
  if (m_dictLanguage != "DE" && m_dictLanguage != "EN") {
    m_dictLanguage = "DE";
    direction.WriteString(m_dictLanguage);
  }
  m_pages.SetLanguages(m_uiLanguage, m_dictLanguage);
}

CClientMainModel::~CClientMainModel() = default;

// The user's value wins; only when it is empty is the machine's value copied over it, so a later
// change for the machine does not reach a user who already has one.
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
  m_session.LoadSearchWords();
  m_viewSink.SetReplaceUmlauts(ReplaceUmlautsSetting());

  // On failure no timer has been started and m_initialised stays false, so no login is attempted
  // and no window rectangle is stored.
  if (!m_link.Connect(starter, m_options.programFolder)) {
    m_viewSink.EndDialog(ID_CANCEL);
    return false;
  }
  // Login runs from the timer, so InitDialog can return before the login's wait begins.
  m_viewSink.StartTimer(TIMER_LOGIN, 100);
  SetView(CResultPages::StoredView());
  m_initialised = true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900, month = local.tm_mon + 1;
  // August 2015 is too early, September 2015 is due, and January 2016 is due by its year alone
  // although month 1 is below 9.
  if (year > kNoteYear || (year == kNoteYear && month >= kNoteMonth)) m_viewSink.StartTimer(TIMER_NEWVERSION, 60000);
  return true;
}

void CClientMainModel::OnTimer(int id) {
  switch (id) {
    case TIMER_LOGIN:
      // Stopping the timer before the login makes it fire once; a repeating timer would log in
      // again every 100 ms.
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
  // OnTimer has already stopped this timer, so it must be started anew or the note would be lost
  // for this run.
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
  // Stored whichever way the question was answered, so a Yes with the box ticked also silences
  // later notes.
  if (notAgain) notAgainValue.WriteBinaryDWord(1);
  if (yes) m_viewSink.OpenDocument(Text(client::IDS_MAKER_ADDRESS));
}

void CClientMainModel::OnLoggedIn() {
  // After a reconnect the results already on display stay; only an empty list gets the opening
  // search.
  if (m_pages.Results().Empty()) m_session.StartSearch("");
}

// ----------------------------------------------------------------- commands

void CClientMainModel::ApplyLanguageTexts() {
  std::string appName, dicName;
  // InitDialog calls this before the accessor object exists; the names then stay empty and
  // MakeTitle uses its built-in name. OnLoginAccepted calls it again with the real ones.
  if (m_accessor.HasObject()) {
    appName = m_accessor.GetAppName();
    dicName = m_accessor.GetDicName();
  }
  m_title = MakeTitle(appName, dicName, m_uiLanguage, m_dictLanguage);
  m_viewSink.OnTitleChanged(m_title);
  m_viewSink.OnLanguageTextsChanged();
}

void CClientMainModel::SetDictionaryLanguage(const std::string& language, bool newSearch) {
  // Any value but "EN" counts as "DE", so the member never holds a third direction.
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
  // From French this goes to German, and from then on it alternates between German and English.
  // The value must be written before OnLanguageChanged, which reads it back from the registry.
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

bool CClientMainModel::SendUserDictionaryChanges(const std::string& changes) {
  return SendUserChanges(changes, UserDictionaryLanguage(), true);
}

bool CClientMainModel::ReplaceUmlautsSetting() {
  return client::SharedValue("Settings\\", "ReplaceCompTexts").ReadDWord(0) != 0;
}

void CClientMainModel::OnSettingsClosed(bool ok, const std::string& dialogLanguage) {
  // A cancelled dialog, an empty language or an unchanged one skips the redraw and the broadcast.
  // The other windows are told last, when this one already shows the new language.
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
  // Normalising removes the "..": a program folder /app/Client gives /app/Help/Client/Index.htm.
  // The check below takes an error code, so an unreadable path counts as a missing page instead of
  // throwing.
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
  // The dictionary name needs at least two bars. With "DE|Wort|EN|Word" the second bar is at 7:
  // direction "DE" keeps "DE|Wort" and appends " - Wort", "EN" keeps "EN|Word" and appends " -
  // Word". With fewer bars, or no bar in the chosen half, the title stays without a dictionary
  // name.
  const std::size_t first = d.find('|');
  const std::size_t second = first == std::string::npos ? first : d.find('|', first + 1);
  if (second != std::string::npos) {
    d = dictLanguage == "DE" ? d.substr(0, second) : d.substr(second + 1);
    const std::size_t bar = d.find('|');
    if (bar != std::string::npos) t += " - " + d.substr(bar + 1);
  }
  // Done after the dictionary name is appended, so both replacements apply to that part as well.
  ReplaceAll(t, "Kelmorad", "KELMORAD");
  ReplaceAll(t, "3.00", FormatPrintf("%d.%02d", 5, 2));
  return t;
}
