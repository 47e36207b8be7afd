/*
 * Picks a random normal item machine for a carrying staff member and publishes it with a pick-up
 * point claimed on it.
 */
#include "game/staff/tasks/StaffActionFindItemMachine.h"

#include "engine/bt/PortBinder.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/tasks/StaffTaskLists.h"

namespace game {

void StaffActionFindItemMachine::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Input("bInAdvArea", bInAdvArea);
  p.Shared("sharedItemMachineEL", sharedItemMachineEL);
  p.Shared("sharedTargetPosition", sharedTargetPosition);
}

engine::bt::TaskStatus StaffActionFindItemMachine::OnUpdate() {
  auto* staff = dynamic_cast<CarryItemStaffEntityLogic*>(sharedSelfEntityLogic.get());
  if (!staff) return engine::bt::TaskStatus::Running;
  const int area = staff->AreaIndex();
  const bool adv = bInAdvArea.get();
  const StaffTaskLists::List* list = &StaffTaskLists::Get(area, adv, EntityType::NorItemMachine);
  // Staff of the advanced part fall back to the area's normal part, but only when their own list
  // is empty; a normal-part search has no fallback.
  if (adv && list->empty()) list = &StaffTaskLists::Get(area, false, EntityType::NorItemMachine);
  auto* machine = dynamic_cast<NorItemMachineLogic*>(StaffTaskLists::Draw(*list));
  if (!machine) return engine::bt::TaskStatus::Running;
  sharedItemMachineEL.set(machine);
  // Claimed only once a machine is certain, so ticks spent waiting claim nothing.
  sharedTargetPosition.set(staff->ClaimPickUpPoint(machine));
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
