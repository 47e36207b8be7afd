#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// The player delivered to a handler whose maker staff `entityLogic` needs coffee. Fired
// immediately.
class MakerStaffNeedCoffeeEvent : public engine::GameEvent<MakerStaffNeedCoffeeEvent> {
 public:
  engine::ObjectRef<EntityLogic> entityLogic;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
