/*
 * Polls the player's carried normal items on each update until few enough remain.
 */
#include "game/guide/actions/PlayerGuideWaitDeliverItem.h"

#include "engine/bt/PortBinder.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideWaitDeliverItem::DeclarePorts(engine::bt::PortBinder& p) {
  p.Input("maxCarryCount", maxCarryCount);
}

engine::bt::TaskStatus PlayerGuideWaitDeliverItem::OnUpdate() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  if (!player || !player->HasData()) return engine::bt::TaskStatus::Running;
  // With the default 0, one item left keeps waiting; a player who carries none from the start
  // passes at once.
  return player->GetItemRenderDataCount(ConfigPB::NorItem) <= maxCarryCount.get()
             ? engine::bt::TaskStatus::Success
             : engine::bt::TaskStatus::Running;
}

}  // namespace game
