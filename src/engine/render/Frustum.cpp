#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

Frustum::Frustum(const Matrix4& m) {
  // Each plane is the last row of the matrix plus or minus one of the others.
  const auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vector4 w = row(3);
  m_planes = {w + row(0), w - row(0), w + row(1), w - row(1), w + row(2), w - row(2)};
  m_valid = true;
}

bool Frustum::Intersects(const Bounds& box) const {
  if (!m_valid) return true;
  for (const Vector4& p : m_planes) {
    const Vector3 normal(p);
    const float reach = glm::dot(box.extents, glm::abs(normal));
    if (glm::dot(normal, box.center) + p.w + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
