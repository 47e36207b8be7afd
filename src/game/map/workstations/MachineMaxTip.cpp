/*
 * Grows a tip from nothing to full size by tween on each enable, and kills that tween on disable.
 */
#include "game/map/workstations/MachineMaxTip.h"

#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/procedure/GameEntry.h"

namespace game {

void MachineMaxTip::OnEnable() {
  engine::Transform* t = transform();
  t->SetLocalScale(engine::Vector3(0.0f));
  // With no tween service nothing would scale the tip up from zero, so it gets its full size at
  // once.
  if (!GameEntry::Services().tween) {
    t->SetLocalScale(engine::Vector3(1.0f));
    return;
  }
  GameEntry::Tween()
      .TweenVector3([t] { return t->localScale(); },
                    [t](const engine::Vector3& s) { t->SetLocalScale(s); }, engine::Vector3(1.0f),
                    kPopSeconds)
      .SetTarget(this);
}

void MachineMaxTip::OnDisable() {
  // A tip hidden mid-pop must not keep being scaled while inactive.
  if (GameEntry::Services().tween) GameEntry::Tween().KillAll(this);
}

}  // namespace game
