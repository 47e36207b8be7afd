#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// A lazy staff member sat down on its rest seat: `entityLogic` is the staff. Raised immediately.
class MakerStaffStartBelazyEvent : public engine::GameEvent<MakerStaffStartBelazyEvent> {
 public:
  engine::ObjectRef<EntityLogic> entityLogic;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
