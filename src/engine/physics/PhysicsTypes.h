#pragma once

#include <cstdint>

#include "engine/core/Math.h"

// Value types of the physics world: handles, creation descriptions, poses and the events a
// fixed step reports.
namespace engine {

// A handle names one collider or body of a PhysicsWorld: a slot index and the slot's generation.
// A removed object's handle stays invalid for good, even when its slot is reused.
struct ColliderHandle {
  static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
  uint32_t index = kNoIndex;
  uint32_t generation = 0;

  bool IsNull() const { return index == kNoIndex; }
  auto operator<=>(const ColliderHandle&) const = default;
};

struct BodyHandle {
  static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
  uint32_t index = kNoIndex;
  uint32_t generation = 0;

  bool IsNull() const { return index == kNoIndex; }
  auto operator<=>(const BodyHandle&) const = default;
};

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// Axis locks of a body, with the bit values of the usual rigid-body constraint masks (so that
// scene files can store them as one integer). Position locks are world axes.
enum RigidbodyConstraints : uint32_t {
  kConstraintNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct Pose {
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ColliderDesc {
  ColliderShape shape = ColliderShape::Box;
  Vector3 halfExtents{0.5f};  // box
  float radius = 0.5f;        // sphere, capsule
  float height = 2.0f;        // capsule: full length along its local Y axis, both caps included
  Vector3 center{0.0f};       // offset of the shape in the owner's frame
  bool isTrigger = false;
  bool enabled = true;
  // Zero friction by default so that bodies driven by their velocity slide along walls. A body
  // with several solid colliders uses their largest friction and restitution.
  float friction = 0.0f;
  float restitution = 0.0f;
  // A null handle makes a static collider. Otherwise the collider moves with that body.
  BodyHandle body;
  // The owner's pose: in world space for a static collider, relative to the body otherwise.
  Pose pose;
  void* userData = nullptr;
};

struct BodyDesc {
  float mass = 1.0f;  // ignored by kinematic bodies
  bool isKinematic = false;
  bool useGravity = true;
  uint32_t constraints = kConstraintNone;  // RigidbodyConstraints bits
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  Pose pose;
  void* userData = nullptr;
};

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// A trigger pair: `trigger` is a trigger collider, `other` the collider it overlaps (solid or
// trigger; of two triggers, `trigger` is the one with the lower slot index). The user pointers
// are the colliders' own at the time of the event; a removed collider's is null.
struct TriggerEvent {
  ContactPhase phase = ContactPhase::Enter;
  ColliderHandle trigger;
  ColliderHandle other;
  void* triggerUserData = nullptr;
  void* otherUserData = nullptr;
};

// A contact between two solid colliders, at least one of them on a dynamic body; `a` has the
// lower slot index.
struct CollisionEvent {
  ContactPhase phase = ContactPhase::Enter;
  ColliderHandle a;
  ColliderHandle b;
  void* userDataA = nullptr;
  void* userDataB = nullptr;
};

struct RaycastHit {
  ColliderHandle collider;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
  void* userData = nullptr;
};

}  // namespace engine
