#include "engine/framework/KeyValueStore.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueCommitter.h"
#include "engine/framework/SqlStatement.h"

namespace engine {
namespace {

constexpr const char* kSelectAll = "SELECT key, type, value FROM kv";
constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kv";

// Type names as stored in the `type` column, indexed like the Value variant.
constexpr const char* kTypeNames[] = {"int", "float", "string"};

}  // namespace

KeyValueStore::KeyValueStore(DeviceDatabase& database) : m_database(database) {
  Load();
  s_instance = this;
}

KeyValueStore::~KeyValueStore() {
  if (m_committer) {
    // The commit in flight completes before the store goes (the thread's destructor waits).
    m_database.SetBeforeTransaction({});
    m_committer.reset();
  }
  if (s_instance == this) s_instance = nullptr;
}

void KeyValueStore::Load() {
  SqlStatement* select = m_database.Statement(kSelectAll);
  if (!select) return;
  int rc;
  while ((rc = select->Step()) == SqlStatement::kRow) LoadRow(*select);
  if (rc != SqlStatement::kDone)
    Log::EngineError("KeyValueStore: reading '{}' failed: {}", m_database.FilePath().string(),
                     m_database.LastErrorMessage());
  select->Reset();
}

// A row that does not fit its declared type was not written by this store: it is reported and
// left in the file untouched, and reads of its key give the default.
void KeyValueStore::LoadRow(const SqlStatement& row) {
  if (row.ColumnType(0) == SQLITE_NULL) return;
  std::string key = row.ColumnText(0);
  const std::string type = row.ColumnText(1);
  const int valueType = row.ColumnType(2);
  if (type == kTypeNames[0] && valueType == SQLITE_INTEGER) {
    const int64_t v = row.ColumnInt64(2);
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      m_values.Load(std::move(key), static_cast<int>(v));
      return;
    }
  } else if (type == kTypeNames[1] && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER ||
                                       valueType == SQLITE_NULL)) {
    m_values.Load(std::move(key), valueType == SQLITE_NULL
                                      ? std::numeric_limits<float>::quiet_NaN()
                                      : static_cast<float>(row.ColumnDouble(2)));
    return;
  } else if (type == kTypeNames[2] && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
    m_values.Load(std::move(key), row.ColumnText(2));
    return;
  }
  Log::EngineWarning(
      "KeyValueStore: '{}' holds key '{}' of type '{}' with an unfitting value; ignored",
      m_database.FilePath().string(), key, type);
  m_unfitting[key] = OtherValue{type, row.ColumnText(2), false};
}

template <typename T>
const T* KeyValueStore::Find(std::string_view key) const {
  const Value* v = m_values.Find(key);
  return v ? std::get_if<T>(v) : nullptr;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

std::optional<KeyValueStore::OtherValue> KeyValueStore::FindNonString(std::string_view key) const {
  if (auto it = m_unfitting.find(key); it != m_unfitting.end()) return it->second;
  if (const int* i = Find<int>(key)) return OtherValue{kTypeNames[0], std::to_string(*i), true};
  if (const float* f = Find<float>(key)) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), *f);
    return OtherValue{kTypeNames[1], ec == std::errc() ? std::string(buffer, end) : "nan", true};
  }
  return std::nullopt;
}

// A write or delete replaces a row that did not fit its type: it is no longer "other".
void KeyValueStore::SetInt(std::string_view key, int value) {
  ForgetUnfitting(key);
  m_values.Put(key, value);
}
void KeyValueStore::SetFloat(std::string_view key, float value) {
  ForgetUnfitting(key);
  m_values.Put(key, value);
}
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  ForgetUnfitting(key);
  // In place: rewriting a key (the save record each second) reuses the string's storage.
  Value& slot = m_values.Slot(key);
  if (std::string* text = std::get_if<std::string>(&slot))
    text->assign(value);
  else
    slot.emplace<std::string>(value);
}

void KeyValueStore::ForgetUnfitting(std::string_view key) {
  if (auto it = m_unfitting.find(key); it != m_unfitting.end()) m_unfitting.erase(it);
}

bool KeyValueStore::HasKey(std::string_view key) const {
  return m_values.Contains(key);
}

void KeyValueStore::DeleteKey(std::string_view key) {
  ForgetUnfitting(key);
  m_values.Erase(key);
}

void KeyValueStore::DeleteAll() {
  m_unfitting.clear();
  m_values.ClearAll();
}

bool KeyValueStore::Save() {
  FinishBackgroundCommit();
  return Commit(-1);
}

bool KeyValueStore::Save(int maxWaitMs) {
  FinishBackgroundCommit();
  return Commit(maxWaitMs);
}

