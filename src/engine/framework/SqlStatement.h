#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace engine {

// One prepared SQLite statement, finalized on destruction. Values only ever reach SQL through
// the Bind* calls (parameters are numbered from 1, as in SQLite).
class SqlStatement {
 public:
  explicit SqlStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool BindInt64(int index, int64_t value);
  bool BindDouble(int index, double value);
  // Binds the bytes as TEXT, length included, so embedded NULs survive.
  bool BindText(int index, std::string_view value);
  bool BindNull(int index);

  // sqlite3_step's result code (SQLITE_ROW, SQLITE_DONE or an error).
  int Step();
  // True when the statement ran to completion (SQLITE_DONE).
  bool Execute() { return Step() == kDone; }
  // Makes the statement ready to run again, bindings cleared.
  void Reset();

  int ColumnType(int column) const;
  int64_t ColumnInt64(int column) const;
  double ColumnDouble(int column) const;
  std::string ColumnText(int column) const;

  static constexpr int kRow = 100;   // SQLITE_ROW
  static constexpr int kDone = 101;  // SQLITE_DONE

 private:
  sqlite3_stmt* m_stmt;
};

}  // namespace engine
