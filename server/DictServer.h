#pragma once
// CDictServer: the network dictionary server proper. It builds one dictionary
// engine per configured language and one user-dictionary store shared by them
// from the server configuration (DictHost.xml), listens on the configured port
// and answers every message that arrives (login, the four engine commands,
// syslogin and the administrator's system tasks).
//
// The transport (CServerTransport) runs several event loops, one thread
// each; the handlers run on the loop that owns the connection. Searches,
// multi-word searches and reads of user words run side by side under the
// shared lock; logins, logouts, switches and system tasks take it
// exclusively. Changes of user words (and imports) run beside the searches,
// one after the other on the change thread (a small change ahead of the
// large ones waiting): the user-dictionary store makes one change at a time
// and keeps its readers waiting only while a change is put in place. Every
// other request, however large, is served on its loop. Once per loop round, before the round's
// requests, the engines are asked whether what they depend on changed on
// disk, and bring it in under the exclusive lock when it did. Messages and
// their replies are specified in ServerProtocol.h;
// the sound forms this server keeps:
//   - syslogin is accepted only from a peer on this machine that brings the
//     administration token (AdminToken.h) in its attribute "token", and
//     system tasks only on a connection that did syslogin; any other
//     syslogin gets no answer at all;
//   - engine commands are served only on a connection that did login (or
//     syslogin); before that a connection may send small messages only, of
//     which only the start tag of a login or syslogin command is read: any
//     other command closes the connection;
//   - a message with more tags than its kind of request holds is not read
//     (no answer);
//   - a connection is listed at most once per list, however often it logs in;
//   - changeuserwords while the user dictionary is switched off gets the -3
//     reply, as getuserwords does;
//   - switches travel as 0 or 1.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/DictionaryBase.h"
#include "engine/UserDicFormat.h"
#include "foundation/CommObserver.h"
#include "foundation/LanguageSupport.h"
#include "server/RequestLock.h"
#include "server/ServerProtocol.h"
#include "foundation/serveradmin/WebOfficeSetup.h"
#include "server/WorkQueue.h"

class CXmlDoc;

class CServerTransport;
class CUserDicStore;

// The registry home of the server program (HKLM and HKCU).
inline constexpr const char* kServerRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\";

class CDictServer : public CCommObserver {
 public:
  // Error codes of Configure.
  static constexpr std::uint32_t kErrorLanguageTwice = 0x202;
  static constexpr std::uint32_t kErrorLanguageInit = 0x203;
  static constexpr std::uint32_t kErrorUserDicInit = 0x204;
  static constexpr std::uint32_t kErrorConfigCorrupt = 0x205;
  static constexpr std::uint32_t kErrorListen = 0x207;

  // Changes of user words at least this long are read on the change thread
  // too, and wait there behind the smaller ones.
  static constexpr std::size_t kReadAsideBytes = std::size_t{256} << 10;

  // The elements a message may hold: a few dozen in any request but a
  // change of user words, which holds at most the items the engine takes in
  // one command (an item is at most 7 elements); more is no request of a
  // peer, and its parse ends at the one too many, so that a message of
  // millions of empty elements costs the parse of a request's worth.
  static constexpr std::size_t kMaxRequestElements = 1024;
  static constexpr std::size_t kMaxChangeElements =
      8 * userdic_format::Bounds{}.maxItemsPerCommand + kMaxRequestElements;
  // An element takes four bytes at least ("<a/>"), so only a message this
  // long may hold more elements than a request other than a change: only
  // its command's start tag is read first, to tell a change. Any shorter
  // one is parsed once, as it is.
  static constexpr std::size_t kHeadAsideBytes = 4 * kMaxRequestElements;

  // What a connection may send before it logged in, in all: only login and
  // syslogin are served then, each well below 1 KiB. Kept small, what a
  // crowd of such peers can make the server read and hold stays small too
  // (the transport reads no more from one, and bounds their number and what
  // they hold together).
  static constexpr std::size_t kMaxMessageBeforeLogin = std::size_t{4} << 10;
  // After login: the largest message a client sends is a batch of at most
  // 1000 user words to import (typically well below 1 MiB); 16 KiB per
  // item leaves ample margin. After syslogin the administrator limit of the
  // transports applies (whole old user dictionaries in one import).
  static constexpr std::size_t kMaxClientMessage = std::size_t{16} << 20;

  // The 102-character slot of the carried quick-search installer, its
  // resource number, and where it is written below the installation root.
  static constexpr const char* kWebSetupSlot = kWebOfficeSetupSlot;
  static constexpr int kWebSetupResource = kWebOfficeSetupResource;
  // The download's Windows name is "ClientDeploy.exe"; it is written under
  // the program's name here ("Web/downloads/ClientDeploy").
  static std::string WebSetupTarget();

