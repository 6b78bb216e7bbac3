/*
 * Keeps the sessions in memory and converts the table to and from the text of its file. Saving
 * runs Format, which encodes texts that would break the line structure, and replaces the file
 * atomically; loading hands the file's bytes to Parse, which undoes the encoding. Both hold the
 * file's lock while they touch it. The table's methods do not take the mutex of Lock themselves,
 * so callers hold it, also for as long as they use a record pointer from Find.
 */
#include "accessor/SessionMap.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "foundation/HexCodec.h"
#include "foundation/TextHelpers.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"
#include "platform/fs/WinPath.h"

namespace {

constexpr char kEncodedMark = '\x01';
constexpr std::chrono::milliseconds kFileLockWait{5000};

std::string EncodeText(const std::string& text) {
  // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
  // before the NUL. A text that already starts with the mark is encoded too, otherwise DecodeText
  // would take it for hex.
  const bool plain = text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos &&
                     (text.empty() || text.front() != kEncodedMark);
  return plain ? text : kEncodedMark + HexEncode(text);
}

std::string DecodeText(const std::string& text) {
  if (!text.empty() && text.front() == kEncodedMark) return HexDecode(std::string_view(text).substr(1));
  return text;
}

// A number of the file: its leading digits (after an optional minus), 0
// when none; one beyond its field's limit gives the limit, so a damaged line
// cannot wrap.
constexpr NumberRule kFileNumber{.sign = NumberRule::Sign::kMinus};

}  // namespace

CSessionMap& CSessionMap::Instance() {
  static CSessionMap map;
  return map;
}

std::mutex& CSessionMap::Lock() {
  static std::mutex lock;
  return lock;
}

// The pointer stays valid while other sessions are added or removed, but not after this one is
// erased or the table is cleared.
CSessionRecord* CSessionMap::Find(const std::string& id) {
  auto it = m_sessions.find(id);
  return it == m_sessions.end() ? nullptr : &it->second;
}

int CSessionMap::PurgeOlderThan(std::int64_t now, std::int64_t maxIdle) {
  int removed = 0;
  for (auto it = m_sessions.begin(); it != m_sessions.end();) {
    // Strictly more than the limit: with maxIdle 60, a session idle for 60 seconds stays and one
    // idle for 61 goes.
    if (now - it->second.m_lastAccess > maxIdle) {
      it = m_sessions.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

std::string CSessionMap::Format() const {
  std::string out;
  char number[32];
  for (const auto& [id, record] : m_sessions) {
    out += id + "\r\n";
    out += EncodeText(record.m_user) + "\r\n";
    out += EncodeText(record.m_data) + "\r\n";
    std::snprintf(number, sizeof number, "%ld\r\n", static_cast<long>(record.m_nextSearchNumber));
    out += number;
    std::snprintf(number, sizeof number, "%lld\r\n", static_cast<long long>(record.m_lastAccess));
    out += number;
  }
  return out;
}

void CSessionMap::Parse(std::string_view bytes) {
  m_sessions.clear();
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) break;  // a last line without its end is torn
    std::string line(bytes.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  // Only whole groups of five are read: 12 lines give two records and the last two lines are
  // dropped. If an id occurs twice, the later record wins.
  for (std::size_t i = 0; i + 5 <= lines.size(); i += 5) {
    CSessionRecord record;
    record.m_user = DecodeText(lines[i + 1]);
    record.m_data = DecodeText(lines[i + 2]);
    record.m_nextSearchNumber = static_cast<std::int32_t>(LeadingNumber(lines[i + 3], INT32_MAX, kFileNumber));
    record.m_lastAccess = LeadingNumber(lines[i + 4], INT64_MAX / 10, kFileNumber);
    m_sessions[lines[i]] = std::move(record);
  }
}

std::filesystem::path SessionFilePath() { return platform::DriveRoot() / "UserDict.ses"; }

void LoadSessionFile(const std::filesystem::path& file, CSessionMap& map) {
  // Cleared before anything can fail, so each early return leaves an empty table and not the
  // previous one.
  map.Clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  platform::FileLock lock(file, kFileLockWait);
  std::string bytes;
  if (!lock.Locked() || !platform::ReadWholeFile(file, bytes)) return;
  map.Parse(bytes);
}

bool SaveSessionFile(const std::filesystem::path& file, const CSessionMap& map) {
  std::error_code ec;
  const std::filesystem::path folder = file.parent_path();
  // Only a folder created here has its mode set; an existing one keeps the mode it has.
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  platform::FileLock lock(file, kFileLockWait);
  if (!lock.Locked()) return false;
  platform::AtomicWriteOptions options;
  options.privateFile = true;
  // The writer returns a text, and an empty one means success.
  return platform::WriteFileAtomically(file, map.Format(), options).empty();
}
