/*
 * Tests the staff's room for coffee anew on every tick and keeps no state.
 */
#include "game/staff/tasks/StaffActionWhileCarryCoffeeNotFull.h"

#include "engine/bt/PortBinder.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"

namespace game {

void StaffActionWhileCarryCoffeeNotFull::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
}

engine::bt::TaskStatus StaffActionWhileCarryCoffeeNotFull::OnUpdate() {
  auto* staff = dynamic_cast<CarryCoffeeStaffEntityLogic*>(sharedSelfEntityLogic.get());
  // A null port or a staff of another type makes the cast null, which gives Failure, not Running.
  return staff && staff->CheckAddCoffee() ? engine::bt::TaskStatus::Success
                                : engine::bt::TaskStatus::Failure;
}

}  // namespace game