  // Makes an engine for a language id; tests put in their own.
  using EngineFactory = std::function<std::unique_ptr<CDictionaryBase>(const std::string& languageId)>;

  // Empty lists and maps; reads the three switches from the registry
  // (HKLM base + "Settings\", default 1).
  CDictServer();
  // Closes the listening socket and every connection without notifications,
  // then frees the engines and the store.
  ~CDictServer() override;
  CDictServer(const CDictServer&) = delete;
  CDictServer& operator=(const CDictServer&) = delete;

  // Transport notifications.
  void OnClose(CConnection* connection) override;
  // The dispatcher: parses the message and runs the handler of its command.
  void OnMessage(CConnection* connection, const std::string& text) override;
  // The same; a large message is read on the change thread.
  void OnMessageToKeep(CConnection* connection, std::string&& text) override;

  // Sets the server up from the configuration text: the store from <userdic>,
  // one engine per <language>, the names from <server>, the administrator
  // contact from the registry, then listens as <connection> says. False (with
  // the reasons in the error list) when any part failed; a failure to listen
  // counts. Without an <xml> root nothing else happens.
  virtual bool Configure(const std::string& configuration);

  virtual std::string GetFullAppName() const { return m_fullAppName; }
  virtual std::string GetAppName() const { return m_appName; }

  // The switches: each setter stores the number in the registry (4-byte
  // REG_BINARY), keeps it and pushes the new state to every client and then
  // every administration connection. When the registry cannot be written
  // the switch stays as it was, nothing is pushed and the result is false
  // (a switch the next start would forget is no switch made).
  virtual bool SetUserDicEnabled(std::uint32_t value);
  virtual std::uint32_t IsUserDicEnabled() const { return m_switches.userDic; }
  virtual bool SetMacrosEnabled(std::uint32_t value);
  virtual std::uint32_t IsMacrosEnabled() const { return m_switches.macros; }
  virtual bool SetBookEnabled(std::uint32_t value);
  virtual std::uint32_t IsBookEnabled() const { return m_switches.book; }

  // Sends the hex-coded `text` as error notice to every administration connection.
  virtual void BroadcastError(const std::string& text);
  // Reads the administrator's name, e-mail and telephone (HKLM base + "UserInfo\").
  virtual void LoadSysAdminInfo();
  // Runs a change document on the DE engine and returns its reply; empty when
  // there is no DE engine.
  virtual std::string ChangeUserWordsDirect(const std::string& changeDocument);
  // Number of session identifiers with open client connections.
  virtual int GetSessionCount() const;
  // Sends the shutdown notice to every client, then every administration connection.
  virtual void BroadcastShutdown();
  // Writes the carried quick-search installer to RootDir + WebSetupTarget() with
  // `serverText` in its slot (blank-padded). An empty text takes the configured
  // server + "/Kelmorad2012". False when the text is no address the slot takes
  // (WebOfficeSetupAddressProblem), when RootDir is not set, or the file
  // cannot be written (an existing file then stays as it was); the reason
  // (German|English|French) then goes to `*reason` when given.
  virtual bool BuildWebOfficeSetup(const std::string& serverText, std::string* reason = nullptr);

  // A message as the dispatcher parsed it: the whole text and its document,
  // whose root is "xml" and whose current child is the command. Both belong
  // to the dispatcher and live while the handler runs.
  struct CRequest {
    const std::string& text;
    CXmlDoc& doc;
  };
  // Command handlers (connection, the parsed request).
  virtual void HandleSearch(CConnection* connection, const CRequest& request);
  virtual void HandleSearchMW(CConnection* connection, const CRequest& request);
  virtual void HandleGetUserWords(CConnection* connection, const CRequest& request);
  virtual void HandleChangeUserWords(CConnection* connection, const CRequest& request);
  // `token`: the administration token the syslogin brought (empty without
  // one); the handler answers only when it matches the server's.
  virtual void HandleSysLogin(CConnection* connection, const std::string& token);
  virtual void HandleSystem(CConnection* connection, const CRequest& request);

  // One switch push to one connection.
  virtual void SendUserDicState(CConnection* connection);
  virtual void SendMacrosState(CConnection* connection);
  virtual void SendBookState(CConnection* connection);
  // The confirmation of a numbered task, echoing the request's number.
  virtual void SendConfirmation(CConnection* connection, const std::string& request, bool success, int errorNo,
                                const std::string& errorText);

