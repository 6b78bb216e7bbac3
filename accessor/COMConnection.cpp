// CCOMConnection: construction, login, the request documents, the replies,
// the error queue and the member table.
#include "accessor/COMConnection.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "accessor/LocalBackend.h"
#include "accessor/NetworkBackend.h"
#include "accessor/SessionMap.h"
#include "engine/SortKeyBuilder.h"
#include "foundation/FileHelpers.h"
#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/automation/LocalServer.h"
#include "platform/automation/Registrar.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

using platform::CVariant;
using platform::S_OK;
using platform::VT_BSTR;
using platform::VT_EMPTY;
using platform::VT_I4;
using platform::VT_UI4;

namespace {

// Appended directly to m_programFolder, which therefore has to end in '/'.
constexpr const char* kConfigFileName = "KelmoradAccessor.xml";

// One text per language, separated by '|'; FormatErrorXml leaves a text that already holds a '|'
// undoubled. The literal is split after \xE9 because the following 'e' is a hex digit and would be
// read as part of the escape.
constexpr const char* kNoConnectionText =
    "Keine Verbindung zum Datenbeschaffungsobjekt!|No connection to data retrieval object!|"
    "Aucune connexion avec l'objet de restitution des donn\xE9" "es!";

// The class's registry entries (ProgIDs, class key with its local server).
constexpr const char* kClassScript = R"(HKCR
{
	KelmoradAccessor2012.COMConnection2012.1 = s 'COMConnection Class'
	{
		CLSID = s '{D8DFA2CB-F450-4308-B770-6CCECF732DDE}'
	}
	KelmoradAccessor2012.COMConnection2012 = s 'COMConnection Class'
	{
		CLSID = s '{D8DFA2CB-F450-4308-B770-6CCECF732DDE}'
		CurVer = s 'KelmoradAccessor2012.COMConnection2012.1'
	}
	NoRemove CLSID
	{
		ForceRemove {D8DFA2CB-F450-4308-B770-6CCECF732DDE} = s 'COMConnection Class'
		{
			val AppID = s '{59B042EE-F450-4f79-98D1-8973F3331D77}'
			ProgID = s 'KelmoradAccessor2012.COMConnection2012.1'
			VersionIndependentProgID = s 'KelmoradAccessor2012.COMConnection2012'
			ForceRemove 'Programmable'
			LocalServer32 = s '%MODULE%'
			'TypeLib' = s '{98A9BEFB-F450-41ad-A11B-D732D28E97E3}'
		}
	}
}
)";

// Living CCOMConnection objects in this process. The destructor that brings it back to 0 clears
// the shared session map.
std::atomic<int> g_objectCount{0};

// Folder of the running executable with a closing '/': "/opt/k/acc" gives "/opt/k/". Empty when
// the link cannot be read, and the constructor then has no folder to derive the root from.
std::string RunningProgramFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::filesystem::path program(std::string(buffer, static_cast<std::size_t>(length)));
  return platform::NativeTo1252(program.parent_path()) + "/";
}

// The error document, formatted directly (no language doubling).
std::string PlainErrorXml(int code, const std::string& text) {
  return "<xml><error>" + XmlEscape(text) + "</error><errorno>" + std::to_string(code) + "</errorno></xml>";
}

std::string Number(std::int32_t value) { return std::to_string(value); }

}  // namespace

int CCOMConnection::ObjectCount() { return g_objectCount.load(); }

// The script's %MODULE% becomes `modulePath`, so the registered server is the program at that
// path. `reg` selects between writing and removing the same entries.
bool CCOMConnection::UpdateRegistry(bool reg, const std::string& modulePath, std::string& error) {
  return platform::RunRegistrarScript(kClassScript, {{"MODULE", modulePath}}, reg, error) == platform::RegResult::Ok;
}

