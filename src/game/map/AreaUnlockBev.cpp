#include "game/map/AreaUnlockBev.h"

#include "engine/scene/Scene.h"
#include "game/map/MapEntityMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game {

void AreaUnlockBev::Init() {
  const MapEntityMgr* mgr = MapEntityMgr::Instance();
  if (mgr && mgr->PosUnlock().IsUnlockArea(areaIndex, bIsAdv)) {
    engine::Scene::Destroy(gameObject());
    return;
  }
  gameObject()->SetActive(true);
}

}  // namespace game
