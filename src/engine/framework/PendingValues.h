#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// The in-memory side of a device store: every value the store holds, plus which keys changed
// since the last commit (a removed key is pending with no value) and whether everything was
// cleared. Reads see pending changes at once; MarkSaved() is called once they are committed.
//
// A key keeps its entry (and its value's storage) across commits, so that writing the same key
// again, the save record each second, allocates nothing once its storage is large enough.
template <typename V>
class PendingValues {
 public:
  const V* Find(std::string_view key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() || !it->second.present ? nullptr : &it->second.value;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // A committed value read back from the file: not pending.
  void Load(std::string key, V value) {
    Entry& e = m_entries[std::move(key)];
    e.value = std::move(value);
    e.present = true;
  }

  void Put(std::string_view key, V value) { Slot(key) = std::move(value); }

  // The key's value for writing in place (its previous storage reused), marked pending.
  V& Slot(std::string_view key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) it = m_entries.emplace(std::string(key), Entry{}).first;
    it->second.present = true;
    MarkPending(it->second);
    return it->second.value;
  }

  void Erase(std::string_view key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second.present) return;
    it->second.present = false;
    MarkPending(it->second);
  }

  void ClearAll() {
    m_entries.clear();
    m_pendingCount = 0;
    m_clearAll = true;
  }

  bool ClearAllPending() const { return m_clearAll; }
  size_t PendingCount() const { return m_pendingCount + (m_clearAll ? 1 : 0); }

  // Calls write(key, value) for every pending key in key order, value null for a removed key;
  // stops at the first write that returns false.
  bool ForEachPending(const std::function<bool(const std::string&, const V*)>& write) const {
    for (const auto& [key, e] : m_entries)
      if (e.pending && !write(key, e.present ? &e.value : nullptr)) return false;
    return true;
  }

  void MarkSaved() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      it->second.pending = false;
      it = it->second.present ? std::next(it) : m_entries.erase(it);
    }
    m_pendingCount = 0;
    m_clearAll = false;
  }

  // Puts back changes that were taken for a commit that then failed: the key is pending again
  // with whatever it holds now (a removed key as removed), and so is a clear of everything.
  void MarkPendingAgain(std::string_view key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) it = m_entries.emplace(std::string(key), Entry{}).first;
    MarkPending(it->second);
  }
  void MarkClearAllPendingAgain() { m_clearAll = true; }

 private:
  struct Entry {
    V value{};
    bool present = false;  // false: removed, pending until the removal is committed
    bool pending = false;
  };

  void MarkPending(Entry& e) {
    if (!e.pending) ++m_pendingCount;
    e.pending = true;
  }

  std::map<std::string, Entry, std::less<>> m_entries;
  size_t m_pendingCount = 0;
  bool m_clearAll = false;
};

}  // namespace engine
