/*
 * Unloads a carrying staff member into a target over many ticks, staying Running until the check
 * for carried items comes back empty.
 */
#include "game/staff/tasks/ActionPutAdvItem.h"

#include "engine/bt/PortBinder.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

namespace game {

void ActionPutAdvItem::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEL", sharedSelfEL);
  p.Shared("sharedTargetEL", sharedTargetEL);
}

// Staff and target are fixed here, so later changes to the shared variables do not redirect a
// hand-over under way.
void ActionPutAdvItem::OnStart() {
  m_staff = dynamic_cast<CarryItemStaffEntityLogic*>(sharedSelfEL.get());
  m_target = sharedTargetEL.get();
}

engine::bt::TaskStatus ActionPutAdvItem::OnUpdate() {
  CarryItemStaffEntityLogic* staff = m_staff;
  if (!staff || staff->CheckEmpty(ConfigPB::NorItem)) return engine::bt::TaskStatus::Success;
  staff->PutItemRenderDataToTarget(m_target, deltaTime());
  return engine::bt::TaskStatus::Running;
}

}  // namespace game
