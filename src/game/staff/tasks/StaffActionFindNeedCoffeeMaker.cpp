/*
 * Picks the maker staff member a coffee carrier should walk to, from the item handlers in the
 * normal part of the carrier's own area. Each tick rescans the seats, stopping at the first maker
 * in the NeedCoffee state and otherwise drawing from those gathered in m_makers.
 */
#include "game/staff/tasks/StaffActionFindNeedCoffeeMaker.h"

#include "engine/bt/PortBinder.h"
#include "engine/core/Random.h"
#include "engine/scene/Transform.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/tasks/StaffTaskLists.h"

namespace game {

void StaffActionFindNeedCoffeeMaker::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedSelfEntityLogic", sharedSelfEntityLogic);
  p.Shared("sharedMakerStaffEL", sharedMakerStaffEL);
  p.Shared("sharedTargetPosition", sharedTargetPosition);
  // clear() keeps a vector's capacity, so up to 16 makers are gathered each tick without
  // allocating.
  m_makers.reserve(16);
}

engine::bt::TaskStatus StaffActionFindNeedCoffeeMaker::OnUpdate() {
  auto* staff = dynamic_cast<CarryCoffeeStaffEntityLogic*>(sharedSelfEntityLogic.get());
  if (!staff) return engine::bt::TaskStatus::Running;
  m_makers.clear();
  EntityLogic* chosen = nullptr;
  for (const auto& entry :
       StaffTaskLists::Get(staff->AreaIndex(), false, EntityType::ItemHandler)) {
    auto* handler = dynamic_cast<ItemHandlerLogic*>(entry.get());
    if (!handler) continue;
    for (const auto& seat : handler->GetArrMakerStaffLogic()) {
      IMakerStaff* maker = seat;
      if (!maker || !maker->StaffEntityLogic()) continue;
      if (maker->GetWorkerState() == WorkerState::NeedCoffee) {
        chosen = maker->StaffEntityLogic();
        break;
      }
      m_makers.push_back(maker->StaffEntityLogic());
    }
    // The inner break leaves only the seat loop; this one stops the handler loop too.
    if (chosen) break;
  }
  if (!chosen && !m_makers.empty())
    chosen = m_makers[engine::Random::Range(0, static_cast<int>(m_makers.size()))];
  if (!chosen) return engine::bt::TaskStatus::Running;
  // Both ports are written only on success, so a Running tick leaves them as they were.
  sharedMakerStaffEL.set(chosen);
  sharedTargetPosition.set(chosen->transform()->position());
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
