#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// Chooses an advanced machine of the staff's area and part at random and writes it and its
// drop-off point. Waits (Running) while there is none.
class StaffActionFindAdvItemMachine : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<bool> bInAdvArea{false};
  engine::bt::Port<EntityLogic*> sharedItemMachineEL;
  engine::bt::Port<engine::Vector3> sharedTargetPosition;
};

}  // namespace game
