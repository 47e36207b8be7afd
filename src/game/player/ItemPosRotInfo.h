#pragma once

#include "engine/core/Math.h"

namespace game {

// Where an item is drawn: a world position, rotation angles in radians (y is the yaw) and a
// uniform scale. A plain value shared by the item stacks and the instanced item drawing.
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
