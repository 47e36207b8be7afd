#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace game {
class CarryCoffeeStaffEntityLogic;
class CoffeeMachineLogic;
}
namespace game {

class EntityLogic;

// Stands at the coffee machine, which now also serves this staff member, while a cup is ready
// and the staff has room; then leaves the machine and succeeds.
class StaffActionGetCoffee : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<EntityLogic*> sharedSelfEntityLogic;
  engine::bt::Port<EntityLogic*> sharedCoffeeMachineEL;

 private:
  engine::ObjectRef<CarryCoffeeStaffEntityLogic> m_staff;
  engine::ObjectRef<CoffeeMachineLogic> m_machine;
};

}  // namespace game
