#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners that a widget calls (a button's onClick, a slider's onValueChanged).
// Listeners may add or remove listeners while being called: one added during a call is first
// called on the next Invoke; one removed during a call is not called after its removal.
template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = uint64_t;

  // An id for RemoveListener (0 for an empty function, which is not added).
  ListenerId AddListener(Listener listener) {
    if (!listener) return 0;
    const ListenerId id = m_nextId++;
    (m_invoking > 0 ? m_pending : m_entries).push_back({id, std::move(listener)});
    return id;
  }

  bool RemoveListener(ListenerId id) {
    if (id == 0) return false;
    for (auto* list : {&m_entries, &m_pending}) {
      for (Entry& e : *list) {
        if (e.id != id) continue;
        // The function may be running right now: drop it once the outermost call is over.
        e.id = 0;
        m_hasRemoved = true;
        Compact();
        return true;
      }
    }
    return false;
  }

  void RemoveAllListeners() {
    for (auto* list : {&m_entries, &m_pending})
      for (Entry& e : *list) e.id = 0;
    m_hasRemoved = true;
    Compact();
  }

  void Invoke(Args... args) {
    ++m_invoking;
    const size_t count = m_entries.size();  // stable: additions wait in m_pending
    for (size_t i = 0; i < count; ++i)
      if (m_entries[i].id != 0) m_entries[i].fn(args...);
    --m_invoking;
    Compact();
  }

  size_t listenerCount() const {
    size_t n = 0;
    for (const auto* list : {&m_entries, &m_pending})
      for (const Entry& e : *list) n += e.id != 0;
    return n;
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };

  // Outside any call: drops removed entries and moves pending ones in.
  void Compact() {
    if (m_invoking > 0) return;
    if (m_hasRemoved) {
      std::erase_if(m_entries, [](const Entry& e) { return e.id == 0; });
      std::erase_if(m_pending, [](const Entry& e) { return e.id == 0; });
      m_hasRemoved = false;
    }
    if (!m_pending.empty()) {
      for (Entry& e : m_pending) m_entries.push_back(std::move(e));
      m_pending.clear();
    }
  }

  std::vector<Entry> m_entries;
  std::vector<Entry> m_pending;
  ListenerId m_nextId = 1;
  int m_invoking = 0;
  bool m_hasRemoved = false;
};

}  // namespace engine
