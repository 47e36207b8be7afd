/*
 * Starts the camera's flight back to the player and keeps the task Running until the camera's
 * callback sets bFinish.
 */
#include "game/guide/actions/PlayerGuideActionMoveCameraToPlayer.h"

#include "engine/bt/PortBinder.h"
#include "game/camera/CameraFollow.h"
#include "game/guide/GuideLiterals.h"

namespace game {

void PlayerGuideActionMoveCameraToPlayer::DeclarePorts(engine::bt::PortBinder& p) {
  p.Input("time", time);
  p.Input("ease", ease);
  p.Input("infoType", infoType);
}

void PlayerGuideActionMoveCameraToPlayer::OnStart() {
  CameraFollow* camera = CameraFollow::Instance();
  if (!camera) {
    bFinish = true;
    return;
  }
  // The callback can fire after this task is destroyed. m_alive dies with the task, so the weak
  // pointer must be checked before bFinish is touched.
  std::weak_ptr<char> alive = m_alive;
  camera->MoveToFollowPlayer(time.get(), ease.get(), infoType.get(), [this, alive] {
    if (!alive.expired()) bFinish = true;
  });
}

engine::bt::TaskStatus PlayerGuideActionMoveCameraToPlayer::OnUpdate() {
  return bFinish ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

}  // namespace game
