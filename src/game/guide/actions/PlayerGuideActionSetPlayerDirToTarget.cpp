/*
 * Makes the player face a target along x in OnStart; OnUpdate then reports Success whether or not
 * a direction was set.
 */
#include "game/guide/actions/PlayerGuideActionSetPlayerDirToTarget.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/Transform.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideActionSetPlayerDirToTarget::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("tfTarget", tfTarget);
}

void PlayerGuideActionSetPlayerDirToTarget::OnStart() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  engine::Transform* target = tfTarget.get();
  if (!player || !target) return;
  // The gap is passed on unnormalised: player at x 2 and target at x 5 give (3, 0).
  const float dx = target->position().x - player->transform()->position().x;
  player->RefreshMoveDir(engine::Vector2(dx, 0.0f), true);
}

engine::bt::TaskStatus PlayerGuideActionSetPlayerDirToTarget::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
