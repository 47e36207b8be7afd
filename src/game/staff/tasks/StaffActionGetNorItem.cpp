/*
 * Holds an item carrier at a machine until it is full or its patience runs out. OnAwake fixes the
 * patience, OnStart reports the arrival and restarts the clock, OnUpdate counts time, and OnEnd
 * gives the place up.
 */
#include "game/staff/tasks/StaffActionGetNorItem.h"

#include "engine/bt/PortBinder.h"
#include "engine/core/Random.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

namespace game {

void StaffActionGetNorItem::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Shared("sharedItemMachineEL", sharedItemMachineEL);
  p.Input("maxWaitTime", maxWaitTime);
}

void StaffActionGetNorItem::OnAwake() {
  // With maxWaitTime at 5 the limit lies between 5 and 6 seconds, and later starts reuse it.
  m_waitTime = maxWaitTime.get() + engine::Random::Range(0.0f, 1.0f);
}

void StaffActionGetNorItem::OnStart() {
  m_staff = dynamic_cast<CarryItemStaffEntityLogic*>(sharedSelfEntityLogic.get());
  m_machine = dynamic_cast<NorItemMachineLogic*>(sharedItemMachineEL.get());
  if (m_machine && m_staff) m_machine->SetStaffArrive(m_staff);
  currWaitTime = 0.0f;
}

engine::bt::TaskStatus StaffActionGetNorItem::OnUpdate() {
  CarryItemStaffEntityLogic* staff = m_staff;
  if (!staff || staff->CheckFull()) return engine::bt::TaskStatus::Success;
  currWaitTime += deltaTime();
  return currWaitTime > m_waitTime ? engine::bt::TaskStatus::Success
                                   : engine::bt::TaskStatus::Running;
}

void StaffActionGetNorItem::OnEnd() {
  CarryItemStaffEntityLogic* staff = m_staff;
  NorItemMachineLogic* machine = m_machine;
  if (!staff || !machine) return;
  // A claim on this machine is given up through the staff; otherwise the machine is told directly
  // that the staff leaves.
  if (staff->ClaimedMachine() == machine)
    staff->ReleasePickUpPoint();
  else
    machine->LeaveStaffGetOut(staff);
}

}  // namespace game
