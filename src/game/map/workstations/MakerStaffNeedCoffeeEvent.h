#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

class EntityLogic;

// The player delivered to a handler whose maker staff `entityLogic` needs coffee. Fired
// immediately.
class MakerStaffNeedCoffeeEvent : public engine::GameEvent<MakerStaffNeedCoffeeEvent> {
 public:
  EntityLogic* entityLogic = nullptr;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
