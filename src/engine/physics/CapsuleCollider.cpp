/*
 * Validates and stores a capsule's radius and full height, and scales both into a shape
 * description.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  if (!(radius > 0.0f) || !std::isfinite(radius)) {
    Log::EngineError("CapsuleCollider::SetRadius: radius {} must be positive and finite", radius);
    return;
  }
  if (m_radius == radius) return;
  m_radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  // Zero passes, since DescribeShape raises the height to at least twice the scaled radius.
  if (!(height >= 0.0f) || !std::isfinite(height)) {
    Log::EngineError("CapsuleCollider::SetHeight: height {} must be finite and not negative",
                     height);
    return;
  }
  if (m_height == height) return;
  m_height = height;
  ShapeChanged();
}

void CapsuleCollider::DescribeShape(ColliderDesc& desc, const Vector3& scale) const {
  desc.shape = ColliderShape::Capsule;
  desc.radius = m_radius * std::max(scale.x, scale.z);
  // The clamp comes after scaling: radius 0.5 and height 2 under scale (3, 1, 1) give radius 1.5
  // and height 3.
  desc.height = std::max(m_height * scale.y, 2.0f * desc.radius);
}

}  // namespace engine
