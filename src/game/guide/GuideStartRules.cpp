/*
 * Decides which guides an unlocked position should trigger. ReadFacts takes a snapshot of the map,
 * the position table and the player's progress, and ForPosUnlock works on that snapshot alone, so
 * the rules can be run without a scene. Several rules can hold for one unlock, and the result
 * keeps their order.
 */
#include "game/guide/GuideStartRules.h"

#include "game/datatable/DTAreaPos.h"
#include "game/map/EntityLogic.h"
#include "game/map/MapEntityMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game {
namespace {

// Counts only the references that still point to an entity; empty ones in the list are skipped.
int Live(const std::vector<engine::ObjectRef<EntityLogic>>& list) {
  int n = 0;
  for (const auto& ref : list)
    if (ref) ++n;
  return n;
}

}  // namespace

std::vector<GuideStartRules::Ask> GuideStartRules::ForPosUnlock(const PosUnlockFacts& f) {
  std::vector<Ask> out;
  const bool isHandler = f.type == EntityType::ItemHandler;
  const bool isMachine = f.type == EntityType::NorItemMachine;
  const bool isHrOrManger = f.type == EntityType::Hr || f.type == EntityType::Manger;
  const auto plusOneIf = [](bool b) { return b ? 1 : 0; };

  // With one shown handler in area 0 and a second one just unlocked there, 1 + 1 reaches 2 and the
  // guide is asked for. The test is a threshold, so it holds again on later unlocks.
  if (f.handlers[0] + plusOneIf(isHandler && f.area == 0) >= 2)
    out.push_back({Msg::UnlockHrAndManger, 0.0f});
  if (f.maxUnlockArea == 0 && f.handlers[0] + plusOneIf(isHandler) >= 3 &&
      (f.area0HasHrOrManger || isHrOrManger))
    out.push_back({Msg::UnlockArea1, GuideDataMgr::kUnlockArea1Delay});
  if (f.handlers[1] + plusOneIf(isHandler && f.area == 1) >= 3 &&
      f.machines[1] + plusOneIf(isMachine && f.area == 1) >= 1)
    out.push_back({Msg::UnlockArea2, 0.0f});
  const Msg::GuideType addStaff[kAreaCount] = {Msg::Area0AddStaff, Msg::Area1AddStaff,
                                               Msg::Area2AddStaff};
  // At most one pass matches: the HR station must lie in the furthest unlocked area.
  for (int a = 0; a < kAreaCount; ++a)
    if (f.maxUnlockArea == a && f.type == EntityType::Hr && f.area == a)
      out.push_back({addStaff[a], GuideDataMgr::kAddStaffDelay});
  return out;
}

GuideStartRules::PosUnlockFacts GuideStartRules::ReadFacts(int posId) {
  PosUnlockFacts f;
  f.posId = posId;
  // The struct's default type is NorItemMachine, which would count as a just unlocked machine if
  // the map is missing and the function returns early.
  f.type = EntityType::Max;  // unknown until the registry says
  // An id that is not in the table keeps area 0.
  if (DTAreaPos* table = DTAreaPos::Instance(); table && table->dicAreaPos().count(posId))
    f.area = table->GetAreaPos(posId).areaid();
  if (PlayerDataMgr* data = PlayerDataMgr::Instance())
    f.maxUnlockArea = data->PosUnlockDataMgr().GetUserMaxUnlockArea();
  const MapEntityMgr* map = MapEntityMgr::Instance();
  if (!map) return f;
  f.type = map->GetPosEntityType(posId);
  for (int a = 0; a < kAreaCount; ++a) {
    f.handlers[a] = Live(map->GetAreaEntityTypeLogics(a, false, EntityType::ItemHandler));
    f.machines[a] = Live(map->GetAreaEntityTypeLogics(a, false, EntityType::NorItemMachine));
  }
  f.area0HasHrOrManger = Live(map->GetAreaEntityTypeLogics(0, false, EntityType::Hr)) > 0 ||
                         Live(map->GetAreaEntityTypeLogics(0, false, EntityType::Manger)) > 0;
  return f;
}

}  // namespace game
