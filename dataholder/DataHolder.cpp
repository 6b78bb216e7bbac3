// CDataHolder: object life, the member table, the process-wide tables and
// their loading, the command handlers, change records, sort words and sort
// positions.
#include "dataholder/DataHolder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <system_error>

#include "accessor/StringSplitter.h"
#include "dataholder/SortPosition.h"
#include "dataholder/WebUserDicStore.h"
#include "engine/RVMediumMemory.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/FileRecord.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/automation/Registrar.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

using platform::CVariant;
using platform::S_OK;
using platform::VT_BSTR;
using platform::VT_UI4;

namespace {

// The class's registry entries: ProgIDs and the class key.
constexpr const char* kClassScript = R"(HKCR
{
	KelmoradASP2008Data.DataHolder.1 = s 'DataHolder Class'
	{
		CLSID = s '{03E6A9D7-8BEC-443D-93B0-E609227351E9}'
	}
	KelmoradASP2008Data.DataHolder = s 'DataHolder Class'
	{
		CLSID = s '{03E6A9D7-8BEC-443D-93B0-E609227351E9}'
		CurVer = s 'KelmoradASP2008Data.DataHolder.1'
	}
	NoRemove CLSID
	{
		ForceRemove {03E6A9D7-8BEC-443D-93B0-E609227351E9} = s 'DataHolder Class'
		{
			val AppID = s '{FCF60184-009F-4889-9CF9-2D6AF11D7278}'
			ProgID = s 'KelmoradASP2008Data.DataHolder.1'
			VersionIndependentProgID = s 'KelmoradASP2008Data.DataHolder'
			ForceRemove 'Programmable'
			LocalServer32 = s '%MODULE%'
			'TypeLib' = s '{3A22027B-425D-43A6-8CBA-4DC199A89B76}'
		}
	}
}
)";

// The type library and the dual interface it describes.
constexpr const char* kTypeLibScript = R"(HKCR
{
	NoRemove TypeLib
	{
		ForceRemove {3A22027B-425D-43A6-8CBA-4DC199A89B76}
		{
			'1.0' = s 'KelmoradASP2008Data 1.0 Type Library'
			{
				'0'
				{
					win32 = s '%MODULE%'
				}
				FLAGS = s '0'
				HELPDIR = s '%FOLDER%'
			}
		}
	}
	NoRemove Interface
	{
		ForceRemove {A270AC18-48F0-4EA9-A098-1D2464BC210A} = s 'IDataHolder'
		{
			ProxyStubClsid = s '{00020424-0000-0000-C000-000000000046}'
			ProxyStubClsid32 = s '{00020424-0000-0000-C000-000000000046}'
			TypeLib = s '{3A22027B-425D-43A6-8CBA-4DC199A89B76}'
			{
				val Version = s '1.0'
			}
		}
	}
}
)";

constexpr const char* kEmptyResult = "<xml></xml>";
constexpr const char* kEventSource = "KelmoradASP2008Data";

// Operation numbers of the error ids.
constexpr const char* kOpInit = "100";
// An error id is the operation number followed by two digits: 01 for a bad command, 02 for an
// unknown language pair, 03 for an unknown dictionary, 04 for a failure in the engine. An unknown
// dictionary in a search thus gives 10103.
constexpr const char* kOpSearch = "101";
constexpr const char* kOpSearchMW = "102";
constexpr const char* kOpGetUserWords = "103";
constexpr const char* kOpChangeUserWords = "104";
constexpr const char* kInvalidSearch = "invalid search xml";
constexpr const char* kInvalidChange = "invalid changeuserwords xml";

// The tables every object shares. The stores are declared first so that at
// program end the engines, which point to them, go first.
using StoreTable = std::map<std::string, std::unique_ptr<CWebUserDicStore>>;
using EngineTable = std::map<std::string, std::unique_ptr<CDictionaryBase>>;
// Counts the living objects of the process. The shared tables below live as long as at least one
// object does; the destructor that brings the count to zero empties them.
std::int32_t g_nObjectCount = 0;
std::map<std::string, StoreTable> g_mapPairUserDics;  // pair folder -> dictionary -> store
// Each pair folder yields two direction keys: GER_ENG fills the engine tables GER_ENG and ENG_GER,
// while its user dictionaries stand once, under GER_ENG.
std::map<std::string, EngineTable> g_mapPairEngines;  // direction key -> dictionary -> engine
// The Init error of the load in place: later Init calls give it again
// instead of claiming success for what did not load.
std::string g_strInitError;
CDataHolder::EngineFactory g_engineFactory;

