/*
 * Stores and reads the service's users, device ids, events, blocks, scores, orders, feedback and
 * redeemed codes through SQL on one SQLite connection. The constructor opens the file and creates
 * the schema; after that each public operation takes m_mutex, runs its statements and copies rows
 * into plain structs. Because that mutex is not recursive, public methods share work through the
 * Locked helpers instead of calling one another. Operations that read before they write run
 * between Begin and Commit and roll back on an exception, while single statements rely on SQLite's
 * own atomicity. Times come from the caller as `now`, apart from values already stored.
 */
#include "service/ServiceStore.h"

namespace service {
namespace {

// IF NOT EXISTS leaves existing tables as they are, so a column added to this text reaches new
// database files only; an existing file needs its own ALTER TABLE. The primary keys carry
// behaviour too: the upserts and DO NOTHING inserts below name them as conflict targets, so
// changing a key means changing those statements. The scores_rank index begins with the filter and
// sort order that Rank uses.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(
  user_id TEXT PRIMARY KEY,
  uid TEXT NOT NULL DEFAULT '',
  boss_id TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '',
  user_type INTEGER NOT NULL DEFAULT 0,
  register_time INTEGER NOT NULL,
  last_login_time INTEGER NOT NULL DEFAULT 0,
  last_heart_time INTEGER NOT NULL DEFAULT 0,
  login_count INTEGER NOT NULL DEFAULT 0,
  total_stay_second INTEGER NOT NULL DEFAULT 0,
  max_level INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS user_ids(
  uid TEXT NOT NULL,
  user_id TEXT NOT NULL,
  set_time INTEGER NOT NULL,
  PRIMARY KEY(uid, user_id));
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  fields TEXT NOT NULL,
  time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS events_user ON events(user_id, name);
CREATE TABLE IF NOT EXISTS blocks(
  user_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  update_time INTEGER NOT NULL,
  PRIMARY KEY(user_id, key));
CREATE TABLE IF NOT EXISTS scores(
  user_id TEXT NOT NULL,
  score_type INTEGER NOT NULL,
  score_num INTEGER NOT NULL,
  valid_time_type INTEGER NOT NULL,
  valid_until INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  PRIMARY KEY(user_id, score_type));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(score_type, score_num DESC, update_time);
CREATE TABLE IF NOT EXISTS orders(
  order_id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  price TEXT NOT NULL,
  money_name TEXT NOT NULL,
  extend1 TEXT NOT NULL,
  extend2 TEXT NOT NULL,
  third_order_id TEXT NOT NULL,
  pay_status INTEGER NOT NULL,
  order_status INTEGER NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS feedback(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL,
  data_type INTEGER NOT NULL,
  data_args TEXT NOT NULL,
  data_text TEXT NOT NULL,
  data_extend TEXT NOT NULL,
  device_mode TEXT NOT NULL,
  create_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS redeemed(
  user_id TEXT NOT NULL,
  code TEXT NOT NULL,
  redeem_time INTEGER NOT NULL,
  PRIMARY KEY(user_id, code));
)sql";

// The order is a contract with ReadUser, which reads by position: user_id is column 0 and
// max_level column 10. Insert or move a name here and the indexes there must follow.
constexpr std::string_view kUserColumns =
    "user_id, uid, boss_id, app_version, user_type, register_time, last_login_time, "
    "last_heart_time, login_count, total_stay_second, max_level";

// Expects a statement selecting kUserColumns whose Step has just returned a row.
ServiceStore::User ReadUser(const SqliteStatement& st) {
  ServiceStore::User u;
  u.userId = st.ColumnText(0);
  u.uid = st.ColumnText(1);
  u.bossId = st.ColumnText(2);
  u.appVersion = st.ColumnText(3);
  u.userType = st.ColumnInt(4);
  u.registerTime = st.ColumnInt(5);
  u.lastLoginTime = st.ColumnInt(6);
  u.lastHeartTime = st.ColumnInt(7);
  u.loginCount = st.ColumnInt(8);
  u.totalStaySecond = st.ColumnInt(9);
  u.maxLevel = st.ColumnInt(10);
  return u;
}

// Serves both directions: ReadOrder takes columns 0 to 11 in this order, and AddOrder uses the
// same list for its INSERT, binding parameters 1 to 12. A new column has to be added in all three
// places, along with one more placeholder.
constexpr std::string_view kOrderColumns =
    "order_id, user_id, product_id, price, money_name, extend1, extend2, third_order_id, "
    "pay_status, order_status, create_time, update_time";

// Expects a current row selected with kOrderColumns; the indexes are zero-based, so each is one
// less than the matching parameter number in AddOrder.
ServiceStore::Order ReadOrder(const SqliteStatement& st) {
  ServiceStore::Order o;
  o.orderId = st.ColumnText(0);
  o.userId = st.ColumnText(1);
  o.productId = st.ColumnText(2);
  o.price = st.ColumnText(3);
  o.moneyName = st.ColumnText(4);
  o.extend1 = st.ColumnText(5);
  o.extend2 = st.ColumnText(6);
  o.thirdOrderId = st.ColumnText(7);
  o.payStatus = st.ColumnInt(8);
  o.orderStatus = st.ColumnInt(9);
  o.createTime = st.ColumnInt(10);
  o.updateTime = st.ColumnInt(11);
  return o;
}

// A live score: no end, or an end still ahead.
constexpr std::string_view kLive = "(valid_until = 0 OR valid_until > ?)";

}  // namespace

// No lock is needed here, since no other thread can use the store before its constructor has
// finished. The schema must exist before the first Prepare, because SQLite resolves table names
// while preparing.
ServiceStore::ServiceStore(const std::filesystem::path& file) : m_db(file) {
  CreateSchema();
}

void ServiceStore::CreateSchema() {
  m_db.Exec(kSchema);
}

// IMMEDIATE takes SQLite's write lock at once instead of at the first write, so what a transaction
// reads cannot be changed by another connection before it writes. The callers hold m_mutex, which
// keeps other threads' statements on this connection out of the transaction. SQLite does not nest
// BEGIN, so each one must be ended by Commit or Rollback.
void ServiceStore::Begin() {
  m_db.Exec("BEGIN IMMEDIATE");
}
void ServiceStore::Commit() {
  m_db.Exec("COMMIT");
}
// Called from catch blocks that rethrow: an exception escaping from here would replace the
// original error, so it is swallowed.
void ServiceStore::Rollback() {
  try {
    m_db.Exec("ROLLBACK");
  } catch (const std::exception&) {
    // Nothing left to undo: the failed statement already ended the transaction.
  }
}

// The caller must hold m_mutex. It can run inside an open transaction, where it also sees that
// transaction's uncommitted rows; Login and Register depend on this to read back a user they have
// just inserted.
std::optional<ServiceStore::User> ServiceStore::FindUserLocked(std::string_view userId) {
  auto st = m_db.Prepare("SELECT " + std::string(kUserColumns) + " FROM users WHERE user_id = ?");
  st.Bind(1, userId);
  if (!st.Step()) return std::nullopt;
  return ReadUser(st);
}

std::optional<ServiceStore::User> ServiceStore::FindUser(std::string_view userId) {
  std::lock_guard lock(m_mutex);
  return FindUserLocked(userId);
}

// Lookup, optional insert, update and read-back form one transaction, so a failure part way leaves
// neither a half-made user nor a counted login. The returned user shows the state after the
// update: a newly created one has loginCount 1, and one stored with 4 comes back with 5.
std::optional<std::pair<ServiceStore::User, bool>> ServiceStore::Login(const Identity& who,
                                                                       bool autoRegister,
                                                                       std::int64_t now) {
  std::lock_guard lock(m_mutex);
  // Stands outside the try block: if BEGIN itself throws, there is no transaction of ours to roll
  // back.
  Begin();
  try {
    bool created = false;
    if (!FindUserLocked(who.userId)) {
      if (!autoRegister) {
        // The early return must end the transaction as well; left open, it would make the next
        // Begin on this connection fail.
        Rollback();
        return std::nullopt;
      }
      // Only the id and the registration time are set; the other columns take their schema
      // defaults, so user_type stays 0 on this path. The UPDATE that follows fills in the identity
      // fields for new and known users alike.
      m_db.Prepare("INSERT INTO users(user_id, register_time) VALUES(?, ?)")
          .Bind(1, who.userId)
          .Bind(2, now)
          .Run();
      created = true;
    }
    m_db.Prepare(
            "UPDATE users SET uid = ?, boss_id = ?, app_version = ?, last_login_time = ?, "
            "login_count = login_count + 1 WHERE user_id = ?")
        .Bind(1, who.uid)
        .Bind(2, who.bossId)
        .Bind(3, who.appVersion)
        .Bind(4, now)
        .Bind(5, who.userId)
        .Run();
    // Dereferencing is sound because the row was either found or inserted earlier in this same
    // transaction.
    User user = *FindUserLocked(who.userId);
    Commit();
    return std::make_pair(std::move(user), created);
  } catch (...) {
    Rollback();
    throw;
  }
}

// Leaves a known user untouched: the identity fields and userType passed in are ignored, and the
// stored record comes back with false. A new user starts with loginCount 0 and lastLoginTime 0,
// since registering does not count as a login.
std::pair<ServiceStore::User, bool> ServiceStore::Register(const Identity& who,
                                                           std::int64_t userType,
                                                           std::int64_t now) {
  std::lock_guard lock(m_mutex);
  Begin();
  try {
    bool created = false;
    if (!FindUserLocked(who.userId)) {
      m_db.Prepare(
              "INSERT INTO users(user_id, uid, boss_id, app_version, user_type, register_time) "
              "VALUES(?, ?, ?, ?, ?, ?)")
          .Bind(1, who.userId)
          .Bind(2, who.uid)
          .Bind(3, who.bossId)
          .Bind(4, who.appVersion)
          .Bind(5, userType)
          .Bind(6, now)
          .Run();
      created = true;
    }
    User user = *FindUserLocked(who.userId);
    // Commit comes before the return, so a caller is never told of a user whose transaction
    // failed; if COMMIT throws, the catch block rolls back.
    Commit();
    return {std::move(user), created};
  } catch (...) {
    Rollback();
    throw;
  }
}

// A pair already recorded is ignored, so set_time keeps the moment it was first stored. One device
// can have several user ids, and one user id can belong to several devices.
void ServiceStore::RecordUserId(std::string_view uid, std::string_view userId, std::int64_t now) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare("INSERT OR IGNORE INTO user_ids(uid, user_id, set_time) VALUES(?, ?, ?)")
      .Bind(1, uid)
      .Bind(2, userId)
      .Bind(3, now)
      .Run();
}

bool ServiceStore::HasUserId(std::string_view uid, std::string_view userId) {
  std::lock_guard lock(m_mutex);
  auto st = m_db.Prepare("SELECT 1 FROM user_ids WHERE uid = ? AND user_id = ?");
  st.Bind(1, uid).Bind(2, userId);
  return st.Step();
}

// The primary key starts with uid, so this lookup can use its index; one matching row is enough
// for the answer.
bool ServiceStore::KnowsUid(std::string_view uid) {
  std::lock_guard lock(m_mutex);
  auto st = m_db.Prepare("SELECT 1 FROM user_ids WHERE uid = ? LIMIT 1");
  st.Bind(1, uid);
  return st.Step();
}

// An unknown user id matches no row, and the call then does nothing and reports nothing; the same
// holds for AddStay.
void ServiceStore::RecordHeart(std::string_view userId, std::int64_t now) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare("UPDATE users SET last_heart_time = ? WHERE user_id = ?")
      .Bind(1, now)
      .Bind(2, userId)
      .Run();
}

