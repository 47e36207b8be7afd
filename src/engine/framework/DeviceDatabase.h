#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/framework/SqlStatement.h"

struct sqlite3;

namespace engine {

// The device's own SQLite database, `device.db` in the data directory, shared by the key-value
// store and the settings store. One connection, opened in WAL mode with full syncs, so a commit
// is atomic across crashes and power cuts.
//
// Opening never destroys data: a device.db that is not a readable SQLite database (foreign
// bytes, a truncated or damaged file) is renamed to `device.db.corrupt-<unix seconds>` (its
// -wal and -shm files likewise), the move is logged as an error and a new database is created.
// Missing tables are created. When the database cannot be opened at all, IsOpen() is false and
// every statement and transaction fails (logged).
//
// The database must outlive the stores built on it. Single-threaded, like the frame.
class DeviceDatabase {
 public:
  static constexpr std::string_view kFileName = "device.db";

  struct Options {
    // How long a write waits for another connection's lock before failing, in milliseconds.
    // Writes run on the frame, which must never stall: by default a locked file fails the
    // write at once, the stores keep the changes in memory and the next save tries again.
    int busyTimeoutMs = 0;
    // How long opening (journal mode, integrity check, tables) waits for a lock.
    int openTimeoutMs = 2000;
  };

  explicit DeviceDatabase(const std::filesystem::path& dataDir);
  DeviceDatabase(const std::filesystem::path& dataDir, Options options);
  ~DeviceDatabase();
  DeviceDatabase(const DeviceDatabase&) = delete;
  DeviceDatabase& operator=(const DeviceDatabase&) = delete;

  bool IsOpen() const { return m_db != nullptr; }
  const std::filesystem::path& FilePath() const { return m_path; }
  // Where an unreadable device.db was moved when this connection opened; empty when none was.
  const std::filesystem::path& MovedAsidePath() const { return m_movedAside; }

  // Refuses (true) or allows again (false) every write on this connection, without touching the
  // file. Tests use it to make commits fail in a way that holds even for a process that may
  // write any file.
  bool SetWritesRefused(bool refused);
  bool WritesRefused() const { return m_writesRefused; }

  // Runs before every transaction on this connection: a store that commits on a connection of
  // its own elsewhere waits here for that commit, so this one does not meet its lock. Empty to
  // remove.
  void SetBeforeTransaction(std::function<void()> hook) { m_beforeTransaction = std::move(hook); }

  // A cached prepared statement for `sql`, reset with its bindings cleared; null (logged) when
  // the database is not open or the SQL does not prepare. Reset it after use.
  SqlStatement* Statement(std::string_view sql);
  // Runs one statement that takes no parameters; false (logged under `what`) when it fails.
  bool Execute(std::string_view sql, std::string_view what);

  // Runs `body` inside BEGIN IMMEDIATE ... COMMIT. When the body returns false or the commit
  // fails, rolls back and returns false. A run of failures is logged once, at its first
  // failure (a warning when another connection holds the lock, else an error), and its end
  // once, at the next success: a store that cannot write keeps playing from memory without
  // filling the log.
  bool RunTransaction(std::string_view what, const std::function<bool()>& body);
  // The same, waiting up to `maxWaitMs` for another connection's lock (the save at quit, which
  // is the last chance to write).
  bool RunTransaction(std::string_view what, const std::function<bool()>& body, int maxWaitMs);
  // The latest transaction failed because another connection held the lock.
  bool LastTransactionBusy() const { return m_lastBusy; }

  // SQLite's message for the latest failure on this connection.
  std::string LastErrorMessage() const;

 private:
  enum class OpenResult { Ok, Unreadable, Failed };

  OpenResult Open();
  OpenResult Configure();
  OpenResult CheckIntegrity();
  bool CreateTables();
  bool MoveAside(std::string_view reason);
  void Close();
  OpenResult Classify(int rc) const;
  void ReportFailure(std::string_view what, const std::string& error);
  void ReportSuccess();

  std::filesystem::path m_path;
  std::filesystem::path m_movedAside;
  Options m_options;
  sqlite3* m_db = nullptr;
  std::map<std::string, std::unique_ptr<SqlStatement>, std::less<>> m_statements;
  std::string m_openError;
  int m_failedTransactions = 0;
  bool m_lastBusy = false;
  bool m_writesRefused = false;
  std::function<void()> m_beforeTransaction;
};

}  // namespace engine
