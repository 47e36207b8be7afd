#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// A staff member was served a cup: `entityLogic` is the staff. Raised immediately.
class MakerStaffDrinkCoffeeEvent : public engine::GameEvent<MakerStaffDrinkCoffeeEvent> {
 public:
  engine::ObjectRef<EntityLogic> entityLogic;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
