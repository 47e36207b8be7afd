#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {
class CarryItemStaffEntityLogic;
}
namespace game {

class EntityLogic;

// Hands the carried normal items to the target (an item handler or an advanced machine), one
// per put interval; succeeds once the staff carries none.
class ActionPutNorItem : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEL;
  engine::bt::Port<EntityLogic*> sharedTargetEL;

 private:
  engine::ObjectRef<CarryItemStaffEntityLogic> m_staff;
  engine::ObjectRef<EntityLogic> m_target;
};

}  // namespace game
