#pragma once
// Thin RAII owners of an SQLite connection and of a prepared statement.
// Every value that reaches SQL is bound as a parameter; statement texts are
// always literals of this module.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(SqliteDb&& other) noexcept;
  SqliteDb& operator=(SqliteDb&& other) noexcept;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens `file` for reading and writing (creating it when `create` is set),
  // or for reading only. Returns the SQLite result code; on failure the
  // object stays closed.
  int Open(const std::filesystem::path& file, bool readOnly, bool create);
  bool IsOpen() const { return m_db != nullptr; }
  // True when SQLite opened the file read-only (asked for, or forced by the
  // file's permissions).
  bool IsReadOnly() const;
  // Runs statements without parameters (literals only). Returns the result code.
  int Exec(const char* sql);
  sqlite3* Handle() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};

class SqliteStatement {
 public:
  // Prepares the literal `sql` on `db`; check Ok().
  SqliteStatement(const SqliteDb& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Ok() const { return m_stmt != nullptr; }
  // Binders, 1-based as in SQLite. Bytes are copied by SQLite.
  void BindInt(int index, std::int64_t value);
  void BindBlob(int index, std::string_view bytes);
  void BindNull(int index);
  // One step: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Ready for the next binding and step.
  void Reset();
  std::int64_t ColumnInt(int column) const;
  // The column's bytes (text or blob) as they are stored.
  std::string ColumnBlob(int column) const;
  bool ColumnIsNull(int column) const;

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace platform
