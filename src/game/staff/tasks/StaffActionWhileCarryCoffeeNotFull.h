#pragma once

#include "engine/bt/Conditional.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class EntityLogic;

// Success while the coffee staff can take another cup.
class StaffActionWhileCarryCoffeeNotFull : public engine::bt::Conditional {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
};

}  // namespace game
