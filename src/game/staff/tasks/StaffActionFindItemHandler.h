#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// Chooses the item handler of the staff's area and part with the fewest waiting items (the
// first in registry order on a tie) and writes it and the point staff walk to. Waits (Running)
// while there is none.
class StaffActionFindItemHandler : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<bool> bInAdvArea{false};
  engine::bt::Port<EntityLogic*> sharedItemHandlerEL;
  engine::bt::Port<engine::Vector3> sharedTargetPos;
};

}  // namespace game
