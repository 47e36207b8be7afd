/*
 * Sends the camera to a fixed view and polls bMoveFinish, which the arrival callback sets, to know
 * when to end.
 */
#include "game/guide/actions/PlayerGuideActionMoveCameraToTargetPos.h"

#include "engine/bt/PortBinder.h"
#include "game/camera/CameraFollow.h"
#include "game/guide/GuideLiterals.h"

namespace game {

void PlayerGuideActionMoveCameraToTargetPos::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("pos", pos);
  p.RequiredInput("rot", rot);
  p.Input("time", time);
  p.Input("ease", ease);
}

void PlayerGuideActionMoveCameraToTargetPos::OnStart() {
  CameraFollow* camera = CameraFollow::Instance();
  if (!camera) {
    bMoveFinish = true;
    return;
  }
  // The lambda holds a raw this, which the camera may keep longer than the task lives; the expired
  // check stops it from writing to a destroyed task.
  std::weak_ptr<char> alive = m_alive;
  camera->MoveToTargetPos(pos.get(), rot.get(), time.get(), ease.get(), [this, alive] {
    if (!alive.expired()) bMoveFinish = true;
  });
}

engine::bt::TaskStatus PlayerGuideActionMoveCameraToTargetPos::OnUpdate() {
  return bMoveFinish ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

}  // namespace game