// An installed factory takes precedence and gets the same program folder; without one a
// CRVMediumMemory is made. The engine returned is not initialised yet.
std::unique_ptr<CDictionaryBase> MakeEngine(const std::filesystem::path& programFolder) {
  if (g_engineFactory) return g_engineFactory(programFolder);
  auto engine = std::make_unique<CRVMediumMemory>();
  engine->SetProgramFolder(programFolder);
  return engine;
}

// A dictionary folder name that can stand in the engines' set-up texts and
// in file paths as it is: no markup, quotes or backslashes, no control
// characters, and one that survives the round trip to a file name.
bool IsUsableDictionaryName(const std::string& name) {
  // The bytes are read as unsigned so that letters above 0x7F, such as umlauts, are not mistaken
  // for control characters.
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == '"' || c == '\\') return false;
  }
  // An empty name is refused too. FindCommand gains from this: a request without a dictionary
  // looks up the empty name, which can never be in a table.
  return !name.empty() && platform::NativeTo1252(platform::MapWindowsPath(name)) == name;
}

// The letter forms of the display markers and their digit forms, in the
// order StripMarkers replaces them.
constexpr std::pair<std::string_view, std::string_view> kMarkerDigitForms[] = {
    {"{bGB}b", "{1GB}1"}, {"{bUS}b", "{1US}1"}, {"{gm}g", "{2m}2"},     {"{gf}g", "{2f}2"},
    {"{gn}g", "{2n}2"},   {"{gpl}g", "{2pl}2"}, {"{gmpl}g", "{2mpl}2"}, {"{gfpl}g", "{2fpl}2"},
    {"{gnpl}g", "{2npl}2"}, {"{bobs.}b", "{3obs.}3"}};
// These markers have no letter form, so StripMarkers removes them directly in its last step; the
// text between them stays.
constexpr std::string_view kSpanMarkers[] = {"{4", "}4", "{5", "}5"};

}  // namespace

// ---------------------------------------------------------------- the object

int CDataHolder::ObjectCount() { return g_nObjectCount; }

// Only engines made after this call come from the factory; those already in the tables stay. It
// therefore has to be set before the Init that loads them.
void CDataHolder::SetEngineFactory(EngineFactory factory) { g_engineFactory = std::move(factory); }

bool CDataHolder::UpdateRegistry(bool reg, const std::string& modulePath, std::string& error) {
  const std::size_t slash = modulePath.find_last_of("/\\");
  // FOLDER keeps its closing separator: /opt/host/server gives /opt/host/. A module path without
  // any separator gives an empty folder.
  const std::map<std::string, std::string> replacements = {
      {"MODULE", modulePath}, {"FOLDER", slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1)}};
  std::string classError, libraryError;
  // Removal goes on past a failure so that as much as possible is gone.
  const bool cls = platform::RunRegistrarScript(kClassScript, replacements, reg, classError) == platform::RegResult::Ok;
  const bool lib =
      platform::RunRegistrarScript(kTypeLibScript, replacements, reg, libraryError) == platform::RegResult::Ok;
  // Both scripts have run by now. If both failed, the caller gets the class script's error, and
  // the type library's is dropped.
  error = !cls ? classError : libraryError;
  return cls && lib;
}

CDataHolder::CDataHolder(std::filesystem::path programFolder) {
  std::error_code ec;
  // On Linux this link names the running program. If it cannot be read, the module name is left as
  // it was and construction goes on.
  const std::filesystem::path module = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) m_moduleFileName = platform::NativeTo1252(module);
  m_programFolder = programFolder.empty() ? platform::ProgramFolder() : std::move(programFolder);
  m_programFolderText = platform::NativeTo1252(m_programFolder);
  // Pair folder names are appended to this text directly, so it must end in a slash.
  if (m_programFolderText.empty() || m_programFolderText.back() != '/') m_programFolderText += '/';
  ++g_nObjectCount;
  FillMembers();
}

