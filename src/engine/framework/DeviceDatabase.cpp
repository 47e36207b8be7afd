/*
 * Opens the SQLite file in the data directory and runs statements and transactions on it. The
 * constructor moves an unreadable file aside and starts a new one; if opening still fails, m_db
 * stays null and later calls report failure. Statement keeps prepared statements by their SQL
 * text, and Execute and RunTransaction are built on it. RunTransaction also records whether the
 * last failure was a busy lock and limits the log to the first failure in a row.
 */
#include "engine/framework/DeviceDatabase.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The length is given explicitly because the header's 16th byte is a NUL, at which a view made
// from the bare literal would end.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// `value` has no declared type, so SQLite keeps each value in the storage class it was bound with.
constexpr const char* kCreateKv =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)";
constexpr const char* kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)";

// A non-empty file whose first bytes are not SQLite's header is someone else's file (or
// garbage); SQLite itself would treat a short one as an empty database and overwrite it.
bool HasForeignHeader(const std::filesystem::path& path, std::string* reason) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  // An empty file is not foreign: SQLite opens it as a new database.
  if (ec || size == 0) return false;
  std::ifstream in(path, std::ios::binary);
  std::array<char, kSqliteHeader.size()> head{};
  in.read(head.data(), head.size());
  // A file shorter than 16 bytes fails the count test and is foreign, whatever it contains.
  if (in.gcount() == static_cast<std::streamsize>(head.size()) &&
      std::string_view(head.data(), head.size()) == kSqliteHeader)
    return false;
  *reason = "it does not start with the SQLite header";
  return true;
}

// Appends to the file name with +=; operator/ would make the suffix a path component of its own.
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path result = path;
  result += std::string(suffix);
  return result;
}

}  // namespace

DeviceDatabase::DeviceDatabase(const std::filesystem::path& dataDir)
    : DeviceDatabase(dataDir, Options{}) {}

DeviceDatabase::DeviceDatabase(const std::filesystem::path& dataDir, Options options)
    : m_path(dataDir / kFileName), m_options(options) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    Log::EngineError("Device database: cannot create the data directory '{}': {}", dataDir.string(),
                     ec.message());
    return;
  }
  std::string reason;
  // Done before SQLite touches the file, because opening could already write to it.
  if (HasForeignHeader(m_path, &reason) && !MoveAside(reason)) return;

  OpenResult result = Open();
  if (result == OpenResult::Unreadable) {
    reason = m_openError;
    // The connection is closed before its file is renamed, so no open handle follows the damaged
    // file to its new name.
    Close();
    if (!MoveAside(reason)) return;
    // Tried once more on the path that is now free. A second failure of either kind ends in the
    // error branch below, so this cannot loop.
    result = Open();
  }
  if (result != OpenResult::Ok) {
    Log::EngineError("Device database: cannot open '{}': {}", m_path.string(), m_openError);
    Close();
  }
}

DeviceDatabase::~DeviceDatabase() {
  Close();
}

DeviceDatabase::OpenResult DeviceDatabase::Open() {
  const int rc =
      sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and that handle has the more
    // exact message. It is left in m_db for the caller to Close.
    m_openError = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    return Classify(rc);
  }
  sqlite3_extended_result_codes(m_db, 1);
  // The setup below may wait for another connection as long as openTimeoutMs; once it is done, the
  // busyTimeoutMs for normal work takes over.
  sqlite3_busy_timeout(m_db, m_options.openTimeoutMs);
  if (OpenResult r = Configure(); r != OpenResult::Ok) return r;
  if (OpenResult r = CheckIntegrity(); r != OpenResult::Ok) return r;
  if (!CreateTables()) {
    m_openError = LastErrorMessage();
    return Classify(sqlite3_extended_errcode(m_db));
  }
  sqlite3_busy_timeout(m_db, m_options.busyTimeoutMs);
  return OpenResult::Ok;
}

