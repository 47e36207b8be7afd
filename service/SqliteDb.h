#pragma once

#include <filesystem>
#include <string_view>

#include "service/SqliteStatement.h"

struct sqlite3;

namespace service {

// An open SQLite database file (created when missing, WAL mode).
class SqliteDb {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened.
  explicit SqliteDb(const std::filesystem::path& file);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs fixed SQL text of our own (schema, pragmas, transaction control); never input.
  void Exec(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(m_db, sql); }
  std::int64_t LastInsertRowId() const;
  int Changes() const;

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace service