// The addition happens inside the UPDATE, so no total has to be read first and written back.
void ServiceStore::AddStay(std::string_view userId, std::int64_t seconds) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare("UPDATE users SET total_stay_second = total_stay_second + ? WHERE user_id = ?")
      .Bind(1, seconds)
      .Bind(2, userId)
      .Run();
}

// With two arguments, SQLite's MAX compares values within one row. A stored 7 stays 7 when level
// is 5 and becomes 9 when level is 9. The read-back under the same lock returns the level this
// call left behind.
std::int64_t ServiceStore::RaiseMaxLevel(std::string_view userId, std::int64_t level) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare("UPDATE users SET max_level = MAX(max_level, ?) WHERE user_id = ?")
      .Bind(1, level)
      .Bind(2, userId)
      .Run();
  auto user = FindUserLocked(userId);
  return user ? user->maxLevel : 0;
}

void ServiceStore::RecordEvent(std::string_view userId, std::string_view name,
                               std::string_view fieldsJson, std::int64_t now) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare("INSERT INTO events(user_id, name, fields, time) VALUES(?, ?, ?, ?)")
      .Bind(1, userId)
      .Bind(2, name)
      .Bind(3, fieldsJson)
      .Bind(4, now)
      .Run();
}

// COUNT(*) without GROUP BY yields exactly one row even when nothing matches, so the result of
// Step needs no check and no events gives 0.
std::int64_t ServiceStore::CountEvents(std::string_view userId, std::string_view name) {
  std::lock_guard lock(m_mutex);
  auto st = m_db.Prepare("SELECT COUNT(*) FROM events WHERE user_id = ? AND name = ?");
  st.Bind(1, userId).Bind(2, name);
  st.Step();
  return st.ColumnInt(0);
}

