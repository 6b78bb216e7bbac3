// The session members of CCOMConnection: the process-wide table of web
// sessions, its file, expiry and the search-number window.
#include <cstdint>
#include <ctime>

#include "accessor/COMConnection.h"
#include "accessor/SessionMap.h"
#include "foundation/RegValue.h"
#include "foundation/TextHelpers.h"

namespace {

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// How many consecutive search numbers are acceptable at a time. The configured value can only
// widen the window: 3 still gives 7, while 20 gives 20.
std::int64_t SearchWindow() {
  CRegValue value(HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\", CRegValue::KEY_ALL_ACCESS,
                  "Server\\", "userretry");
  const std::uint32_t configured = value.ReadDWord(0);
  return configured > 7 ? configured : 7;
}

}  // namespace

void CCOMConnection::ClearSessions() { CSessionMap::Instance().Clear(); }

// Takes no lock: LoadSessionsIfEmpty already holds it, and a std::mutex must not be locked twice
// by one thread.
void CCOMConnection::LoadSessions() {
  ClearSessions();
  LoadSessionFile(SessionFilePath(), CSessionMap::Instance());
}

// The caller holds the table's lock, since formatting walks every record.
void CCOMConnection::SaveSessions() { SaveSessionFile(SessionFilePath(), CSessionMap::Instance()); }

// Locks and unlocks by itself, so the members below call it before they take their own guard;
// calling it under that guard would deadlock. No flag records an earlier load, so an empty table
// is read from the file again at the next call.
void CCOMConnection::LoadSessionsIfEmpty() {
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  if (CSessionMap::Instance().IsEmpty()) LoadSessions();
}

// Also locks by itself. The file is rewritten only if at least one session was removed.
void CCOMConnection::PurgeExpiredSessions() {
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  if (CSessionMap::Instance().PurgeOlderThan(Now(), kSessionTimeout) > 0) SaveSessions();
}

std::string CCOMConnection::GetSession(const std::string& user, const std::string& data) {
  LoadSessionsIfEmpty();
  PurgeExpiredSessions();
  std::string id;
  // Done before the table is touched, so a failure leaves table and file as they were and the
  // caller gets an empty text.
  if (!MakeSessionId(id)) return std::string();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  CSessionRecord record;
  record.m_user = user;
  record.m_data = data;
  record.m_lastAccess = Now();
  CSessionMap::Instance().Set(id, std::move(record));
  SaveSessions();
  return id;
}

// Selects the session for this object only; the shared record and its last access stay unchanged.
// An unknown id also drops the earlier selection, so a following SetSearchSession is refused
// instead of running on the old session.
std::string CCOMConnection::SetSession(const std::string& session) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  if (CSessionMap::Instance().Find(session) != nullptr) {
    m_currentSession = session;
    return std::string();
  }
  m_currentSession.clear();
  return SessionInvalidText();
}

// Restarts the idle time that PurgeExpiredSessions measures. Reading or changing a session's user
// or data does not.
std::string CCOMConnection::UpdateSession(const std::string& session) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  CSessionRecord* record = CSessionMap::Instance().Find(session);
  if (record == nullptr) return SessionInvalidText();
  record->m_lastAccess = Now();
  SaveSessions();
  return std::string();
}

// An object that had selected this session keeps its id; SetSearchSession looks the id up again
// and then answers that the session is invalid.
std::string CCOMConnection::KillSession(const std::string& session) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  if (!CSessionMap::Instance().Remove(session)) return SessionInvalidText();
  SaveSessions();
  return std::string();
}

// The text is copied into the return value before the guard is released, so another thread cannot
// change it during the copy.
std::string CCOMConnection::GetSessionData(const std::string& session) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  const CSessionRecord* record = CSessionMap::Instance().Find(session);
  return record == nullptr ? SessionInvalidText() : record->m_data;
}

std::string CCOMConnection::GetSessionUser(const std::string& session) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  const CSessionRecord* record = CSessionMap::Instance().Find(session);
  return record == nullptr ? SessionInvalidText() : record->m_user;
}

std::string CCOMConnection::SetSessionUser(const std::string& session, const std::string& user) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  CSessionRecord* record = CSessionMap::Instance().Find(session);
  if (record == nullptr) return SessionInvalidText();
  record->m_user = user;
  SaveSessions();
  return std::string();
}

std::string CCOMConnection::SetSessionData(const std::string& session, const std::string& data) {
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  CSessionRecord* record = CSessionMap::Instance().Find(session);
  if (record == nullptr) return SessionInvalidText();
  record->m_data = data;
  SaveSessions();
  return std::string();
}

// One line per session, in the order of the ids because the table is a sorted map. An empty user
// selects every session.
std::string CCOMConnection::GetUserSessions(const std::string& user) {
  LoadSessionsIfEmpty();
  PurgeExpiredSessions();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  std::string lines;
  for (const auto& [id, record] : CSessionMap::Instance().Sessions()) {
    if (!user.empty() && record.m_user != user) continue;
    lines += id + "|" + record.m_user + "|" + record.m_data + "\r\n";
  }
  return lines;
}

// Uses the same filter as GetUserSessions, so an empty user counts all sessions.
std::int32_t CCOMConnection::GetUserSessionCount(const std::string& user) {
  LoadSessionsIfEmpty();
  PurgeExpiredSessions();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  std::int32_t count = 0;
  for (const auto& [id, record] : CSessionMap::Instance().Sessions()) {
    (void)id;
    if (user.empty() || record.m_user == user) ++count;
  }
  return count;
}

// Accepts a search number if it lies in the window that starts at the session's next number. With
// next number 5 and window 7, the numbers 5 to 11 pass; taking 9 moves the next number to 10, so 5
// to 9 are refused from then on.
std::string CCOMConnection::SetSearchSession(const std::string& searchSession) {
  const std::int64_t window = SearchWindow();
  if (m_currentSession.empty()) {
    return FormatErrorXml(kErrorNoSession, "Keine Session \xFC" "bergeben!|No session given!|Aucune session donn\xE9" "e!");
  }
  LoadSessionsIfEmpty();
  std::lock_guard<std::mutex> guard(CSessionMap::Lock());
  // Looked up again because the session may have been killed or purged, through this or another
  // object, since it was selected.
  CSessionRecord* record = CSessionMap::Instance().Find(m_currentSession);
  if (record == nullptr) return SessionInvalidText();
  // The leading digits, held far above any window so that large numbers cannot wrap.
  const std::int64_t k = LeadingNumber(searchSession, std::int64_t{1} << 40);
  const std::int64_t c = record->m_nextSearchNumber;
  // Numbers are taken in 64 bits; one whose successor no longer fits the
  // stored 32-bit number is refused.
  if (k < c || k >= c + window || k >= INT32_MAX) {
    return FormatErrorXml(kErrorSearchSessionInvalid,
                          "Die \xFC" "bergebene Such-Session ist ung\xFCltig!|Searchsession invalid!|Session de recherche "
                          "invalide!");
  }
  // Moving past the accepted number makes it usable once. The check above keeps k below INT32_MAX,
  // so k + 1 fits the 32-bit field.
  record->m_nextSearchNumber = static_cast<std::int32_t>(k + 1);
  // Kept as the text the caller gave, not as the parsed number. SearchResultToJs needs it set and
  // clears it after one result.
  m_currentSearchNumber = searchSession;
  SaveSessions();
  return std::string();
}