DeviceDatabase::OpenResult DeviceDatabase::Configure() {
  SqlStatement* mode = Statement("PRAGMA journal_mode=WAL");
  if (!mode || mode->Step() != SqlStatement::kRow) {
    m_openError = LastErrorMessage();
    // The code is fetched before Reset, so it still belongs to the failed step.
    const int rc = sqlite3_extended_errcode(m_db);
    if (mode) mode->Reset();
    return Classify(rc);
  }
  const std::string journal = mode->ColumnText(0);
  mode->Reset();
  if (journal != "wal")
    Log::EngineWarning("Device database '{}': WAL mode refused, journal mode is '{}'",
                       m_path.string(), journal);
  if (!Execute("PRAGMA synchronous=FULL", "setting full syncs")) {
    m_openError = LastErrorMessage();
    return Classify(sqlite3_extended_errcode(m_db));
  }
  return OpenResult::Ok;
}

// quick_check reads every page, so damage anywhere (a truncated file, overwritten pages) is
// found at open instead of at some later read. device.db is small, so this stays cheap.
DeviceDatabase::OpenResult DeviceDatabase::CheckIntegrity() {
  SqlStatement* check = Statement("PRAGMA quick_check");
  if (!check) {
    m_openError = LastErrorMessage();
    return Classify(sqlite3_extended_errcode(m_db));
  }
  const int rc = check->Step();
  // A healthy database gives the single row "ok". Anything else is kept as the reason, cut after
  // its second line.
  std::string verdict = rc == SqlStatement::kRow ? check->ColumnText(0) : LastErrorMessage();
  // The report lists every damaged page; its first lines say enough for the log.
  if (size_t cut = verdict.find('\n', verdict.find('\n') + 1); cut != std::string::npos)
    verdict = verdict.substr(0, cut) + " ...";
  const int err = sqlite3_extended_errcode(m_db);
  check->Reset();
  if (rc == SqlStatement::kRow && verdict == "ok") return OpenResult::Ok;
  m_openError = "integrity check failed: " + verdict;
  // A row with another text is a finding of damage, so the file is unreadable. Without a row the
  // check itself failed, and the error code decides: a busy lock, for example, must not get the
  // file moved aside.
  return rc == SqlStatement::kRow ? OpenResult::Unreadable : Classify(err);
}

bool DeviceDatabase::CreateTables() {
  return Execute(kCreateKv, "creating table kv") &&
         Execute(kCreateSettings, "creating table settings");
}

DeviceDatabase::OpenResult DeviceDatabase::Classify(int rc) const {
  // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779 = 3 * 256 +
  // 11, and 779 & 0xff gives 11, SQLITE_CORRUPT. Only damage counts as Unreadable, because that
  // answer makes the constructor replace the file.
  const int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return OpenResult::Unreadable;
  return OpenResult::Failed;
}

bool DeviceDatabase::MoveAside(std::string_view reason) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string stem = std::string(".corrupt-") + std::to_string(seconds);
  std::filesystem::path target = WithSuffix(m_path, stem);
  std::error_code ec;
  // Two damaged files within one second must not overwrite each other.
  for (int n = 2; std::filesystem::exists(target, ec); ++n)
    target = WithSuffix(m_path, stem + "-" + std::to_string(n));

  std::filesystem::rename(m_path, target, ec);
  if (ec) {
    Log::EngineError(
        "Device database '{}' is unreadable ({}) and could not be moved aside to '{}': {}",
        m_path.string(), reason, target.string(), ec.message());
    return false;
  }
  // The side files go along under the new name: the -wal file may hold committed data of the old
  // database, and it must not lie beside the new one. A failure here is logged but does not stop
  // the new start.
  for (std::string_view side : {"-wal", "-shm"}) {
    const auto from = WithSuffix(m_path, side);
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, WithSuffix(target, side), ec);
    if (ec)
      Log::EngineError("Device database: could not move '{}' aside: {}", from.string(),
                       ec.message());
  }
  m_movedAside = target;
  Log::EngineError(
      "Device database '{}' is unreadable ({}); moved it to '{}' and started a new one",
      m_path.string(), reason, target.string());
  return true;
}