// One row per user and key: a second save replaces the value and its time, and no earlier value is
// kept. `excluded` names the row that the INSERT tried to add.
void ServiceStore::SaveBlock(std::string_view userId, std::string_view key, std::string_view value,
                             std::int64_t now) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare(
          "INSERT INTO blocks(user_id, key, value, update_time) VALUES(?, ?, ?, ?) "
          "ON CONFLICT(user_id, key) DO UPDATE SET value = excluded.value, "
          "update_time = excluded.update_time")
      .Bind(1, userId)
      .Bind(2, key)
      .Bind(3, value)
      .Bind(4, now)
      .Run();
}

std::optional<ServiceStore::Block> ServiceStore::LoadBlock(std::string_view userId,
                                                           std::string_view key) {
  std::lock_guard lock(m_mutex);
  auto st = m_db.Prepare("SELECT value, update_time FROM blocks WHERE user_id = ? AND key = ?");
  st.Bind(1, userId).Bind(2, key);
  if (!st.Step()) return std::nullopt;
  return Block{st.ColumnText(0), st.ColumnInt(1)};
}

// The caller must hold m_mutex. kLive brings its own placeholder, so `now` has to be bound at the
// position where the condition stands in the text, here the third. With valid_until 1000, the
// score is found at now = 999 and absent from now = 1000 on.
std::optional<ServiceStore::Score> ServiceStore::LoadScoreLocked(std::string_view userId,
                                                                 std::int64_t scoreType,
                                                                 std::int64_t now) {
  auto st = m_db.Prepare(
      "SELECT score_num, valid_time_type, valid_until, update_time FROM scores "
      "WHERE user_id = ? AND score_type = ? AND " +
      std::string(kLive));
  st.Bind(1, userId).Bind(2, scoreType).Bind(3, now);
  if (!st.Step()) return std::nullopt;
  return Score{st.ColumnInt(0), st.ColumnInt(1), st.ColumnInt(2), st.ColumnInt(3)};
}

