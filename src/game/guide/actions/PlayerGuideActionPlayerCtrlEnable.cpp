/*
 * Sets the player's InGuide flag and ends at once. The flag stays after the task, so a graph that
 * takes control needs a later task with bEnable true to return it.
 */
#include "game/guide/actions/PlayerGuideActionPlayerCtrlEnable.h"

#include "engine/bt/PortBinder.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

void PlayerGuideActionPlayerCtrlEnable::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("bEnable", bEnable);
}

void PlayerGuideActionPlayerCtrlEnable::OnStart() {
  if (PlayerEntityLogic* player = GuideActionSupport::Player()) player->InGuide = !bEnable.get();
}

engine::bt::TaskStatus PlayerGuideActionPlayerCtrlEnable::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
