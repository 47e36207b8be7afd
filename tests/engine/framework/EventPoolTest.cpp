/*
 * Tests the event pool that connects senders with handlers subscribed by event id. FireNow
 * delivers inside the call, while Fire queues the event until Update, which also works off events
 * queued by handlers during delivery. Event objects come from a shared ReferencePool through
 * Create and are handed over on firing; the pool gives them back after delivery, or when it is
 * destroyed with events still queued.
 */
#include "engine/framework/EventPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc/AllocationCounter.h"

using engine::EventPool;
using engine::GameEvent;
using engine::GameEventArgs;
using engine::ReferencePool;

namespace {
// Passing the class itself to the GameEvent template gives each event type an id of its own. Clear
// resets the value so that a recycled object does not carry an old one.
struct PingEvent : GameEvent<PingEvent> {
  int value = 0;
  void Clear() override { value = 0; }
};
struct PongEvent : GameEvent<PongEvent> {
  void Clear() override {}
};

// The returned event belongs to whoever fires it on: after Fire or FireNow the test must neither
// release nor touch it.
PingEvent* Ping(int v) {
  PingEvent* e = PingEvent::Create();
  e->value = v;
  return e;
}

struct Listener {
  std::vector<int> seen;
  void OnPing(void*, const PingEvent& e) { seen.push_back(e.value); }
};
}  // namespace

TEST(EventPool, EveryTypeHasItsOwnStableId) {
  EXPECT_NE(PingEvent::EventId, PongEvent::EventId);
  // The id read from the type and the one read through an instance must agree, since handlers
  // subscribe with the first and events carry the second.
  EXPECT_EQ(PingEvent::EventId, PingEvent().Id());
}

TEST(EventPool, FireNowDeliversBeforeReturningAndReleasesTheEvent) {
  EventPool pool;
  std::vector<int> seen;
  int sender = 0;
  void* seenSender = nullptr;
  pool.Subscribe(PingEvent::EventId, [&](void* s, const GameEventArgs& e) {
    seen.push_back(static_cast<const PingEvent&>(e).value);
    seenSender = s;
  });
  // The reference pool is shared by the process, so the test compares with a baseline instead of
  // expecting zero.
  const auto before = ReferencePool::GetInfo<PingEvent>().usingCount;
  PingEvent* e = Ping(3);
  EXPECT_EQ(ReferencePool::GetInfo<PingEvent>().usingCount, before + 1);
  // The sender is passed through as a bare address; the handler only records it.
  pool.FireNow(&sender, e);
  EXPECT_EQ(seen, std::vector<int>{3});
  EXPECT_EQ(seenSender, &sender);
  EXPECT_EQ(ReferencePool::GetInfo<PingEvent>().usingCount, before);
}

TEST(EventPool, FireQueuesUntilUpdateInFiringOrder) {
  EventPool pool;
  std::vector<std::string> seen;
  pool.Subscribe(PingEvent::EventId, [&](void*, const GameEventArgs& e) {
    seen.push_back("ping" + std::to_string(static_cast<const PingEvent&>(e).value));
  });
  pool.Subscribe(PongEvent::EventId, [&](void*, const GameEventArgs&) { seen.push_back("pong"); });
  pool.Fire(nullptr, Ping(1));
  pool.Fire(nullptr, PongEvent::Create());
  pool.Fire(nullptr, Ping(2));
  // Fire alone must not call a handler, even with subscribers present.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(pool.QueuedCount(), 3u);
  pool.Update();
  EXPECT_EQ(seen, (std::vector<std::string>{"ping1", "pong", "ping2"}));
  EXPECT_EQ(pool.QueuedCount(), 0u);
}