CDataHolder::~CDataHolder() {
  // The comparison sees the count before it is lowered, so the value 1 means that this is the last
  // object. A later object then starts with empty tables and needs its own Init.
  if (g_nObjectCount-- == 1) Teardown();
}

// Fills the table through which callers reach the methods by number or name. Both are part of the
// interface callers bind to, so keep them unchanged. The lambdas read args[0] and args[1] without
// checking the count, so each parameter list must match what its lambda reads.
void CDataHolder::FillMembers() {
  using Args = std::span<const CVariant>;
  // Registers a method that takes one text and returns one text; the member pointer lets a single
  // lambda body serve all of them.
  auto text = [this](platform::DISPID id, const char* name, std::string (CDataHolder::*member)(const std::string&)) {
    m_members.AddMethod(id, name, {VT_BSTR}, VT_BSTR, [this, member](Args args, CVariant& result) {
      result = CVariant((this->*member)(args[0].Text()));
      return S_OK;
    });
  };
  text(1, "Init", &CDataHolder::Init);
  text(2, "Search", &CDataHolder::Search);
  text(3, "SearchMW", &CDataHolder::SearchMW);
  text(4, "GetUserWordsWeb", &CDataHolder::GetUserWordsWeb);
  text(5, "ChangeUserWords", &CDataHolder::ChangeUserWords);
  text(6, "ChangeUserWordsWeb", &CDataHolder::ChangeUserWordsWeb);
  m_members.AddMethod(7, "GenerateSortword", {VT_BSTR, VT_BSTR}, VT_BSTR, [this](Args args, CVariant& result) {
    result = CVariant(GenerateSortword(args[0].Text(), args[1].Text()));
    return S_OK;
  });
  m_members.AddMethod(8, "BuildLikePattern", {VT_BSTR}, VT_UI4, [this](Args args, CVariant& result) {
    result = CVariant(BuildLikePattern(args[0].Text()));
    return S_OK;
  });
  text(9, "GetUserWords", &CDataHolder::GetUserWords);
  m_members.AddMethod(10, "GetLanguageDictsList", {}, VT_BSTR, [this](Args, CVariant& result) {
    result = CVariant(GetLanguageDictsList());
    return S_OK;
  });
  m_members.AddMethod(11, "GenerateSortPos", {VT_BSTR, VT_BSTR}, VT_UI4, [this](Args args, CVariant& result) {
    result = CVariant(GenerateSortPos(args[0].Text(), args[1].Text()));
    return S_OK;
  });
  text(12, "SearchXml", &CDataHolder::SearchXml);
}

// ---------------------------------------------------------------- members

std::string CDataHolder::Init(const std::string& xml) {
  (void)xml;
  // The request text has no influence: whatever it says, the same fixed language pairs are loaded.
  return DoInit();
}

// The second argument picks the form of the answer: 1 for the script form made by
// SearchResultToJs, 0 for XML as SearchXml returns it.
std::string CDataHolder::Search(const std::string& xml) { return HandleSearch(xml, 1); }
std::string CDataHolder::SearchMW(const std::string& xml) { return HandleSearchMW(xml); }
std::string CDataHolder::GetUserWordsWeb(const std::string& xml) { return HandleGetUserWords(xml, 1); }
std::string CDataHolder::ChangeUserWords(const std::string& xml) { return HandleChangeUserWords(xml); }
std::string CDataHolder::ChangeUserWordsWeb(const std::string& actions) {
  // The records are first turned into the XML request that ChangeUserWords takes, so both entries
  // share one handler and its checks.
  return HandleChangeUserWords(ActionsToXml(actions));
}
std::string CDataHolder::GetUserWords(const std::string& xml) { return HandleGetUserWords(xml, 0); }
std::string CDataHolder::SearchXml(const std::string& xml) { return HandleSearch(xml, 0); }

std::string CDataHolder::GenerateSortword(const std::string& language, const std::string& word) {
  // Markers are removed first, so that a word sorts by its letters and not by its display marks.
  return GetSortKey(language, StripMarkers(word));
}

std::uint32_t CDataHolder::BuildLikePattern(const std::string& word) { return BuildLetterMask(word); }

std::uint32_t CDataHolder::GenerateSortPos(const std::string& language, const std::string& word) {
  return CSortPosition().GetSortPos(language, StripMarkers(word), std::nullopt);
}

