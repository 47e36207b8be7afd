#pragma once

#include "engine/core/Math.h"

namespace game {

// Where an item is drawn: a world position, rotation angles in radians (y is the yaw) and a
// uniform scale. A plain value shared by the item stacks and the instanced item drawing.
// The rotation item angles stand for: radians in the engine's Euler order (about z, then x,
// then y), so an item in a leaning column tilts with the column and a yaw turns it like a
// transform would. The item shader applies the same order to the angles in its buffer.
inline engine::Quaternion ItemRotation(const engine::Vector3& radians) {
  const engine::Quaternion qx = glm::angleAxis(radians.x, engine::Vector3(1, 0, 0));
  const engine::Quaternion qy = glm::angleAxis(radians.y, engine::Vector3(0, 1, 0));
  const engine::Quaternion qz = glm::angleAxis(radians.z, engine::Vector3(0, 0, 1));
  return qy * qx * qz;
}

struct ItemPosRotInfo {
  engine::Vector3 pos{0.0f};
  engine::Vector3 rot{0.0f};
  float scale = 1.0f;

  ItemPosRotInfo() = default;
  explicit ItemPosRotInfo(const engine::Vector3& position) : pos(position) {}
  ItemPosRotInfo(const engine::Vector3& position, const engine::Vector3& rotation)
      : pos(position), rot(rotation) {}

  bool operator==(const ItemPosRotInfo&) const = default;
};

}  // namespace game
