#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsTestScene.h"

// Counts heap allocations while a window is open: the C++ heap through the global operators
// and Bullet's own heap through its allocator hooks.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_newCalls{0};
std::atomic<long> g_bulletCalls{0};

void* CountedBulletAlloc(size_t size) {
  if (g_counting) ++g_bulletCalls;
  return std::malloc(size);
}
void CountedBulletFree(void* p) {
  std::free(p);
}
}  // namespace

// The replacements pair malloc with free by design; GCC cannot see that across operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  if (g_counting) ++g_newCalls;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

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
    const long events = roundTrip() + roundTrip();
    g_counting = false;
    EXPECT_GT(events, 1000);
    EXPECT_EQ(g_newCalls.load(), 0);
    EXPECT_EQ(g_bulletCalls.load(), 0);
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
