// Per-frame cost of the scene: phase iteration over many components, world-position reads
// in a deep hierarchy and component lookups by type.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Vector3;

class Spinner : public engine::Component {
 public:
  void Update(float dt) override { transform()->Rotate(Vector3(0, 90 * dt, 0)); }
};

// Components that take no part in the update phases must cost nothing per frame.
class Marker : public engine::Component {};

void BM_SceneUpdate(benchmark::State& state) {
  engine::Scene scene("bench");
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::GameObject* o = scene.CreateGameObject("o");
    o->AddComponent<Spinner>();
    for (int m = 0; m < 4; ++m) o->AddComponent<Marker>();
  }
  scene.Update(0.016f);
  for (auto _ : state) scene.Update(0.016f);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SceneUpdate)->Arg(1000)->Arg(10000);

void BM_WorldPositionReads(benchmark::State& state) {
  engine::Scene scene("bench");
  engine::Transform* parent = nullptr;
  std::vector<engine::Transform*> chain;
  for (int depth = 0; depth < 8; ++depth) {
    parent = scene.CreateGameObject("level", parent)->transform();
    parent->SetLocalPosition({1, 0, 0});
    parent->SetLocalEulerAngles({0, 10, 0});
    chain.push_back(parent);
  }
  std::vector<engine::Transform*> leaves;
  for (int i = 0; i < 1000; ++i)
    leaves.push_back(scene.CreateGameObject("leaf", parent)->transform());
  float sum = 0;
  for (auto _ : state) {
    // One root move per frame, then every leaf read twice: the second read hits the cache.
    chain.front()->SetLocalPosition({sum * 1e-9f, 0, 0});
    for (engine::Transform* t : leaves) sum += t->position().x + t->position().z;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_WorldPositionReads);

// Eight components of eight types; the one looked for is last, so each lookup passes the
// seven others.
template <int N>
class Filler : public engine::Component {};
class Collider : public engine::Component {};
class BoxCollider : public Collider {};
class Missing : public engine::Component {};

engine::GameObject* MakeEightComponentObject(engine::Scene& scene) {
  engine::GameObject* o = scene.CreateGameObject("eight");
  o->AddComponent<Filler<0>>();
  o->AddComponent<Filler<1>>();
  o->AddComponent<Filler<2>>();
  o->AddComponent<Filler<3>>();
  o->AddComponent<Filler<4>>();
  o->AddComponent<Filler<5>>();
  o->AddComponent<Filler<6>>();
  o->AddComponent<BoxCollider>();
  return o;
}

// T: BoxCollider (the exact type), Collider (its base) or Missing (on no component).
template <typename T>
void BM_GetComponent(benchmark::State& state) {
  engine::Scene scene("bench");
  engine::GameObject* o = MakeEightComponentObject(scene);
  for (auto _ : state) {
    benchmark::DoNotOptimize(o);
    benchmark::DoNotOptimize(o->GetComponent<T>());
  }
}
BENCHMARK(BM_GetComponent<BoxCollider>)->Name("BM_GetComponent/exact");
BENCHMARK(BM_GetComponent<Collider>)->Name("BM_GetComponent/base");
BENCHMARK(BM_GetComponent<Missing>)->Name("BM_GetComponent/absent");

// Reference: the same lookups as a dynamic_cast per component.
template <typename T>
void BM_GetComponentByDynamicCast(benchmark::State& state) {
  engine::Scene scene("bench");
  engine::GameObject* o = MakeEightComponentObject(scene);
  for (auto _ : state) {
    benchmark::DoNotOptimize(o);
    T* found = nullptr;
    for (int i = 0; i < o->componentCount() && !found; ++i)
      found = dynamic_cast<T*>(o->GetComponentAt(i));
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_GetComponentByDynamicCast<BoxCollider>)->Name("BM_GetComponentByDynamicCast/exact");
BENCHMARK(BM_GetComponentByDynamicCast<Collider>)->Name("BM_GetComponentByDynamicCast/base");
BENCHMARK(BM_GetComponentByDynamicCast<Missing>)->Name("BM_GetComponentByDynamicCast/absent");

}  // namespace
