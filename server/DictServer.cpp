#include "server/DictServer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/EngineSetup.h"
#include "engine/RVMediumMemory.h"
#include "engine/UserDicStore.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "foundation/SocketManager.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlDoc.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "foundation/serveradmin/AdminToken.h"
#include "server/ServerTransport.h"

namespace {

constexpr const char* kConfigCorruptText =
    "Die Konfigurationsdatei des Servers ist defekt! Bitte stellen Sie den urspr\xFCnglichen Zustand wieder her "
    "oder installieren Sie das Programm erneut!|Server configuration file is corrupt. Please restore original "
    "state or reinstall the whole program!|D\xE9" "faut du fichier de configuration du serveur! Veuillez restaurer "
    "l'\xE9tat d'origine ou bien r\xE9installer le programme!";

constexpr const char* kNoRootDirText =
    "Der Installationsordner des Servers ist nicht eingetragen (RootDir).|The server's installation folder is not "
    "recorded (RootDir).|Le dossier d'installation du serveur n'est pas enregistr\xE9 (RootDir).";

std::string ListenFailedText(const std::string& p) {
  return "Der Server kann den Port " + p + " nicht \xF6" "ffnen!|Server cannot listen on port " + p +
         "!|Le serveur ne peut pas \xE9" "couter sur le port " + p + "!";
}

// The port a configuration asks for as it is written there (702 without a
// <type> element), for the error text.
std::string ConfiguredPortText(CXmlDoc& doc) {
  doc.ResetPos();
  if (!doc.FindElem("xml") || !doc.FindChildElem("connection") || !doc.IntoElem()) return "702";
  if (!doc.FindChildElem("type")) return "702";
  return doc.GetChildAttrib("port");
}

// A switch number as the task sends it: as atol reads it, 0 when the
// attribute is missing or no number; one beyond the 32 bits kept is the
// largest (a switch turned on stays on).
std::uint32_t SwitchNumber(const std::string& text) {
  return static_cast<std::uint32_t>(LeadingNumber(text, UINT32_MAX, NumberRule::kAtol));
}

void Remove(std::vector<CConnection*>& list, const CConnection* connection) {
  list.erase(std::remove(list.begin(), list.end(), connection), list.end());
}

// The login time-out ends for a connection of our own transport.
void MarkLoggedIn(CConnection* connection) {
  if (auto* served = dynamic_cast<CServerConnection*>(connection)) served->SetLoggedIn();
}

void MarkAdministrator(CConnection* connection) {
  if (auto* served = dynamic_cast<CServerConnection*>(connection)) served->SetAdministrator();
}

// Closes a connection of our own transport after the running handler.
void DropConnection(CConnection* connection) {
  if (auto* served = dynamic_cast<CServerConnection*>(connection)) served->Drop();
}

// Whether a message longer than CDictServer::kHeadAsideBytes changes user
// words (changeuserwords, or the administrator's import), as the start tag
// of its command says; false for any shorter one, which holds no more
// elements than any request may.
bool IsLongChange(const std::string& text) {
  if (text.size() < CDictServer::kHeadAsideBytes) return false;
  CXmlDoc head;
  const std::string type = ReadRequestHead(text, head);
  return type == "changeuserwords" || (type == "system" && head.GetChildAttrib("task") == "importuserwords");
}

}  // namespace

