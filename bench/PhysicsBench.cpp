// Cost of one fixed physics step in a map-sized scene: 200 static trigger volumes (pick-up,
// drop and unlock volumes), a floor and walls, and 60 moving bodies: velocity-driven walkers
// frozen in height and rotation like the player, and kinematic walkers moved by pose like
// staff. Each iteration drives every body and runs one Step; the time per iteration is the time
// per step, events included. BM_PhysicsStepStandingInTriggers is the busy station: capsule
// walkers on the floor, each standing inside a box volume and a static sphere volume (a staff
// member's reach) and stepping to and fro, so that every pair stays from step to step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::BodyDesc;
using engine::BodyHandle;
using engine::ColliderDesc;
using engine::ColliderShape;
using engine::PhysicsWorld;
using engine::Quaternion;
using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr float kHalfWidth = 30.0f;  // the map spans x and z in [-30, 30]
constexpr int kTriggerColumns = 20;
constexpr int kTriggerRows = 10;

ColliderDesc StaticBox(const Vector3& position, const Vector3& halfExtents, bool trigger) {
  ColliderDesc d;
  d.halfExtents = halfExtents;
  d.pose.position = position;
  d.isTrigger = trigger;
  return d;
}

struct Walker {
  BodyHandle body;
  bool kinematic = false;
  float phase = 0.0f;  // where on its loop the walker is
  float speed = 0.0f;
  Vector3 centre{0.0f};
};

struct MapScene {
  PhysicsWorld world;
  std::vector<Walker> walkers;
  float time = 0.0f;

  MapScene(int bodies) {
    world.CreateCollider(
        StaticBox(Vector3(0.0f, -0.5f, 0.0f), Vector3(kHalfWidth, 0.5f, kHalfWidth), false));
    for (float side : {-kHalfWidth, kHalfWidth}) {
      world.CreateCollider(
          StaticBox(Vector3(side, 1.0f, 0.0f), Vector3(0.5f, 1.0f, kHalfWidth), false));
      world.CreateCollider(
          StaticBox(Vector3(0.0f, 1.0f, side), Vector3(kHalfWidth, 1.0f, 0.5f), false));
    }
    const float dx = 2.0f * kHalfWidth / kTriggerColumns;
    const float dz = 2.0f * kHalfWidth / kTriggerRows;
    for (int r = 0; r < kTriggerRows; ++r) {
      for (int c = 0; c < kTriggerColumns; ++c) {
        const Vector3 at(-kHalfWidth + dx * (c + 0.5f), 0.5f, -kHalfWidth + dz * (r + 0.5f));
        world.CreateCollider(StaticBox(at, Vector3(0.6f, 0.5f, 0.8f), true));
      }
    }
    for (int i = 0; i < bodies; ++i) {
      Walker w;
      w.kinematic = i % 4 == 3;
      w.phase = 0.37f * static_cast<float>(i);
      w.speed = 1.5f + 0.05f * static_cast<float>(i % 20);
      w.centre = Vector3(-20.0f + 8.0f * static_cast<float>(i % 6), 0.0f,
                         -20.0f + 4.0f * static_cast<float>(i / 6));
      BodyDesc desc;
      desc.isKinematic = w.kinematic;
      desc.constraints = engine::kFreezePositionY | engine::kFreezeRotation;
      desc.pose.position = Position(w, 0.0f);
      w.body = world.CreateBody(desc);
      ColliderDesc capsule;
      capsule.shape = ColliderShape::Capsule;
      capsule.radius = 0.35f;
      capsule.height = 1.8f;
      capsule.center = Vector3(0.0f, 0.9f, 0.0f);
      capsule.body = w.body;
      world.CreateCollider(capsule);
      if (i % 3 == 0) {
        ColliderDesc reach;
        reach.shape = ColliderShape::Sphere;
        reach.radius = 1.0f;
        reach.isTrigger = true;
        reach.body = w.body;
        world.CreateCollider(reach);
      }
      walkers.push_back(w);
    }
  }

