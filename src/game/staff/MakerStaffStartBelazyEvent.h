#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

class EntityLogic;

// A lazy staff member sat down on its rest seat: `entityLogic` is the staff. Raised immediately.
class MakerStaffStartBelazyEvent : public engine::GameEvent<MakerStaffStartBelazyEvent> {
 public:
  EntityLogic* entityLogic = nullptr;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
