#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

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
  engine::ObjectRef<engine::Transform> tsItemAttach;
  // The coffee plate; each child is the place of one cup, in child order.
  engine::ObjectRef<engine::Transform> tsCoffeePlate;
  // The "full" indicator, hidden by default.
  engine::ObjectRef<engine::GameObject> CapacityMax;
};

}  // namespace game
