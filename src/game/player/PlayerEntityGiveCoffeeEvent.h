#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class IPlayerCoffeeDrinker;

// The player served a coffee cup to a maker staff member. Raised immediately.
class PlayerEntityGiveCoffeeEvent : public engine::GameEvent<PlayerEntityGiveCoffeeEvent> {
 public:
  engine::ObjectRef<IPlayerCoffeeDrinker> makerStaffEntityLogic;

  void Clear() override { makerStaffEntityLogic = nullptr; }
};

}  // namespace game