bool KeyValueStore::LastSaveBusy() const {
  return m_lastWasBackground ? m_lastBackgroundBusy : m_database.LastTransactionBusy();
}

void KeyValueStore::EnableBackgroundCommits() {
  if (m_committer || !m_database.IsOpen()) return;
  m_committer = std::make_unique<KeyValueCommitter>(m_database.FilePath().parent_path());
  // Another store's commit on the frame's connection (the settings) waits for ours to end
  // instead of failing on its lock.
  m_database.SetBeforeTransaction([this] { FinishBackgroundCommit(); });
}

bool KeyValueStore::BackgroundCommitInFlight() const {
  return m_committer && m_committer->InFlight();
}

bool KeyValueStore::SaveInBackground() {
  if (!m_committer) return Save();
  const bool lastOk = PollBackgroundCommit();
  if (PendingCount() == 0 || m_committer->InFlight()) return lastOk;
  StageBatch();
  m_values.MarkSaved();
  m_committer->Submit();
  return lastOk;
}

bool KeyValueStore::PollBackgroundCommit() {
  KeyValueCommitter::Outcome outcome;
  if (!m_committer || !m_committer->Poll(outcome)) return true;
  return TakeOutcome(outcome.ok, outcome.busy);
}

bool KeyValueStore::FinishBackgroundCommit() {
  if (!m_committer || !m_committer->InFlight()) return true;
  const KeyValueCommitter::Outcome outcome = m_committer->Wait();
  return TakeOutcome(outcome.ok, outcome.busy);
}

// A failed batch's changes are pending again; the values in memory are the newest, so the next
// commit writes what the keys hold by then.
bool KeyValueStore::TakeOutcome(bool ok, bool busy) {
  m_lastWasBackground = true;
  m_lastBackgroundBusy = !ok && busy;
  if (ok) return true;
  const KeyValueCommitter::Batch& failed = m_committer->Finished();
  if (failed.clearAll) m_values.MarkClearAllPendingAgain();
  for (size_t i = 0; i < failed.count; ++i) m_values.MarkPendingAgain(failed.rows[i].key);
  return false;
}

// Copies every pending change into the commit thread's staging rows, whose strings keep their
// storage from one save to the next.
void KeyValueStore::StageBatch() {
  KeyValueCommitter::Batch& batch = m_committer->Staging();
  batch.Reset();
  batch.clearAll = m_values.ClearAllPending();
  batch.writesRefused = m_database.WritesRefused();
  m_values.ForEachPending([&](const std::string& key, const Value* v) {
    KeyValueCommitter::Row& row = batch.Add();
    row.key.assign(key);
    row.erase = v == nullptr;
    if (!v) return true;
    row.type = static_cast<int>(v->index());
    if (const int* i = std::get_if<int>(v)) {
      row.intValue = *i;
    } else if (const float* f = std::get_if<float>(v)) {
      row.isNull = std::isnan(*f);
      row.floatValue = *f;
    } else {
      row.text.assign(std::get<std::string>(*v));
    }
    return true;
  });
}

// maxWaitMs < 0: the database's own (frame) wait.
bool KeyValueStore::Commit(int maxWaitMs) {
  m_lastWasBackground = false;
  if (PendingCount() == 0) return true;
  const auto body = [this] { return WritePending(); };
  const char* what = "saving the key-value store";
  const bool ok = maxWaitMs < 0 ? m_database.RunTransaction(what, body)
                                : m_database.RunTransaction(what, body, maxWaitMs);
  if (!ok) return false;
  m_values.MarkSaved();
  return true;
}

bool KeyValueStore::WritePending() {
  if (m_values.ClearAllPending() && !m_database.Execute(kDeleteAll, "clearing the key-value store"))
    return false;
  SqlStatement* upsert = m_database.Statement(kUpsert);
  SqlStatement* erase = m_database.Statement(kDeleteOne);
  if (!upsert || !erase) return false;
  return m_values.ForEachPending([&](const std::string& key, const Value* v) {
    SqlStatement& stmt = v ? *upsert : *erase;
    stmt.BindText(1, key);
    if (v) {
      stmt.BindText(2, kTypeNames[v->index()]);
      if (const int* i = std::get_if<int>(v)) {
        stmt.BindInt64(3, *i);
      } else if (const float* f = std::get_if<float>(v)) {
        // SQLite would store NaN as NULL anyway; binding NULL says so on purpose.
        if (std::isnan(*f))
          stmt.BindNull(3);
        else
          stmt.BindDouble(3, *f);
      } else {
        stmt.BindText(3, std::get<std::string>(*v));
      }
    }
    if (!stmt.Execute()) return false;  // the caller reads SQLite's message before resetting
    stmt.Reset();
    return true;
  });
}

}  // namespace engine
