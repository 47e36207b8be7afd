/*
 * Runs one prepared SQLite statement: values are bound, Step moves to a row or the end, the Column
 * calls read the current row, and Reset readies the next run.
 */
#include "engine/framework/SqlStatement.h"

#include <sqlite3.h>

namespace engine {

// The header spells these codes as plain numbers to do without sqlite3.h; the build stops here if
// they differ.
static_assert(SqlStatement::kRow == SQLITE_ROW && SqlStatement::kDone == SQLITE_DONE);

SqlStatement::~SqlStatement() {
  sqlite3_finalize(m_stmt);
}

bool SqlStatement::BindInt64(int index, int64_t value) {
  return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool SqlStatement::BindDouble(int index, double value) {
  return sqlite3_bind_double(m_stmt, index, value) == SQLITE_OK;
}

bool SqlStatement::BindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since the view may be gone by the time of Step.
  return sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

bool SqlStatement::BindNull(int index) {
  return sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
}

int SqlStatement::Step() {
  return sqlite3_step(m_stmt);
}

void SqlStatement::Reset() {
  sqlite3_reset(m_stmt);
  // Resetting alone would leave the old values bound.
  sqlite3_clear_bindings(m_stmt);
}

int SqlStatement::ColumnType(int column) const {
  return sqlite3_column_type(m_stmt, column);
}

int64_t SqlStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(m_stmt, column);
}

double SqlStatement::ColumnDouble(int column) const {
  return sqlite3_column_double(m_stmt, column);
}

std::string SqlStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
  // Asked after the text, whose conversion can change the byte count.
  const int size = sqlite3_column_bytes(m_stmt, column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

}  // namespace engine
