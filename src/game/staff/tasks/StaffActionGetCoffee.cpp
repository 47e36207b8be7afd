/*
 * Keeps a coffee carrier registered at a machine while it can still be served. OnStart resolves
 * both ports and joins the machine; OnUpdate then polls the cup count and the staff's room, and
 * leaves the machine on the tick it succeeds.
 */
#include "game/staff/tasks/StaffActionGetCoffee.h"

#include "engine/bt/PortBinder.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"

namespace game {

void StaffActionGetCoffee::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Shared("sharedCoffeeMachineEL", sharedCoffeeMachineEL);
}

void StaffActionGetCoffee::OnStart() {
  m_staff = dynamic_cast<CarryCoffeeStaffEntityLogic*>(sharedSelfEntityLogic.get());
  m_machine = dynamic_cast<CoffeeMachineLogic*>(sharedCoffeeMachineEL.get());
  if (m_machine && m_staff) m_machine->JoinStaffGetCoffee(m_staff);
}

engine::bt::TaskStatus StaffActionGetCoffee::OnUpdate() {
  CoffeeMachineLogic* machine = m_machine;
  CarryCoffeeStaffEntityLogic* staff = m_staff;
  // With a null staff or machine the condition fails, so the task succeeds rather than waiting for
  // ever.
  if (machine && staff && machine->GetCoffeeCount() > 0 && staff->CheckAddCoffee())
    return engine::bt::TaskStatus::Running;
  if (machine) machine->LeaveStaffGetCoffee();
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