// Settles the edition, names, contact and root folder before any login. The edition matters most,
// since Login picks the backend by it: a "server" element in the configuration means "EP",
// otherwise the registry decides between "WEB" and "NW".
CCOMConnection::CCOMConnection(std::filesystem::path programFolder) {
  m_programFolder = programFolder.empty() ? RunningProgramFolder() : platform::NativeTo1252(programFolder);
  // A folder passed in may lack the closing '/' that the later joins rely on; an empty one is left
  // empty so that it does not turn into the root "/".
  if (!m_programFolder.empty() && m_programFolder.back() != '/') m_programFolder += '/';

  CXmlDoc doc;
  doc.SetDoc(ReadConfigFile(platform::MapWindowsPath(m_programFolder + kConfigFileName)));
  if (doc.FindElem("xml")) {
    // Entering the element makes TakeNames search among the children of "server" instead of those
    // of "xml".
    if (doc.FindChildElem("server") && doc.IntoElem()) {
      TakeNames(doc, "fullappname");
      m_edition = "EP";
    } else {
      // Only the low 16 bits of the version count: 0x00010003 gives 3 and so "WEB", while
      // 0x00030001 gives 1 and so "NW". A missing value reads as 0 and also gives "NW".
      CRegValue version(HKEY_LOCAL_MACHINE, kClientRegistryKey, CRegValue::KEY_ALL_ACCESS, "", "AppVersion");
      m_edition = (version.ReadDWord(0) & 0xFFFF) == 3 ? "WEB" : "NW";
    }
  }
  m_codeTables.Load(false);
  // Sent as "useddics" with each search document until the caller sets another value through
  // SetUsedDics.
  m_usedDics = 3;
  m_info.ReadMachineContact();
  m_rootFolder = CRegValue(HKEY_LOCAL_MACHINE, kClientRegistryKey, CRegValue::KEY_ALL_ACCESS, "", "RootDir").ReadString("");
  if (m_rootFolder.empty() && !m_programFolder.empty()) {
    // Nothing on this machine records the root: the accessor is installed one
    // folder below it (beside "Client" and "Help").
    std::filesystem::path folder = platform::MapWindowsPath(m_programFolder).parent_path();
    // The closing '/' makes the first parent_path drop just the slash: a mapped "/opt/k/bin/"
    // becomes "/opt/k/bin". The second one goes up a level to "/opt/k", which is stored as
    // "/opt/k/".
    m_rootFolder = platform::NativeTo1252(folder.parent_path()) + "/";
  }
  ++g_objectCount;
  FillMembers();
}

CCOMConnection::~CCOMConnection() {
  // Sessions are shared by the objects of this process, so they stay until the last object goes.
  // The map's lock is held while they are cleared.
  if (--g_objectCount == 0) {
    std::lock_guard<std::mutex> guard(CSessionMap::Lock());
    ClearSessions();
  }
  // The backend holds a pointer to this object as its owner, so it is destroyed here, while all
  // the other members still exist.
  m_backend.reset();
}

std::string CCOMConnection::ReadConfigFile(const std::filesystem::path& file) const {
  // The leading "::" is needed. Without it the name would find this member again, and as a
  // std::string converts to a path, the call would recurse without end.
  return ::ReadConfigFile(platform::NativeTo1252(file));
}

// ------------------------------------------------------------------ login

bool CCOMConnection::MakeSessionId(std::string& id) {
  unsigned char bytes[16];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop continues behind those already
  // filled. On a failure `id` is left as it was, and Login reports that there is no connection.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  // The layout of a GUID's fields: 8 and 4 upper-case digits, 4 lower-case,
  // then 8 bytes of 2 upper-case digits each.
  char text[40];
  // Eight bytes of 0xAB give "ABABABABABAB" and then "abab". With the loop below the id has 32
  // digits and no braces or dashes.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5], bytes[6], bytes[7]);
  id = text;
  for (int i = 8; i < 16; ++i) {
    std::snprintf(text, sizeof text, "%02X", bytes[i]);
    id += text;
  }
  return true;
}