std::optional<ServiceStore::Score> ServiceStore::LoadScore(std::string_view userId,
                                                           std::int64_t scoreType,
                                                           std::int64_t now) {
  std::lock_guard lock(m_mutex);
  return LoadScoreLocked(userId, scoreType, now);
}

// Validity type, end and update time always come from this call, even when the amount is added to
// a live score. The transaction keeps the read of the old score and the write of the new one
// together.
ServiceStore::Score ServiceStore::SaveScore(std::string_view userId, std::int64_t scoreType,
                                            std::int64_t scoreNum, bool additional,
                                            std::int64_t validTimeType, std::int64_t validUntil,
                                            std::int64_t now) {
  std::lock_guard lock(m_mutex);
  Begin();
  try {
    Score score{scoreNum, validTimeType, validUntil, now};
    // With 100 stored and live, adding 50 stores 150. A sum can overflow only when both numbers
    // have the same sign, so the sign of scoreNum alone tells which limit to keep: INT64_MAX - 2
    // plus 5 becomes INT64_MAX.
    if (additional) {
      // An expired score counts as none: the new period starts from this amount.
      // A sum past the 64-bit range stays at its end rather than wrapping round.
      if (auto live = LoadScoreLocked(userId, scoreType, now);
          live && __builtin_add_overflow(score.scoreNum, live->scoreNum, &score.scoreNum))
        score.scoreNum = scoreNum > 0 ? INT64_MAX : INT64_MIN;
    }
    m_db.Prepare(
            "INSERT INTO scores(user_id, score_type, score_num, valid_time_type, valid_until, "
            "update_time) VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(user_id, score_type) DO UPDATE "
            "SET score_num = excluded.score_num, valid_time_type = excluded.valid_time_type, "
            "valid_until = excluded.valid_until, update_time = excluded.update_time")
        .Bind(1, userId)
        .Bind(2, scoreType)
        .Bind(3, score.scoreNum)
        .Bind(4, validTimeType)
        .Bind(5, validUntil)
        .Bind(6, now)
        .Run();
    Commit();
    return score;
  } catch (...) {
    Rollback();
    throw;
  }
}

