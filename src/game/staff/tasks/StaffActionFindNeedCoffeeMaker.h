#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include <vector>

namespace game {

class EntityLogic;

// Chooses the first maker staff member of area 1's normal part (handlers in registry order,
// seats in order) who needs coffee, or else any of them at random, and writes it and its
// position. Waits (Running) while there is no maker staff at all.
class StaffActionFindNeedCoffeeMaker : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<EntityLogic*> sharedMakerStaffEL;
  engine::bt::Port<engine::Vector3> sharedTargetPosition;

 private:
  std::vector<EntityLogic*> m_makers;
};

}  // namespace game