// Starts a login without waiting for its outcome. An empty result means the backend has started;
// whether the login succeeded comes later as a "system" reply of type "login", handled in
// HandleSystem. Errors of the start itself are returned directly and do not enter the error queue.
std::string CCOMConnection::Login(const std::string& app) {
  m_callerApp = platform::MakeUpper1252(app);
  // The old backend goes before anything can fail, so a login that fails leaves the object without
  // a backend and not with the previous connection.
  m_backend.reset();
  m_requests.Begin(CRequestStates::Kind::kLogin);
  m_connected = 0;
  // Requests sent to the old backend can no longer be answered. Forgetting them keeps a later
  // connection loss from reporting them.
  m_requests.ForgetPending();

  const std::string configPath = m_programFolder + kConfigFileName;
  const std::string configuration = ReadConfigFile(platform::MapWindowsPath(configPath));
  if (configuration.empty()) {
    return FormatErrorXml(kErrorNoConfiguration,
                          "Die Konfigurationsdatei " + configPath + " fehlt oder ist leer!|The configuration file " +
                              configPath + " is missing or empty!");
  }
  std::string sessionId;
  if (!MakeSessionId(sessionId)) return FormatErrorXml(kErrorNoConnection, kNoConnectionText);

  // Only "EP" runs the engine in this process; "WEB" and "NW" both go through the network backend.
  if (m_edition == "EP") {
    m_backend = std::make_unique<CLocalBackend>(this, platform::MapWindowsPath(m_programFolder));
  } else {
    m_backend = std::make_unique<CNetworkBackend>(this);
  }
  // Noted before Init, because a backend that queues its reply during Init calls OnResultAvailable
  // at once, which finishes the login. Noted afterwards, the login would count as sent after it
  // had been answered.
  m_requests.Sent(CRequestStates::Kind::kLogin);
  if (m_backend->Init(sessionId, configuration)) return std::string();

  m_requests.NotSent(CRequestStates::Kind::kLogin);
  std::string result;
  // The start errors are joined oldest first into one result, so two errors give two error texts
  // in a row. They have to be read before the backend is released below.
  while (m_backend->HasErrors()) {
    result += FormatErrorXml(static_cast<int>(m_backend->GetFirstErrorCode()), m_backend->GetFirstError());
    m_backend->RemoveFirstError();
  }
  // A start that failed without giving a reason still returns an error, as an empty result would
  // mean success.
  if (result.empty()) result = FormatErrorXml(kErrorNoConnection, kNoConnectionText);
  m_backend.reset();
  return result;
}

// Ends the connection on the caller's wish: requests still out are forgotten silently, whereas
// OnConnectionLost finishes them and queues an error.
std::string CCOMConnection::Logout() {
  m_connected = 0;
  m_backend.reset();
  m_requests.ForgetPending();
  return std::string();
}

std::string CCOMConnection::Action(const std::string& xmlCommand) {
  (void)xmlCommand;
  return std::string();
}

// ---------------------------------------------------------------- requests

std::string CCOMConnection::SessionInvalidText() const {
  // The literal is split after \xFC because the 'b' that follows is a hex digit; in "ung\xFCltig"
  // the 'l' is none, so no split is needed there.
  return FormatErrorXml(kErrorSessionInvalid, "Die \xFC" "bergebene Session ist ung\xFCltig!|Session invalid!|Session invalide!");
}

// Common way out for Search and SearchMW. An empty result means the document is with the backend
// and the reply will come through OnResultAvailable; otherwise the error is returned directly and
// the search is already finished.
std::string CCOMConnection::SendSearch(const std::string& document) {
  std::string error;
  if (IsWebCaller()) {
    // The lock covers only the lookup and is released before Execute. A reply can arrive while
    // Execute runs, and the map should not be held during that.
    std::lock_guard<std::mutex> guard(CSessionMap::Lock());
    // A web caller needs a current session that is both named and present in the map; an empty id
    // is refused whatever the map holds.
    if (CSessionMap::Instance().Find(m_currentSession) == nullptr || m_currentSession.empty()) {
      error = SessionInvalidText();
    }
  }
  m_requests.Begin(CRequestStates::Kind::kSearch);
  if (error.empty() && m_backend) {
    // Marked as sent first, since a backend may answer inside Execute and OnResultAvailable then
    // finishes the search before Execute returns.
    m_requests.Sent(CRequestStates::Kind::kSearch);
    if (m_backend->Execute(document)) return std::string();
    // The connection is gone: say so now instead of letting the caller wait.
    error = FormatErrorXml(kErrorNoConnection, kNoConnectionText);
  } else if (error.empty()) {
    error = FormatErrorXml(kErrorNoConnection, kNoConnectionText);
  }
  // Reached only with an error. Finishing here keeps a caller that polls for the end of the search
  // from waiting for a reply that will not come.
  m_requests.Finish(CRequestStates::Kind::kSearch);
  return error;
}

