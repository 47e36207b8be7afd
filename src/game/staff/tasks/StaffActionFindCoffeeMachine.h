#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// Chooses a coffee machine of area 1's normal part at random and writes it and the point coffee
// staff stand at. Waits (Running) while there is none.
class StaffActionFindCoffeeMachine : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<EntityLogic*> sharedCoffeeMachineEL;
  engine::bt::Port<engine::Vector3> sharedTargetPosition;
};

}  // namespace game
