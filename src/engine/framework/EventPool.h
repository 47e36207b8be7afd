#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/framework/GameEventArgs.h"

namespace engine {

// Publish/subscribe by event id. FireNow delivers before it returns; Fire queues the event
// until the next Update, where queued events are delivered in firing order (including ones
// fired by handlers during that Update). Events go back to the ReferencePool after delivery.
// Subscribing and unsubscribing are safe while an event is being delivered: a handler removed
// during delivery is not called afterwards, one added is called from the next event on.
class EventPool {
 public:
  using Handler = std::function<void(void* sender, const GameEventArgs& e)>;
  using HandlerId = uint64_t;

  EventPool();
  ~EventPool();
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  HandlerId Subscribe(int id, Handler handler);
  // Member-function form: Unsubscribe(id, obj, &T::Method) removes it again.
  template <typename T, typename E>
  HandlerId Subscribe(int id, T* obj, void (T::*method)(void*, const E&)) {
    return SubscribeKeyed(id, KeyOf(obj, method), [obj, method](void* s, const GameEventArgs& e) {
      (obj->*method)(s, static_cast<const E&>(e));
    });
  }
  bool Unsubscribe(int id, HandlerId handler);
  template <typename T, typename E>
  bool Unsubscribe(int id, T* obj, void (T::*method)(void*, const E&)) {
    return UnsubscribeKeyed(id, KeyOf(obj, method));
  }
  bool Check(int id, HandlerId handler) const;
  size_t Count(int id) const;
  // Queued events not yet delivered.
  size_t QueuedCount() const { return m_queue.size() - m_queueHead; }

  void Fire(void* sender, GameEventArgs* e);
  void FireNow(void* sender, GameEventArgs* e);
  void Update();
  // Releases queued events without delivering them and drops every subscription.
  void Shutdown();

  // A handler that throws is logged and skipped; delivery goes on.
 private:
  struct Key {
    const void* obj = nullptr;
    uintptr_t method[2] = {0, 0};
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    HandlerId id;
    Key key;
    Handler handler;
    bool removed = false;
  };
  template <typename T, typename M>
  static Key KeyOf(T* obj, M method) {
    Key k;
    k.obj = obj;
    static_assert(sizeof(M) <= sizeof(k.method));
    std::memcpy(k.method, &method, sizeof(M));
    return k;
  }
  HandlerId SubscribeKeyed(int id, Key key, Handler handler);
  bool UnsubscribeKeyed(int id, Key key);
  void Deliver(void* sender, GameEventArgs* e);
  void Compact(std::vector<std::unique_ptr<Entry>>& list);

  struct Queued {
    void* sender;
    GameEventArgs* e;
  };
  // Entries are boxed so that a handler stays put while others subscribe during its call.
  std::unordered_map<int, std::vector<std::unique_ptr<Entry>>> m_handlers;
  // Queued events from m_queueHead on. A vector emptied once all are delivered keeps its room,
  // so queueing allocates nothing in steady play (a deque takes and frees blocks as it goes).
  std::vector<Queued> m_queue;
  size_t m_queueHead = 0;
  HandlerId m_nextId = 1;
  int m_dispatchDepth = 0;
  bool m_needsCompact = false;
};

}  // namespace engine