std::string CCOMConnection::Search(const std::string& language, const std::string& searchWord,
                                   const std::string& likePattern, const std::string& direction,
                                   const std::string& startId, const std::string& userStartId, std::int32_t results) {
  // The word and the pattern each go out twice, as the sort key for `language` and as typed. Every
  // text argument passes through XmlEscape, so a '<' or '&' in a search word cannot break the
  // document.
  const std::string document =
      "<xml><command type=\"search\"><language>" + XmlEscape(language) + "</language>\n<searchword>" +
      XmlEscape(GetSortKey(language, searchWord)) + "</searchword>\n<origsearchword>" + XmlEscape(searchWord) +
      "</origsearchword>\n<direction>" + XmlEscape(direction) + "</direction>\n<likepattern>" +
      XmlEscape(GetSortKey(language, likePattern)) + "</likepattern>\n<origlikepattern>" + XmlEscape(likePattern) +
      "</origlikepattern>\n<startid>" + XmlEscape(startId) + "</startid>\n<userstartid>" + XmlEscape(userStartId) +
      "</userstartid>\n<results>" + Number(results) + "</results>\n<useddics>" + Number(m_usedDics) +
      "</useddics>\n</command></xml>";
  return SendSearch(document);
}

std::string CCOMConnection::SearchMW(const std::string& language, const std::string& searchWord,
                                     const std::string& likePattern, const std::string& direction,
                                     const std::string& startId, const std::string& userStartId,
                                     std::int32_t results) {
  (void)likePattern;
  // Here the word is sent as typed, without a sort key. `likePattern` is not sent; the parameter
  // stays so that the method takes the same arguments as Search.
  const std::string document =
      "<xml><command type=\"searchmw\"><language>" + XmlEscape(language) + "</language>\n<word>" +
      XmlEscape(searchWord) + "</word>\n<direction>" + XmlEscape(direction) + "</direction>\n<startid>" +
      XmlEscape(startId) + "</startid>\n<userstartid>" + XmlEscape(userStartId) + "</userstartid>\n<results>" +
      Number(results) + "</results>\n<useddics>" + Number(m_usedDics) + "</useddics>\n</command></xml>";
  return SendSearch(document);
}

std::string CCOMConnection::UserWords(const std::string& language) {
  m_requests.Begin(CRequestStates::Kind::kUserWords);
  if (!m_backend) return std::string();
  m_requests.Sent(CRequestStates::Kind::kUserWords);
  // The result of this method is empty even when Execute fails. The failure goes to the error
  // queue, unlike in SendSearch, and the request is finished so that polling can end.
  if (!m_backend->Execute("<xml><command type=\"getuserwords\"><language>" + XmlEscape(language) +
                          "</language>\n</command></xml>")) {
    m_requests.Finish(CRequestStates::Kind::kUserWords);
    AddError(kErrorNoConnection, kNoConnectionText);
  }
  return std::string();
}

std::string CCOMConnection::UserChanges(const std::string& changes) {
  m_requests.Begin(CRequestStates::Kind::kUserChanges);
  // A web caller's action list is converted to XML first. Text from other callers is put into the
  // command unescaped, so it must already consist of XML elements.
  const std::string items = IsWebCaller() ? ActionsToXml(changes) : changes;
  if (!m_backend) return std::string();
  m_requests.Sent(CRequestStates::Kind::kUserChanges);
  if (!m_backend->Execute("<xml><command type=\"changeuserwords\">" + items + "</command></xml>")) {
    m_requests.Finish(CRequestStates::Kind::kUserChanges);
    AddError(kErrorNoConnection, kNoConnectionText);
  }
  return std::string();
}

// Both forms come from the last stored "userwords" exchange: web callers get script text, the
// others the reply document as it arrived.
std::string CCOMConnection::GetUserWords() { return IsWebCaller() ? UserWordsToJs() : m_userWordsReply; }

std::string CCOMConnection::SetUsedDics(std::int32_t usedDics) {
  // Affects searches started from now on, because the number is written into the document at the
  // time of the call. After SetUsedDics(1) the next search carries "<useddics>1</useddics>".
  m_usedDics = usedDics;
  return std::string();
}

