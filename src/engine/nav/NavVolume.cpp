#include "engine/nav/NavVolume.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

NavBox NavVolume::WorldBox() const {
  const Transform& t = *transform();
  NavBox box;
  box.center = t.TransformPoint(m_center);
  box.halfExtents = 0.5f * glm::abs(m_size * t.lossyScale());
  // The heading of the object's forward axis in the ground plane.
  const Vector3 forward = t.rotation() * Vector3(0.0f, 0.0f, 1.0f);
  box.yawDegrees = std::abs(forward.x) + std::abs(forward.z) > 1e-6f
                       ? glm::degrees(std::atan2(forward.x, forward.z))
                       : 0.0f;
  return box;
}

}  // namespace engine
