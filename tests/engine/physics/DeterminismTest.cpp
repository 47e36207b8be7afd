/*
 * Runs a crowded physics scene and checks that its results can be repeated bit for bit and that
 * its event lists come in a fixed order. BusyScene draws its whole layout from the seed while it
 * is constructed; after that, stepping uses no random numbers and only sets the stored velocities
 * before advancing the world. One test steps two scenes of equal seed side by side and compares
 * poses and events after each step. The other follows a single scene and checks the sorting of its
 * event lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PhysicsTestScene.h"
#include "engine/core/Random.h"

namespace {

using namespace physics_test;
using engine::Pose;
using engine::Random;

// A busy scene: walls, trigger volumes, falling and velocity-driven bodies bumping into each
// other. Everything random comes from the seed.
struct BusyScene {
  PhysicsWorld world;
  std::vector<BodyHandle> bodies;
  // Runs parallel to bodies. A zero vector marks a body that is left to gravity and collisions.
  std::vector<Vector3> drive;

  explicit BusyScene(uint64_t seed) {
    // The generator is shared by the whole program, so it is seeded before the first draw and one
    // scene must be fully built before the next begins. Drawing in between would give the second
    // scene another layout.
    Random::InitState(seed);
    world.CreateCollider(BoxDesc(Vector3(0.0f, -0.5f, 0.0f), Vector3(10.0f, 0.5f, 10.0f), false));
    for (float side : {-10.0f, 10.0f}) {
      world.CreateCollider(BoxDesc(Vector3(side, 1.0f, 0.0f), Vector3(0.5f, 2.0f, 10.0f), false));
      world.CreateCollider(BoxDesc(Vector3(0.0f, 1.0f, side), Vector3(10.0f, 2.0f, 0.5f), false));
    }
    for (int i = 0; i < 12; ++i) {
      world.CreateCollider(
          BoxDesc(Vector3(Random::Range(-8.0f, 8.0f), 0.5f, Random::Range(-8.0f, 8.0f)),
                  Vector3(1.0f, 0.5f, 1.0f), true));
    }
    // Kind of motion goes by i % 2 and shape by i % 3, so each shape appears both driven and
    // falling: body 0 is a driven capsule, body 3 a falling one.
    for (int i = 0; i < 16; ++i) {
      BodyDesc desc;
      desc.pose.position = Vector3(Random::Range(-8.0f, 8.0f), Random::Range(0.5f, 4.0f),
                                   Random::Range(-8.0f, 8.0f));
      const bool walker = i % 2 == 0;
      if (walker) desc.constraints = engine::kFreezePositionY | engine::kFreezeRotation;
      const BodyHandle body = world.CreateBody(desc);
      ColliderDesc shape;
      shape.shape = i % 3 == 0 ? ColliderShape::Capsule
                               : (i % 3 == 1 ? ColliderShape::Sphere : ColliderShape::Box);
      shape.radius = 0.4f;
      shape.height = 1.6f;
      shape.halfExtents = Vector3(0.4f);
      shape.friction = 0.3f;
      shape.body = body;
      world.CreateCollider(shape);
      bodies.push_back(body);
      drive.push_back(walker ? Vector3(Random::Range(-3.0f, 3.0f), 0.0f, Random::Range(-3.0f, 3.0f))
                             : Vector3(0.0f));
    }
  }

  void Step() {
    for (size_t i = 0; i < bodies.size(); ++i) {
      // Set anew before every step, because collisions and friction change the velocity during the
      // step.
      if (drive[i] != Vector3(0.0f)) world.SetLinearVelocity(bodies[i], drive[i]);
    }
    world.Step(kDt);
  }
};

template <typename T>
bool SameBytes(const T& a, const T& b) {
  // Stricter than comparing floats: 0.0 and -0.0 count as different, so even a change of sign on
  // zero is caught.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Handles of one world are compared with those of the other. That works because both create the
// same things in the same order and so must hand out equal handles.
TEST(PhysicsDeterminism, TwoWorldsWithTheSameInputsStayIdentical) {
  BusyScene first(99);
  BusyScene second(99);
  int triggerEvents = 0;
  int collisionEvents = 0;
  for (int step = 0; step < 400; ++step) {
    first.Step();
    second.Step();
    for (size_t i = 0; i < first.bodies.size(); ++i) {
      const Pose a = first.world.GetPose(first.bodies[i]);
      const Pose b = second.world.GetPose(second.bodies[i]);
      ASSERT_TRUE(SameBytes(a.position, b.position) && SameBytes(a.rotation, b.rotation))
          << "body " << i << " step " << step;
    }
    const auto ta = first.world.TriggerEvents();
    const auto tb = second.world.TriggerEvents();
    ASSERT_EQ(ta.size(), tb.size()) << "step " << step;
    for (size_t i = 0; i < ta.size(); ++i) {
      ASSERT_TRUE(ta[i].phase == tb[i].phase && ta[i].trigger == tb[i].trigger &&
                  ta[i].other == tb[i].other)
          << "step " << step;
    }
    const auto ca = first.world.CollisionEvents();
    const auto cb = second.world.CollisionEvents();
    ASSERT_EQ(ca.size(), cb.size()) << "step " << step;
    for (size_t i = 0; i < ca.size(); ++i) {
      ASSERT_TRUE(ca[i].phase == cb[i].phase && ca[i].a == cb[i].a && ca[i].b == cb[i].b);
    }
    triggerEvents += static_cast<int>(ta.size());
    collisionEvents += static_cast<int>(ca.size());
  }
  // The scene really did something.
  EXPECT_GT(triggerEvents, 100);
  // Two empty worlds would be identical as well, so the run must have produced plenty of events.
  EXPECT_GT(collisionEvents, 100);
}

// Events are sorted by the trigger's slot, then by the other collider's. The comparison is strict,
// so it also rules out the same pair appearing twice in one step's list.
TEST(PhysicsDeterminism, EventListsAreOrderedByColliderSlots) {
  BusyScene scene(5);
  for (int step = 0; step < 200; ++step) {
    scene.Step();
    const auto events = scene.world.TriggerEvents();
    for (size_t i = 1; i < events.size(); ++i) {
      const auto& p = events[i - 1];
      const auto& q = events[i];
      ASSERT_TRUE(p.trigger.index < q.trigger.index ||
                  (p.trigger.index == q.trigger.index && p.other.index < q.other.index))
          << "step " << step;
    }
    const auto contacts = scene.world.CollisionEvents();
    for (size_t i = 1; i < contacts.size(); ++i) {
      const auto& p = contacts[i - 1];
      const auto& q = contacts[i];
      // A contact has no leading side, so the lower slot is expected first; this gives each pair a
      // single way to be written and sorted.
      ASSERT_LT(p.a.index, p.b.index);
      ASSERT_TRUE(p.a.index < q.a.index || (p.a.index == q.a.index && p.b.index < q.b.index))
          << "step " << step;
    }
  }
}

}  // namespace
