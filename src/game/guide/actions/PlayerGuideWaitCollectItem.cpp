/*
 * Polls the player's carried normal items on each update, with no event subscription.
 */
#include "game/guide/actions/PlayerGuideWaitCollectItem.h"

#include "engine/bt/PortBinder.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideWaitCollectItem::DeclarePorts(engine::bt::PortBinder& p) {
  p.Input("needCollectCount", needCollectCount);
}

engine::bt::TaskStatus PlayerGuideWaitCollectItem::OnUpdate() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  if (!player || !player->HasData()) return engine::bt::TaskStatus::Running;
  // Compares what is carried now, not a running total: with the default 5, four items keep waiting
  // and five succeed.
  return player->GetItemRenderDataCount(ConfigPB::NorItem) >= needCollectCount.get()
             ? engine::bt::TaskStatus::Success
             : engine::bt::TaskStatus::Running;
}

}  // namespace game
