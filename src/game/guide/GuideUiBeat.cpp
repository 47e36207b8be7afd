#include "game/guide/GuideUiBeat.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "game/procedure/GameEntry.h"

namespace game {

void GuideUiBeat::Awake() {
  m_rect = gameObject()->GetComponent<engine::RectTransform>();
  startPos = Position();
  m_leftAt = startPos;
}

// A pointer put somewhere else while it was off (a guide attaches its arrow to a worker before
// showing it) bounces where it was put; otherwise it starts again from its start.
void GuideUiBeat::OnEnable() {
  if (Position() != m_leftAt) startPos = Position();
  SetPosition(startPos);
  MoveToTarget();
}

// A pointer on a form is laid out by its rectangle, so it moves there; a pointer in the world
// moves its transform.
engine::Vector3 GuideUiBeat::Position() const {
  if (const engine::RectTransform* rect = m_rect.get())
    return engine::Vector3(rect->anchoredPosition, 0.0f);
  return transform()->localPosition();
}

void GuideUiBeat::SetPosition(const engine::Vector3& position) {
  if (engine::RectTransform* rect = m_rect.get())
    rect->anchoredPosition = engine::Vector2(position.x, position.y);
  else
    transform()->SetLocalPosition(position);
}

void GuideUiBeat::OnDisable() {
  if (engine::TweenManager* tweens = GameEntry::Services().tween) tweens->KillAll(this);
  m_leftAt = Position();
}

// Each leg starts the next when it completes; the tweens die with the component (target this).
void GuideUiBeat::MoveToTarget() {
  engine::TweenManager* tweens = GameEntry::Services().tween;
  if (!tweens) return;
  tweens
      ->TweenVector3([this] { return Position(); },
                     [this](const engine::Vector3& v) { SetPosition(v); }, startPos + targetOffset,
                     toTargetTime)
      .SetEase(moveToTargetEase)
      .SetTarget(this)
      .OnComplete([this] { MoveToStart(); });
}

void GuideUiBeat::MoveToStart() {
  engine::TweenManager* tweens = GameEntry::Services().tween;
  if (!tweens || !isActiveAndEnabled()) return;
  tweens
      ->TweenVector3([this] { return Position(); },
                     [this](const engine::Vector3& v) { SetPosition(v); }, startPos, toStartTime)
      .SetEase(moveToStartEase)
      .SetTarget(this)
      .OnComplete([this] {
        if (isActiveAndEnabled()) MoveToTarget();
      });
}

}  // namespace game