void CCOMConnection::Sleep(std::uint32_t milliseconds) {
  // Capped before the value is cast to int and multiplied by 1000 below, which keeps a huge
  // argument from going into either.
  if (milliseconds > kMaxSleepMs) milliseconds = kMaxSleepMs;
  // While a caller's request is being served, the answer can be put off: the method returns at
  // once and the timer completes the call. The thread stays free for other callers in the
  // meantime. The lambda's copy of `reply` keeps it alive until then.
  if (std::shared_ptr<platform::CDeferredReply> reply = platform::CLocalServer::DeferReply()) {
    m_sleepTimer = std::make_unique<QTimer>();
    m_sleepTimer->setSingleShot(true);
    QObject::connect(m_sleepTimer.get(), &QTimer::timeout, [reply] { reply->Complete(S_OK); });
    m_sleepTimer->start(static_cast<int>(milliseconds));
    return;
  }
  // Without an application object there is no event loop to wait in, so the thread is simply
  // blocked.
  if (QCoreApplication::instance() == nullptr) {
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
    return;
  }
  // A nested loop waits without blocking events, so backend replies can still arrive and change
  // this object before Sleep returns.
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(milliseconds), &loop, &QEventLoop::quit);
  loop.exec();
}

// ----------------------------------------------------------------- replies

void CCOMConnection::OnResultAvailable() {
  // Resetting a unique_ptr empties it before the old object is deleted, so a backend that calls
  // back during its own destruction is ignored here.
  if (!m_backend) return;
  const std::string reply = m_backend->GetReply();
  // Each notification takes exactly one reply, and it is removed before it is parsed. A reply that
  // is not usable XML therefore cannot stay at the front and block those behind it.
  m_backend->RemoveReply();
  CXmlDoc doc;
  doc.SetDoc(reply);
  if (!doc.FindElem("xml")) return;
  doc.ResetChildPos();
  if (doc.FindChildElem("search")) {
    m_searchReply = reply;
    // Cleared first so that a reply without "resultcount" does not leave the count of the previous
    // search standing.
    m_lastResultCount = 0;
    if (doc.IntoElem()) {
      doc.ResetChildPos();
      if (doc.FindChildElem("resultcount")) {
        m_lastResultCount =
            static_cast<std::int32_t>(LeadingNumber(doc.GetChildData(), INT32_MAX, NumberRule::kAtol));
        // A negative count is reported as 0.
        if (m_lastResultCount < 0) m_lastResultCount = 0;
      }
      // Back to the children of "xml", where the lookups for "userwords" and "system" below have
      // to search.
      doc.OutOfElem();
    }
    // Finished last, when the reply and its count are both stored, so that a finished search has
    // its result ready.
    m_requests.Finish(CRequestStates::Kind::kSearch);
  }
  if (doc.FindChildElem("userwords")) {
    m_userWordsReply = reply;
    m_requests.Finish(CRequestStates::Kind::kUserWords);
  }
  while (doc.FindChildElem("system")) HandleSystem(doc.GetChildAttrib("type"), doc);
}

// The position is reset before each lookup, so the two elements may come in either order. An
// element that is absent leaves the stored name alone. The configuration calls the application
// name "fullappname", the login reply "appname".
void CCOMConnection::TakeNames(CXmlDoc& doc, const char* appElement) {
  doc.ResetChildPos();
  if (doc.FindChildElem(appElement)) m_info.TakeAppName(doc.GetChildData());
  doc.ResetChildPos();
  if (doc.FindChildElem("dicname")) m_info.TakeDicName(doc.GetChildData());
}

