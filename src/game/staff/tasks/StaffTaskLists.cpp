/*
 * Gives staff tasks bounds-checked access to the map registry's lists and a random pick from them.
 */
#include "game/staff/tasks/StaffTaskLists.h"

#include "engine/core/Random.h"
#include "game/map/EntityLogic.h"
#include "game/map/MapEntityMgr.h"

namespace game {

const StaffTaskLists::List& StaffTaskLists::Get(int areaIndex, bool bInAdv, EntityType type) {
  // Get returns a reference, so the fallback list must outlive the call; being static, it does.
  static const List kEmpty;
  MapEntityMgr* map = MapEntityMgr::Instance();
  if (!map || areaIndex < 0 || areaIndex >= map->AreaCount()) return kEmpty;
  return map->GetAreaEntityTypeLogics(areaIndex, bInAdv, type);
}

EntityLogic* StaffTaskLists::Draw(const List& list) {
  // Leaves before the draw, since an empty list has no index to read.
  if (list.empty()) return nullptr;
  EntityLogic* drawn = list[engine::Random::Range(0, static_cast<int>(list.size()))];
  if (drawn) return drawn;
  // A destroyed entry: take the first live one instead.
  for (const auto& entry : list)
    if (entry) return entry;
  return nullptr;
}

}  // namespace game
