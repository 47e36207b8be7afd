/*
 * Polls the unlock progress on each update until the given position is open.
 */
#include "game/guide/actions/PlayerGuideWaitUnlockPos.h"

#include "engine/bt/PortBinder.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"

namespace game {

void PlayerGuideWaitUnlockPos::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("posId", posId);
}

engine::bt::TaskStatus PlayerGuideWaitUnlockPos::OnUpdate() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  // A position unlocked earlier succeeds on the first update; missing player data keeps the task
  // Running.
  return data && data->PosUnlockDataMgr().PosIsUnlock(posId.get())
             ? engine::bt::TaskStatus::Success
             : engine::bt::TaskStatus::Running;
}

}  // namespace game
