/*
 * Checks and stores a sphere's radius, calling ShapeChanged only when the value differs, and
 * scales it when the shape is described.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  if (!(radius > 0.0f) || !std::isfinite(radius)) {
    Log::EngineError("SphereCollider::SetRadius: radius {} must be positive and finite", radius);
    return;
  }
  if (m_radius == radius) return;
  m_radius = radius;
  ShapeChanged();
}

void SphereCollider::DescribeShape(ColliderDesc& desc, const Vector3& scale) const {
  desc.shape = ColliderShape::Sphere;
  // Radius 0.5 under scale (1, 3, 2) becomes 1.5.
  desc.radius = m_radius * std::max({scale.x, scale.y, scale.z});
}

}  // namespace engine
