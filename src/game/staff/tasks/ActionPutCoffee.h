#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// Serves the newest carried cup to the chosen maker staff member when it needs coffee; succeeds
// either way.
class ActionPutCoffee : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<EntityLogic*> sharedMakerStaffEL;
};

}  // namespace game
