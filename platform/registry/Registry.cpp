/*
 * Turns each registry call into one SQLite transaction on a hive file. A root and a path become a
 * file name and a list of components; OpenOrCreate checks that the key exists and hands back a
 * RegistryKey holding a shared connection and those components, not a row id. Later calls pass a
 * lambda to RegistryHive::Read or Write, which opens the transaction, resolves the components
 * again and runs the statement. Keys opened from another key share its hive, including its
 * unguarded lock-waiting state, so they must not be used from two threads at once. SQLite codes
 * become RegResult through FromSqlite.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fs/Locations.h"
#include "platform/registry/Sqlite.h"
#include "platform/text/Cp1252.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Names are kept as bytes (Windows-1252, not UTF-8), hence BLOB columns; the
// fold columns hold the upper-cased name that lookups compare.
constexpr const char* kSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS regkey("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS regvalue("
    "  id INTEGER PRIMARY KEY,"
    "  key INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, fold));"
    "INSERT OR IGNORE INTO regkey(id, parent, name, fold) VALUES(1, NULL, x'', x'');"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// Must equal the id that kSchema inserts for the root row. That row has a NULL parent, and SQLite
// treats NULLs as distinct in a UNIQUE constraint, so the fixed id is what stops INSERT OR IGNORE
// from adding a second root.
constexpr std::int64_t kRootKeyId = 1;

// Writes a value of key ?1; the conflict clause keeps the row (its place) and
// the first spelling.
constexpr const char* kUpsertValue =
    "INSERT INTO regvalue(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";

// Every stored fold and every lookup must go through this same function, since SQL compares the
// fold blobs byte for byte.
std::string Fold(std::string_view name) { return MakeUpper1252(name); }

// Extended SQLite codes keep the primary code in their low byte, so the mask lets 1544 (6 * 256 +
// 8) count as SQLITE_READONLY, which is 8. A lock wait that runs out gives SQLITE_BUSY and lands
// in the default case as Failed.
RegResult FromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return RegResult::Ok;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:  // the journal cannot be made in a read-only folder
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return RegResult::NotWritable;
    default:
      return RegResult::Failed;
  }
}

// A variable set to nothing counts as unset, so callers need only one emptiness test.
fs::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? fs::path(value) : fs::path();
}

fs::path HomeFolder(const char* xdgVariable, const char* fallback) {
  fs::path folder = EnvPath(xdgVariable);
  if (!folder.empty()) return folder;
  fs::path home = EnvPath("HOME");
  if (home.empty()) home = "/tmp";
  return home / fallback;
}

// Has a side effect: a missing folder is created, parents included, before its rights are tested.
// Making files in a folder takes both write and search permission, hence the two access bits.
bool CanWriteFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return false;
  }
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// One open hive file. Reads run in a deferred transaction that never turns
// into a write, so two processes cannot deadlock on a lock upgrade; writes
// take the write lock at once (BEGIN IMMEDIATE) and wait for it.
class RegistryHive {
 public:
  // Each call makes a new connection. Null means that the file could not be opened or its version
  // could not be read; a hive that opens but has no tables is still returned, and Read and Write
  // answer for it.
  static std::shared_ptr<RegistryHive> Open(const fs::path& file) {
    auto hive = std::make_shared<RegistryHive>();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The second attempt, with both flags swapped, is what keeps a hive usable for reading when
    // the first way of opening it fails.
    if (hive->m_db.Open(file, false, true) != SQLITE_OK && hive->m_db.Open(file, true, false) != SQLITE_OK) {
      return nullptr;
    }
    // SQLite keeps this raw pointer for the life of the connection. It stays valid because the
    // connection is a member of the hive and the hive is not moved after make_shared.
    sqlite3_busy_handler(hive->m_db.Handle(), &RegistryHive::OnBusy, hive.get());
    // A failure here is tolerated: the descriptor stays at -1 and the waiting methods then do
    // nothing, so only the fairness between writers is lost.
    hive->m_waitersFd = ::open((file.string() + ".waiters").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    int version = 0;
    {
      SqliteStatement st(hive->m_db, "PRAGMA user_version");
      if (!st.Ok() || st.Step() != SQLITE_ROW) return nullptr;  // not a database
      version = static_cast<int>(st.ColumnInt(0));
    }
    // Two processes may both see version 0. BEGIN IMMEDIATE lets one through at a time, and the IF
    // NOT EXISTS and OR IGNORE clauses make the second run change nothing.
    if (version == 0) {
      // A new hive; when it cannot be written it simply stays empty.
      if (hive->m_db.Exec(kSchema) != SQLITE_OK) {
        // Exec may have stopped after BEGIN, and a transaction left open would make every later
        // BEGIN on this connection fail.
        hive->m_db.Exec("ROLLBACK");
      } else {
        version = 1;
      }
    }
    // The version is set in the same transaction as the tables, so a version of 1 or more implies
    // that they were committed with it.
    hive->m_hasSchema = version >= 1;
    return hive;
  }

  // Runs `body` in a read transaction; NotFound for a hive with no tables.
  template <class Body>
  RegResult Read(Body&& body) {
    if (!m_hasSchema) return RegResult::NotFound;
    const int begun = m_db.Exec("BEGIN");
    StopWaiting();
    if (begun != SQLITE_OK) return FromSqlite(begun);
    const RegResult result = body();
    // The result is ignored because a read has nothing to lose at the commit; it only ends the
    // snapshot.
    m_db.Exec("COMMIT");
    return result;
  }

  // Runs `body` in a write transaction, committed only when it returns Ok.
  template <class Body>
  RegResult Write(Body&& body) {
    if (!m_hasSchema) return RegResult::NotWritable;
    if (m_db.IsReadOnly()) return RegResult::NotWritable;
    // Has to come before BEGIN IMMEDIATE, because stepping back while holding the write lock would
    // help no waiter.
    GiveWayToWaiters();
    const int begun = m_db.Exec("BEGIN IMMEDIATE");
    // Runs whether or not the lock was won; a shared lock left behind would make other writers
    // pause for a waiter that no longer waits.
    StopWaiting();
    if (begun != SQLITE_OK) return FromSqlite(begun);
    RegResult result = body();
    if (result == RegResult::Ok) {
      if (int rc = m_db.Exec("COMMIT"); rc != SQLITE_OK) result = FromSqlite(rc);
    }
    // Also covers a failed COMMIT, which can leave the transaction open. If SQLite has already
    // rolled back by itself, this statement fails and its result is rightly ignored.
    if (result != RegResult::Ok) m_db.Exec("ROLLBACK");
    return result;
  }

  // The id of the key at `components`, or NotFound.
  RegResult Find(const std::vector<std::string>& components, std::int64_t& id) {
    SqliteStatement st(m_db, "SELECT id FROM regkey WHERE parent = ?1 AND fold = ?2");
    if (!st.Ok()) return RegResult::Failed;
    id = kRootKeyId;
    for (const std::string& component : components) {
      st.Reset();
      st.BindInt(1, id);
      st.BindBlob(2, Fold(component));
      const int rc = st.Step();
      if (rc == SQLITE_DONE) return RegResult::NotFound;
      if (rc != SQLITE_ROW) return FromSqlite(rc);
      id = st.ColumnInt(0);
    }
    return RegResult::Ok;
  }

  // Finds the key at `components`, prepares `sql` (a literal of this module)
  // with the key's id bound to ?1, and returns what `use(statement, id)`
  // returns: NotFound without the key, Failed when `sql` cannot be prepared.
  // Call inside a transaction.
  template <class Use>
  RegResult OnKey(const std::vector<std::string>& components, const char* sql, Use&& use) {
    std::int64_t id = 0;
    if (RegResult r = Find(components, id); r != RegResult::Ok) return r;
    SqliteStatement st(m_db, sql);
    if (!st.Ok()) return RegResult::Failed;
    st.BindInt(1, id);
    return use(st, id);
  }

  // The id of the key at `components`, making the missing keys (call inside
  // a write transaction).
  RegResult FindOrCreate(const std::vector<std::string>& components, std::int64_t& id) {
    SqliteStatement find(m_db, "SELECT id FROM regkey WHERE parent = ?1 AND fold = ?2");
    SqliteStatement insert(m_db, "INSERT INTO regkey(parent, name, fold) VALUES(?1, ?2, ?3) RETURNING id");
    if (!find.Ok() || !insert.Ok()) return RegResult::Failed;
    id = kRootKeyId;
    for (const std::string& component : components) {
      find.Reset();
      find.BindInt(1, id);
      find.BindBlob(2, Fold(component));
      int rc = find.Step();
      if (rc == SQLITE_ROW) {
        id = find.ColumnInt(0);
        continue;
      }
      if (rc != SQLITE_DONE) return FromSqlite(rc);
      insert.Reset();
      insert.BindInt(1, id);
      // The caller's spelling is stored only here, at creation; an existing key found by its fold
      // keeps its own.
      insert.BindBlob(2, component);
      insert.BindBlob(3, Fold(component));
      rc = insert.Step();
      if (rc != SQLITE_ROW) return FromSqlite(rc);
      id = insert.ColumnInt(0);
      // RETURNING hands out its row before the statement has finished, so a second step is needed
      // to reach SQLITE_DONE and complete the insert.
      if (int done = insert.Step(); done != SQLITE_DONE) return FromSqlite(done);
    }
    return RegResult::Ok;
  }

  // Deletes the values and subkeys below key `id`, and the key itself when
  // `withKey` is set.
  RegResult DeleteBelow(std::int64_t id, bool withKey) {
    SqliteStatement values(m_db,
                           "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL "
                           "  SELECT k.id FROM regkey k JOIN t ON k.parent = t.id) "
                           "DELETE FROM regvalue WHERE key IN (SELECT id FROM t)");
    SqliteStatement keys(m_db,
                         "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL "
                         "  SELECT k.id FROM regkey k JOIN t ON k.parent = t.id) "
                         "DELETE FROM regkey WHERE id IN (SELECT id FROM t) AND (?2 OR id <> ?1)");
    if (!values.Ok() || !keys.Ok()) return RegResult::Failed;
    values.BindInt(1, id);
    if (int rc = values.Step(); rc != SQLITE_DONE) return FromSqlite(rc);
    keys.BindInt(1, id);
    keys.BindInt(2, withKey ? 1 : 0);
    if (int rc = keys.Step(); rc != SQLITE_DONE) return FromSqlite(rc);
    return RegResult::Ok;
  }

  // Waits a millisecond or two and tries again, for at most 5 s. SQLite's own
  // timeout backs off to 100 ms sleeps, and a waiter that polls that slowly
  // keeps losing the lock to busy writers; short sleeps keep it fair.
  static int OnBusy(void* self, int count) {
    auto* hive = static_cast<RegistryHive*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
      hive->m_busySince = now;
      hive->StartWaiting();
    }
    if (now - hive->m_busySince >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
    // The pause lies between 500 and 1999 microseconds and differs by process and attempt, so
    // waiters do not poll in step. For process id 1000, attempt 0 sleeps 500 + 1000 = 1500 and
    // attempt 1 sleeps 500 + 8919 % 1500 = 1919.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + (count * 7919 + ::getpid()) % 1500));
    return 1;
  }

  ~RegistryHive() {
    if (m_waitersFd >= 0) ::close(m_waitersFd);
  }

  // Fairness between processes. A process that writes in a loop takes the
  // lock again right after its commit, before a waiter polling every
  // millisecond or two gets a chance, and could keep it past the waiter's
  // time-out. So a waiter holds a shared lock on the hive's ".waiters" file
  // while it waits, and a writer that sees one steps back briefly before
  // taking the write lock.
  void StartWaiting() {
    // Must not block, since it runs inside SQLite's busy callback. If the shared lock cannot be
    // had at that moment, this wait simply goes on unannounced.
    if (m_waitersFd >= 0 && !m_waiting) m_waiting = ::flock(m_waitersFd, LOCK_SH | LOCK_NB) == 0;
  }
  void StopWaiting() {
    if (m_waiting) ::flock(m_waitersFd, LOCK_UN);
    m_waiting = false;
  }
  void GiveWayToWaiters() {
    if (m_waitersFd < 0) return;
    // An exclusive lock is granted only when nobody holds a shared one, so this is a probe for
    // waiters. It is dropped at once, or the next waiter could not announce itself.
    if (::flock(m_waitersFd, LOCK_EX | LOCK_NB) == 0) {
      ::flock(m_waitersFd, LOCK_UN);
      return;
    }
    // Longer than the longest pause in OnBusy, just under 2 ms, so a polling waiter normally gets
    // a try at the lock in this gap.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }

  const SqliteDb& Db() const { return m_db; }
  SqliteDb& Db() { return m_db; }

 private:
  SqliteDb m_db;
  // False for a new hive whose tables could not be made: Read then gives NotFound and Write gives
  // NotWritable, without touching the missing tables.
  bool m_hasSchema = false;
  std::chrono::steady_clock::time_point m_busySince;
  int m_waitersFd = -1;
  bool m_waiting = false;
};

std::vector<std::string> SplitRegistryPath(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  // The comparison includes path.size() so that the last component is handled by the same loop.
  // For "A\\B" with two backslashes, the passes take "A", skip the empty piece at 2, take "B" at
  // 3, and stop with start at 5. An empty path gives no components, which means the root.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

namespace {

// Unset and empty give the same text, matching EnvPath, so the memo in RegistryHiveFile sees no
// difference where the path has none.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// A hive path that follows from environment variables alone, remembered per
// thread with the variables' values: settings are checked on every search,
// and building the path costs more than looking the variables up again.
struct HiveFileMemo {
  bool valid = false;
  std::string registryDir, xdg, home;
  fs::path path;
};

// An existing shared hive is chosen even when this user cannot write it; it is then only read. The
// test for the file comes first so that CanWriteFolder, which may create the folder, runs only
// when there is no hive yet.
fs::path MachineHiveFallback() {
  const fs::path shared = UnderPlatformRoot("/var/lib/kelmorad");
  std::error_code ec;
  if (fs::exists(shared / "machine.registry", ec) || CanWriteFolder(shared)) return shared / "machine.registry";
  return HomeFolder("XDG_DATA_HOME", ".local/share") / "kelmorad" / "machine.registry";
}

}  // namespace

fs::path RegistryHiveFile(RegRoot root) {
  const bool user = root == RegRoot::CurrentUser;
  // One slot for the user hive and one for the machine hive, which HKEY_LOCAL_MACHINE and
  // HKEY_CLASSES_ROOT share. Being per thread, they need no lock.
  thread_local HiveFileMemo memos[2];
  HiveFileMemo& memo = memos[user ? 0 : 1];
  std::string registryDir = EnvText("KELMORAD_REGISTRY_DIR");
  // For the machine hive these two stay empty: a remembered machine path comes from the registry
  // folder variable alone, so changes of the others must not discard it.
  std::string xdg = user ? EnvText("XDG_CONFIG_HOME") : std::string();
  std::string home = user ? EnvText("HOME") : std::string();
  if (memo.valid && memo.registryDir == registryDir && memo.xdg == xdg && memo.home == home) return memo.path;
  memo.valid = false;
  fs::path path;
  if (!registryDir.empty()) {
    path = fs::path(registryDir) / (user ? "user.registry" : "machine.registry");
  } else if (user) {
    path = HomeFolder("XDG_CONFIG_HOME", ".config") / "kelmorad" / "user.registry";
  } else {
    return MachineHiveFallback();  // depends on the file system, looked at each time
  }
  // The strings are moved only now because registryDir is still needed to build the path above;
  // `path` is copied, as it is also returned.
  memo = HiveFileMemo{true, std::move(registryDir), std::move(xdg), std::move(home), path};
  return path;
}

// Ignores the environment on purpose of its rule: the caller's variables describe the caller's own
// folders, not those of the owner of `home`.
fs::path UserHiveFileIn(const fs::path& home) { return home / ".config" / "kelmorad" / "user.registry"; }

// `root` is left untouched when the text is not recognised.
bool ParseRegRoot(std::string_view text, RegRoot& root) {
  const std::string upper = MakeUpper1252(text);
  if (upper == "HKCU" || upper == "HKEY_CURRENT_USER") {
    root = RegRoot::CurrentUser;
  } else if (upper == "HKLM" || upper == "HKEY_LOCAL_MACHINE") {
    root = RegRoot::LocalMachine;
  } else if (upper == "HKCR" || upper == "HKEY_CLASSES_ROOT") {
    root = RegRoot::ClassesRoot;
  } else {
    return false;
  }
  return true;
}

const char* RegRootName(RegRoot root) {
  switch (root) {
    case RegRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  return "";
}

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
// Moving empties the source's hive pointer, so the source then answers IsOpen() with false.
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

RegistryKey::RegistryKey(RegRoot root, std::shared_ptr<RegistryHive> hive, std::vector<std::string> components,
                         std::size_t hiddenPrefix)
    : m_root(root), m_hive(std::move(hive)), m_components(std::move(components)), m_hiddenPrefix(hiddenPrefix) {}

// The hive and components arrive by value and `out` is closed first, so `out` may be the very key
// that CreateSubKey or OpenSubKey was called on. It is filled only after success.
RegResult RegistryKey::OpenOrCreate(RegRoot root, std::shared_ptr<RegistryHive> hive,
                                    std::vector<std::string> components, std::size_t hiddenPrefix, bool create,
                                    RegistryKey& out) {
  out.Close();
  if (hive == nullptr) return RegResult::Failed;
  // Look first without the write lock: most opens find the key.
  std::int64_t id = 0;
  RegResult result = hive->Read([&] { return hive->Find(components, id); });
  // Another process may create the key between the two transactions, which is why FindOrCreate
  // looks for each level again before inserting. A hive without tables also comes through here,
  // and Write turns its NotFound into NotWritable.
  if (result == RegResult::NotFound && create) {
    result = hive->Write([&] { return hive->FindOrCreate(components, id); });
  }
  if (result != RegResult::Ok) return result;
  out = RegistryKey(root, std::move(hive), std::move(components), hiddenPrefix);
  return RegResult::Ok;
}

namespace {

// Maps a root and path to the place inside the hive file. HKEY_CLASSES_ROOT with "txtfile" gives
// Software, Classes, txtfile and a hidden prefix of 2, so that Path() later shows just "txtfile".
std::vector<std::string> HivePath(RegRoot root, std::string_view path, std::size_t& hiddenPrefix) {
  std::vector<std::string> components;
  if (root == RegRoot::ClassesRoot) components = {"Software", "Classes"};
  hiddenPrefix = components.size();
  for (std::string& c : SplitRegistryPath(path)) components.push_back(std::move(c));
  return components;
}

}  // namespace

namespace {

struct FailureReports {
  std::mutex lock;
  RegistryFailureHandler handler;
  std::set<fs::path> failing;  // hives reported and not read fine since
};

FailureReports& Reports() {
  static FailureReports reports;
  return reports;
}

// Reports the first failure of `file` in a row; a good read ends the row.
RegResult NoteHiveResult(const fs::path& file, RegResult result) {
  FailureReports& reports = Reports();
  RegistryFailureHandler handler;
  {
    std::lock_guard<std::mutex> guard(reports.lock);
    // NotFound and NotWritable count as good reads here, because the hive itself answered; only
    // Failed starts or continues a row of failures.
    if (result != RegResult::Failed) {
      if (!reports.failing.empty()) reports.failing.erase(file);
      return result;
    }
    // insert() reports false for a file already in the set, which keeps repeated failures quiet.
    // Without a handler nothing is recorded, so one set later still hears of the hive.
    if (!reports.handler || !reports.failing.insert(file).second) return result;
    handler = reports.handler;
  }
  // Called on a copy after the lock is released, so a handler may open keys or replace itself
  // without deadlocking on the mutex.
  handler(file);
  return result;
}

}  // namespace

void SetRegistryFailureHandler(RegistryFailureHandler handler) {
  FailureReports& reports = Reports();
  std::lock_guard<std::mutex> guard(reports.lock);
  reports.handler = std::move(handler);
  // Forgets earlier reports so that the new handler is told about hives that are still failing.
  reports.failing.clear();
}

RegResult RegistryKey::Create(RegRoot root, std::string_view path, RegistryKey& out) {
  std::size_t hidden = 0;
  std::vector<std::string> components = HivePath(root, path, hidden);
  const fs::path file = RegistryHiveFile(root);
  return NoteHiveResult(file, OpenOrCreate(root, RegistryHive::Open(file), std::move(components), hidden, true, out));
}

RegResult RegistryKey::Open(RegRoot root, std::string_view path, RegistryKey& out) {
  std::size_t hidden = 0;
  std::vector<std::string> components = HivePath(root, path, hidden);
  const fs::path file = RegistryHiveFile(root);
  return NoteHiveResult(file, OpenOrCreate(root, RegistryHive::Open(file), std::move(components), hidden, false, out));
}

RegResult RegistryKey::OpenInUserHiveFile(const fs::path& hiveFile, std::string_view path, RegistryKey& out) {
  out.Close();
  struct stat st {};
  // lstat describes the path itself, so a symbolic link is not a regular file here even when it
  // leads to one. The test precedes RegistryHive::Open because that call creates missing folders.
  if (::lstat(hiveFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return RegResult::NotFound;
  std::size_t hidden = 0;
  std::vector<std::string> components = HivePath(RegRoot::CurrentUser, path, hidden);
  return NoteHiveResult(hiveFile, OpenOrCreate(RegRoot::CurrentUser, RegistryHive::Open(hiveFile),
                                               std::move(components), hidden, false, out));
}

std::vector<std::string> RegistryKey::Below(std::string_view path) const {
  std::vector<std::string> components = m_components;
  for (std::string& c : SplitRegistryPath(path)) components.push_back(std::move(c));
  return components;
}

RegResult RegistryKey::CreateSubKey(std::string_view path, RegistryKey& out) const {
  if (!IsOpen()) return RegResult::Failed;
  return OpenOrCreate(m_root, m_hive, Below(path), m_hiddenPrefix, true, out);
}

RegResult RegistryKey::OpenSubKey(std::string_view path, RegistryKey& out) const {
  if (!IsOpen()) return RegResult::Failed;
  return OpenOrCreate(m_root, m_hive, Below(path), m_hiddenPrefix, false, out);
}

void RegistryKey::Close() {
  m_hive.reset();
  m_components.clear();
  m_hiddenPrefix = 0;
}

std::string RegistryKey::Path() const {
  std::string path;
  for (std::size_t i = m_hiddenPrefix; i < m_components.size(); ++i) {
    if (!path.empty()) path += '\\';
    path += m_components[i];
  }
  return path;
}

RegResult RegistryKey::QueryValue(std::string_view name, RegValueData& out) const {
  if (!IsOpen()) return RegResult::Failed;
  return m_hive->Read([&] {
    return m_hive->OnKey(m_components, "SELECT name, type, data FROM regvalue WHERE key = ?1 AND fold = ?2",
                         [&](SqliteStatement& st, std::int64_t) {
                           st.BindBlob(2, Fold(name));
                           const int rc = st.Step();
                           if (rc == SQLITE_DONE) return RegResult::NotFound;
                           if (rc != SQLITE_ROW) return FromSqlite(rc);
                           // `out` is written only once a row has been found, so NotFound and
                           // errors leave the caller's old contents. The name comes back in its
                           // stored spelling, not as asked for.
                           out.name = st.ColumnBlob(0);
                           out.type = static_cast<std::uint32_t>(st.ColumnInt(1));
                           out.data = st.ColumnBlob(2);
                           return RegResult::Ok;
                         });
  });
}

// Writes into an existing key only: if the key has been deleted since it was opened, OnKey gives
// NotFound and the key is not made again.
RegResult RegistryKey::SetValue(std::string_view name, std::uint32_t type, std::string_view data) {
  if (!IsOpen()) return RegResult::Failed;
  return m_hive->Write([&] {
    return m_hive->OnKey(m_components, kUpsertValue, [&](SqliteStatement& st, std::int64_t) {
      st.BindBlob(2, name);
      st.BindBlob(3, Fold(name));
      st.BindInt(4, type);
      st.BindBlob(5, data);
      return FromSqlite(st.Step());
    });
  });
}

RegResult RegistryKey::SetValues(const std::vector<RegValueData>& values) {
  if (!IsOpen()) return RegResult::Failed;
  // Returns before any lookup, so an empty list gives Ok even when the key is gone.
  if (values.empty()) return RegResult::Ok;
  return m_hive->Write([&] {
    return m_hive->OnKey(m_components, kUpsertValue, [&](SqliteStatement& st, std::int64_t id) {
      for (const RegValueData& value : values) {
        st.Reset();  // clears the bindings, the key's too
        st.BindInt(1, id);
        st.BindBlob(2, value.name);
        st.BindBlob(3, Fold(value.name));
        st.BindInt(4, value.type);
        st.BindBlob(5, value.data);
        // Leaving at the first error makes Write roll back the values already stepped. If a name
        // occurs twice in the list, the later type and data win while the first spelling and place
        // stay.
        if (RegResult r = FromSqlite(st.Step()); r != RegResult::Ok) return r;
      }
      return RegResult::Ok;
    });
  });
}

RegResult RegistryKey::SetString(std::string_view name, std::string_view text) {
  std::string bytes(text);
  // The NUL is part of the stored data, so an empty text is stored as one byte.
  bytes.push_back('\0');
  return SetValue(name, REG_SZ, bytes);
}

RegResult RegistryKey::SetDWord(std::string_view name, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  // The length is given explicitly because the bytes may contain zeros: 1 is stored as 01 00 00
  // 00, and 0x12345678 as 78 56 34 12.
  return SetValue(name, REG_DWORD, std::string_view(bytes, 4));
}

RegResult RegistryKey::DeleteValue(std::string_view name) {
  if (!IsOpen()) return RegResult::Failed;
  return m_hive->Write([&] {
    return m_hive->OnKey(m_components, "DELETE FROM regvalue WHERE key = ?1 AND fold = ?2",
                         [&](SqliteStatement& st, std::int64_t) {
                           st.BindBlob(2, Fold(name));
                           if (int rc = st.Step(); rc != SQLITE_DONE) return FromSqlite(rc);
                           // A DELETE that matches nothing still ends in SQLITE_DONE, so the row
                           // count tells the two outcomes apart. It must be read before another
                           // statement changes rows on this connection.
                           return sqlite3_changes(m_hive->Db().Handle()) > 0 ? RegResult::Ok : RegResult::NotFound;
                         });
  });
}

RegResult RegistryKey::DeleteKey(std::string_view path) {
  if (!IsOpen()) return RegResult::Failed;
  const std::vector<std::string> target = Below(path);
  // Refuses the hidden prefix and anything above it, and a path without components, which would
  // name this key itself.
  if (target.size() <= m_hiddenPrefix || target.size() == m_components.size()) return RegResult::Failed;
  return m_hive->Write([&] {
    return m_hive->OnKey(target, "SELECT 1 FROM regkey WHERE parent = ?1 LIMIT 1",
                         [&](SqliteStatement& children, std::int64_t id) {
                           const int rc = children.Step();
                           if (rc == SQLITE_ROW) return RegResult::HasSubKeys;
                           if (rc != SQLITE_DONE) return FromSqlite(rc);
                           // The check for subkeys and the deletion share one write transaction,
                           // so no other process can add a subkey in between. With no subkeys,
                           // this removes just the key and its values.
                           return m_hive->DeleteBelow(id, true);
                         });
  });
}

RegResult RegistryKey::DeleteTree(std::string_view path) {
  if (!IsOpen()) return RegResult::Failed;
  const std::vector<std::string> target = Below(path);
  // Compares component counts rather than testing `path` for emptiness, so a path of backslashes
  // alone also means this key and keeps it.
  const bool withKey = target.size() > m_components.size();
  return m_hive->Write([&] {
    std::int64_t id = 0;
    if (RegResult r = m_hive->Find(target, id); r != RegResult::Ok) return r;
    return m_hive->DeleteBelow(id, withKey);
  });
}

RegResult RegistryKey::EnumKeys(std::vector<std::string>& names) const {
  if (!IsOpen()) return RegResult::Failed;
  // The list is cleared before the read; if an error stops the loop partway, the names read so far
  // remain in it.
  names.clear();
  return m_hive->Read([&] {
    return m_hive->OnKey(m_components, "SELECT name FROM regkey WHERE parent = ?1 ORDER BY fold, id",
                         [&](SqliteStatement& st, std::int64_t) {
                           int rc;
                           while ((rc = st.Step()) == SQLITE_ROW) names.push_back(st.ColumnBlob(0));
                           return rc == SQLITE_DONE ? RegResult::Ok : FromSqlite(rc);
                         });
  });
}

RegResult RegistryKey::EnumValues(std::vector<RegValueData>& values) const {
  if (!IsOpen()) return RegResult::Failed;
  values.clear();
  return m_hive->Read([&] {
    // Row ids follow the order of insertion, and the upsert keeps the id of an overwritten value.
    // A value deleted and written again gets a new id and moves to the end.
    return m_hive->OnKey(m_components, "SELECT name, type, data FROM regvalue WHERE key = ?1 ORDER BY id",
                         [&](SqliteStatement& st, std::int64_t) {
                           int rc;
                           while ((rc = st.Step()) == SQLITE_ROW) {
                             values.push_back(
                                 {st.ColumnBlob(0), static_cast<std::uint32_t>(st.ColumnInt(1)), st.ColumnBlob(2)});
                           }
                           return rc == SQLITE_DONE ? RegResult::Ok : FromSqlite(rc);
                         });
  });
}

// Reads the whole list for each call, so a loop over indexes repeats that work, and an index can
// shift when keys are added or deleted between calls. EnumKeys gives one consistent list instead.
RegResult RegistryKey::EnumKey(std::size_t index, std::string& name) const {
  std::vector<std::string> names;
  if (RegResult r = EnumKeys(names); r != RegResult::Ok) return r;
  if (index >= names.size()) return RegResult::NotFound;
  name = std::move(names[index]);
  return RegResult::Ok;
}

RegResult RegistryKey::EnumValue(std::size_t index, RegValueData& value) const {
  std::vector<RegValueData> values;
  if (RegResult r = EnumValues(values); r != RegResult::Ok) return r;
  if (index >= values.size()) return RegResult::NotFound;
  value = std::move(values[index]);
  return RegResult::Ok;
}

}  // namespace platform
