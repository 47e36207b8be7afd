/*
 * Validates and stores a box's edge lengths, then scales them into half extents when the shape is
 * described.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void BoxCollider::SetSize(const Vector3& size) {
  if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !std::isfinite(size.x) ||
      !std::isfinite(size.y) || !std::isfinite(size.z)) {
    Log::EngineError("BoxCollider::SetSize: size ({}, {}, {}) must be positive and finite", size.x,
                     size.y, size.z);
    return;
  }
  if (m_size == size) return;
  m_size = size;
  ShapeChanged();
}

void BoxCollider::DescribeShape(ColliderDesc& desc, const Vector3& scale) const {
  desc.shape = ColliderShape::Box;
  // Edges (2, 1, 4) under scale (1, 3, 0.5) give half extents (1, 1.5, 1).
  desc.halfExtents = 0.5f * m_size * scale;
}

}  // namespace engine