void CCOMConnection::HandleSystem(const std::string& type, CXmlDoc& doc) {
  // Reads the attribute of the child that is current when it is called, so it has to run before
  // IntoElem moves the position.
  const auto number = [&doc] {
    return static_cast<int>(LeadingNumber(doc.GetChildAttrib("errorno"), INT32_MAX, NumberRule::kAtol));
  };
  if (type == "login") {
    const int n = number();
    // Error number 0 is the sign of success; any other number is queued together with the server's
    // text.
    if (n == 0) {
      m_connected = 1;
    } else {
      m_connected = 0;
      AddError(n, doc.GetChildAttrib("error"));
    }
    // Names and contact data are taken from a refused login too, so a caller can still show whom
    // to ask for help.
    if (doc.IntoElem()) {
      TakeNames(doc, "appname");
      doc.ResetChildPos();
      if (doc.FindChildElem("sa")) {
        const struct {
          const char* attribute;
          CInstallationInfo::Contact contact;
        } contacts[] = {{"name", CInstallationInfo::Contact::kName},
                        {"email", CInstallationInfo::Contact::kEmail},
                        {"phone", CInstallationInfo::Contact::kPhone}};
        for (const auto& contact : contacts) {
          // The contact attributes are sent as hex digits, for example "4B6F" for "Ko". An empty
          // one is skipped and does not replace the contact read from this machine.
          const std::string text = HexDecode(doc.GetChildAttrib(contact.attribute));
          if (!text.empty()) m_info.TakeContact(contact.contact, text);
        }
      }
      // OnResultAvailable goes on to the next "system" element after this call, so the position
      // must be back on the level of its siblings.
      doc.OutOfElem();
    }
    // A refused login is finished as well: finished means answered, and m_connected tells whether
    // it succeeded.
    m_requests.Finish(CRequestStates::Kind::kLogin);
  } else if (type == "error") {
    // Only queues the error. It belongs to no particular request, so none is finished.
    AddError(number(), doc.GetChildAttrib("error"));
  } else if (CServerFeatures::IsFeature(type)) {
    // Exactly "1" switches the feature on; any other value switches it off.
    m_features.Switch(type, doc.GetChildAttrib("enabled") == "1");
  } else if (type == "userchanges") {
    const int n = number();
    if (n != 0) AddError(n, doc.GetChildAttrib("error"));
    // The request ends whether or not the changes were accepted; a refusal shows only in the error
    // queue.
    m_requests.Finish(CRequestStates::Kind::kUserChanges);
  } else if (type == "servershutdown") {
    // Requests still out are left pending here. Only "connectionaborted" goes on to finish them
    // through OnConnectionLost.
    m_connected = 0;
  } else if (type == "connectionaborted") {
    m_connected = 0;
    OnConnectionLost();
  }
}

void CCOMConnection::OnConnectionLost() {
  // Requests still out will never be answered: finish them now, with one
  // error saying why, instead of letting the caller poll until it gives up.
  if (m_requests.FinishPending()) AddError(kErrorNoConnection, kNoConnectionText);
}

// ------------------------------------------------------------------ errors

std::string CCOMConnection::FormatErrorXml(int code, const std::string& text) const {
  // A text that already contains "<xml>" is taken as a finished error document, and `code` is then
  // not used. Otherwise a text without '|' is doubled to fill two languages: code 12 with "Fail"
  // gives the text "Fail|Fail" and the errorno 12.
  std::string result = text;
  if (result.find("<xml>") == std::string::npos) {
    if (result.find('|') == std::string::npos) result = result + "|" + result;
    result = PlainErrorXml(code, result);
  }
  // Web callers get just the number, such as "ERROR_12". It is read back from the document, so an
  // error that arrived as finished XML keeps its own number.
  if (IsWebCaller()) {
    CXmlDoc doc;
    doc.SetDoc(result);
    if (doc.FindElem("xml") && doc.FindChildElem("errorno")) result = "ERROR_" + doc.GetChildData();
  }
  return result;
}

void CCOMConnection::AddError(int code, const std::string& text) {
  // A peer must not be able to grow the queue without end.
  if (m_errors.size() >= kMaxQueuedErrors) return;
  m_errors.push_back(FormatErrorXml(code, text));
}

// Returns the oldest error, despite the name, and leaves it in the queue. A caller reads them all
// by alternating this with RemoveLastError, which drops that same entry.
std::string CCOMConnection::GetLastError() const { return m_errors.empty() ? std::string() : m_errors.front(); }

void CCOMConnection::RemoveLastError() {
  if (!m_errors.empty()) m_errors.erase(m_errors.begin());
}

// ------------------------------------------------------------ member table

namespace {

using Args = std::span<const CVariant>;

// A property get whose value is what `get` returns.
void AddGet(platform::CDispatchTable& t, platform::DISPID id, const char* name, platform::VARTYPE type,
            std::function<CVariant()> get) {
  // The table keeps the closure, so `get` is moved into it. The call itself reports S_OK each
  // time; a failure has to show in the returned value.
  t.AddPropertyGet(id, name, type, [get = std::move(get)](CVariant& r) {
    r = get();
    return S_OK;
  });
}

// A method whose result is what `call` returns for the coerced arguments.
void AddCall(platform::CDispatchTable& t, platform::DISPID id, const char* name, std::vector<platform::VARTYPE> params,
             platform::VARTYPE result, std::function<CVariant(Args)> call) {
  // The callbacks index their arguments without a check, so `params` must list as many types as
  // the callback reads.
  t.AddMethod(id, name, std::move(params), result, [call = std::move(call)](Args a, CVariant& r) {
    r = call(a);
    return S_OK;
  });
}

}  // namespace

