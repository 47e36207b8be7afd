/*
 * Wraps one prepared statement from compilation to finalize. Callers bind values, then call Step
 * and read columns of the current row while it returns true, or call Run to step to the end.
 * Failing prepare, bind and step calls go through Check, which throws with the connection's latest
 * message.
 */
#include "service/SqliteStatement.h"

#include <stdexcept>

#include <sqlite3.h>

namespace service {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : m_db(db) {
  // On failure SQLite leaves m_stmt null, so nothing leaks although the destructor will not run.
  Check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr),
        "prepare");
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(m_stmt);
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before Step.
  Check(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT),
        "bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(m_stmt, index, value), "bind");
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  Check(sqlite3_bind_null(m_stmt, index), "bind");
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Check(rc, "step");
  return false;
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

std::string SqliteStatement::ColumnText(int column) const {
  const auto* text = sqlite3_column_text(m_stmt, column);
  // Ask for the size after the text: sqlite3_column_text may convert the value and so change its
  // byte count.
  const int size = sqlite3_column_bytes(m_stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

std::int64_t SqliteStatement::ColumnInt(int column) const {
  return sqlite3_column_int64(m_stmt, column);
}

bool SqliteStatement::ColumnIsNull(int column) const {
  return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

void SqliteStatement::Check(int rc, std::string_view what) const {
  if (rc == SQLITE_OK) return;
  throw std::runtime_error("SQLite " + std::string(what) + " failed: " + sqlite3_errmsg(m_db));
}

}  // namespace service
