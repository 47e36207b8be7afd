/*
 * Reads the kv table and the data version of device.db through a SQLite connection of its own.
 * Each method prepares its statement in a Query, steps it and copies the result out before the
 * Query finalizes the statement on return. That ends the read with the call, so the next call sees
 * newer commits and the destructor closes a connection with no open statement.
 */
#include "StoredDb.h"

#include <stdexcept>

namespace playerdatatest {
namespace {

class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    // A failed prepare leaves the statement null, so nothing leaks although the destructor does
    // not run after this throw.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("bad test query: ") + sqlite3_errmsg(db));
  }
  ~Query() { sqlite3_finalize(m_stmt); }
  sqlite3_stmt* get() const { return m_stmt; }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  // The blob pointer with its byte count keeps embedded zero bytes. It is null for NULL or
  // zero-length values, which become an empty string.
  const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

}  // namespace

StoredDb::StoredDb(const std::filesystem::path& dataDir) {
  const auto file = dataDir / "device.db";
  // Without the CREATE flag a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + file.string());
  // Waits up to two seconds for another connection's lock before a statement gives up as busy.
  sqlite3_busy_timeout(m_db, 2000);
}

StoredDb::~StoredDb() {
  sqlite3_close(m_db);
}

std::optional<std::string> StoredDb::KvString(const std::string& key) {
  // A key stored under another type counts as absent.
  Query q(m_db, "SELECT value FROM kv WHERE key = ?1 AND type = 'string'");
  sqlite3_bind_text(q.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(q.get()) != SQLITE_ROW) return std::nullopt;
  return ColumnText(q.get(), 0);
}

std::optional<int64_t> StoredDb::KvInt(const std::string& key) {
  Query q(m_db, "SELECT value FROM kv WHERE key = ?1 AND type = 'int'");
  sqlite3_bind_text(q.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(q.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(q.get(), 0);
}

std::vector<std::string> StoredDb::KvKeysWithPrefix(const std::string& prefix) {
  // Comparing with substr takes % and _ literally, which LIKE would not. An empty prefix matches
  // each key.
  Query q(m_db, "SELECT key FROM kv WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  sqlite3_bind_text(q.get(), 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
  std::vector<std::string> keys;
  while (sqlite3_step(q.get()) == SQLITE_ROW) keys.push_back(ColumnText(q.get(), 0));
  return keys;
}

int64_t StoredDb::DataVersion() {
  // The number has meaning only against an earlier one from this same connection.
  Query q(m_db, "PRAGMA data_version");
  if (sqlite3_step(q.get()) != SQLITE_ROW) throw std::runtime_error("data_version failed");
  return sqlite3_column_int64(q.get(), 0);
}

}  // namespace playerdatatest
