#include "game/guide/GuideUiBeat.h"

#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/procedure/GameEntry.h"

namespace game {

void GuideUiBeat::Awake() {
  startPos = transform()->localPosition();
}

void GuideUiBeat::OnEnable() {
  transform()->SetLocalPosition(startPos);
  MoveToTarget();
}

void GuideUiBeat::OnDisable() {
  if (engine::TweenManager* tweens = GameEntry::Services().tween) tweens->KillAll(this);
}

// Each leg starts the next when it completes; the tweens die with the component (target this).
void GuideUiBeat::MoveToTarget() {
  engine::TweenManager* tweens = GameEntry::Services().tween;
  if (!tweens) return;
  engine::Transform* tf = transform();
  tweens
      ->TweenVector3([tf] { return tf->localPosition(); },
                     [tf](const engine::Vector3& v) { tf->SetLocalPosition(v); },
                     startPos + targetOffset, toTargetTime)
      .SetEase(moveToTargetEase)
      .SetTarget(this)
      .OnComplete([this] { MoveToStart(); });
}

void GuideUiBeat::MoveToStart() {
  engine::TweenManager* tweens = GameEntry::Services().tween;
  if (!tweens || !isActiveAndEnabled()) return;
  engine::Transform* tf = transform();
  tweens
      ->TweenVector3([tf] { return tf->localPosition(); },
                     [tf](const engine::Vector3& v) { tf->SetLocalPosition(v); }, startPos,
                     toStartTime)
      .SetEase(moveToStartEase)
      .SetTarget(this)
      .OnComplete([this] {
        if (isActiveAndEnabled()) MoveToTarget();
      });
}

}  // namespace game
