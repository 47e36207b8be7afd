/*
 * Opens one SQLite connection, sets it up and runs fixed SQL on it, turning SQLite failures there
 * into std::runtime_error; the connection is closed by the destructor, or by the constructor
 * itself when set-up fails.
 */
#include "service/SqliteDb.h"

#include <stdexcept>
#include <string>

#include <sqlite3.h>

namespace service {

SqliteDb::SqliteDb(const std::filesystem::path& file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.string().c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
    // Read the message before closing, since it belongs to the handle. SQLite leaves the handle
    // null only when it could not allocate one.
    const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    sqlite3_close(m_db);
    m_db = nullptr;
    throw std::runtime_error("cannot open database " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(m_db, 5000);
  try {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA foreign_keys=ON");
  } catch (const std::exception& e) {
    // A throwing constructor never reaches the destructor, so the handle is closed here.
    sqlite3_close(m_db);
    m_db = nullptr;
    throw std::runtime_error("cannot use database " + file.string() + ": " + e.what());
  }
}

SqliteDb::~SqliteDb() {
  sqlite3_close(m_db);
}

void SqliteDb::Exec(std::string_view sql) {
  char* error = nullptr;
  if (sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(m_db);
    sqlite3_free(error);
    throw std::runtime_error("SQLite: " + message);
  }
}

std::int64_t SqliteDb::LastInsertRowId() const {
  return sqlite3_last_insert_rowid(m_db);
}

int SqliteDb::Changes() const {
  return sqlite3_changes(m_db);
}

}  // namespace service
