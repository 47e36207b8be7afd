// Building entities: 100 instances of a workstation-like prefab (a kinematic body with a solid
// box, two trigger volumes and a small model tree), straight from the prefab and through the
// entity manager, with and without its pool of hidden instances.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/framework/EntityLogic.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kCount = 100;

constexpr const char* kPrefab = R"({"objects": [{
  "name": "Machine",
  "components": [{"type": "Rigidbody", "isKinematic": true},
                 {"type": "BoxCollider", "size": [2, 1, 2]}],
  "children": [
    {"name": "PickUp", "transform": {"position": [0, 0, 2]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
    {"name": "Drop", "transform": {"position": [0, 0, -2]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
    {"name": "Model", "children": [{"name": "Base"}, {"name": "Arm"}, {"name": "Light"}]}]}]})";

void Setup() {
  static const bool done = [] {
    engine::Log::SetEngineLogEnabled(false);
    engine::RegisterEngineComponents(engine::ComponentRegistry::Default());
    return true;
  }();
  (void)done;
}

class MachineLogic : public engine::EntityLogic {};

void BM_InstantiatePrefab(benchmark::State& state) {
  Setup();
  const engine::PrefabLoadResult prefab = engine::Prefab::Parse(kPrefab, "Machine.json");
  if (!prefab.ok()) {
    state.SkipWithError(prefab.error.ToString().c_str());
    return;
  }
  engine::PhysicsSystem physics;
  engine::Scene scene("bench");
  std::vector<engine::GameObject*> made;
  made.reserve(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      engine::GameObject* o = scene.Instantiate(*prefab.prefab);
      o->transform()->SetPosition(engine::Vector3(5.0f * i, 0.0f, 0.0f));
      made.push_back(o);
    }
    state.PauseTiming();
    for (engine::GameObject* o : made) engine::Scene::Destroy(o);
    scene.ProcessDestroyed();
    made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_InstantiatePrefab)->Unit(benchmark::kMicrosecond);

// Shows 100 entities (completed by one Update) and hides them again. With a pool as large as
// the batch, every show after the first round reuses a parked instance.
void BM_ShowAndHideEntities(benchmark::State& state) {
  Setup();
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / "stackworks-entity-bench";
  std::filesystem::create_directories(root / "Res/EntityRes");
  std::ofstream(root / "Res/EntityRes/Machine.json") << kPrefab;
  engine::Paths::SetContentRoot(root);
  {
    engine::EventPool events;
    engine::PhysicsSystem physics;
    engine::Scene scene("entities");
    engine::EntityManager entities(events, scene);
    entities.AddEntityGroup("Machine", 1.0e6f, static_cast<int>(state.range(0)), 1.0e6f, 0);
    for (auto _ : state) {
      for (int id = 1; id <= kCount; ++id)
        entities.ShowEntity<MachineLogic>(id, "Assets/Res/EntityRes/Machine", "Machine");
      entities.Update(0.016f, 0.016f);
      for (int id = 1; id <= kCount; ++id) entities.HideEntity(id);
      state.PauseTiming();
      events.Update();  // hands the success events back to their pool
      scene.ProcessDestroyed();
      state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    entities.Shutdown();
    scene.ProcessDestroyed();
  }
  engine::Paths::Reset();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_ShowAndHideEntities)->Arg(0)->Arg(kCount)->Unit(benchmark::kMicrosecond);

}  // namespace
