#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A second, independent connection to a database file, for tests that look at what really
// reached the file (or that hold its lock) behind the back of the code under test.
class RawSqlite {
 public:
  explicit RawSqlite(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
  }
  ~RawSqlite() { sqlite3_close(m_db); }
  RawSqlite(const RawSqlite&) = delete;
  RawSqlite& operator=(const RawSqlite&) = delete;

  // Runs SQL that returns nothing; false with the message kept in Error() when it fails.
  bool Exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    m_error = message ? message : "";
    sqlite3_free(message);
    return rc == SQLITE_OK;
  }

  // Every row of a query, each column as text ("NULL" for NULL values).
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("bad test query: ") + sqlite3_errmsg(m_db));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, c)) : "NULL");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

  // The first column of the first row, if any.
  std::optional<std::string> One(const std::string& sql) {
    auto rows = Rows(sql);
    if (rows.empty() || rows[0].empty()) return std::nullopt;
    return rows[0][0];
  }

  const std::string& Error() const { return m_error; }

 private:
  sqlite3* m_db = nullptr;
  std::string m_error;
};