std::string CDataHolder::GetLanguageDictsList() {
  std::string out = "<xml>";
  // Lists directions, not folders, so a pair appears twice, once each way, in the sorted order of
  // the map. A direction without dictionaries still appears, with no dict elements; before Init
  // the list is empty.
  for (const auto& [key, engines] : g_mapPairEngines) {
    out += "<language pair=\"" + XmlEscape(key) + "\">";
    for (const auto& entry : engines) out += "<dict>" + XmlEscape(entry.first) + "</dict>";
    out += "</language>";
  }
  return out + "</xml>";
}

// ---------------------------------------------------------------- loading

std::string CDataHolder::DoInit() {
  std::string result = kEmptyResult;
  // The tables belong to the process, so the Init of a second object finds them filled and loads
  // nothing. InitLanguagePair adds its keys even when it fails, so a failed load is not tried
  // again until the last object is gone.
  if (!g_mapPairEngines.empty()) return g_strInitError.empty() ? result : g_strInitError;
  struct PairSetup {
    const char* pair;
    const char* attributes;
    const char* reason;
    const char* message;
  };
  static constexpr PairSetup kPairs[] = {
      {"GER_ENG", "", "01", "init of language pair GER_ENG failed"},
      {"ENG_FRA", " nostaticdicts=\"1\"", "02", "init of language pair ENG_FRA failed"},
      {"GER_FRA", " nostaticdicts=\"1\"", "03", "init of language pair GER_FRA failed"},
  };
  for (const PairSetup& setup : kPairs) {
    // The first pair that fails ends the loop, and the pairs after it are not loaded; what was
    // loaded so far stays usable.
    if (!InitLanguagePair(result, setup.pair, setup.attributes, "", kFirstSideBaseName, kSecondSideBaseName)) {
      // Replaces the detailed text left by InitLanguagePair with a general one. For GER_ENG the id
      // is 10001; the detail is kept in the event log.
      result = ErrorXml(std::string(kOpInit) + setup.reason, setup.message);
      g_strInitError = result;
      break;
    }
    result = kEmptyResult;
  }
  return result;
}

