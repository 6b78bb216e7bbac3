#pragma once
// The process-wide session table of web callers and its file UserDict.ses.
//
// File: text lines ended by CR LF, five per session, no separators:
//   session id / user / data / next search number ("%ld") / last access
//   (seconds since 1970-01-01 UTC, "%ld").
// A user or data text holding CR, LF or NUL, or starting with the byte 0x01,
// is written as 0x01 followed by its HexEncode, so every record keeps its
// five lines; all other texts stand as they are. A last line without its
// line end (a torn write) is not read, and a group cut short is dropped.
//
// The file belongs to the user: it lies in his data folder, is written with
// mode 0600 to a temporary file that is renamed over the old one, under a
// lock on its companion lock file, so a crash never leaves it half-written.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

struct CSessionRecord {
  std::string m_user;
  std::string m_data;
  std::int32_t m_nextSearchNumber = 0;  // the lowest number SetSearchSession accepts
  std::int64_t m_lastAccess = 0;        // seconds since 1970-01-01 UTC
};

class CSessionMap {
 public:
  // The table every COMConnection object of the process shares, and the
  // lock that guards it (taken once per member call).
  static CSessionMap& Instance();
  static std::mutex& Lock();

  // The record of `id` (compared exactly), or null.
  CSessionRecord* Find(const std::string& id);
  void Set(const std::string& id, CSessionRecord record) { m_sessions[id] = std::move(record); }
  bool Remove(const std::string& id) { return m_sessions.erase(id) > 0; }
  void Clear() { m_sessions.clear(); }
  bool IsEmpty() const { return m_sessions.empty(); }
  std::size_t Size() const { return m_sessions.size(); }
  const std::map<std::string, CSessionRecord>& Sessions() const { return m_sessions; }
  // Removes the sessions idle more than `maxIdle` seconds at `now`; the count removed.
  int PurgeOlderThan(std::int64_t now, std::int64_t maxIdle);

  // The file's bytes for the whole table.
  std::string Format() const;
  // Replaces the table by the sessions of the file's bytes.
  void Parse(std::string_view bytes);

 private:
  std::map<std::string, CSessionRecord> m_sessions;
};

// Where the session file lies: "UserDict.ses" in the user's data folder.
std::filesystem::path SessionFilePath();
// Reads the file into `map` (an empty table when it cannot be read).
void LoadSessionFile(const std::filesystem::path& file, CSessionMap& map);
// Writes the table; false (the old file kept) when it cannot be written.
bool SaveSessionFile(const std::filesystem::path& file, const CSessionMap& map);
