#pragma once

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// Scene marks of the player character, set in its prefab.
//
//   { "type": "PlayerMark", "tsItemAttach": {"ref": "anchor"}, "tsCoffeePlate": {"ref": "plate"},
//     "CapacityMax": {"ref": "full"} }
class PlayerMark : public engine::Component {
 public:
  // Anchor of the carried stack.
  engine::Transform* tsItemAttach = nullptr;
  // The coffee plate; each child is the place of one cup, in child order.
  engine::Transform* tsCoffeePlate = nullptr;
  // The "full" indicator, hidden by default.
  engine::GameObject* CapacityMax = nullptr;
};

}  // namespace game
