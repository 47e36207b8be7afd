/*
 * Builds descriptions of boxes and spheres and creates bodies that gravity leaves alone, and picks
 * one pair's phases out of the world's event lists. Those lists hold the last step only, so the
 * phases must be read before the world steps again.
 */
#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

// Small builders shared by the physics tests.
namespace physics_test {

using engine::BodyDesc;
using engine::BodyHandle;
using engine::ColliderDesc;
using engine::ColliderHandle;
using engine::ColliderShape;
using engine::ContactPhase;
using engine::PhysicsWorld;
using engine::Vector3;

// Fifty steps make one second.
constexpr float kDt = 0.02f;

// Takes half extents: 0.5 makes a box 1 thick. No body is set, so the collider stands on its own
// at the given position.
inline ColliderDesc BoxDesc(const Vector3& position, const Vector3& halfExtents, bool trigger) {
  ColliderDesc d;
  d.shape = ColliderShape::Box;
  d.halfExtents = halfExtents;
  d.isTrigger = trigger;
  d.pose.position = position;
  return d;
}

// The pose keeps its default, as the sphere is placed by its body.
inline ColliderDesc SphereDesc(float radius, BodyHandle body, bool trigger = false) {
  ColliderDesc d;
  d.shape = ColliderShape::Sphere;
  d.radius = radius;
  d.body = body;
  d.isTrigger = trigger;
  return d;
}

inline BodyHandle FloatingBody(PhysicsWorld& world, const Vector3& position,
                               bool kinematic = false) {
  BodyDesc d;
  d.pose.position = position;
  d.isKinematic = kinematic;
  d.useGravity = false;
  return world.CreateBody(d);
}

// The trigger events of the last step for one pair, in list order.
inline std::vector<ContactPhase> PhasesOf(const PhysicsWorld& world, ColliderHandle trigger,
                                          ColliderHandle other) {
  std::vector<ContactPhase> phases;
  for (const engine::TriggerEvent& e : world.TriggerEvents()) {
    if (e.trigger == trigger && e.other == other) phases.push_back(e.phase);
  }
  return phases;
}

// Accepts the two colliders in either order, whereas PhasesOf needs the trigger first.
inline std::vector<ContactPhase> CollisionPhasesOf(const PhysicsWorld& world, ColliderHandle a,
                                                   ColliderHandle b) {
  std::vector<ContactPhase> phases;
  for (const engine::CollisionEvent& e : world.CollisionEvents()) {
    if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) phases.push_back(e.phase);
  }
  return phases;
}

}  // namespace physics_test