TEST(EventPool, EventsQueuedDuringDeliveryArriveInTheSameUpdate) {
  EventPool pool;
  std::vector<int> seen;
  pool.Subscribe(PingEvent::EventId, [&](void*, const GameEventArgs& e) {
    const int v = static_cast<const PingEvent&>(e).value;
    seen.push_back(v);
    // The limit ends the chain after 1, 2 and 3; without it each delivery would queue another
    // event and Update would not finish.
    if (v < 3) pool.Fire(nullptr, Ping(v + 1));
  });
  pool.Fire(nullptr, Ping(1));
  pool.Update();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(EventPool, UnsubscribeDuringDeliveryIsSafe) {
  EventPool pool;
  std::vector<std::string> calls;
  // Declared before the first handler, which captures both ids by reference and reads them only on
  // delivery, when both have been assigned.
  EventPool::HandlerId second = 0;
  EventPool::HandlerId first = pool.Subscribe(PingEvent::EventId, [&](void*, const GameEventArgs&) {
    calls.push_back("first");
    pool.Unsubscribe(PingEvent::EventId, first);   // itself
    pool.Unsubscribe(PingEvent::EventId, second);  // a later one: not called any more
  });
  second = pool.Subscribe(PingEvent::EventId,
                          [&](void*, const GameEventArgs&) { calls.push_back("second"); });
  pool.Subscribe(PingEvent::EventId, [&](void*, const GameEventArgs&) {
    calls.push_back("third");
    pool.Subscribe(PingEvent::EventId,
                   [&](void*, const GameEventArgs&) { calls.push_back("late"); });
  });
  // The first handler removes itself and the second before the second's turn, and the late handler
  // added by the third waits for the next event.
  pool.FireNow(nullptr, Ping(0));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  pool.FireNow(nullptr, Ping(0));
  // This round again adds a late handler, so the third and two late ones remain, which makes the
  // count of 3 below.
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
  EXPECT_EQ(pool.Count(PingEvent::EventId), 3u);
}

TEST(EventPool, MemberHandlersUnsubscribeByObjectAndMethod) {
  EventPool pool;
  Listener a, b;
  pool.Subscribe(PingEvent::EventId, &a, &Listener::OnPing);
  pool.Subscribe(PingEvent::EventId, &b, &Listener::OnPing);
  pool.FireNow(nullptr, Ping(1));
  EXPECT_TRUE(pool.Unsubscribe(PingEvent::EventId, &a, &Listener::OnPing));
  // The pair of object and method is no longer subscribed, so the second attempt reports false; b
  // uses the same method and stays.
  EXPECT_FALSE(pool.Unsubscribe(PingEvent::EventId, &a, &Listener::OnPing));
  pool.FireNow(nullptr, Ping(2));
  EXPECT_EQ(a.seen, std::vector<int>{1});
  EXPECT_EQ(b.seen, (std::vector<int>{1, 2}));
}

TEST(EventPool, ThrowingHandlerDoesNotStopDelivery) {
  EventPool pool;
  int reached = 0;
  pool.Subscribe(PingEvent::EventId,
                 [](void*, const GameEventArgs&) { throw std::runtime_error("bad handler"); });
  pool.Subscribe(PingEvent::EventId, [&](void*, const GameEventArgs&) { ++reached; });
  // The exception must not leave FireNow either: it would fail the test before the check is
  // reached.
  pool.FireNow(nullptr, Ping(0));
  EXPECT_EQ(reached, 1);
}

TEST(EventPool, ShutdownReturnsQueuedEventsToThePool) {
  const auto before = ReferencePool::GetInfo<PingEvent>().usingCount;
  {
    EventPool pool;
    pool.Fire(nullptr, Ping(1));
    // No Update follows, so both events are still queued when the scope ends, and the pool's
    // destructor has to return them.
    pool.Fire(nullptr, Ping(2));
  }
  EXPECT_EQ(ReferencePool::GetInfo<PingEvent>().usingCount, before);
}

// A queue that has held a frame's events before takes the next frames' without allocating,
// those a handler fires during delivery included (a deque would take and free blocks as its
// front moves on).
TEST(EventPool, QueueingAFramesEventsAllocatesNothingInSteadyState) {
  EventPool pool;
  int sum = 0;
  int pongs = 0;
  pool.Subscribe(PingEvent::EventId, [&](void*, const GameEventArgs& e) {
    sum += static_cast<const PingEvent&>(e).value;
    // Each ping adds a pong while the queue is being worked off, so one frame passes 200 events
    // through it.
    pool.Fire(nullptr, PongEvent::Create());
  });
  pool.Subscribe(PongEvent::EventId, [&](void*, const GameEventArgs&) { ++pongs; });
  auto frame = [&] {
    for (int i = 1; i <= 100; ++i) pool.Fire(nullptr, Ping(i));
    pool.Update();
  };
  // The uncounted first frame lets the queue and the reference pools grow to the size that later
  // frames need.
  frame();
  AllocationCounter::Start();
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // The values 1 to 100 add up to 5050, over one warm-up frame and 50 counted ones.
  EXPECT_EQ(sum, 51 * 5050);
  EXPECT_EQ(pongs, 51 * 100);
  EXPECT_EQ(pool.QueuedCount(), 0u);
}
