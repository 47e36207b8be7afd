#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box: a centre and half its size on each axis.
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};

  Bounds() = default;
  Bounds(const Vector3& centre, const Vector3& size) : center(centre), extents(size * 0.5f) {}
  static Bounds FromMinMax(const Vector3& min, const Vector3& max) {
    return Bounds((min + max) * 0.5f, max - min);
  }

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Contains(const Vector3& p) const {
    const Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  void Encapsulate(const Vector3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  // The box around this one carried through `m` (a world box from a local one).
  Bounds Transformed(const Matrix4& m) const {
    const Vector3 c = Vector3(m * Vector4(center, 1.0f));
    Vector3 e{0.0f};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) e[row] += std::abs(m[col][row]) * extents[col];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine
