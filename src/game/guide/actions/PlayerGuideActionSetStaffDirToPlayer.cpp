/*
 * Starts a short rotation tween on a staff transform in OnStart and reports Success from OnUpdate
 * while the tween may still be running.
 */
#include "game/guide/actions/PlayerGuideActionSetStaffDirToPlayer.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/guide/GuideActionSupport.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"

namespace game {

void PlayerGuideActionSetStaffDirToPlayer::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("tfSelf", tfSelf);
}

void PlayerGuideActionSetStaffDirToPlayer::OnStart() {
  PlayerEntityLogic* player = GuideActionSupport::Player();
  engine::Transform* self = tfSelf.get();
  if (!player || !self || !GameEntry::Services().tween) return;
  const engine::Vector3 d = player->transform()->position() - self->position();
  // Heading from +z in degrees, height ignored: d (1, 0, 0) gives 90, d (0, 0, 1) gives 0.
  const float yaw = std::atan2(d.x, d.z) * 57.29578f;
  // The tween can outlive this task, so its callbacks hold a reference they test on each call, not
  // the raw pointer.
  engine::ObjectRef<engine::Transform> ref(self);
  GameEntry::Tween()
      .TweenRotation([ref] { return ref ? ref->eulerAngles() : engine::Vector3(0.0f); },
                     [ref](const engine::Vector3& v) {
                       if (ref) ref->SetEulerAngles(v);
                     },
                     engine::Vector3(0.0f, yaw, 0.0f), kTurnSeconds, true)
      .SetTarget(self);
}

engine::bt::TaskStatus PlayerGuideActionSetStaffDirToPlayer::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
