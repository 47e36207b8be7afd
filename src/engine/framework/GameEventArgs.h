#pragma once

#include <atomic>

#include "engine/framework/ReferencePool.h"

namespace engine {

// Base of every event raised through the EventPool. Events are pooled: acquire them with
// ReferencePool::Acquire<T>(), fill them, fire them; the pool takes them back after delivery.
class GameEventArgs : public IReference {
 public:
  virtual int Id() const = 0;

 protected:
  static int NextEventId() {
    static std::atomic<int> next{1};
    return next++;
  }
};

// CRTP helper giving each event type a static `EventId`, computed once from its type.
//   class PosUnlockEvent : public engine::GameEvent<PosUnlockEvent> { ... };
template <typename Derived>
class GameEvent : public GameEventArgs {
 public:
  static inline const int EventId = NextEventId();
  int Id() const override { return EventId; }

  // Acquires a cleared instance from the reference pool.
  static Derived* Create() { return ReferencePool::Acquire<Derived>(); }
};

}  // namespace engine
