/*
 * Halts the player once, in OnStart; OnUpdate reports Success without checking the movement again.
 */
#include "game/guide/actions/PlayerGuideActionStopPlayerMove.h"

#include "engine/bt/PortBinder.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideActionStopPlayerMove::DeclarePorts(engine::bt::PortBinder& p) {
  (void)p;
}

void PlayerGuideActionStopPlayerMove::OnStart() {
  // With no player there is nothing to stop, and the task still succeeds.
  if (PlayerEntityLogic* player = GuideActionSupport::Player()) player->StopMove(true);
}

engine::bt::TaskStatus PlayerGuideActionStopPlayerMove::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
