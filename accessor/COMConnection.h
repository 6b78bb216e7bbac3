#pragma once
// CCOMConnection: the one creatable object of the accessor, reached by
// programs, macros and web pages through ICOMConnection (the members below,
// in slot order, reached by DISPID or by name through the member table that
// the constructor fills). Each caller makes its own object.
//
// Requests are asynchronous: Login, Search, SearchMW, UserWords and
// UserChanges hand a command document to the backend chosen at Login (the
// engine in this process for the workstation edition, DictHost otherwise)
// and return at once with an error text (empty when sent); the caller polls
// the matching ...Finished property. Errors that arrive in replies are
// queued and drained with HasErrors, GetLastError and RemoveLastError.
//
// Web callers (Login with "WEB") keep sessions in the process-wide session
// table (SessionMap.h) and get their results as JavaScript array texts; every
// error text reaches them as "ERROR_" and its number.
//
// All members run on the accessor's one thread; the object is not to be
// shared between threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "accessor/Backend.h"
#include "accessor/InstallationInfo.h"
#include "accessor/RequestStates.h"
#include "accessor/ServerFeatures.h"
#include "accessor/StringSplitter.h"
#include "engine/SetCodeTables.h"
#include "foundation/HexCodec.h"
#include "platform/automation/DispatchTable.h"

class QTimer;

// Error numbers this object produces.
inline constexpr int kErrorNoConnection = 2;
inline constexpr int kErrorNoConfiguration = 4;
inline constexpr int kErrorSessionInvalid = 769;
inline constexpr int kErrorSearchSessionInvalid = 770;
inline constexpr int kErrorNoSession = 771;
inline constexpr int kErrorNoContentKey = 772;

class CCOMConnection : public platform::CDispatchObject, public CResultSink, public CStringSplitter {
 public:
  // Idle web sessions older than this many seconds are removed.
  static constexpr std::int64_t kSessionTimeout = 75;
  // The most errors the queue keeps; later ones are dropped.
  static constexpr std::size_t kMaxQueuedErrors = 1000;
  // The longest Sleep one call may ask for, in milliseconds.
  static constexpr std::uint32_t kMaxSleepMs = 60000;

  // Reads "KelmoradAccessor.xml" from `programFolder` (empty: the folder of
  // the running program) to learn the edition, reads the administrator
  // contact and the root folder, and fills the member table.
  explicit CCOMConnection(std::filesystem::path programFolder = {});
  // Frees the backend; the last object of the process empties the session table.
  ~CCOMConnection() override;
  CCOMConnection(const CCOMConnection&) = delete;
  CCOMConnection& operator=(const CCOMConnection&) = delete;

  // Living objects of the process.
  static int ObjectCount();
  // Writes (`reg`) or removes the class's registry entries, with
  // `modulePath` as its local server. False with the reason in `error`.
  static bool UpdateRegistry(bool reg, const std::string& modulePath, std::string& error);

  // ---- ICOMConnection (every text is Windows-1252) ----
  std::string Login(const std::string& app);
  std::string Logout();
  std::string Action(const std::string& xmlCommand);
  std::int32_t ResultsAvailable() const { return 0; }
  std::string GetLastResult() { return std::string(); }
  std::string RemoveLastResult() { return std::string(); }
  std::int32_t LoginFinished() const { return m_requests.Finished(CRequestStates::Kind::kLogin); }
  // The oldest queued error text; empty when none is queued.
  std::string GetLastError() const;
  void RemoveLastError();
  std::int32_t HasErrors() const { return static_cast<std::int32_t>(m_errors.size()); }
  std::string Search(const std::string& language, const std::string& searchWord, const std::string& likePattern,
                     const std::string& direction, const std::string& startId, const std::string& userStartId,
                     std::int32_t results);
  std::int32_t SearchFinished() const { return m_requests.Finished(CRequestStates::Kind::kSearch); }
  // "" or "book": the stored reply; "macro": the macro document; "web": the
  // JavaScript form; any other format (letter case counts): empty. A macro
  // or web result of dictionary entries without a readable key file is the
  // error kErrorNoContentKey instead.
  std::string GetSearchResult(const std::string& format);
  std::int32_t IsConnected() const { return m_connected != 0 && m_backend ? 1 : 0; }
  std::string AppName() { return m_info.AppName(); }
  std::string UserWords(const std::string& language);
  std::int32_t UserWordsFinished() const { return m_requests.Finished(CRequestStates::Kind::kUserWords); }
  std::string GetUserWords();
  std::string UserChanges(const std::string& changes);
  std::int32_t UserChangesFinished() const { return m_requests.Finished(CRequestStates::Kind::kUserChanges); }
  std::int32_t UserDicEnabled() const { return m_features.UserDicEnabled(); }
  std::int32_t MacrosEnabled() const { return m_features.MacrosEnabled(); }
  std::int32_t BookEnabled() const { return m_features.BookEnabled(); }
  std::string AppType() const { return m_edition; }
  std::string GetSAName() { return m_info.GetContact(CInstallationInfo::Contact::kName); }
  std::string GetSAPhone() { return m_info.GetContact(CInstallationInfo::Contact::kPhone); }
  std::string GetSAEmail() { return m_info.GetContact(CInstallationInfo::Contact::kEmail); }
  void PutSAName(const std::string& value) { m_info.PutContact(CInstallationInfo::Contact::kName, value); }
  void PutSAPhone(const std::string& value) { m_info.PutContact(CInstallationInfo::Contact::kPhone, value); }
  void PutSAEmail(const std::string& value) { m_info.PutContact(CInstallationInfo::Contact::kEmail, value); }
  std::string RootDir() const { return m_rootFolder; }
  std::string HelpFile() const { return m_rootFolder + "Help\\Client\\Index.htm"; }
  std::string BookPath() const { return m_rootFolder + "Client\\Kelmorad.exe"; }
  std::string GetSession(const std::string& user, const std::string& data);
  std::string SetSession(const std::string& session);
  std::string UpdateSession(const std::string& session);
  std::string KillSession(const std::string& session);
  std::string GetSessionData(const std::string& session);
  std::string GetSessionUser(const std::string& session);
  std::string GetUserSessions(const std::string& user);
  std::string SetSearchSession(const std::string& searchSession);
  std::int32_t GetUserSessionCount(const std::string& user);
  std::string SetUsedDics(std::int32_t usedDics);
  std::string DicName() { return m_info.DicName(); }
  std::string SetSessionUser(const std::string& session, const std::string& user);
  std::string SetSessionData(const std::string& session, const std::string& data);
  std::string SearchMW(const std::string& language, const std::string& searchWord, const std::string& likePattern,
                       const std::string& direction, const std::string& startId, const std::string& userStartId,
                       std::int32_t results);
  // Waits `milliseconds` (at most kMaxSleepMs). Called through an automation
  // server, only this caller waits: the reply is deferred to a timer and the
  // server serves the other objects meanwhile; a caller that leaves releases
  // the object and with it the timer. Called directly, it returns after the
  // time, the event loop going on meanwhile (network replies still come in).
  void Sleep(std::uint32_t milliseconds);
  std::int32_t LastSearchResultCount() const { return m_lastResultCount; }

