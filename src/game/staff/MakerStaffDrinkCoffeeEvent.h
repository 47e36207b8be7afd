#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

class EntityLogic;

// A staff member was served a cup: `entityLogic` is the staff. Raised immediately.
class MakerStaffDrinkCoffeeEvent : public engine::GameEvent<MakerStaffDrinkCoffeeEvent> {
 public:
  EntityLogic* entityLogic = nullptr;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