  // What the restartserver task calls (the owner posts itself the restart);
  // without one the task does nothing.
  void SetRestartRequest(std::function<void()> request) { m_restartRequest = std::move(request); }
  // The administration token every syslogin must carry; without one (the
  // default) no syslogin is answered.
  void SetAdminToken(std::string token) { m_adminToken = std::move(token); }
  // Replaces how engines are made (before Configure).
  void SetEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }

  // What went wrong at Configure without keeping the server from serving
  // (a user dictionary whose file could not be loaded), as texts of three
  // languages, "|"-separated; for the event log.
  const std::vector<std::string>& GetStartProblems() const { return m_startProblems; }

  // The port listened on (0 when not listening).
  int GetListenPort() const;
  // Bytes queued for peers that have not gone out yet.
  std::size_t GetUnsentBytes() const;
  // Copies of the listed connections (tests look at them).
  std::vector<CConnection*> GetClientConnections() const;
  std::vector<CConnection*> GetAdminConnections() const;
  // The transport (null before Configure).
  CServerTransport* GetTransport() const { return m_transport.get(); }
  // Asks every engine whether what it depends on changed and, when one did,
  // brings the change in under the exclusive lock. The loops call it once
  // per round; requests dispatched from elsewhere call it first.
  void PollEngineChanges();
  // Open client connections of a session identifier (0 when none).
  int GetSessionConnections(const std::string& session) const;
  // "DE name|EN name", "DE name|" or empty.
  std::string GetDicNames() const;

 private:
  enum class EngineCommand { Search, SearchMW, GetUserWords, ChangeUserWords };

  // Serves a message of a peer that has not logged in (true), whose
  // command's start tag alone is read; false once it did.
  bool ServeBeforeLogin(CConnection* connection, const std::string& text);
  // Parses the message and runs the handler of its command; `change`: the
  // message is a change of user words longer than kHeadAsideBytes (it may
  // hold more elements); `readAside`: on the change thread, where only
  // changes are served.
  void Dispatch(CConnection* connection, const std::string& text, bool change, bool readAside);

  void HandleLogin(CConnection* connection, const std::string& session);
  void HandleEngineCommand(CConnection* connection, const CRequest& request, EngineCommand command);
  // Sends the reply of an engine command that runs under the shared lock
  // (search, searchmw, getuserwords).
  void AnswerEngineRead(CConnection* connection, CDictionaryBase& engine, const CRequest& request,
                        EngineCommand command);
  // Runs a changeuserwords on the change thread when the transport can wait
  // for its reply, else here; called without the lock.
  void RunUserWordsChange(CConnection* connection, CDictionaryBase& engine, const std::string& text);
  void HandleImportUserWords(CConnection* connection, const std::string& text);
  // Queues a change (or an import) of a message of `bytes` for the change
  // thread; false when it cannot run there (the server is being taken down).
  bool RunChange(std::size_t bytes, std::function<void()> job);
  bool SetSwitch(std::uint32_t& kept, const char* valueName, const char* pushType, std::uint32_t value);
  // Tells the administrator on `connection` that the switch task `task`
  // could not be stored.
  void SendSwitchNotStored(CConnection* connection, const std::string& task);
  // Callers hold the lock (shared or exclusive).
  void SendToAll(const std::string& message);
  void AddSession(const std::string& session);
  void RemoveSession(const std::string& session);
  // Whether the peer logged in (as a client, as an administrator): marks on
  // the connection, set and cleared with the lists below.
  static constexpr unsigned kClientMark = 1;
  static constexpr unsigned kAdminMark = 2;
  bool IsClient(const CConnection* connection) const;
  bool IsAdmin(const CConnection* connection) const;
  CDictionaryBase* FindEngine(const std::string& languageId) const;
  std::unique_ptr<CDictionaryBase> MakeEngine(const std::string& languageId) const;

  std::unique_ptr<CServerTransport> m_transport;
  std::vector<CConnection*> m_clients;             // not owned
  std::map<std::string, std::int32_t> m_sessions;  // session id -> open client connections
  std::vector<CConnection*> m_admins;              // not owned
  std::map<std::string, std::unique_ptr<CDictionaryBase>> m_languages;
  std::unique_ptr<CUserDicStore> m_userDicStore;
  std::string m_appName;
  std::string m_fullAppName;
  CSysAdminInfo m_admin;
  // The language of the texts this server sends in error notices: that of
  // the program's user interface (HKCU base + "Settings\language", "DE"
  // when none is stored), as the event log's.
  struct CServerTexts : CLanguageSupport {
    CServerTexts();
  } m_texts;
  CFeatureSwitches m_switches;
  // Guards the lists, the sessions, the switches and the engines' state;
  // a waiting writer goes ahead of new readers.
  mutable CRequestLock m_lock;
  std::function<void()> m_restartRequest;
  EngineFactory m_engineFactory;
  std::string m_adminToken;
  std::vector<std::string> m_startProblems;
  // Where changes of user words run, one after the other, beside the loops.
  CWorkQueue m_changes;
};
