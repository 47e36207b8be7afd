#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

// The physics of one scene on Bullet's discrete dynamics world: rigid bodies, colliders (box,
// sphere, capsule; solid or trigger; static or moving with a body), one fixed step per Step
// call, trigger and collision events, ray casts. Objects are named by handles; nothing here
// knows the scene graph, which keeps its own pointer in each object's user data.
//
// Events of a step (TriggerEvents, CollisionEvents, valid until the next Step):
// - A pair is Enter on the first step its colliders overlap, Stay on each following step they
//   still do, Exit on the first step they no longer do. Overlap is exact (shape against shape,
//   not bounding boxes), measured at the poses the step ends with.
// - Trigger pairs: a trigger and any other collider, solid or trigger, at least one of the two
//   on a body (dynamic or kinematic). Two static colliders never pair; neither do two colliders
//   of the same body.
// - Collision pairs: two solid colliders, at least one on a dynamic body, in contact (within a
//   small contact offset, so that a body resting on or sliding along a surface stays in contact).
// - Disabling a collider, removing it or turning it into (or out of) a trigger ends its pairs at
//   once: their Exit events come first in the next step's lists, in the order the calls were
//   made, so that "leave" logic is never skipped (the removed side's handle is then stale and its
//   user pointer null). A removed body leaves its colliders behind as static ones; pairs that
//   no longer hold then end at the next step like any other.
// - After those, each list is ordered by the pair's collider slot indices.
// The lists reuse their buffers: a steady scene allocates nothing per step. Handlers may create,
// change and remove objects while reading them: the lists stay as they are until the next Step.
//
// Same calls in the same order give the same results, bit for bit.
//
// Shapes: box corners are rounded by Bullet's collision margin (4 cm at most). Keep box half
// extents below about 50 m: very long thin boxes lose precision in Bullet's convex tests, so split
// long walls and floors into pieces.
class PhysicsWorld {
 public:
  // Contact offset of collision pairs (metres).
  static constexpr float kContactOffset = 0.02f;

  explicit PhysicsWorld(const Vector3& gravity = Vector3(0.0f, -9.81f, 0.0f));
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void SetGravity(const Vector3& gravity);
  Vector3 Gravity() const;

  // Advances the world by exactly one fixed step of `fixedDt` seconds (no sub-steps), then
  // works out this step's events. A step that is not positive and finite is refused.
  void Step(float fixedDt);
  uint64_t StepCount() const;

  std::span<const TriggerEvent> TriggerEvents() const;
  std::span<const CollisionEvent> CollisionEvents() const;

  // Bodies. Every body stays awake (it may be driven by setting its velocity each step).
  // Returns a null handle, with an error logged, when the description is invalid.
  BodyHandle CreateBody(const BodyDesc& desc);
  // The body's colliders stay, as static colliders at their current world pose.
  bool RemoveBody(BodyHandle body);
  bool IsValid(BodyHandle body) const;

  // Pose of the body. Setting it teleports a dynamic body; a kinematic body follows it during
  // the next step (its velocity is derived from the move, so it pushes dynamic bodies).
  Pose GetPose(BodyHandle body) const;
  bool SetPose(BodyHandle body, const Vector3& position, const Quaternion& rotation);
  // World-space velocities (angular in radians per second). Components on frozen axes are
  // dropped. Kinematic bodies ignore them: they move by SetPose only.
  Vector3 GetLinearVelocity(BodyHandle body) const;
  bool SetLinearVelocity(BodyHandle body, const Vector3& velocity);
  Vector3 GetAngularVelocity(BodyHandle body) const;
  bool SetAngularVelocity(BodyHandle body, const Vector3& velocity);
  // RigidbodyConstraints bits: frozen axes of position and rotation.
  uint32_t GetConstraints(BodyHandle body) const;
  bool SetConstraints(BodyHandle body, uint32_t constraints);
  bool IsKinematic(BodyHandle body) const;
  bool SetKinematic(BodyHandle body, bool kinematic);
  float GetMass(BodyHandle body) const;
  bool SetMass(BodyHandle body, float mass);
  bool SetUseGravity(BodyHandle body, bool useGravity);
  void* GetUserData(BodyHandle body) const;
  bool SetUserData(BodyHandle body, void* userData);

  // Colliders. Returns a null handle, with an error logged, when the description is invalid
  // (a size that is not positive and finite, a body handle that is not valid).
  ColliderHandle CreateCollider(const ColliderDesc& desc);
  bool RemoveCollider(ColliderHandle collider);
  bool IsValid(ColliderHandle collider) const;

  bool IsEnabled(ColliderHandle collider) const;
  bool SetEnabled(ColliderHandle collider, bool enabled);
  bool IsTrigger(ColliderHandle collider) const;
  bool SetTrigger(ColliderHandle collider, bool trigger);
  // The body the collider moves with (null: static). Moving a collider to another body, or off
  // one, keeps its current world pose.
  BodyHandle GetBody(ColliderHandle collider) const;
  bool SetBody(ColliderHandle collider, BodyHandle body);
  // World pose of the collider's owner frame (its centre offset not applied). For a collider on
  // a body, setting it changes the collider's pose relative to the body.
  Pose GetPose(ColliderHandle collider) const;
  bool SetPose(ColliderHandle collider, const Vector3& position, const Quaternion& rotation);
  // Pose relative to the body (world pose for a static collider).
  Pose GetLocalPose(ColliderHandle collider) const;
  bool SetLocalPose(ColliderHandle collider, const Vector3& position, const Quaternion& rotation);
  void* GetUserData(ColliderHandle collider) const;
  bool SetUserData(ColliderHandle collider, void* userData);

  // The first enabled solid collider (and, with `hitTriggers`, trigger) along the ray from
  // `origin` in `direction` (need not be unit length) within `maxDistance`.
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
               bool hitTriggers = false) const;

  size_t BodyCount() const;
  size_t ColliderCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
