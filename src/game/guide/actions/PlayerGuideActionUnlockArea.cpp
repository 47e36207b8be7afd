/*
 * Unlocks an area in two places from OnStart, the player data and then the map; OnUpdate reports
 * Success.
 */
#include "game/guide/actions/PlayerGuideActionUnlockArea.h"

#include "engine/bt/PortBinder.h"
#include "game/map/MapEntityMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game {

void PlayerGuideActionUnlockArea::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("areaIndex", areaIndex);
  p.Input("bIsAdv", bIsAdv);
}

void PlayerGuideActionUnlockArea::OnStart() {
  // The two managers are checked separately, so the unlock is still recorded when no map exists.
  if (PlayerDataMgr* data = PlayerDataMgr::Instance())
    data->PosUnlockDataMgr().UnlockArea(areaIndex.get(), bIsAdv.get());
  if (MapEntityMgr* map = MapEntityMgr::Instance()) map->UnlockArea(areaIndex.get(), bIsAdv.get());
}

engine::bt::TaskStatus PlayerGuideActionUnlockArea::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
