#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/framework/PendingValues.h"

namespace engine {

class DeviceDatabase;
class SqlStatement;

// The framework's settings store: values kept as text in the device database's table
// `settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)`.
//
// How values are written: bools as "true" / "false"; ints in decimal; floats in the shortest
// decimal form that reads back to the same float ("0.1", "1e+30", "inf", "nan"); strings as
// they are. Reads parse the whole text: a bool also accepts "True", "TRUE", "1" and "False",
// "FALSE", "0"; an int needs a plain decimal integer; a float any decimal number. A key that is
// absent, or whose text does not parse as the requested type, gives the default.
//
// Like the key-value store: rows are read once at construction, writes and removals are seen by
// reads at once and reach the file only with Save(), which commits all of them in one
// transaction; a failed Save keeps them pending for the next one. The database must outlive
// the store. Instance() is the latest store created, cleared when that store is destroyed.
class SettingStore {
 public:
  explicit SettingStore(DeviceDatabase& database);
  ~SettingStore();
  SettingStore(const SettingStore&) = delete;
  SettingStore& operator=(const SettingStore&) = delete;

  static SettingStore* Instance() { return s_instance; }

  bool GetBool(std::string_view key, bool defaultValue = false) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasSetting(std::string_view key) const;
  void RemoveSetting(std::string_view key);
  void RemoveAllSettings();

  // Commits every pending change in one transaction. True when there was nothing to commit or
  // the commit succeeded; false (logged) when it failed, the changes staying pending.
  bool Save();
  size_t PendingCount() const { return m_values.PendingCount(); }

 private:
  void Load();
  bool WritePending();

  DeviceDatabase& m_database;
  PendingValues<std::string> m_values;

  static inline SettingStore* s_instance = nullptr;
};

}  // namespace engine