// Loads every dictionary folder of one pair: one user dictionary store and two engines, one per
// direction, which share that store. A folder that fails is reported and the others are still
// tried; the return value is false if any failed.
bool CDataHolder::InitLanguagePair(std::string& result, const std::string& pair, const std::string& attributes,
                                   const std::string& unused, const std::string& firstBaseName,
                                   const std::string& secondBaseName) {
  (void)unused;
  CFileRecordList entries;
  entries.ScanFolder(m_programFolderText + pair, "*", false, CFileRecordList::ORDER_NONE, true, nullptr, nullptr);
  const std::size_t firstBar = pair.find('_');
  const std::string source = pair.substr(0, firstBar);
  const std::string target = firstBar == std::string::npos ? std::string() : pair.substr(pair.rfind('_') + 1);
  // Relies on three-letter codes at fixed places: GER_ENG gives ENG from position 4 and GER from
  // position 0, joined to ENG_GER. The bound on the start keeps substr from throwing on a shorter
  // text.
  const std::string reversed = pair.substr(std::min<std::size_t>(4, pair.size()), 3) + "_" + pair.substr(0, 3);

  StoreTable& stores = g_mapPairUserDics[pair];
  // These references stay valid while more keys are added, because a std::map does not move its
  // elements. Creating the entries here also marks the load as done for DoInit, even if the folder
  // holds no dictionary.
  EngineTable& firstSide = g_mapPairEngines[pair];
  EngineTable& secondSide = g_mapPairEngines[reversed];
  bool ok = true;
  // Notes a failure without leaving the loop. Each one goes to the event log, while result keeps
  // only the last.
  auto fail = [&](const std::string& why) {
    ok = false;
    result = ErrorXml(kOpInit, why);
    platform::ReportErrorEvent(kEventSource, why);
  };
  for (int i = 0; i < entries.GetSize(); ++i) {
    const CFileRecord& entry = entries.GetAt(i);
    if ((entry.m_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    const std::string name = entry.GetFileName();
    if (!IsUsableDictionaryName(name)) {
      // Such a name would change the meaning of the set-up texts and paths.
      platform::ReportErrorEvent(kEventSource, "dictionary folder skipped (unusable name): " + pair + "/" + name);
      continue;
    }
    auto store = std::make_unique<CWebUserDicStore>();
    // The store reads its values decoded twice (data, then XmlUnescape).
    const std::string storeSetup = "<xml><userdic>  <sourcelanguage>" + source + "</sourcelanguage>  <targetlanguage>" +
                                   target + "</targetlanguage>  <dictionary>" + name +
                                   "</dictionary>  <rootpath>" + XmlEscape(XmlEscape(m_programFolderText)) +
                                   "</rootpath></userdic></xml>";
    if (!store->Init(storeSetup)) {
      fail("user dictionary of " + pair + "/" + name + " cannot be set up");
      continue;
    }
    // The address is taken before ownership moves into the table; the store itself does not move,
    // so both engines can keep the pointer.
    CWebUserDicStore* storePointer = store.get();
    stores[name] = std::move(store);

    std::unique_ptr<CDictionaryBase> first = MakeEngine(m_programFolder);
    if (!first->Init("<xml>  <language id=\"DE\" file=\"" + pair + "\\" + name + "\\" + firstBaseName + "\"" +
                     attributes + " reverseuserdic=\"0\">xxx</language></xml>")) {
      // The store stays in its table although no engine uses it, and the second direction of this
      // dictionary is not tried.
      fail("dictionary " + pair + "/" + name + "/" + firstBaseName + " cannot be loaded: " + first->GetFirstError());
      continue;
    }
    first->SetUserDic(storePointer);
    firstSide[name] = std::move(first);

    std::unique_ptr<CDictionaryBase> second = MakeEngine(m_programFolder);
    // The second engine works on the same store with reverseuserdic set to 1, where the first has
    // 0, since it searches the pair the other way round.
    if (!second->Init("<xml>  <language id=\"EN\" file=\"" + pair + "\\" + name + "\\" + secondBaseName + "\"" +
                      attributes + " reverseuserdic=\"1\">xxx</language></xml>")) {
      // The first direction has already been entered and stays available; only this one is
      // missing.
      fail("dictionary " + pair + "/" + name + "/" + secondBaseName + " cannot be loaded: " + second->GetFirstError());
      continue;
    }
    second->SetUserDic(storePointer);
    secondSide[name] = std::move(second);
  }
  return ok;
}

// Engines go before stores because they hold plain pointers to them. Clearing the engine table and
// the kept error together lets the next Init load afresh.
void CDataHolder::Teardown() {
  for (auto& [key, engines] : g_mapPairEngines) engines.clear();
  g_mapPairEngines.clear();
  for (auto& [key, stores] : g_mapPairUserDics) stores.clear();
  g_mapPairUserDics.clear();
  g_strInitError.clear();
}

// ---------------------------------------------------------------- handlers

struct CDataHolder::Command {
  // Not owned: the engine belongs to the process-wide table and the pointer holds only until
  // Teardown.
  CDictionaryBase* engine = nullptr;
};

std::string CDataHolder::ErrorXml(const std::string& id, const std::string& message) {
  return "<xml><error><id>" + XmlEscape(id) + "</id><msg>" + XmlEscape(message) + "</msg></error></xml>";
}

// Shared entry check of the handlers: it validates the account and the command type, then finds
// the engine by direction and dictionary. On failure it returns false with a finished error
// document in error, which the handlers pass on as it is.
bool CDataHolder::FindCommand(const std::string& request, std::string_view type, const char* operation,
                              const char* badCommandText, Command& command, std::string& error) {
  const std::string op = operation;
  CXmlDoc doc;
  doc.SetDoc(request);
  bool ok = doc.FindElem("xml");
  if (ok) {
    // The account names a folder of the user files: it must be a plain name.
    const std::string user = CRVMediumMemory::ReadUserDocument(doc);
    std::string account;
    // A request without a user document is accepted. If there is one, the account must be readable
    // and plain; ReadAccountId has to come first because it fills the value that IsSafeAccountId
    // tests.
    ok = user.empty() ||
         (CWebUserDicStore::ReadAccountId(user, account) && CWebUserDicStore::IsSafeAccountId(account));
  }
  if (ok) {
    // The search for the command starts again at the first child, so it does not matter whether
    // the user document stands before or after it.
    doc.ResetChildPos();
    // The type must be the one the handler expects, so a search request cannot pass as a change.
    // IntoElem makes the command the current element, and the values below are read from its
    // children.
    ok = doc.FindChildElem("command") && doc.GetChildAttrib("type") == type && doc.IntoElem();
  }
  if (!ok) {
    error = ErrorXml(op + "01", badCommandText);
    return false;
  }
  const std::string source = GetChildValue(doc, "sourcelanguage", "GER", false);
  const std::string target = GetChildValue(doc, "targetlanguage", "ENG", false);
  const std::string dictionary = GetChildValue(doc, "dictionary", "", false);
  // Uses find and not the index operator, which would add a key for an unknown pair. DoInit takes
  // a non-empty table as already loaded, so one bad request before Init would then stop the load.
  const auto pair = g_mapPairEngines.find(source + "_" + target);
  if (pair == g_mapPairEngines.end()) {
    error = ErrorXml(op + "02", "invalid language pair: " + source + "-" + target);
    return false;
  }
  const auto engine = pair->second.find(dictionary);
  if (engine == pair->second.end()) {
    error = ErrorXml(op + "03", "invalid dictionary (" + dictionary + ") for language pair: " + source + "-" + target);
    return false;
  }
  command.engine = engine->second.get();
  return true;
}

std::string CDataHolder::HandleSearch(const std::string& request, int web) {
  Command command;
  std::string error;
  if (!FindCommand(request, "search", kOpSearch, kInvalidSearch, command, error)) return error;
  std::string reply;
  // The engine gets the whole request again and reads its own values from it; FindCommand only
  // chose which engine to ask.
  if (!command.engine->Search(request, reply, 1)) return ErrorXml(std::string(kOpSearch) + "04", "search failed");
  return web != 0 ? command.engine->SearchResultToJs(reply, 3) : command.engine->SearchResultToXml(reply);
}

std::string CDataHolder::HandleSearchMW(const std::string& request) {
  Command command;
  std::string error;
  if (!FindCommand(request, "searchmw", kOpSearchMW, kInvalidSearch, command, error)) return error;
  std::string reply;
  if (!command.engine->SearchMW(request, reply, 1)) return ErrorXml(std::string(kOpSearchMW) + "04", "search failed");
  return command.engine->SearchResultToJs(reply, 3);
}

std::string CDataHolder::HandleGetUserWords(const std::string& request, int web) {
  Command command;
  std::string error;
  if (!FindCommand(request, "getuserwords", kOpGetUserWords, kInvalidSearch, command, error)) return error;
  std::string reply;
  if (!command.engine->GetUserWords(request, reply))
    return ErrorXml(std::string(kOpGetUserWords) + "04", "GetUserWordsWeb failed");
  // With web at 0 the engine's reply goes out unchanged; otherwise it is converted to the script
  // form.
  return web != 0 ? command.engine->UserWordsToJs(reply) : reply;
}

std::string CDataHolder::HandleChangeUserWords(const std::string& request) {
  Command command;
  std::string error;
  if (!FindCommand(request, "changeuserwords", kOpChangeUserWords, kInvalidChange, command, error)) return error;
  std::string reply;
  if (!command.engine->ChangeUserWords(request, reply))
    return ErrorXml(std::string(kOpChangeUserWords) + "04", "ChangeUserWords failed");
  return reply;
}

// ---------------------------------------------------------------- change records

std::string CDataHolder::ActionsToXml(const std::string& records) {
  // The input is an optional xml block, which holds things such as the user and the command's
  // languages, and a run of records with fields parted by bars. The block is cut out first so that
  // only records remain in rest.
  std::string rest = records;
  std::string head = "<xml>";
  const std::size_t open = rest.find("<xml>");
  if (open != std::string::npos) {
    const std::size_t close = rest.find("</xml>", open + 5);
    if (close != std::string::npos) {
      // Copies only what is between the tags, 5 and 6 being the lengths of the opening and closing
      // tag. The head thus stays open, and the last line of this method closes it.
      head += rest.substr(open + 5, close - open - 5);
      rest.erase(open, close + 6 - open);
    }
  }

  CStringSplitter splitter;
  std::string items;
  for (;;) {
    const std::int64_t code = LeadingNumber(splitter.TakeToken(rest, '|'), INT32_MAX, NumberRule::kAtol);
    // A code other than 1, 2 or 3 ends the run, as does the end of the text, where no number is
    // left. Records behind a bad code are not read.
    if (code < 1 || code > 3) break;
    // All seven fields are taken for every code, even those a delete does not need, so that the
    // next round starts at the next record. 2|17|1|Haus|n|house|n| becomes an update of id 17 with
    // status 1.
    const std::string id = splitter.TakeToken(rest, '|');
    const std::string status = splitter.TakeToken(rest, '|');
    const std::string word = splitter.TakeToken(rest, '|');
    const std::string category = splitter.TakeToken(rest, '|');
    const std::string word2 = splitter.TakeToken(rest, '|');
    const std::string category2 = splitter.TakeToken(rest, '|');
    // Begins with the closing status tag because the insert and update branches open that element
    // just before it. Words and categories travel as hex, so no character in them can be taken for
    // markup.
    const std::string tail = "</status><word>" + m_hexCodec.HexEncode(word) + "</word><cat>" +
                             m_hexCodec.HexEncode(category) + "</cat><word2>" + m_hexCodec.HexEncode(word2) +
                             "</word2><cat2>" + m_hexCodec.HexEncode(category2) + "</cat2></userword>";
    // Id and status are escaped like the accessor's records: they cannot add markup.
    if (code == 1) {
      items += "<userword type=\"insert\"><status>" + XmlEscape(status) + tail;
    } else if (code == 2) {
      items += "<userword type=\"update\"><id>" + XmlEscape(id) + "</id><status>" + XmlEscape(status) + tail;
    } else {
      items += "<userword type=\"delete\"><id>" + XmlEscape(id) + "</id></userword>";
    }
  }

  std::string commandHead = "<command type=\"changeuserwords\">";
  const std::size_t start = head.find(commandHead);
  // If the head brought its own command, its contents move into the new one, so the languages and
  // the dictionary end up in the same command as the records. The old element is then removed,
  // leaving just one.
  if (start != std::string::npos) {
    const std::size_t inner = start + commandHead.size();
    std::size_t end = head.find("</command>", inner);
    // Without a closing tag the command is taken to reach to the end of the head. The erase below
    // adds 10, the length of that tag, and must therefore be capped at the head's size.
    if (end == std::string::npos) end = head.size();
    commandHead += head.substr(inner, end - inner);
    head.erase(start, std::min(head.size(), end + 10) - start);
  }
  return head + commandHead + items + "</command></xml>";
}

// ---------------------------------------------------------------- sort words

std::string CDataHolder::StripMarkers(const std::string& text) {
  std::string out = text;
  // Letter forms become digit forms first, so the later removal has one spelling to deal with:
  // Haus{gn}g turns into Haus{2n}2 and then into Haus.
  for (const auto& [letter, digit] : kMarkerDigitForms) ReplaceAll(out, letter, digit);
  // Looks at the last such mark and cuts the text at the first slash after it, so a}ub/c is left
  // as a}ub. Slashes in a text without the mark are kept.
  const std::size_t unit = out.rfind("}u");
  if (unit != std::string::npos) {
    const std::size_t slash = out.find('/', unit);
    if (slash != std::string::npos) out.resize(slash);
  }
  for (const auto& [letter, digit] : kMarkerDigitForms) ReplaceAll(out, digit, {});
  for (std::string_view span : kSpanMarkers) ReplaceAll(out, span, {});
  return out;
}

std::uint32_t CDataHolder::BuildLetterMask(std::string_view word) {
  // Bit 0 stands for A and bit 25 for Z, regardless of case. Cab gives 1 + 2 + 4 = 7; repeated
  // letters add nothing, and an empty word gives 0.
  std::uint32_t mask = 0;
  for (const unsigned char byte : word) {
    // Dropping the top bit makes bytes above 0x7F count as the ASCII character they fall on: 0xE4
    // becomes 0x64, the letter d, and sets bit 3. Masks are comparable only if both sides are
    // built this way.
    const unsigned char c = byte & 0x7F;
    if (c >= 'A' && c <= 'Z') mask |= 1u << (c - 'A');
    else if (c >= 'a' && c <= 'z') mask |= 1u << (c - 'a');
  }
  return mask;
}
