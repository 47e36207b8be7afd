#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsSystem;

// A rigid body for the object: while enabled and active it is a body of the current
// PhysicsSystem's world, created at the transform's world pose, and the colliders of its object
// and of the objects below it (up to the next Rigidbody) move with it. After every physics step
// a dynamic body's pose is written into the transform; moving the transform from code teleports
// the body (a kinematic body follows its transform and pushes dynamic bodies out of the way).
//
// Settings made while the body is out of the world are kept and applied when it enters.
// Velocities are world space; angular ones in radians per second.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return m_desc.mass; }
  // Must be positive and finite (refused and logged otherwise).
  void SetMass(float mass);
  bool isKinematic() const { return m_desc.isKinematic; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return m_desc.useGravity; }
  void SetUseGravity(bool useGravity);
  // Linear damping (per second); applied when the body enters the world.
  float drag() const { return m_desc.linearDamping; }
  void SetDrag(float drag);
  float angularDrag() const { return m_desc.angularDamping; }
  void SetAngularDrag(float angularDrag);

  // RigidbodyConstraints bits (kFreezePositionY | kFreezeRotation, ...).
  uint32_t constraints() const { return m_desc.constraints; }
  void SetConstraints(uint32_t constraints);

  Vector3 velocity() const;
  void SetVelocity(const Vector3& velocity);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& velocity);

  BodyHandle handle() const { return m_handle; }
  bool IsInWorld() const { return !m_handle.IsNull(); }

  // Constraint names as scene files write them: "None", "FreezePositionX" .. "FreezeRotationZ",
  // "FreezePosition", "FreezeRotation", "FreezeAll". Empty when the name is unknown.
  static std::optional<uint32_t> ConstraintFromName(std::string_view name);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;

  BodyDesc m_desc;
  Vector3 m_velocity{0.0f};
  Vector3 m_angularVelocity{0.0f};
  PhysicsSystem* m_system = nullptr;  // set while in the world
  BodyHandle m_handle;
  uint32_t m_poseVersion = 0;  // transform worldVersion last synchronised with the body
  Pose m_syncedPose;           // the body pose the transform last showed
};

}  // namespace engine