void DeviceDatabase::Close() {
  // Statements belong to the connection, so they are dropped first. Pointers handed out by
  // Statement are invalid from here on.
  m_statements.clear();
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

bool DeviceDatabase::SetWritesRefused(bool refused) {
  const bool ok = Execute(refused ? "PRAGMA query_only=ON" : "PRAGMA query_only=OFF",
                          "switching writes on or off");
  if (ok) m_writesRefused = refused;
  return ok;
}

// The returned pointer is owned by m_statements. Asking for the same SQL again returns the same
// object after a Reset, so a caller still stepping through its rows would lose its place.
SqlStatement* DeviceDatabase::Statement(std::string_view sql) {
  if (!m_db) return nullptr;
  if (auto it = m_statements.find(sql); it != m_statements.end()) {
    it->second->Reset();
    return it->second.get();
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &raw, nullptr) != SQLITE_OK) {
    Log::EngineError("Device database '{}': cannot prepare '{}': {}", m_path.string(), sql,
                     LastErrorMessage());
    sqlite3_finalize(raw);
    return nullptr;
  }
  auto& slot = m_statements[std::string(sql)];
  slot = std::make_unique<SqlStatement>(raw);
  return slot.get();
}

bool DeviceDatabase::Execute(std::string_view sql, std::string_view what) {
  SqlStatement* stmt = Statement(sql);
  if (!stmt) return false;
  int rc = stmt->Step();
  while (rc == SqlStatement::kRow) rc = stmt->Step();
  stmt->Reset();
  if (rc == SqlStatement::kDone) return true;
  Log::EngineError("Device database '{}': {} failed: {}", m_path.string(), what,
                   LastErrorMessage());
  return false;
}

bool DeviceDatabase::RunTransaction(std::string_view what, const std::function<bool()>& body,
                                    int maxWaitMs) {
  // The wait applies to the whole transaction, including the statements in `body`, and the usual
  // timeout is put back afterwards.
  if (m_db) sqlite3_busy_timeout(m_db, maxWaitMs);
  const bool ok = RunTransaction(what, body);
  if (m_db) sqlite3_busy_timeout(m_db, m_options.busyTimeoutMs);
  return ok;
}

bool DeviceDatabase::RunTransaction(std::string_view what, const std::function<bool()>& body) {
  // The hook runs even when the database is not open.
  if (m_beforeTransaction) m_beforeTransaction();
  if (!m_db) {
    m_lastBusy = false;
    ReportFailure(what, "the database is not open");
    return false;
  }
  // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before
  // `body` has done any work.
  SqlStatement* begin = Statement("BEGIN IMMEDIATE");
  SqlStatement* commit = Statement("COMMIT");
  if (!begin || !commit) return false;
  std::string error;
  if (begin->Step() != SqlStatement::kDone) {
    error = LastErrorMessage();
  } else if (!body()) {
    error = LastErrorMessage();
  } else if (commit->Step() != SqlStatement::kDone) {
    error = LastErrorMessage();
  }
  // Read before the resets and the rollback, which could replace the error code. The mask makes
  // extended codes such as SQLITE_BUSY_SNAPSHOT (517 = 2 * 256 + 5) count as busy too.
  m_lastBusy = !error.empty() && (sqlite3_extended_errcode(m_db) & 0xff) == SQLITE_BUSY;
  begin->Reset();
  commit->Reset();
  if (error.empty()) {
    ReportSuccess();
    return true;
  }
  // A failed COMMIT (busy, full disk) leaves the transaction open: end it so that the next
  // attempt starts clean. Nothing of this attempt reaches the file.
  if (!sqlite3_get_autocommit(m_db)) Execute("ROLLBACK", "rolling back");
  ReportFailure(what, error);
  return false;
}

void DeviceDatabase::ReportFailure(std::string_view what, const std::string& error) {
  // Only the first failure in a row is logged, but each one is counted. Three failures and then a
  // success give one failure message and "after 3 failed attempts".
  if (m_failedTransactions++ > 0) return;
  if (m_lastBusy) {
    Log::EngineWarning(
        "Device database '{}': {} failed: another connection holds the lock ({}); keeping the "
        "changes in memory and trying again at the next save",
        m_path.string(), what, error);
  } else {
    Log::EngineError(
        "Device database '{}': {} failed: {}; keeping the changes in memory and trying again at "
        "the next save",
        m_path.string(), what, error);
  }
}

void DeviceDatabase::ReportSuccess() {
  if (m_failedTransactions == 0) return;
  Log::EngineInfo("Device database '{}': writes work again after {} failed attempts",
                  m_path.string(), m_failedTransactions);
  m_failedTransactions = 0;
}

std::string DeviceDatabase::LastErrorMessage() const {
  return m_db ? std::string(sqlite3_errmsg(m_db)) : std::string("database not open");
}

}  // namespace engine
