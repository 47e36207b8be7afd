/*
 * Delivers events to the handlers registered under their id, either at once or from a queue that
 * Update drains. Both routes end in the same delivery step, which hands the event back to the
 * ReferencePool even when nobody listens. Unsubscribing during a delivery only marks the entry;
 * erasing waits until the outermost delivery ends, which a depth count shared by nested deliveries
 * tracks.
 */
#include "engine/framework/EventPool.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

EventPool::EventPool() = default;
EventPool::~EventPool() {
  Shutdown();
}

EventPool::HandlerId EventPool::Subscribe(int id, Handler handler) {
  return SubscribeKeyed(id, Key{}, std::move(handler));
}

EventPool::HandlerId EventPool::SubscribeKeyed(int id, Key key, Handler handler) {
  const HandlerId hid = m_nextId++;
  m_handlers[id].push_back(std::make_unique<Entry>(Entry{hid, key, std::move(handler), false}));
  return hid;
}

bool EventPool::Unsubscribe(int id, HandlerId handler) {
  auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return false;
  for (auto& entry : it->second) {
    if (entry->id == handler && !entry->removed) {
      entry->removed = true;
      m_needsCompact = true;
      // Erasing in mid-delivery would shift the indexes Deliver walks and could destroy the
      // handler now running, so there the mark alone has to do.
      if (m_dispatchDepth == 0) Compact(it->second);
      return true;
    }
  }
  return false;
}

bool EventPool::UnsubscribeKeyed(int id, Key key) {
  auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return false;
  for (auto& entry : it->second) {
    // Handlers subscribed without an object carry a null key.obj and never match here; they are
    // removed by their id.
    if (!entry->removed && entry->key.obj && entry->key == key) {
      entry->removed = true;
      m_needsCompact = true;
      if (m_dispatchDepth == 0) Compact(it->second);
      return true;
    }
  }
  return false;
}

bool EventPool::Check(int id, HandlerId handler) const {
  auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [handler](const auto& e) { return e->id == handler && !e->removed; });
}

size_t EventPool::Count(int id) const {
  auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return 0;
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                           [](const auto& e) { return !e->removed; }));
}

void EventPool::Fire(void* sender, GameEventArgs* e) {
  if (!e) return;
  m_queue.push_back(Queued{sender, e});
}

void EventPool::FireNow(void* sender, GameEventArgs* e) {
  if (!e) return;
  Deliver(sender, e);
}

void EventPool::Update() {
  // Events fired during delivery join the end and are delivered in this update too.
  while (m_queueHead < m_queue.size()) {
    // Copied out, because a handler that fires an event may grow m_queue and move its elements.
    const Queued q = m_queue[m_queueHead++];
    Deliver(q.sender, q.e);
  }
  m_queue.clear();
  m_queueHead = 0;
}

void EventPool::Deliver(void* sender, GameEventArgs* e) {
  auto it = m_handlers.find(e->Id());
  if (it != m_handlers.end()) {
    ++m_dispatchDepth;
    // Index loop: handlers may subscribe (append) during delivery; those appended now are
    // left for the next event.
    auto& list = it->second;
    // With 3 handlers, one that subscribes a fourth leaves n at 3. The list reference survives a
    // subscription to a new id, since unordered_map keeps its elements in place when it rehashes.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
      Entry* entry = list[i].get();
      if (entry->removed) continue;
      try {
        entry->handler(sender, *e);
      } catch (const std::exception& ex) {
        Log::EngineError("EventPool: handler of event {} threw: {}", e->Id(), ex.what());
      }
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0 && m_needsCompact) {
      // A handler may have unsubscribed from a different id, so the lists of all ids are swept.
      for (auto& [id, l] : m_handlers) Compact(l);
      m_needsCompact = false;
    }
  }
  ReferencePool::Release(e);
}

void EventPool::Compact(std::vector<std::unique_ptr<Entry>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e->removed; }),
             list.end());
}

void EventPool::Shutdown() {
  // Slots before m_queueHead already went through Deliver: with 5 queued and the head at 2, only
  // slots 2, 3 and 4 are released.
  for (size_t i = m_queueHead; i < m_queue.size(); ++i) ReferencePool::Release(m_queue[i].e);
  m_queue.clear();
  m_queueHead = 0;
  m_handlers.clear();
}

}  // namespace engine