// The sort ends with user_id so that equal scores with equal times still have a fixed order;
// without it, users could swap places between pages. RankOf spells out the same order as a
// condition, and the two must change together.
std::vector<ServiceStore::RankEntry> ServiceStore::Rank(std::int64_t scoreType, std::int64_t skip,
                                                        std::int64_t take, std::int64_t now) {
  std::lock_guard lock(m_mutex);
  // Ties go to whoever reached the score first.
  auto st = m_db.Prepare("SELECT user_id, score_num FROM scores WHERE score_type = ? AND " +
                         std::string(kLive) +
                         " ORDER BY score_num DESC, update_time ASC, user_id ASC LIMIT ? OFFSET ?");
  st.Bind(1, scoreType).Bind(2, now).Bind(3, take).Bind(4, skip);
  std::vector<RankEntry> entries;
  // Numbering continues from the skipped rows: with skip 20 the first entry gets rank 21.
  std::int64_t rank = skip;
  while (st.Step()) entries.push_back(RankEntry{++rank, st.ColumnText(0), st.ColumnInt(1)});
  return entries;
}

// Counts the live scores that sort ahead of the user's and adds one. If A has 90, B has 50 from
// time 10 and C has 50 from time 20, then C has two rows ahead and gets place 3.
std::int64_t ServiceStore::RankOf(std::string_view userId, std::int64_t scoreType,
                                  std::int64_t now) {
  std::lock_guard lock(m_mutex);
  auto mine = LoadScoreLocked(userId, scoreType, now);
  if (!mine) return 0;
  auto st =
      m_db.Prepare("SELECT COUNT(*) FROM scores WHERE score_type = ? AND " + std::string(kLive) +
                   " AND (score_num > ? OR (score_num = ? AND (update_time < ? OR "
                   "(update_time = ? AND user_id < ?))))");
  // Parameters are numbered by their place in the text, so the score and the update time are each
  // bound twice, once for the comparison and once for the tie.
  st.Bind(1, scoreType)
      .Bind(2, now)
      .Bind(3, mine->scoreNum)
      .Bind(4, mine->scoreNum)
      .Bind(5, mine->updateTime)
      .Bind(6, mine->updateTime)
      .Bind(7, userId);
  st.Step();
  return st.ColumnInt(0) + 1;
}

