/*
 * Scans the handlers of the staff's area and part for the lowest item count, then publishes the
 * winner and its position. The counts are read afresh on each tick the task runs, and nothing is
 * reserved for the staff member.
 */
#include "game/staff/tasks/StaffActionFindItemHandler.h"

#include "engine/bt/PortBinder.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/tasks/StaffTaskLists.h"

namespace game {

void StaffActionFindItemHandler::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Input("bInAdvArea", bInAdvArea);
  p.Shared("sharedItemHandlerEL", sharedItemHandlerEL);
  p.Shared("sharedTargetPos", sharedTargetPos);
}

engine::bt::TaskStatus StaffActionFindItemHandler::OnUpdate() {
  auto* staff = dynamic_cast<CarryItemStaffEntityLogic*>(sharedSelfEntityLogic.get());
  if (!staff) return engine::bt::TaskStatus::Running;
  ItemHandlerLogic* best = nullptr;
  int bestCount = 0;
  for (const auto& entry :
       StaffTaskLists::Get(staff->AreaIndex(), bInAdvArea.get(), EntityType::ItemHandler)) {
    auto* handler = dynamic_cast<ItemHandlerLogic*>(entry.get());
    if (!handler) continue;
    const int count = handler->GetItemCount();
    // Strictly fewer: on a tie the earlier handler stays chosen.
    if (!best || count < bestCount) {
      best = handler;
      bestCount = count;
    }
  }
  if (!best) return engine::bt::TaskStatus::Running;
  sharedItemHandlerEL.set(best);
  sharedTargetPos.set(best->GetMainGbPos());
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
