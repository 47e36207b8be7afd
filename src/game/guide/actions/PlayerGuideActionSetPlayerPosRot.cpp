/*
 * Moves the player in one step: OnStart writes position and angles straight to the transform, and
 * OnUpdate reports Success.
 */
#include "game/guide/actions/PlayerGuideActionSetPlayerPosRot.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/Transform.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideActionSetPlayerPosRot::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("pos", pos);
  p.Input("rot", rot);
}

void PlayerGuideActionSetPlayerPosRot::OnStart() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  // With no player the placement is dropped, not retried, and the graph still moves on.
  if (!player) return;
  player->transform()->SetPosition(pos.get());
  player->transform()->SetEulerAngles(rot.get());
}

engine::bt::TaskStatus PlayerGuideActionSetPlayerPosRot::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
