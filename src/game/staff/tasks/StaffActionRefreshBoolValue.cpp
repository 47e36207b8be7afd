/*
 * Writes one animator bool per task start, then reports success whether or not an animator was
 * found.
 */
#include "game/staff/tasks/StaffActionRefreshBoolValue.h"

#include "engine/anim/Animator.h"
#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"

namespace game {

void StaffActionRefreshBoolValue::DeclarePorts(engine::bt::PortBinder& p) {
  p.Shared("sharedAnimator", sharedAnimator);
  p.RequiredInput("keyName", keyName);
  p.Input("bKeyValue", bKeyValue);
}

void StaffActionRefreshBoolValue::OnStart() {
  engine::Animator* animator = sharedAnimator.get();
  // The search below the task's own object runs only when the port holds no animator, so a shared
  // one takes precedence.
  if (!animator && gameObject()) animator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (animator) animator->SetBool(keyName.get(), bKeyValue.get());
}

engine::bt::TaskStatus StaffActionRefreshBoolValue::OnUpdate() {
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
