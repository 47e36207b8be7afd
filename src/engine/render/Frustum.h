#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

// The six planes of what a camera sees, from its projection times its view (clip space of
// depth -1 to 1). A renderer whose world box lies wholly outside one plane cannot reach the
// screen, so it need not be drawn. The box test is conservative: a box near a corner of the
// view may pass without being seen, a box that is seen always passes.
class Frustum {
 public:
  Frustum() = default;
  explicit Frustum(const Matrix4& viewProjection);

  // False only when the box is certainly outside.
  bool Intersects(const Bounds& box) const;

 private:
  // Plane i: dot(xyz, p) + w >= 0 inside.
  std::array<Vector4, 6> m_planes{};
  bool m_valid = false;
};

}  // namespace engine
