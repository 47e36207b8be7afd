// Following object references: a list of references walked every frame against the same list of
// raw pointers, with a fraction of the targets destroyed (the reads that must come back null).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Scene.h"
#include "support/alloc/AllocationCounter.h"

namespace {

class Marker : public engine::Component {
 public:
  int value = 1;
};

struct World {
  explicit World(int count) {
    for (int i = 0; i < count; ++i) {
      engine::GameObject* o = scene.CreateGameObject("o");
      Marker* m = o->AddComponent<Marker>();
      raw.push_back(m);
      refs.emplace_back(m);
    }
  }
  engine::Scene scene{"bench"};
  std::vector<Marker*> raw;
  std::vector<engine::ObjectRef<Marker>> refs;
};

void BM_RawPointerWalk(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int sum = 0;
    for (Marker* m : w.raw) sum += m->value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawPointerWalk)->Arg(1000);

void BM_ObjectRefWalk(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  // Every tenth target is gone.
  for (size_t i = 0; i < w.raw.size(); i += 10) engine::Scene::Destroy(w.raw[i]);
  w.scene.ProcessDestroyed();
  AllocationCounter::Start();
  for (auto _ : state) {
    int sum = 0;
    for (const auto& ref : w.refs)
      if (Marker* m = ref.get()) sum += m->value;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["allocs"] = static_cast<double>(AllocationCounter::Stop());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectRefWalk)->Arg(1000);

}  // namespace