bool ServiceStore::AddOrder(const Order& o) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare("INSERT INTO orders(" + std::string(kOrderColumns) +
               ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(order_id) DO NOTHING")
      .Bind(1, o.orderId)
      .Bind(2, o.userId)
      .Bind(3, o.productId)
      .Bind(4, o.price)
      .Bind(5, o.moneyName)
      .Bind(6, o.extend1)
      .Bind(7, o.extend2)
      .Bind(8, o.thirdOrderId)
      .Bind(9, o.payStatus)
      .Bind(10, o.orderStatus)
      .Bind(11, o.createTime)
      .Bind(12, o.updateTime)
      .Run();
  // A conflicting order id inserts nothing and leaves the stored order unchanged, whoever owns it.
  // The count describes the connection's latest write, so it has to be read before the lock is
  // released.
  return m_db.Changes() == 1;
}

// Both statuses are always overwritten; only the three text fields are optional. SQLite counts a
// matched row as changed even when its values stay the same, so repeating an identical update
// still returns true.
bool ServiceStore::UpdateOrder(std::string_view userId, std::string_view orderId,
                               const OrderUpdate& u, std::int64_t now) {
  std::lock_guard lock(m_mutex);
  // Absent optional fields keep their stored values (COALESCE of a NULL parameter).
  auto st = m_db.Prepare(
      "UPDATE orders SET pay_status = ?, order_status = ?, extend1 = COALESCE(?, extend1), "
      "extend2 = COALESCE(?, extend2), third_order_id = COALESCE(?, third_order_id), "
      "update_time = ? WHERE order_id = ? AND user_id = ?");
  st.Bind(1, u.payStatus).Bind(2, u.orderStatus);
  // The array order must match placeholders 3, 4 and 5 in the UPDATE: i = 0 binds extend1 at 3,
  // and i = 2 binds thirdOrderId at 5.
  const std::optional<std::string>* optionals[] = {&u.extend1, &u.extend2, &u.thirdOrderId};
  for (int i = 0; i < 3; ++i) {
    if (*optionals[i])
      st.Bind(3 + i, **optionals[i]);
    else
      st.BindNull(3 + i);
  }
  st.Bind(6, now).Bind(7, orderId).Bind(8, userId);
  st.Run();
  return m_db.Changes() == 1;
}

// The owner is part of the condition, so an order belonging to another user reads as absent, just
// like an unknown id.
std::optional<ServiceStore::Order> ServiceStore::FindOrder(std::string_view userId,
                                                           std::string_view orderId) {
  std::lock_guard lock(m_mutex);
  auto st = m_db.Prepare("SELECT " + std::string(kOrderColumns) +
                         " FROM orders WHERE order_id = ? AND user_id = ?");
  st.Bind(1, orderId).Bind(2, userId);
  if (!st.Step()) return std::nullopt;
  return ReadOrder(st);
}

std::int64_t ServiceStore::AddFeedback(std::string_view userId, const Feedback& f,
                                       std::int64_t now) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare(
          "INSERT INTO feedback(user_id, data_type, data_args, data_text, data_extend, "
          "device_mode, create_time) VALUES(?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, userId)
      .Bind(2, f.dataType)
      .Bind(3, f.dataArgs)
      .Bind(4, f.dataText)
      .Bind(5, f.dataExtend)
      .Bind(6, f.deviceMode)
      .Bind(7, now)
      .Run();
  // Since id is an INTEGER PRIMARY KEY, it is the rowid itself. The lock keeps another thread's
  // insert from changing the connection's last rowid before it is read.
  return m_db.LastInsertRowId();
}

// The insert itself is the test, so two simultaneous calls cannot both succeed: the first adds a
// row and returns true, the second changes nothing and returns false. The key includes user_id, so
// different users can each redeem the same code once. Whether the code exists is not checked here.
bool ServiceStore::Redeem(std::string_view userId, std::string_view code, std::int64_t now) {
  std::lock_guard lock(m_mutex);
  m_db.Prepare(
          "INSERT INTO redeemed(user_id, code, redeem_time) VALUES(?, ?, ?) "
          "ON CONFLICT(user_id, code) DO NOTHING")
      .Bind(1, userId)
      .Bind(2, code)
      .Bind(3, now)
      .Run();
  return m_db.Changes() == 1;
}

}  // namespace service