  // ---- the object's own operations ----
  // The configuration file's lines, trimmed and joined; empty when unreadable.
  std::string ReadConfigFile(const std::filesystem::path& file) const;
  // The content key the entry texts of the replies are enciphered with;
  // empty when no key file can be read, with the one to name to the user
  // in `unreadable` (when given).
  std::string GetResultKey(std::string* unreadable = nullptr) const;
  // True when the search reply holds entries of the dictionaries and no key
  // to decode them: `error` is then the error (kErrorNoContentKey) that
  // names the key file and what to do, in the caller's form.
  bool NoKeyForReply(std::string& error) const;
  // The error document "<xml><error>T|T</error><errorno>N</errorno></xml>"
  // (a text holding "<xml>" stays as it is); "ERROR_N" for web callers.
  std::string FormatErrorXml(int code, const std::string& text) const;
  void AddError(int code, const std::string& text);
  void LoadSessionsIfEmpty();
  void LoadSessions();  // with the session lock held
  void SaveSessions();  // with the session lock held
  static void ClearSessions();
  void PurgeExpiredSessions();
  // The <language> and <userword> items of a web caller's change records.
  std::string ActionsToXml(const std::string& changes);
  std::string UserWordsToJs();
  std::string SearchResultToJs();
  std::string SearchResultToMacro();
  // Makes `text` fit a single-quoted JavaScript text in a web page and
  // rewrites its display markers into the digit-marked forms.
  static void ConvertMarkersForWeb(std::string& text);
  // A new 32-character session id from the system's random source; false
  // when none can be had.
  static bool MakeSessionId(std::string& id);

  void OnResultAvailable() override;

  // Replaces the backend (tests put in one of their own).
  void AttachBackend(std::unique_ptr<CBackend> backend) { m_backend = std::move(backend); }
  bool IsWebCaller() const { return m_callerApp == "WEB"; }
  const std::string& GetCurrentSession() const { return m_currentSession; }
  const std::string& GetCurrentSearchNumber() const { return m_currentSearchNumber; }
  const std::string& GetProgramFolder() const { return m_programFolder; }

 private:
  struct DecodedResult;
  // The member table: the requests and their results, the properties, the
  // web sessions.
  void FillMembers();
  void FillRequestMembers();
  void FillPropertyMembers();
  void FillSessionMembers();
  std::string SendSearch(const std::string& document);
  std::string SessionInvalidText() const;
  // Takes the application name from the child `appElement` and the
  // dictionary name from "dicname" of the current element, and keeps each
  // found in the client's registry values.
  void TakeNames(class CXmlDoc& doc, const char* appElement);
  void HandleSystem(const std::string& type, class CXmlDoc& doc);
  void OnConnectionLost();
  bool DecodeResult(const std::string& language, DecodedResult& result) const;

  std::unique_ptr<CBackend> m_backend;
  std::unique_ptr<QTimer> m_sleepTimer;  // ends a deferred Sleep
  std::string m_programFolder;  // with a trailing "/"
  CHexCodec m_hexCodec;
  CRequestStates m_requests;
  std::int32_t m_connected = 0;
  std::string m_edition;
  CInstallationInfo m_info;
  std::string m_rootFolder;
  CServerFeatures m_features;
  std::string m_searchReply;
  std::int32_t m_lastResultCount = 0;
  std::string m_userWordsReply;
  CSetCodeTables m_codeTables;  // empty: the accessor loads no tables
  std::string m_callerApp;
  std::int32_t m_usedDics = 3;
  std::vector<std::string> m_errors;
  std::string m_currentSession;
  std::string m_currentSearchNumber;
};
