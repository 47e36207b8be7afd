#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// Chooses a normal machine of the staff's area at random (the advanced part's, falling back to
// the normal part's when that has none), claims a pick-up point on it and writes the machine and
// the point. Waits (Running) while the area has no machine.
class StaffActionFindItemMachine : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<bool> bInAdvArea{false};
  engine::bt::Port<EntityLogic*> sharedItemMachineEL;
  engine::bt::Port<engine::Vector3> sharedTargetPosition;
};

}  // namespace game
