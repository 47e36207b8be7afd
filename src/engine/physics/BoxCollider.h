#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box collider: `size` is the full edge length per local axis (default 1 x 1 x 1).
class BoxCollider : public Collider {
 public:
  const Vector3& size() const { return m_size; }
  // Every edge must be positive and finite (refused and logged otherwise).
  void SetSize(const Vector3& size);

 protected:
  void DescribeShape(ColliderDesc& desc, const Vector3& scale) const override;

 private:
  Vector3 m_size{1.0f};
};

}  // namespace engine
