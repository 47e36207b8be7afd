/*
 * Starts an animation once per task start and does not wait for it to finish. A null object or a
 * missing animator plays nothing, and the task still succeeds, so the tree moves on.
 */
#include "game/staff/tasks/StaffActionPlayAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"

namespace game {

void StaffActionPlayAnimation::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("selfSharedGB", selfSharedGB);
  p.Input("aniName", aniName);
}

void StaffActionPlayAnimation::OnStart() {
  engine::GameObject* object = selfSharedGB.get();
  if (!object) return;
  if (auto* animator = object->GetComponentInChildren<engine::Animator>())
    animator->Play(aniName.get());
}

engine::bt::TaskStatus StaffActionPlayAnimation::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