CDictServer::CServerTexts::CServerTexts() {
  m_language = CRegValue(HKEY_CURRENT_USER, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", "language")
                   .ReadString("DE", "Settings\\", "language");
}

CDictServer::CDictServer() {
  CRegValue settings(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", "");
  m_switches.userDic = settings.ReadDWord(1, "Settings\\", "enableuserdic");
  m_switches.macros = settings.ReadDWord(1, "Settings\\", "enablemacros");
  m_switches.book = settings.ReadDWord(1, "Settings\\", "enablebook");
}

CDictServer::~CDictServer() {
  m_changes.Stop();     // the change under way ends (its reply goes to its loop), the waiting ones are dropped
  m_transport.reset();  // the loops end: no notifications from here on
  m_languages.clear();
  m_userDicStore.reset();
}

bool CDictServer::Configure(const std::string& configuration) {
  CXmlDoc doc;
  doc.SetDoc(configuration);
  if (!doc.FindElem("xml")) {
    AddErrorText(kConfigCorruptText, kErrorConfigCorrupt);
    return false;
  }
  bool result = true;

  CEngineSet engines;
  CEngineSetupOptions options;
  options.makeEngine = [this](const std::string& id) { return MakeEngine(id); };
  options.engineAttributes = " userdic=\"\"";
  options.userDicInitCode = kErrorUserDicInit;
  options.languageInitCode = kErrorLanguageInit;
  options.languageTwiceCode = kErrorLanguageTwice;
  // A user dictionary that cannot be loaded must not keep the dictionaries
  // from being served; its file stays as it is and changes are refused.
  options.keepStoreThatCannotLoad = true;
  if (!SetUpEngines(configuration, options, engines, *this)) result = false;
  m_startProblems = std::move(engines.storeProblems);
  m_userDicStore = std::move(engines.store);
  m_languages = std::move(engines.engines);
  // The loops poll for changes once per round.
  for (auto& language : m_languages) language.second->SetHostDrivenRefresh(true);

  doc.ResetPos();
  doc.FindElem("xml");
  if (doc.FindChildElem("server") && doc.IntoElem()) {
    if (doc.FindChildElem("fullappname")) m_fullAppName = doc.GetChildData();
    doc.ResetChildPos();
    if (doc.FindChildElem("appname")) m_appName = doc.GetChildData();
    doc.OutOfElem();
  }
  LoadSysAdminInfo();

  m_transport = std::make_unique<CServerTransport>();
  m_transport->SetMaxMessageSize(kMaxMessageBeforeLogin);
  m_transport->SetConfig(configuration);
  m_transport->AddObserver(this);
  m_transport->SetRoundHook([this] { PollEngineChanges(); });
  if (!m_transport->Listen()) {
    // A server that cannot listen would look alive while serving nobody.
    AddErrorText(ListenFailedText(ConfiguredPortText(doc)), kErrorListen);
    result = false;
  }
  return result;
}

std::unique_ptr<CDictionaryBase> CDictServer::MakeEngine(const std::string& languageId) const {
  if (m_engineFactory) return m_engineFactory(languageId);
  return std::make_unique<CRVMediumMemory>();
}

CDictionaryBase* CDictServer::FindEngine(const std::string& languageId) const {
  const auto it = m_languages.find(languageId);
  return it == m_languages.end() ? nullptr : it->second.get();
}

std::string CDictServer::GetDicNames() const {
  const CDictionaryBase* de = FindEngine("DE");
  if (!de) return std::string();
  std::string names = de->GetDicName() + "|";
  if (const CDictionaryBase* en = FindEngine("EN")) names += en->GetDicName();
  return names;
}

int CDictServer::GetListenPort() const { return m_transport ? m_transport->GetListenPort() : 0; }

std::size_t CDictServer::GetUnsentBytes() const { return m_transport ? m_transport->GetUnsentBytes() : 0; }

void CDictServer::PollEngineChanges() {
  // The map of engines is fixed once configured; PollChanges may run anywhere.
  bool changed = false;
  for (const auto& [id, engine] : m_languages) changed = engine->PollChanges() || changed;
  if (!changed) return;
  const std::unique_lock<CRequestLock> lock(m_lock);
  for (const auto& [id, engine] : m_languages) {
    if (engine->PollChanges()) engine->ApplyChanges();
  }
}

int CDictServer::GetSessionCount() const {
  const std::shared_lock<CRequestLock> lock(m_lock);
  return static_cast<int>(m_sessions.size());
}

std::vector<CConnection*> CDictServer::GetClientConnections() const {
  const std::shared_lock<CRequestLock> lock(m_lock);
  return m_clients;
}

std::vector<CConnection*> CDictServer::GetAdminConnections() const {
  const std::shared_lock<CRequestLock> lock(m_lock);
  return m_admins;
}

int CDictServer::GetSessionConnections(const std::string& session) const {
  const std::shared_lock<CRequestLock> lock(m_lock);
  const auto it = m_sessions.find(session);
  return it == m_sessions.end() ? 0 : it->second;
}

bool CDictServer::IsClient(const CConnection* connection) const {
  return (connection->GetHostMarks() & kClientMark) != 0;
}

bool CDictServer::IsAdmin(const CConnection* connection) const {
  return (connection->GetHostMarks() & kAdminMark) != 0;
}

// ------------------------------------------------------------------ dispatcher

void CDictServer::OnMessage(CConnection* connection, const std::string& text) {
  if (ServeBeforeLogin(connection, text)) return;
  Dispatch(connection, text, IsLongChange(text), false);
}

void CDictServer::OnMessageToKeep(CConnection* connection, std::string&& text) {
  if (ServeBeforeLogin(connection, text)) return;
  const bool change = IsLongChange(text);
  // Reading a large change (megabytes of user words) takes a while, as the
  // change does: both are done on the change thread, and the loop serves
  // its other peers. Any other request is served here, however large.
  if (change && text.size() >= kReadAsideBytes && CServerTransport::OnLoopThread()) {
    if (CConnection::DeferredReply later = connection->DeferReply()) {
      // The replies the handlers send from there reach the loop before this
      // one, which lets the connection be read again. The closure keeps the
      // connection alive.
      auto kept = std::make_shared<std::string>(std::move(text));
      if (RunChange(kept->size(), [this, connection, kept, later] {
            try {
              Dispatch(connection, *kept, true, true);
            } catch (const std::exception&) {
              // out of memory: no answer, but the connection goes on
            }
            later(std::string());
          })) {
        return;
      }
      text = std::move(*kept);
      later(std::string());
    }
  }
  Dispatch(connection, text, change, false);
}

bool CDictServer::ServeBeforeLogin(CConnection* connection, const std::string& text) {
  if (IsClient(connection) || IsAdmin(connection)) return false;
  // All a login or syslogin carries is in the command's start tag: the rest
  // of the message is not read. Nothing else means anything before login;
  // a peer that sends it has no business here.
  CXmlDoc head;
  const std::string type = ReadRequestHead(text, head);
  if (type == "login") {
    HandleLogin(connection, head.GetChildAttrib("session"));
  } else if (type == "syslogin") {
    HandleSysLogin(connection, head.GetChildAttrib(kAdminTokenAttribute));
  } else {
    DropConnection(connection);
  }
  return true;
}

void CDictServer::Dispatch(CConnection* connection, const std::string& text, bool change, bool readAside) {
  // A message of more elements than its kind of request holds is no request
  // of a peer: its parse ends at the one too many.
  CXmlDoc doc;
  if (!doc.SetDoc(text, change ? kMaxChangeElements : kMaxRequestElements) || !doc.FindElem("xml") ||
      !doc.FindChildElem("command")) {
    return;
  }
  const std::string type = doc.GetChildAttrib("type");
  // Aside only what a large change may be: the lists of peers are the
  // loops' to change (a peer that closed meanwhile must not be listed again).
  if (readAside && type != "changeuserwords" && type != "system") return;
  // Requests that come through no loop of ours see changes on disk all the same.
  if (!CServerTransport::OnLoopThread()) PollEngineChanges();
  // The handlers take the parsed request along, so none parses it again.
  const CRequest request{text, doc};
  if (type == "login") {
    HandleLogin(connection, doc.GetChildAttrib("session"));
  } else if (type == "search") {
    HandleSearch(connection, request);
  } else if (type == "searchmw") {
    HandleSearchMW(connection, request);
  } else if (type == "getuserwords") {
    HandleGetUserWords(connection, request);
  } else if (type == "changeuserwords") {
    HandleChangeUserWords(connection, request);
  } else if (type == "syslogin") {
    HandleSysLogin(connection, doc.GetChildAttrib(kAdminTokenAttribute));
  } else if (type == "system") {
    HandleSystem(connection, request);
  }
}

void CDictServer::HandleLogin(CConnection* connection, const std::string& session) {
  const std::unique_lock<CRequestLock> lock(m_lock);
  MarkLoggedIn(connection);
  if (IsClient(connection)) {
    // A repeated login renames the connection; it stays listed once.
    RemoveSession(connection->GetName());
  } else {
    m_clients.push_back(connection);
    connection->SetHostMarks(connection->GetHostMarks() | kClientMark);
    if (!IsAdmin(connection)) connection->SetMaxMessageSize(kMaxClientMessage);
  }
  connection->SetName(session);
  AddSession(session);
  connection->Send(BuildLoginReply(m_fullAppName, GetDicNames(), m_admin, m_switches));
}

void CDictServer::AddSession(const std::string& session) { ++m_sessions[session]; }

void CDictServer::RemoveSession(const std::string& session) {
  const auto it = m_sessions.find(session);
  if (it == m_sessions.end()) return;
  if (it->second <= 1) {
    m_sessions.erase(it);
  } else {
    --it->second;
  }
}

void CDictServer::OnClose(CConnection* connection) {
  // The marks are set by the handlers of this very connection, which run on
  // the thread that closes it: a peer that never logged in is in no list,
  // and the many of a flood cost no turn of the lock the searches share.
  if (!IsClient(connection) && !IsAdmin(connection)) return;
  const std::unique_lock<CRequestLock> lock(m_lock);
  if (IsClient(connection)) {
    Remove(m_clients, connection);
    RemoveSession(connection->GetName());
  }
  if (IsAdmin(connection)) Remove(m_admins, connection);
  connection->SetHostMarks(connection->GetHostMarks() & ~(kClientMark | kAdminMark));
}

void CDictServer::HandleSearch(CConnection* connection, const CRequest& request) {
  HandleEngineCommand(connection, request, EngineCommand::Search);
}

void CDictServer::HandleSearchMW(CConnection* connection, const CRequest& request) {
  HandleEngineCommand(connection, request, EngineCommand::SearchMW);
}

void CDictServer::HandleGetUserWords(CConnection* connection, const CRequest& request) {
  HandleEngineCommand(connection, request, EngineCommand::GetUserWords);
}

void CDictServer::HandleChangeUserWords(CConnection* connection, const CRequest& request) {
  HandleEngineCommand(connection, request, EngineCommand::ChangeUserWords);
}

void CDictServer::HandleEngineCommand(CConnection* connection, const CRequest& request, EngineCommand command) {
  // The reading commands run side by side under the shared lock. A change
  // needs it only to be let in: the store makes one change at a time and
  // keeps its readers waiting only while a change is put in place, so a
  // large change must not hold the lock (a waiting writer would keep every
  // search out) while it runs.
  std::shared_lock<CRequestLock> shared(m_lock);
  // Served only to peers that introduced themselves on this connection.
  if (!IsClient(connection) && !IsAdmin(connection)) return;
  static constexpr const char* kTypes[] = {"search", "searchmw", "getuserwords", "changeuserwords"};
  CXmlDoc& doc = request.doc;
  doc.ResetPos();
  if (!doc.FindElem("xml") || !doc.FindChildElem("command") ||
      doc.GetChildAttrib("type") != kTypes[static_cast<int>(command)] || !doc.IntoElem()) {
    return;
  }
  std::string language = "DE";
  if (doc.FindChildElem("language")) language = doc.GetChildData();

  if (m_switches.userDic == 0) {
    if (command == EngineCommand::GetUserWords) {
      connection->Send(BuildUserDicOffReply());
      return;
    }
    if (command == EngineCommand::ChangeUserWords) {
      connection->Send(BuildUserChangesOffReply());
      return;
    }
  }
  CDictionaryBase* engine = FindEngine(language);
  if (!engine) return;  // no engine, no answer: the peer's wait runs out

  if (command == EngineCommand::ChangeUserWords) {
    shared.unlock();  // the engines stay as configured; the connection closes on this thread only
    RunUserWordsChange(connection, *engine, request.text);
    return;
  }
  AnswerEngineRead(connection, *engine, request, command);
}

void CDictServer::AnswerEngineRead(CConnection* connection, CDictionaryBase& engine, const CRequest& request,
                                   EngineCommand command) {
  const int userDic = static_cast<int>(m_switches.userDic);
  std::string reply;
  bool ok = false;
  switch (command) {
    case EngineCommand::Search:
      ok = engine.SearchParsed(request.doc, request.text, reply, userDic);
      break;
    case EngineCommand::SearchMW:
      ok = engine.SearchMWParsed(request.doc, request.text, reply, userDic);
      break;
    case EngineCommand::GetUserWords:
      ok = engine.GetUserWords(request.text, reply);
      break;
    case EngineCommand::ChangeUserWords:
      return;  // no read: RunUserWordsChange
  }
  if (ok || !reply.empty()) connection->Send(reply);
}

void CDictServer::RunUserWordsChange(CConnection* connection, CDictionaryBase& engine, const std::string& text) {
  // A change can take seconds (a whole dictionary imported): it runs on
  // the change thread, and this loop serves its other peers meanwhile.
  CConnection::DeferredReply later = connection->DeferReply();
  if (later && RunChange(text.size(), [engine = &engine, text, later] {
        std::string answer;
        bool done = false;
        try {
          done = engine->ChangeUserWords(text, answer);
        } catch (const std::exception&) {
          answer.clear();  // out of memory: no answer, but the connection goes on
        }
        // A failed change comes with the error reply the peer waits for.
        later(done || !answer.empty() ? answer : std::string());
      })) {
    return;
  }
  if (later) later(std::string());
  std::string reply;
  const bool ok = engine.ChangeUserWords(text, reply);
  // A failed change comes with the error reply the peer waits for.
  if (ok || !reply.empty()) connection->Send(reply);
}

void CDictServer::HandleSysLogin(CConnection* connection, const std::string& token) {
  // Administration is for the local console only, which proves itself with
  // the token only the server's account and its group can read.
  if (!connection->IsLoopback()) return;
  if (!AdminTokenMatches(m_adminToken, token)) return;
  const std::unique_lock<CRequestLock> lock(m_lock);
  MarkAdministrator(connection);
  if (!IsAdmin(connection)) {
    m_admins.push_back(connection);
    connection->SetHostMarks(connection->GetHostMarks() | kAdminMark);
  }
  connection->SetMaxMessageSize(CSocketManager::kAdminMaxMessageSize);
  connection->Send(BuildSysLoginReply(m_fullAppName, m_appName, GetDicNames(), m_admin, m_switches));
}

// ----------------------------------------------------------------- system tasks

void CDictServer::HandleSystem(CConnection* connection, const CRequest& request) {
  {
    const std::shared_lock<CRequestLock> lock(m_lock);
    if (!IsAdmin(connection)) return;
  }
  // Each task takes the exclusive lock itself where it touches shared state.
  CXmlDoc& doc = request.doc;
  const std::string& text = request.text;
  doc.ResetPos();
  if (!doc.FindElem("xml") || !doc.FindChildElem("command")) return;
  const std::string task = doc.GetChildAttrib("task");
  if (task == "userdic") {
    if (!SetUserDicEnabled(SwitchNumber(doc.GetChildAttrib("enable")))) SendSwitchNotStored(connection, task);
  } else if (task == "macros") {
    if (!SetMacrosEnabled(SwitchNumber(doc.GetChildAttrib("enable")))) SendSwitchNotStored(connection, task);
  } else if (task == "book") {
    if (!SetBookEnabled(SwitchNumber(doc.GetChildAttrib("enable")))) SendSwitchNotStored(connection, task);
  } else if (task == "buildwebofficesetup") {
    // The console shows the reason of a failure.
    std::string reason;
    const bool ok = BuildWebOfficeSetup(HexDecode(doc.GetChildAttrib("server")), &reason);
    SendConfirmation(connection, text, ok, -1, ok ? std::string() : reason);
  } else if (task == "restartserver") {
    if (m_restartRequest) m_restartRequest();
  } else if (task == "importuserwords") {
    HandleImportUserWords(connection, text);
  }
}

void CDictServer::HandleImportUserWords(CConnection* connection, const std::string& text) {
  constexpr std::string_view kStart = "\"importuserwords\">";
  const std::size_t start = text.find(kStart);
  const std::size_t end = text.find("</command>");
  if (start == std::string::npos || end == std::string::npos || start > end) return;
  const std::size_t from = start + kStart.size();
  if (from > end) return;
  const std::string document =
      "<xml><command type=\"changeuserwords\">" + text.substr(from, end - from) + "</command></xml>";
  // Without a DE engine nothing was imported: that is no success. A failure
  // carries the engine's reason (a store that cannot be read says so).
  auto confirm = [](const std::string& session, const std::string& reply) {
    const bool ok = !reply.empty() && reply.find("errorno") == std::string::npos;
    std::string reason;
    CXmlDoc answer;
    if (!ok && answer.SetDoc(reply) && answer.FindElem("xml") && answer.FindChildElem("system")) {
      reason = answer.GetChildAttrib("error");
    }
    return BuildConfirmation(session, ok, -1, reason);
  };
  // As every change, on the change thread when the transport can wait for it.
  CConnection::DeferredReply later = connection->DeferReply();
  if (later && RunChange(text.size(), [this, document, session = SessionTextOf(text), later, confirm] {
        std::string confirmation;
        try {
          confirmation = confirm(session, ChangeUserWordsDirect(document));
        } catch (const std::exception&) {
          confirmation = BuildConfirmation(session, false, -1, std::string());  // out of memory: the import failed
        }
        later(confirmation);
      })) {
    return;
  }
  if (later) later(std::string());
  connection->Send(confirm(SessionTextOf(text), ChangeUserWordsDirect(document)));
}

bool CDictServer::RunChange(std::size_t bytes, std::function<void()> job) {
  return m_changes.Post(std::move(job), bytes >= kReadAsideBytes ? CWorkQueue::Size::kLarge : CWorkQueue::Size::kSmall);
}

std::string CDictServer::ChangeUserWordsDirect(const std::string& changeDocument) {
  // Without the lock, as every change (HandleEngineCommand).
  CDictionaryBase* engine = FindEngine("DE");
  if (!engine) return std::string();
  std::string reply;
  engine->ChangeUserWords(changeDocument, reply);
  return reply;
}

bool CDictServer::SetSwitch(std::uint32_t& kept, const char* valueName, const char* pushType,
                            std::uint32_t value) {
  CRegValue stored(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", valueName);
  const std::unique_lock<CRequestLock> lock(m_lock);
  // What the registry does not hold, the next start would undo without a word.
  if (!stored.WriteBinaryDWord(value)) return false;
  kept = value;
  SendToAll(BuildSwitchPush(pushType, value));
  return true;
}

bool CDictServer::SetUserDicEnabled(std::uint32_t value) {
  return SetSwitch(m_switches.userDic, "enableuserdic", "userdict", value);
}

bool CDictServer::SetMacrosEnabled(std::uint32_t value) {
  return SetSwitch(m_switches.macros, "enablemacros", "macros", value);
}

bool CDictServer::SetBookEnabled(std::uint32_t value) { return SetSwitch(m_switches.book, "enablebook", "book", value); }

void CDictServer::SendSwitchNotStored(CConnection* connection, const std::string& task) {
  std::string name = "W\xF6rterbuch-Programm|dictionary program|programme dictionnaire";
  if (task == "userdic") name = "Benutzerw\xF6rterbuch|user dictionary|dictionnaire personnel";
  if (task == "macros") name = "Makros|macros|macros";
  name = m_texts.SelectText(name);
  const std::string text = m_texts.SelectText(
      "Die Einstellung \x84" + name + "\x93 konnte nicht gespeichert werden, die Registrierung ist nicht "
      "beschreibbar. Sie bleibt, wie sie war.|The setting \"" + name + "\" could not be stored: the registry "
      "cannot be written. It stays as it was.|Le param\xE8tre \xAB " + name + " \xBB n'a pas pu \xEAtre "
      "enregistr\xE9 : le registre n'est pas accessible en \xE9" "criture. Il reste inchang\xE9.");
  const std::shared_lock<CRequestLock> lock(m_lock);
  connection->Send(BuildErrorNotice(text));
}

void CDictServer::SendToAll(const std::string& message) {
  // Under the caller's lock no connection can close meanwhile (OnClose takes
  // it exclusively); a send that fails closes its connection later, never now.
  for (CConnection* connection : m_clients) connection->Send(message);
  for (CConnection* connection : m_admins) connection->Send(message);
}

void CDictServer::SendUserDicState(CConnection* connection) {
  const std::shared_lock<CRequestLock> lock(m_lock);
  connection->Send(BuildSwitchPush("userdict", m_switches.userDic));
}

void CDictServer::SendMacrosState(CConnection* connection) {
  const std::shared_lock<CRequestLock> lock(m_lock);
  connection->Send(BuildSwitchPush("macros", m_switches.macros));
}

void CDictServer::SendBookState(CConnection* connection) {
  const std::shared_lock<CRequestLock> lock(m_lock);
  connection->Send(BuildSwitchPush("book", m_switches.book));
}

void CDictServer::SendConfirmation(CConnection* connection, const std::string& request, bool success,
                                   int errorNo, const std::string& errorText) {
  connection->Send(BuildConfirmation(SessionTextOf(request), success, errorNo, errorText));
}

void CDictServer::BroadcastShutdown() {
  const std::shared_lock<CRequestLock> lock(m_lock);
  SendToAll(BuildShutdownNotice());
}

void CDictServer::BroadcastError(const std::string& text) {
  const std::string notice = BuildErrorNotice(text);
  const std::shared_lock<CRequestLock> lock(m_lock);
  for (CConnection* connection : m_admins) connection->Send(notice);
}

void CDictServer::LoadSysAdminInfo() {
  const std::unique_lock<CRequestLock> lock(m_lock);
  CRegValue info(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "UserInfo\\", "");
  m_admin.name = info.ReadString("", "UserInfo\\", "saname");
  m_admin.email = info.ReadString("", "UserInfo\\", "saemail");
  m_admin.phone = info.ReadString("", "UserInfo\\", "saphone");
}

std::string CDictServer::WebSetupTarget() {
  return std::string("Web/downloads/") + platform::ProgramFileName("ClientDeploy.exe");
}

bool CDictServer::BuildWebOfficeSetup(const std::string& serverText, std::string* reason) {
  std::string server = serverText;
  if (server.empty() && m_transport) {
    CXmlDoc config;
    config.SetDoc(m_transport->GetConfig());
    if (config.FindElem("xml") && config.FindChildElem("connection") && config.IntoElem() &&
        config.FindChildElem("type")) {
      const std::string configured = config.GetChildAttrib("server");
      if (!configured.empty()) server = configured + "/Kelmorad2012";
    }
  }
  const std::string problem = WebOfficeSetupAddressProblem(server);
  if (!problem.empty()) {
    if (reason) *reason = problem;
    return false;
  }

  CRegValue base(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "", "RootDir");
  const std::string rootDir = base.ReadString("", "", "RootDir");
  if (rootDir.empty()) {
    if (reason) *reason = kNoRootDirText;
    return false;
  }
  std::string target = rootDir;
  if (target.back() != '\\' && target.back() != '/') target += '/';
  target += WebSetupTarget();

  return WriteWebOfficeSetup(server, target, reason);
}
