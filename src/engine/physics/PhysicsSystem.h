#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// The scene side of the physics: owns the PhysicsWorld, keeps the Collider and Rigidbody
// components that are enabled in it, and calls their objects' physics hooks. The application
// owns one (the latest created is Instance(); components enabled while none exists take no part
// in physics).
//
// Each fixed step, Step(dt) pushes the world pose of every transform that moved since the last
// step into the world (Transform::worldVersion tells), runs one world step and writes the poses
// of dynamic bodies back into their transforms. DispatchEvents() then calls, for every trigger
// pair of that step, OnTriggerEnter / OnTriggerStay / OnTriggerExit(other collider) on every
// component of both objects (and of the objects of their rigid bodies when those differ), and
// for every contact that began OnCollisionEnter(collision). Disabled components are called too
// (a hook may be what enables them); components being destroyed are not.
//
// Exit is never skipped: when a collider leaves the world (component disabled, object
// deactivated, destroyed) or turns into or out of a trigger, every pair it is in ends at once
// and both sides get OnTriggerExit right then, while both colliders still exist (a destroyed
// object's own components, being destroyed, are left out). When that
// happens inside a physics hook, the Exit calls follow as soon as the current event has been
// delivered to both sides, so that every Enter a side got is followed by its Exit.
class PhysicsSystem {
 public:
  explicit PhysicsSystem(const Vector3& gravity = Vector3(0.0f, -9.81f, 0.0f));
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  static PhysicsSystem* Instance() { return s_instance; }

  PhysicsWorld& World() { return m_world; }
  const PhysicsWorld& World() const { return m_world; }

  // Moved transforms into the world, one world step of `fixedDeltaTime`, body poses back out.
  void Step(float fixedDeltaTime);
  // The hooks for the last step's events (see above).
  void DispatchEvents();
  // With dispatch off, no hook is called at all (the application turns it off before its scenes
  // go at shutdown); pairs are still tracked.
  void SetDispatchEnabled(bool enabled) { m_dispatchEnabled = enabled; }
  bool DispatchEnabled() const { return m_dispatchEnabled; }

  // The first collider hit along the ray (see PhysicsWorld::Raycast); `hit` gets the details.
  Collider* Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                    RaycastHit* hit = nullptr, bool hitTriggers = false) const;
  // The component behind a world collider; null for a handle that is not live.
  Collider* ColliderOf(ColliderHandle handle) const;

  size_t ColliderCount() const { return m_colliders.size(); }
  size_t BodyCount() const { return m_bodies.size(); }
  // Trigger pairs whose Enter the components got and whose Exit they have not yet got.
  size_t TriggerPairCount() const { return m_pairs.size(); }

 private:
  friend class Collider;
  friend class Rigidbody;

  // A trigger pair the components know of. The objects are those told about it: the collider's
  // own and, when different, its rigid body's (null when the same or static).
  struct Pair {
    uint64_t triggerKey = 0;
    uint64_t otherKey = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
    GameObject* triggerBodyObject = nullptr;
    GameObject* otherBodyObject = nullptr;
  };
  enum class Hook : uint8_t { Enter, Stay, Exit };

  // Component side (Collider / Rigidbody lifecycle).
  void AddCollider(Collider& collider);
  // `notify` false: the pairs end without Exit calls (a component freed without teardown).
  void RemoveCollider(Collider& collider, bool notify = true);
  void RebuildCollider(Collider& collider);
  void ChangeTrigger(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);

  bool CreateWorldCollider(Collider& collider);
  Rigidbody* FindBody(const Collider& collider) const;
  // Puts the collider on `body` (null: static) with its pose from the transforms.
  void Attach(Collider& collider, Rigidbody* body);
  void PushTransforms();
  void PullBodies();

  void HandleTrigger(const TriggerEvent& event);
  void HandleCollision(const CollisionEvent& event);
  void EndPairsOf(const Collider& collider, bool notify);
  void FlushExits();
  void Deliver(Hook hook, const Pair& pair);
  static void CallTrigger(GameObject* object, Hook hook, Collider* other);
  void CallCollision(Collider& self, Collider& other);
  size_t FindPair(uint64_t triggerKey, uint64_t otherKey) const;

  static inline PhysicsSystem* s_instance = nullptr;

  PhysicsWorld m_world;
  std::vector<Collider*> m_colliders;
  std::vector<Rigidbody*> m_bodies;
  std::vector<Pair> m_pairs;         // sorted by (triggerKey, otherKey)
  std::vector<Pair> m_exitQueue;     // ended pairs whose Exit calls are due
  std::vector<Collider*> m_scratch;  // RemoveBody's
  std::vector<Collider*> m_rebuild;  // PushTransforms'
  int m_dispatchDepth = 0;
  bool m_flushing = false;
  bool m_dispatchEnabled = true;
};

}  // namespace engine
