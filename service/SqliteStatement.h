#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace service {

// One prepared statement. Values only ever enter SQL through the Bind calls (1-based
// parameter indices), never through the statement text.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& BindNull(int index);

  // Advances to the next row: true while a row is available, false when done. Throws on error.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::string ColumnText(int column) const;
  std::int64_t ColumnInt(int column) const;
  bool ColumnIsNull(int column) const;

 private:
  void Check(int rc, std::string_view what) const;

  sqlite3* m_db;
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace service