// The closures stored in m_members capture `this`, so the table is tied to this object's address.
// The three groups share one range of ids: a new member needs an id unused in all of them, and
// 0x29 to 0x2D are free.
void CCOMConnection::FillMembers() {
  FillRequestMembers();
  FillPropertyMembers();
  FillSessionMembers();
}

void CCOMConnection::FillRequestMembers() {
  auto& t = m_members;
  AddCall(t, 0x01, "Login", {VT_BSTR}, VT_BSTR, [this](Args a) { return Login(a[0].Text()); });
  AddCall(t, 0x02, "Logout", {}, VT_BSTR, [this](Args) { return Logout(); });
  AddCall(t, 0x03, "Action", {VT_BSTR}, VT_BSTR, [this](Args a) { return Action(a[0].Text()); });
  AddGet(t, 0x04, "ResultsAvailable", VT_I4, [this] { return ResultsAvailable(); });
  AddCall(t, 0x05, "GetLastResult", {}, VT_BSTR, [this](Args) { return GetLastResult(); });
  AddCall(t, 0x06, "RemoveLastResult", {}, VT_BSTR, [this](Args) { return RemoveLastResult(); });
  AddGet(t, 0x07, "LoginFinished", VT_I4, [this] { return LoginFinished(); });
  AddCall(t, 0x08, "GetLastError", {}, VT_BSTR, [this](Args) { return GetLastError(); });
  // Registered directly because AddCall needs a callback that returns a value; with VT_EMPTY the
  // result is left untouched. Sleep below is entered the same way.
  t.AddMethod(0x09, "RemoveLastError", {}, VT_EMPTY, [this](Args, CVariant&) {
    RemoveLastError();
    return S_OK;
  });
  AddGet(t, 0x0A, "HasErrors", VT_I4, [this] { return HasErrors(); });
  // Shared by Search and SearchMW: six strings and the number of results, read by position in the
  // callbacks.
  const std::vector<platform::VARTYPE> searchArgs = {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I4};
  AddCall(t, 0x0B, "Search", searchArgs, VT_BSTR, [this](Args a) {
    return Search(a[0].Text(), a[1].Text(), a[2].Text(), a[3].Text(), a[4].Text(), a[5].Text(), a[6].I4());
  });
  AddGet(t, 0x0C, "SearchFinished", VT_I4, [this] { return SearchFinished(); });
  AddCall(t, 0x0D, "GetSearchResult", {VT_BSTR}, VT_BSTR, [this](Args a) { return GetSearchResult(a[0].Text()); });
  AddGet(t, 0x0E, "IsConnected", VT_I4, [this] { return IsConnected(); });
  AddGet(t, 0x0F, "AppName", VT_BSTR, [this] { return AppName(); });
  AddCall(t, 0x10, "UserWords", {VT_BSTR}, VT_BSTR, [this](Args a) { return UserWords(a[0].Text()); });
  AddGet(t, 0x11, "UserWordsFinished", VT_I4, [this] { return UserWordsFinished(); });
  AddCall(t, 0x12, "GetUserWords", {}, VT_BSTR, [this](Args) { return GetUserWords(); });
  AddCall(t, 0x13, "UserChanges", {VT_BSTR}, VT_BSTR, [this](Args a) { return UserChanges(a[0].Text()); });
  AddGet(t, 0x14, "UserChangesFinished", VT_I4, [this] { return UserChangesFinished(); });
  AddCall(t, 0x28, "SetUsedDics", {VT_I4}, VT_BSTR, [this](Args a) { return SetUsedDics(a[0].I4()); });
  AddCall(t, 0x31, "SearchMW", searchArgs, VT_BSTR, [this](Args a) {
    return SearchMW(a[0].Text(), a[1].Text(), a[2].Text(), a[3].Text(), a[4].Text(), a[5].Text(), a[6].I4());
  });
  t.AddMethod(0x32, "Sleep", {VT_UI4}, VT_EMPTY, [this](Args a, CVariant&) {
    Sleep(a[0].UI4());
    return S_OK;
  });
  AddGet(t, 0x33, "LastSearchResultCount", VT_I4, [this] { return LastSearchResultCount(); });
}

