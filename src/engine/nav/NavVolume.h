#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavBuildInput.h"
#include "engine/scene/Component.h"

namespace engine {

// A box that a navigation bake reads from the scene: `center` and `size` are in the object's
// local space (default: the unit cube around the origin, so a scaled cube object needs no
// fields). Baking takes the box's world centre, its size scaled by the transform's lossy scale
// and its turn about the vertical axis; tilts are ignored, as the baked boxes stand upright.
class NavVolume : public Component {
 public:
  const Vector3& center() const { return m_center; }
  void SetCenter(const Vector3& center) { m_center = center; }
  const Vector3& size() const { return m_size; }
  void SetSize(const Vector3& size) { m_size = size; }

  // The box as the bake sees it now.
  NavBox WorldBox() const;

 protected:
  NavVolume() = default;

 private:
  Vector3 m_center{0.0f};
  Vector3 m_size{1.0f};
};

}  // namespace engine