  // Each walker loops around its own centre, so that it keeps crossing trigger volumes.
  static Vector3 Position(const Walker& w, float t) {
    const float a = w.phase + t * w.speed / 4.0f;
    return w.centre + Vector3(4.0f * std::cos(a), 0.0f, 4.0f * std::sin(a));
  }

  void Drive() {
    time += kDt;
    for (const Walker& w : walkers) {
      if (w.kinematic) {
        world.SetPose(w.body, Position(w, time), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
      } else {
        const float a = w.phase + time * w.speed / 4.0f;
        world.SetLinearVelocity(w.body, Vector3(-std::sin(a), 0.0f, std::cos(a)) * w.speed);
      }
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  MapScene scene(static_cast<int>(state.range(0)));
  // Warm up: pairs formed, buffers grown.
  for (int i = 0; i < 200; ++i) {
    scene.Drive();
    scene.world.Step(kDt);
  }
  int64_t triggerEvents = 0;
  int64_t collisionEvents = 0;
  for (auto _ : state) {
    scene.Drive();
    scene.world.Step(kDt);
    triggerEvents += static_cast<int64_t>(scene.world.TriggerEvents().size());
    collisionEvents += static_cast<int64_t>(scene.world.CollisionEvents().size());
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["trigger_events_per_step"] = static_cast<double>(triggerEvents) / steps;
  state.counters["collision_events_per_step"] = static_cast<double>(collisionEvents) / steps;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep)->Arg(60)->Unit(benchmark::kMicrosecond);

struct StationScene {
  PhysicsWorld world;
  std::vector<BodyHandle> walkers;
  float time = 0.0f;

  explicit StationScene(int count) {
    world.CreateCollider(
        StaticBox(Vector3(0.0f, -0.1f, 0.0f), Vector3(kHalfWidth, 0.1f, kHalfWidth), false));
    for (int i = 0; i < count; ++i) {
      const Vector3 at(-25.0f + 5.0f * static_cast<float>(i % 10), 0.0f,
                       -25.0f + 5.0f * static_cast<float>(i / 10));
      world.CreateCollider(
          StaticBox(at + Vector3(0.0f, 0.5f, 0.0f), Vector3(0.6f, 0.5f, 0.6f), true));
      ColliderDesc reach;
      reach.shape = ColliderShape::Sphere;
      reach.radius = 1.2f;
      reach.isTrigger = true;
      reach.pose.position = at + Vector3(1.0f, 0.0f, 0.0f);
      world.CreateCollider(reach);
      BodyDesc desc;
      desc.useGravity = false;
      desc.constraints = engine::kFreezePositionY | engine::kFreezeRotation;
      desc.pose.position = at;
      const BodyHandle body = world.CreateBody(desc);
      ColliderDesc capsule;
      capsule.shape = ColliderShape::Capsule;
      capsule.radius = 0.35f;
      capsule.height = 1.6f;
      capsule.center = Vector3(0.0f, 0.8f, 0.0f);
      capsule.body = body;
      world.CreateCollider(capsule);
      walkers.push_back(body);
    }
  }

  void Drive() {
    time += kDt;
    for (size_t i = 0; i < walkers.size(); ++i) {
      const float a = time * 2.0f + 0.5f * static_cast<float>(i);
      world.SetLinearVelocity(walkers[i], Vector3(0.3f * std::cos(a), 0.0f, 0.3f * std::sin(a)));
    }
  }
};

void BM_PhysicsStepStandingInTriggers(benchmark::State& state) {
  StationScene scene(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) {
    scene.Drive();
    scene.world.Step(kDt);
  }
  int64_t triggerEvents = 0;
  for (auto _ : state) {
    scene.Drive();
    scene.world.Step(kDt);
    triggerEvents += static_cast<int64_t>(scene.world.TriggerEvents().size());
  }
  state.counters["trigger_events_per_step"] =
      static_cast<double>(triggerEvents) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStepStandingInTriggers)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
