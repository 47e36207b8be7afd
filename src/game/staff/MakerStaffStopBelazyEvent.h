#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// A seated lazy staff member was woken: `entityLogic` is the staff. Raised immediately.
class MakerStaffStopBelazyEvent : public engine::GameEvent<MakerStaffStopBelazyEvent> {
 public:
  engine::ObjectRef<EntityLogic> entityLogic;
  void Clear() override { entityLogic = nullptr; }
};

}  // namespace game
