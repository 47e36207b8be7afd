#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere collider (default radius 0.5). Under a non-uniform scale the largest axis scales the
// radius.
class SphereCollider : public Collider {
 public:
  float radius() const { return m_radius; }
  // Must be positive and finite (refused and logged otherwise).
  void SetRadius(float radius);

 protected:
  void DescribeShape(ColliderDesc& desc, const Vector3& scale) const override;

 private:
  float m_radius = 0.5f;
};

}  // namespace engine
