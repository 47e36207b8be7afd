/*
 * Passes one cup from a coffee carrier to a maker staff member within a single tick, and reports
 * Success even when nothing was handed over.
 */
#include "game/staff/tasks/ActionPutCoffee.h"

#include "engine/bt/PortBinder.h"
#include "game/map/coffee/CoffeeLogic.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/MakerStaffEntityLogic.h"

namespace game {

void ActionPutCoffee::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Shared("sharedMakerStaffEL", sharedMakerStaffEL);
}

engine::bt::TaskStatus ActionPutCoffee::OnUpdate() {
  auto* staff = dynamic_cast<CarryCoffeeStaffEntityLogic*>(sharedSelfEntityLogic.get());
  auto* maker = dynamic_cast<MakerStaffEntityLogic*>(sharedMakerStaffEL.get());
  // Both conditions are tested before the pop, so a cup leaves the carrier only for a maker that
  // needs it.
  if (staff && maker && staff->HasCoffee() && maker->GetWorkerState() == WorkerState::NeedCoffee)
    maker->DrinkCoffee(staff->PopCoffeeLogic());
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
