/*
 * Serves typed settings from text values held in memory and writes changes back to the database as
 * a batch. Load fills m_values once at construction; after that the getters parse text found there
 * and the setters put text there, without touching the database. Save runs WritePending inside a
 * transaction and marks the changes as saved only when that succeeds.
 */
#include "engine/framework/SettingStore.h"

#include <sqlite3.h>

#include <charconv>

#include "engine/core/Log.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/SqlStatement.h"

namespace engine {
namespace {

constexpr const char* kSelectAll = "SELECT key, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";

// Succeeds only when the number fits T and uses up the whole text: "12" parses, while "12px", "
// 12" and "" do not. On "12px" *out has already become 12, so callers must go by the result and
// not by the value.
template <typename T>
bool ParseWhole(std::string_view text, T* out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseFloat(std::string_view text, float* out) {
  // from_chars refuses a leading '+', which hand-edited values may carry.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return ParseWhole(text, out);
}

// Without a precision argument to_chars gives the shortest text that reads back to the same float,
// whatever the locale: 0.1f becomes "0.1".
std::string FloatText(float value) {
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace

SettingStore::SettingStore(DeviceDatabase& database) : m_database(database) {
  Load();
  s_instance = this;
}

SettingStore::~SettingStore() {
  if (s_instance == this) s_instance = nullptr;
}

void SettingStore::Load() {
  SqlStatement* select = m_database.Statement(kSelectAll);
  if (!select) return;
  int rc;
  while ((rc = select->Step()) == SqlStatement::kRow) {
    // SQLite lets a TEXT PRIMARY KEY column hold NULL unless it is declared NOT NULL, so such a
    // row can exist; it names no setting.
    if (select->ColumnType(0) == SQLITE_NULL) continue;
    m_values.Load(select->ColumnText(0), select->ColumnText(1));
  }
  // Rows read before the error stay in m_values. The message is taken before Reset, while it still
  // belongs to the failed step.
  if (rc != SqlStatement::kDone)
    Log::EngineError("SettingStore: reading '{}' failed: {}", m_database.FilePath().string(),
                     m_database.LastErrorMessage());
  select->Reset();
}

bool SettingStore::GetBool(std::string_view key, bool defaultValue) const {
  const std::string* text = m_values.Find(key);
  if (!text) return defaultValue;
  // Only these exact spellings count, so "yes" or "tRUE" gives the default. A setting stored with
  // SetInt(key, 1) reads as true here, but one stored with SetBool does not parse in GetInt.
  if (*text == "true" || *text == "True" || *text == "TRUE" || *text == "1") return true;
  if (*text == "false" || *text == "False" || *text == "FALSE" || *text == "0") return false;
  return defaultValue;
}

int SettingStore::GetInt(std::string_view key, int defaultValue) const {
  const std::string* text = m_values.Find(key);
  int value = 0;
  return text && ParseWhole(std::string_view(*text), &value) ? value : defaultValue;
}

float SettingStore::GetFloat(std::string_view key, float defaultValue) const {
  const std::string* text = m_values.Find(key);
  float value = 0.0f;
  return text && ParseFloat(*text, &value) ? value : defaultValue;
}

std::string SettingStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* text = m_values.Find(key);
  return text ? *text : std::string(defaultValue);
}

void SettingStore::SetBool(std::string_view key, bool value) {
  m_values.Put(key, value ? "true" : "false");
}
void SettingStore::SetInt(std::string_view key, int value) {
  m_values.Put(key, std::to_string(value));
}
void SettingStore::SetFloat(std::string_view key, float value) {
  m_values.Put(key, FloatText(value));
}
void SettingStore::SetString(std::string_view key, std::string_view value) {
  m_values.Put(key, std::string(value));
}

bool SettingStore::HasSetting(std::string_view key) const {
  return m_values.Contains(key);
}

void SettingStore::RemoveSetting(std::string_view key) {
  m_values.Erase(key);
}

void SettingStore::RemoveAllSettings() {
  m_values.ClearAll();
}

bool SettingStore::Save() {
  if (PendingCount() == 0) return true;
  if (!m_database.RunTransaction("saving the settings", [this] { return WritePending(); }))
    return false;
  // Reached only after the transaction succeeded; marking earlier would lose the changes when it
  // fails.
  m_values.MarkSaved();
  return true;
}

bool SettingStore::WritePending() {
  // The table is emptied before single changes are written, since values set after
  // RemoveAllSettings are among those changes and would otherwise be deleted with the rest.
  if (m_values.ClearAllPending() && !m_database.Execute(kDeleteAll, "clearing the settings"))
    return false;
  SqlStatement* upsert = m_database.Statement(kUpsert);
  SqlStatement* erase = m_database.Statement(kDeleteOne);
  if (!upsert || !erase) return false;
  return m_values.ForEachPending([&](const std::string& key, const std::string* value) {
    // A null value stands for a removed key, which needs only the key bound.
    SqlStatement& stmt = value ? *upsert : *erase;
    stmt.BindText(1, key);
    if (value) stmt.BindText(2, *value);
    if (!stmt.Execute()) return false;  // the caller reads SQLite's message first
    stmt.Reset();
    return true;
  });
}

}  // namespace engine
