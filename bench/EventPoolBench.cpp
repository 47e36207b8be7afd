// Event delivery and pooled-object throughput: the cost every game event pays.
#include <benchmark/benchmark.h>

#include "engine/framework/EventPool.h"
#include "engine/framework/ReferencePool.h"

namespace {

struct BenchEvent : engine::GameEvent<BenchEvent> {
  int value = 0;
  // A reused event must not carry the value of its last use, so the payload goes back to its
  // default.
  void Clear() override { value = 0; }
};

struct BenchRecord : engine::IReference {
  float data[8] = {};
  // Empty, so the 32 bytes of data are not wiped between uses and no wiping enters the measured
  // time.
  void Clear() override {}
};

void BM_EventFireNow(benchmark::State& state) {
  engine::EventPool pool;
  int64_t sum = 0;
  const int handlers = static_cast<int>(state.range(0));
  for (int i = 0; i < handlers; ++i)
    pool.Subscribe(BenchEvent::EventId, [&sum](void*, const engine::GameEventArgs& e) {
      // The cast is valid because the handler is subscribed under BenchEvent's own id. With 8
      // handlers one fired event adds 8 to sum.
      sum += static_cast<const BenchEvent&>(e).value;
    });
  for (auto _ : state) {
    BenchEvent* e = BenchEvent::Create();
    e->value = 1;
    // The event is handed over here; the caller neither releases it nor touches it again.
    pool.FireNow(nullptr, e);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventFireNow)->Arg(1)->Arg(8);

void BM_EventFireQueued(benchmark::State& state) {
  engine::EventPool pool;
  int64_t sum = 0;
  pool.Subscribe(BenchEvent::EventId, [&sum](void*, const engine::GameEventArgs& e) {
    sum += static_cast<const BenchEvent&>(e).value;
  });
  const int perUpdate = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < perUpdate; ++i) {
      BenchEvent* e = BenchEvent::Create();
      e->value = i;
      pool.Fire(nullptr, e);
    }
    // Delivers the batch queued above: with 64 events, sum grows by 0 + 1 + ... + 63 = 2016 per
    // iteration.
    pool.Update();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * perUpdate);
}
BENCHMARK(BM_EventFireQueued)->Arg(1)->Arg(64);

void BM_ReferencePoolAcquireRelease(benchmark::State& state) {
  // Warm the pool so the loop measures reuse, not first creation.
  engine::ReferencePool::Release(engine::ReferencePool::Acquire<BenchRecord>());
  for (auto _ : state) {
    BenchRecord* r = engine::ReferencePool::Acquire<BenchRecord>();
    // Makes the pointer observable so the compiler can't drop the pair as dead work.
    benchmark::DoNotOptimize(r);
    engine::ReferencePool::Release(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferencePoolAcquireRelease);

}  // namespace