void CCOMConnection::FillPropertyMembers() {
  auto& t = m_members;
  AddGet(t, 0x15, "UserDicEnabled", VT_I4, [this] { return UserDicEnabled(); });
  AddGet(t, 0x16, "MacrosEnabled", VT_I4, [this] { return MacrosEnabled(); });
  AddGet(t, 0x17, "BookEnabled", VT_I4, [this] { return BookEnabled(); });
  AddGet(t, 0x18, "AppType", VT_BSTR, [this] { return AppType(); });
  // Each contact has its get and its put under the same id, as they form one property.
  const struct {
    platform::DISPID id;
    const char* name;
    std::string (CCOMConnection::*get)();
    void (CCOMConnection::*put)(const std::string&);
  } contacts[] = {{0x19, "SAName", &CCOMConnection::GetSAName, &CCOMConnection::PutSAName},
                  {0x1A, "SAPhone", &CCOMConnection::GetSAPhone, &CCOMConnection::PutSAPhone},
                  {0x1B, "SAEmail", &CCOMConnection::GetSAEmail, &CCOMConnection::PutSAEmail}};
  for (const auto& c : contacts) {
    // The member pointer is copied into the closure. The local array is gone when this function
    // returns, so a captured reference to `c` would dangle.
    AddGet(t, c.id, c.name, VT_BSTR, [this, get = c.get] { return (this->*get)(); });
    t.AddPropertyPut(c.id, c.name, VT_BSTR, [this, put = c.put](const CVariant& v) {
      (this->*put)(v.Text());
      return S_OK;
    });
  }
  AddGet(t, 0x1C, "RootDir", VT_BSTR, [this] { return RootDir(); });
  AddGet(t, 0x1D, "HelpFile", VT_BSTR, [this] { return HelpFile(); });
  AddGet(t, 0x1E, "BookPath", VT_BSTR, [this] { return BookPath(); });
  AddGet(t, 0x2E, "DicName", VT_BSTR, [this] { return DicName(); });
}

void CCOMConnection::FillSessionMembers() {
  auto& t = m_members;
  AddCall(t, 0x1F, "GetSession", {VT_BSTR, VT_BSTR}, VT_BSTR,
          [this](Args a) { return GetSession(a[0].Text(), a[1].Text()); });
  // Session methods that take one text and return one text. Those with two arguments or a numeric
  // result do not fit this pointer type and are added singly below.
  const struct {
    platform::DISPID id;
    const char* name;
    std::string (CCOMConnection::*call)(const std::string&);
  } oneText[] = {{0x20, "SetSession", &CCOMConnection::SetSession},
                 {0x21, "UpdateSession", &CCOMConnection::UpdateSession},
                 {0x22, "KillSession", &CCOMConnection::KillSession},
                 {0x23, "GetSessionData", &CCOMConnection::GetSessionData},
                 {0x24, "GetSessionUser", &CCOMConnection::GetSessionUser},
                 {0x25, "GetUserSessions", &CCOMConnection::GetUserSessions},
                 {0x26, "SetSearchSession", &CCOMConnection::SetSearchSession}};
  for (const auto& m : oneText) {
    // As with the contacts, `call` is copied because the array does not outlive this function.
    AddCall(t, m.id, m.name, {VT_BSTR}, VT_BSTR, [this, call = m.call](Args a) { return (this->*call)(a[0].Text()); });
  }
  AddCall(t, 0x27, "GetUserSessionCount", {VT_BSTR}, VT_I4,
          [this](Args a) { return GetUserSessionCount(a[0].Text()); });
  AddCall(t, 0x2F, "SetSessionUser", {VT_BSTR, VT_BSTR}, VT_BSTR,
          [this](Args a) { return SetSessionUser(a[0].Text(), a[1].Text()); });
  AddCall(t, 0x30, "SetSessionData", {VT_BSTR, VT_BSTR}, VT_BSTR,
          [this](Args a) { return SetSessionData(a[0].Text(), a[1].Text()); });
}
