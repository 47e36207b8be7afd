#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

// Base of the scene's collider components (BoxCollider, SphereCollider, CapsuleCollider). While
// the component is enabled and its object active in the hierarchy, the collider exists in the
// physics world of the PhysicsSystem current when it is enabled (PhysicsSystem::Instance): it moves
// with the nearest enabled Rigidbody on its own object or an ancestor, or else stays static where
// its transform puts it (moving the transform moves it before the next step). Sizes are local: the
// transform's lossy scale applies. Disabling it, deactivating its object or destroying it takes
// it out of the world and ends its trigger pairs at once (see PhysicsSystem for the Exit calls).
//
// Changing the size, centre or scale rebuilds the world collider, which ends its pairs and lets
// them start again on the next step.
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return m_isTrigger; }
  void SetTrigger(bool trigger);
  const Vector3& center() const { return m_center; }
  void SetCenter(const Vector3& center);
  // The body the collider moves with; null while static or out of the world.
  Rigidbody* attachedRigidbody() const { return m_body; }
  // The world collider; null while out of the world.
  ColliderHandle handle() const { return m_handle; }
  bool IsInWorld() const { return !m_handle.IsNull(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Collider() = default;

  // Fills the shape fields of `desc` (shape, half extents, radius, height) at `scale`, the
  // absolute lossy scale of the transform.
  virtual void DescribeShape(ColliderDesc& desc, const Vector3& scale) const = 0;
  // Rebuilds the world collider after a change of the shape's fields.
  void ShapeChanged();

 private:
  friend class PhysicsSystem;

  bool m_isTrigger = false;
  Vector3 m_center{0.0f};
  PhysicsSystem* m_system = nullptr;  // set while in the world
  ColliderHandle m_handle;
  Rigidbody* m_body = nullptr;
  Vector3 m_scale{1.0f};       // the lossy scale the world collider was built with
  uint32_t m_poseVersion = 0;  // transform worldVersion last pushed into the world
};

}  // namespace engine
