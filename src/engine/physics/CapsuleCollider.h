#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule collider standing along its local Y axis: `height` is the full length, both caps
// included (default radius 0.5, height 2). The Y scale stretches the height, the larger of the X
// and Z scales the radius. A height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
 public:
  float radius() const { return m_radius; }
  // Must be positive and finite (refused and logged otherwise).
  void SetRadius(float radius);
  float height() const { return m_height; }
  // Must be finite and not negative (refused and logged otherwise).
  void SetHeight(float height);

 protected:
  void DescribeShape(ColliderDesc& desc, const Vector3& scale) const override;

 private:
  float m_radius = 0.5f;
  float m_height = 2.0f;
};

}  // namespace engine
