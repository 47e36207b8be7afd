#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/framework/PendingValues.h"

namespace engine {

class DeviceDatabase;
class KeyValueCommitter;
class SqlStatement;

// The engine's key-value store ("player prefs"): typed values under text keys, kept in the
// device database's table `kv(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)` with `type`
// one of "int" (an INTEGER), "float" (a REAL; NaN is kept as NULL) or "string" (TEXT, any
// bytes).
//
// The committed rows are read once at construction; after that reads are served from memory.
// Writes and deletes change what reads see at once but reach the file only with Save(), which
// commits every pending change in one transaction: after a crash the file holds either all of
// them or none. A failed Save keeps the changes pending (and logs SQLite's message) so that the
// next Save tries again.
//
// The database must outlive the store. Instance() is the latest store created, cleared when
// that store is destroyed.
class KeyValueStore {
 public:
  explicit KeyValueStore(DeviceDatabase& database);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  static KeyValueStore* Instance() { return s_instance; }

  // Typed reads: the stored value, or `defaultValue` when the key is absent or holds another
  // type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // A write replaces the key's value and its type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;

  // What a key holds when it is not a string: an int or float value, or a row whose value does
  // not fit its declared type (kept in the file untouched, never read as a value). For callers
  // that must keep such a value aside instead of replacing it unseen.
  struct OtherValue {
    std::string type;  // the row's declared type
    std::string text;  // the value as text (a float's shortest form, a foreign row's bytes)
    bool fitsType;     // false: a row this store could not read as its type
  };
  std::optional<OtherValue> FindNonString(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Commits every pending change in one transaction. True when there was nothing to commit or
  // the commit succeeded; false (logged) when it failed, the changes staying pending.
  bool Save();
  // The same, waiting up to `maxWaitMs` for another connection's lock (the save at quit).
  bool Save(int maxWaitMs);
  // The latest failed Save failed because another connection held the database's lock.
  bool LastSaveBusy() const;

  // Commits from now on may run on a thread and a connection of their own (see
  // SaveInBackground). The game's store does; a store without it commits on the frame.
  void EnableBackgroundCommits();
  bool BackgroundCommitsEnabled() const { return m_committer != nullptr; }
  // A background commit has been started and its outcome not collected yet.
  bool BackgroundCommitInFlight() const;
  // The frame's save: hands every pending change to the commit thread and returns at once;
  // when a commit is still running, the changes wait for the next call. Without background
  // commits it is Save(). False when the latest finished background commit failed: its changes
  // are pending again (logged by the database, LastSaveBusy telling why) and go with the next
  // call.
  bool SaveInBackground();
  // Collects a finished background commit without starting one: false when it failed (its
  // changes pending again). True while one runs or when none was started.
  bool PollBackgroundCommit();
  // Waits for the background commit in flight; false when it failed.
  bool FinishBackgroundCommit();
  // Keys changed since the last successful Save; a DeleteAll counts as one more.
  size_t PendingCount() const { return m_values.PendingCount(); }

 private:
  using Value = std::variant<int, float, std::string>;

  void Load();
  void LoadRow(const SqlStatement& row);
  bool WritePending();
  bool Commit(int maxWaitMs);
  bool TakeOutcome(bool ok, bool busy);
  void StageBatch();
  void ForgetUnfitting(std::string_view key);
  template <typename T>
  const T* Find(std::string_view key) const;

  DeviceDatabase& m_database;
  PendingValues<Value> m_values;
  // Rows that did not fit their declared type, by key, until the key is written or deleted.
  std::map<std::string, OtherValue, std::less<>> m_unfitting;
  std::unique_ptr<KeyValueCommitter> m_committer;
  bool m_lastBackgroundBusy = false;
  bool m_lastWasBackground = false;

  static inline KeyValueStore* s_instance = nullptr;
};

}  // namespace engine
