/*
 * Owns an SQLite connection and its prepared statements, so that both are released on every path.
 * A statement is prepared from an open connection, then bound, stepped, read column by column
 * while a row is current, and Reset before the next round of bindings. Failures come back as
 * SQLite result codes or as an empty handle, not as exceptions.
 */
#include "platform/registry/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

SqliteDb::~SqliteDb() {
  // With close_v2, a connection that still has statements lives on inside SQLite until the last
  // one is finalized, so a SqliteStatement may outlive its SqliteDb.
  if (m_db != nullptr) sqlite3_close_v2(m_db);
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
  if (this != &other) {
    if (m_db != nullptr) sqlite3_close_v2(m_db);
    m_db = std::exchange(other.m_db, nullptr);
  }
  return *this;
}

int SqliteDb::Open(const std::filesystem::path& file, bool readOnly, bool create) {
  // The old connection goes first, so a failed Open leaves the object closed even if it was open
  // before.
  if (m_db != nullptr) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
  int flags = 0;  // serialized threading mode (the library default): keys may share a connection
  if (readOnly) {
    flags |= SQLITE_OPEN_READONLY;
  } else {
    flags |= SQLITE_OPEN_READWRITE;
    if (create) flags |= SQLITE_OPEN_CREATE;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and that handle has to be closed
    // too.
    if (db != nullptr) sqlite3_close_v2(db);
    return rc;
  }
  m_db = db;
  return SQLITE_OK;
}

// SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name; a closed
// object gives false.
bool SqliteDb::IsReadOnly() const { return m_db != nullptr && sqlite3_db_readonly(m_db, "main") == 1; }

int SqliteDb::Exec(const char* sql) {
  if (m_db == nullptr) return SQLITE_MISUSE;
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

SqliteStatement::SqliteStatement(const SqliteDb& db, const char* sql) {
  // The length -1 means that sql is read up to its terminating zero. Just the first statement in
  // the text is compiled.
  if (!db.IsOpen() || sqlite3_prepare_v2(db.Handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::BindInt(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob must still be a blob (not NULL): SQLite wants a
  // non-null pointer for that.
  static const char kEmpty = 0;
  sqlite3_bind_blob64(m_stmt, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void SqliteStatement::BindNull(int index) { sqlite3_bind_null(m_stmt, index); }

int SqliteStatement::Step() { return m_stmt == nullptr ? SQLITE_MISUSE : sqlite3_step(m_stmt); }

void SqliteStatement::Reset() {
  // A reset alone keeps the old bindings; clearing them turns each parameter to NULL, so no value
  // leaks into the next round.
  sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
}

std::int64_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string SqliteStatement::ColumnBlob(int column) const {
  // The blob is fetched before its size because fetching may convert the value, and the size must
  // be that of the converted bytes. NULL and a zero-length blob both give an empty string;
  // ColumnIsNull tells them apart.
  const void* data = sqlite3_column_blob(m_stmt, column);
  const int size = sqlite3_column_bytes(m_stmt, column);
  if (data == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

bool SqliteStatement::ColumnIsNull(int column) const {
  return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

}  // namespace platform
