/*
 * Unloads normal items into a target, one call per tick with the frame time, until the staff
 * carries none.
 */
#include "game/staff/tasks/ActionPutNorItem.h"

#include "engine/bt/PortBinder.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

namespace game {

void ActionPutNorItem::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEL", sharedSelfEL);
  p.Shared("sharedTargetEL", sharedTargetEL);
}

void ActionPutNorItem::OnStart() {
  m_staff = dynamic_cast<CarryItemStaffEntityLogic*>(sharedSelfEL.get());
  m_target = sharedTargetEL.get();
}

engine::bt::TaskStatus ActionPutNorItem::OnUpdate() {
  CarryItemStaffEntityLogic* staff = m_staff;
  // A missing staff member, or one of another type, also ends in Success, so the task cannot hang
  // on it.
  if (!staff || staff->CheckEmpty(ConfigPB::NorItem)) return engine::bt::TaskStatus::Success;
  staff->PutItemRenderDataToTarget(m_target, deltaTime());
  return engine::bt::TaskStatus::Running;
}

}  // namespace game
