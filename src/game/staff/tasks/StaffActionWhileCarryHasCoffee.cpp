/*
 * Tells the tree whether the staff holds coffee, asking anew on every tick.
 */
#include "game/staff/tasks/StaffActionWhileCarryHasCoffee.h"

#include "engine/bt/PortBinder.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"

namespace game {

void StaffActionWhileCarryHasCoffee::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
}

engine::bt::TaskStatus StaffActionWhileCarryHasCoffee::OnUpdate() {
  auto* staff = dynamic_cast<CarryCoffeeStaffEntityLogic*>(sharedSelfEntityLogic.get());
  // && binds tighter than ?:, so a failed cast gives Failure without HasCoffee being called.
  return staff && staff->HasCoffee() ? engine::bt::TaskStatus::Success
                                : engine::bt::TaskStatus::Failure;
}

}  // namespace game
