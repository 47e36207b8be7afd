#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsTestScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "support/alloc/AllocationCounter.h"

// Counts heap allocations while a window is open: the C++ heap through the shared counting
// operators and Bullet's own heap through its allocator hooks.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_bulletCalls{0};

void* CountedBulletAlloc(size_t size) {
  if (g_counting) ++g_bulletCalls;
  return std::malloc(size);
}
void CountedBulletFree(void* p) {
  std::free(p);
}
}  // namespace

namespace {

using namespace physics_test;

// Bodies shuttle back and forth through rows of trigger volumes and against walls, so that
// pairs keep starting and ending; after a warm-up round trip, later round trips must reuse
// every buffer.
TEST(PhysicsAllocation, SteadyStepsAllocateNothing) {
  btAlignedAllocSetCustom(CountedBulletAlloc, CountedBulletFree);
  {
    PhysicsWorld world;
    for (int i = 0; i < 20; ++i) {
      world.CreateCollider(
          BoxDesc(Vector3(-9.5f + i, 0.5f, 0.0f), Vector3(0.3f, 0.5f, 3.0f), true));
    }
    world.CreateCollider(BoxDesc(Vector3(-11.0f, 1.0f, 0.0f), Vector3(0.5f, 2.0f, 5.0f), false));
    world.CreateCollider(BoxDesc(Vector3(11.0f, 1.0f, 0.0f), Vector3(0.5f, 2.0f, 5.0f), false));
    std::vector<BodyHandle> bodies;
    for (int i = 0; i < 5; ++i) {
      BodyDesc desc;
      desc.pose.position = Vector3(-8.0f + 3.0f * i, 1.0f, -2.0f + i);
      desc.constraints = engine::kFreezePositionY | engine::kFreezeRotation;
      const BodyHandle body = world.CreateBody(desc);
      ColliderDesc capsule;
      capsule.shape = ColliderShape::Capsule;
      capsule.radius = 0.4f;
      capsule.height = 1.8f;
      capsule.body = body;
      world.CreateCollider(capsule);
      world.CreateCollider(SphereDesc(0.8f, body, true));
      bodies.push_back(body);
    }
    auto roundTrip = [&] {
      long events = 0;
      for (int step = 0; step < 500; ++step) {
        const float speed = (step / 125) % 2 == 0 ? 5.0f : -5.0f;
        for (const BodyHandle b : bodies) world.SetLinearVelocity(b, Vector3(speed, 0.0f, 0.0f));
        world.Step(kDt);
        events += static_cast<long>(world.TriggerEvents().size() + world.CollisionEvents().size());
      }
      return events;
    };
    roundTrip();
    g_counting = true;
    AllocationCounter::Start();
    const long events = roundTrip() + roundTrip();
    const long newCalls = AllocationCounter::Stop();
    g_counting = false;
    EXPECT_GT(events, 1000);
    EXPECT_EQ(newCalls, 0);
    EXPECT_EQ(g_bulletCalls.load(), 0);
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
}

// Walks back and forth, turning round every 125 fixed steps.
class Shuttle : public engine::Component {
 public:
  int step = 0;
  void FixedUpdate(float) override {
    const float speed = (step++ / 125) % 2 == 0 ? 5.0f : -5.0f;
    GetComponent<engine::Rigidbody>()->SetVelocity(Vector3(speed, 0.0f, 0.0f));
  }
};

// Listens to every hook, as game components do.
class Listener : public engine::Component {
 public:
  long calls = 0;
  void OnTriggerEnter(engine::Collider*) override { ++calls; }
  void OnTriggerStay(engine::Collider*) override { ++calls; }
  void OnTriggerExit(engine::Collider*) override { ++calls; }
};

// The same traffic seen from the scene: pose sync, the step and hook dispatch reuse their
// buffers once every pair has been seen.
TEST(PhysicsAllocation, SceneStepsAndHooksAllocateNothing) {
  btAlignedAllocSetCustom(CountedBulletAlloc, CountedBulletFree);
  {
    engine::PhysicsSystem physics;
    engine::Scene scene("allocation");
    std::vector<Listener*> listeners;
    for (int i = 0; i < 20; ++i) {
      engine::GameObject* o = scene.CreateGameObject("volume");
      o->transform()->SetPosition(Vector3(-9.5f + i, 0.5f, 0.0f));
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->SetSize(Vector3(0.6f, 1.0f, 6.0f));
      box->SetTrigger(true);
      listeners.push_back(o->AddComponent<Listener>());
    }
    for (int i = 0; i < 5; ++i) {
      engine::GameObject* o = scene.CreateGameObject("walker");
      o->transform()->SetPosition(Vector3(-8.0f + 3.0f * i, 0.0f, -2.0f + i));
      auto* body = o->AddComponent<engine::Rigidbody>();
      body->SetUseGravity(false);
      body->SetConstraints(engine::kFreezePositionY | engine::kFreezeRotation);
      o->AddComponent<engine::CapsuleCollider>()->SetCenter(Vector3(0.0f, 1.0f, 0.0f));
      o->AddComponent<Shuttle>();
      listeners.push_back(o->AddComponent<Listener>());
    }
    auto roundTrip = [&] {
      for (int step = 0; step < 250; ++step) {
        physics.Step(kDt);
        physics.DispatchEvents();
        scene.FixedUpdate(kDt);
      }
    };
    roundTrip();
    roundTrip();
    g_bulletCalls = 0;
    long before = 0;
    for (const Listener* l : listeners) before += l->calls;
    g_counting = true;
    AllocationCounter::Start();
    roundTrip();
    roundTrip();
    const long newCalls = AllocationCounter::Stop();
    g_counting = false;
    long after = 0;
    for (const Listener* l : listeners) after += l->calls;
    EXPECT_GT(after - before, 1000);
    EXPECT_EQ(newCalls, 0);
    EXPECT_EQ(g_bulletCalls.load(), 0);
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
