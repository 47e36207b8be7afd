#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace engine {

// The in-memory side of a device store: every value the store holds, plus which keys changed
// since the last commit (a removed key is pending with no value) and whether everything was
// cleared. Reads see pending changes at once; MarkSaved() is called once they are committed.
template <typename V>
class PendingValues {
 public:
  const V* Find(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
  }
  bool Contains(std::string_view key) const { return m_values.contains(key); }

  // A committed value read back from the file: not pending.
  void Load(std::string key, V value) { m_values[std::move(key)] = std::move(value); }

  void Put(std::string_view key, V value) {
    auto it = m_values.find(key);
    if (it == m_values.end())
      m_values.emplace(std::string(key), std::move(value));
    else
      it->second = std::move(value);
    MarkPending(key);
  }

  void Erase(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    MarkPending(key);
  }

  void ClearAll() {
    m_values.clear();
    m_pending.clear();
    m_clearAll = true;
  }

  bool ClearAllPending() const { return m_clearAll; }
  size_t PendingCount() const { return m_pending.size() + (m_clearAll ? 1 : 0); }

  // Calls write(key, value) for every pending key, value null for a removed key; stops at the
  // first write that returns false.
  bool ForEachPending(const std::function<bool(const std::string&, const V*)>& write) const {
    for (const std::string& key : m_pending)
      if (!write(key, Find(key))) return false;
    return true;
  }

  void MarkSaved() {
    m_pending.clear();
    m_clearAll = false;
  }

 private:
  void MarkPending(std::string_view key) {
    if (m_pending.find(key) == m_pending.end()) m_pending.emplace(key);
  }

  std::map<std::string, V, std::less<>> m_values;
  std::set<std::string, std::less<>> m_pending;
  bool m_clearAll = false;
};

}  // namespace engine
