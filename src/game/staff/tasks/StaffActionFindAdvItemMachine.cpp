/*
 * Picks a random advanced machine from the list for the staff's area and part, then publishes the
 * machine and its drop-off position through shared variables for later tasks.
 */
#include "game/staff/tasks/StaffActionFindAdvItemMachine.h"

#include "engine/bt/PortBinder.h"
#include "game/map/workstations/AdvItemMachineLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/tasks/StaffTaskLists.h"

namespace game {

void StaffActionFindAdvItemMachine::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Input("bInAdvArea", bInAdvArea);
  p.Shared("sharedItemMachineEL", sharedItemMachineEL);
  p.Shared("sharedTargetPosition", sharedTargetPosition);
}

engine::bt::TaskStatus StaffActionFindAdvItemMachine::OnUpdate() {
  auto* staff = dynamic_cast<CarryItemStaffEntityLogic*>(sharedSelfEntityLogic.get());
  if (!staff) return engine::bt::TaskStatus::Running;
  auto* machine = dynamic_cast<AdvItemMachineLogic*>(StaffTaskLists::Draw(
      StaffTaskLists::Get(staff->AreaIndex(), bInAdvArea.get(), EntityType::AdvItemMachine)));
  // Nothing has been written at this point, so the shared variables keep their former values while
  // the task waits; the draw is repeated on the next tick.
  if (!machine) return engine::bt::TaskStatus::Running;
  sharedItemMachineEL.set(machine);
  sharedTargetPosition.set(machine->GetPutInPos());
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
