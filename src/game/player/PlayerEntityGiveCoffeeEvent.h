#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

class IPlayerCoffeeDrinker;

// The player served a coffee cup to a maker staff member. Raised immediately.
class PlayerEntityGiveCoffeeEvent : public engine::GameEvent<PlayerEntityGiveCoffeeEvent> {
 public:
  IPlayerCoffeeDrinker* makerStaffEntityLogic = nullptr;

  void Clear() override { makerStaffEntityLogic = nullptr; }
};

}  // namespace game
