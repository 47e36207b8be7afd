/*
 * Starts an animation state on a staff member and ends at once, without waiting for it to play
 * out.
 */
#include "game/guide/actions/PlayerGuideActionPlayStaffAni.h"

#include "engine/anim/Animator.h"
#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

void PlayerGuideActionPlayStaffAni::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("tfTarget", tfTarget);
  p.Shared("animator", animator);
  p.RequiredInput("aniName", aniName);
}

void PlayerGuideActionPlayStaffAni::OnStart() {
  engine::Animator* target = animator.get();
  // The animator port wins; tfTarget is only a fallback. If neither yields an animator, nothing
  // plays and the task still succeeds.
  if (!target)
    if (engine::Transform* tf = tfTarget.get())
      target = tf->gameObject()->GetComponent<engine::Animator>();
  if (target) target->Play(aniName.get());
}

engine::bt::TaskStatus PlayerGuideActionPlayStaffAni::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
