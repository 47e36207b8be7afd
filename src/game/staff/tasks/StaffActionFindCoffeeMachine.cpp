/*
 * Picks a random coffee machine from the normal-part list of the staff member's own area and
 * publishes it together with the place to stand.
 */
#include "game/staff/tasks/StaffActionFindCoffeeMachine.h"

#include "engine/bt/PortBinder.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/tasks/StaffTaskLists.h"

namespace game {

void StaffActionFindCoffeeMachine::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Shared("sharedCoffeeMachineEL", sharedCoffeeMachineEL);
  p.Shared("sharedTargetPosition", sharedTargetPosition);
}

engine::bt::TaskStatus StaffActionFindCoffeeMachine::OnUpdate() {
  auto* staff = dynamic_cast<CarryCoffeeStaffEntityLogic*>(sharedSelfEntityLogic.get());
  if (!staff) return engine::bt::TaskStatus::Running;
  auto* machine = dynamic_cast<CoffeeMachineLogic*>(StaffTaskLists::Draw(
      StaffTaskLists::Get(staff->AreaIndex(), false, EntityType::CoffeeMachine)));
  // A draw without a coffee machine keeps the task waiting with both shared variables untouched,
  // and the list is fetched anew on the next tick.
  if (!machine) return engine::bt::TaskStatus::Running;
  sharedCoffeeMachineEL.set(machine);
  sharedTargetPosition.set(machine->GetStaffPos());
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
