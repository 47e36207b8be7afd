// A frame of 60 staff-like trees: a reactive guard over a carry loop whose tasks write and read
// shared variables (a target position, a target object) and wait a few frames. Reports the
// time per frame and the allocations per frame (0 in steady state).
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bt/Action.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Conditional.h"
#include "engine/bt/PortBinder.h"
#include "engine/bt/TaskFactory.h"
#include "engine/bt/TreeLoader.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::bt::PortBinder;
using engine::bt::TaskStatus;

// Picks one of the scene's machines and writes it and a point beside it.
class FindTarget : public engine::bt::Action {
 public:
  // One list shared by all instances and not owned here. World's constructor points it at its own
  // vector, so it is valid only while that World lives, and it must be set before the first tick.
  static inline std::vector<GameObject*>* machines = nullptr;
  void DeclarePorts(PortBinder& p) override {
    p.Output("target", target);
    p.Output("targetPos", targetPos);
  }
  TaskStatus OnUpdate() override {
    // Round robin per task: each instance counts from 0, so with 8 machines the picks run 0 to 7
    // and the ninth is machine 0 again. The list must not be empty, since its size is the divisor.
    GameObject* m = (*machines)[next++ % machines->size()];
    target.set(m);
    targetPos.set(m->transform()->position() + Vector3(1, 0, 0));
    return TaskStatus::Success;
  }
  engine::bt::Port<GameObject*> target;
  engine::bt::Port<Vector3> targetPos;
  size_t next = 0;
};

// Steps toward the target position; succeeds within `reach`.
class WalkTo : public engine::bt::Action {
 public:
  void DeclarePorts(PortBinder& p) override {
    p.RequiredInput("targetPos", targetPos);
    // Optional: kTree gives WalkTo no speed, so the port's default of 40 applies.
    p.Input("speed", speed);
  }
  TaskStatus OnUpdate() override {
    engine::Transform* t = transform();
    const Vector3 to = targetPos.get() - t->position();
    const float step = speed.get() * deltaTime();
    // At speed 40 and 1/60 s a step is about 0.67 units. A target no farther than that is snapped
    // to, which prevents overshoot and also keeps a zero-length vector from reaching normalize.
    if (glm::length(to) <= step) {
      t->SetPosition(targetPos.get());
      return TaskStatus::Success;
    }
    t->SetPosition(t->position() + glm::normalize(to) * step);
    return TaskStatus::Running;
  }
  engine::bt::Port<Vector3> targetPos;
  engine::bt::Port<float> speed{40.0f};
};

// Waits `seconds` at the target, failing when the target is gone.
class Wait : public engine::bt::Action {
 public:
  void DeclarePorts(PortBinder& p) override {
    p.Input("seconds", seconds);
    p.Shared("target", target);
  }
  // The task runs again on later passes of the loop, so the countdown has to be refilled at every
  // start.
  void OnStart() override { left = seconds.get(); }
  TaskStatus OnUpdate() override {
    // Checked before the countdown, so a lost target fails the task even on the frame the wait
    // would have ended.
    if (!target.get()) return TaskStatus::Failure;
    left -= deltaTime();
    return left > 0 ? TaskStatus::Running : TaskStatus::Success;
  }
  engine::bt::Port<float> seconds{0.1f};
  engine::bt::Port<GameObject*> target;
  float left = 0;
};

class IsActive : public engine::bt::Conditional {
 public:
  void DeclarePorts(PortBinder& p) override { p.Shared("sharedSelf", self); }
  TaskStatus OnUpdate() override {
    GameObject* o = self.get();
    return o && o->activeInHierarchy() ? TaskStatus::Success : TaskStatus::Failure;
  }
  engine::bt::Port<GameObject*> self;
};

// ReactiveSequence checks IsActive again on each tick while the inner sequence is running. In the
// last step ForceFailure turns the finished Wait into a failure and Inverter turns that into
// success, so the pass still succeeds.
const char* kTree = R"(<root BTCPP_format="4">
  <BehaviorTree ID="Carry">
    <ReactiveSequence>
      <IsActive/>
      <Sequence>
        <FindTarget target="{target}" targetPos="{targetPos}"/>
        <WalkTo targetPos="{targetPos}"/>
        <Wait seconds="0.1"/>
        <Inverter><ForceFailure><Wait seconds="0.05"/></ForceFailure></Inverter>
      </Sequence>
    </ReactiveSequence>
  </BehaviorTree>
</root>)";

struct World {
  explicit World(int staff) {
    // The benchmark library may run the function, and so build a World, several times; the static
    // makes registration happen once per process.
    static const bool registered = [] {
      auto& f = engine::bt::TaskFactory::Default();
      return f.Register<FindTarget>("FindTarget") && f.Register<WalkTo>("WalkTo") &&
             f.Register<Wait>("Wait") && f.Register<IsActive>("IsActive");
    }();
    (void)registered;
    for (int i = 0; i < 8; ++i) {
      GameObject* m = scene.CreateGameObject("machine");
      m->transform()->SetPosition(Vector3(static_cast<float>(i) * 3, 0, 5));
      machines.push_back(m);
    }
    FindTarget::machines = &machines;
    for (int i = 0; i < staff; ++i) {
      GameObject* o = scene.CreateGameObject("staff");
      auto* tree = o->AddComponent<engine::bt::BehaviorTree>();
      auto loaded = engine::bt::TreeLoader::Parse(kTree, "carry.xml");
      if (!loaded.ok()) throw std::runtime_error(loaded.error.ToString());
      tree->SetTree(std::move(loaded.tree));
      // Set per tree and before it is enabled, because IsActive fails on a null object.
      tree->SetVariableValue("sharedSelf", o);
      // Without this a tree would stop after one pass and later frames would measure idle trees.
      tree->restartWhenComplete = true;
      tree->EnableBehavior();
    }
  }
  engine::Scene scene{"bench"};
  std::vector<GameObject*> machines;
};

void BM_BehaviorTreeFrame(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  constexpr float kDt = 1.0f / 60;
  for (int i = 0; i < 120; ++i) world.scene.Update(kDt);  // into the steady state
  long frames = 0;
  AllocationCounter::Start();
  for (auto _ : state) {
    world.scene.Update(kDt);
    ++frames;
  }
  // Stopped before the counters are touched, since adding to that map allocates.
  const long allocations = AllocationCounter::Stop();
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  // Trees still at work at the end (all of them, or the loop broke down).
  std::vector<engine::bt::BehaviorTree*> trees;
  world.scene.FindObjectsOfType(trees);
  int working = 0;
  for (auto* t : trees) working += t->IsBehaviorEnabled() && t->tickCount() > 0 ? 1 : 0;
  state.counters["working_trees"] = working;
}
BENCHMARK(BM_BehaviorTreeFrame)->Arg(60);

}  // namespace
