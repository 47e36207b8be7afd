/*
 * Moves the map camera along x, either by a drag offset at once or by a tween, and publishes the
 * latest awakened camera as the instance.
 */
#include "game/ui/MinimapCamera.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/procedure/GameEntry.h"

namespace game {

void MinimapCamera::Awake() {
  s_instance = this;
}

void MinimapCamera::OnDestroy() {
  // The tween's callbacks capture `this`, so it must not outlive the camera.
  m_scroll.Kill();
  // Leaves the instance alone when another camera has taken it over since.
  if (s_instance == this) s_instance = nullptr;
}

float MinimapCamera::PosX() const {
  return transform()->position().x;
}

void MinimapCamera::SetX(float x) {
  engine::Vector3 p = transform()->position();
  p.x = x;
  transform()->SetPosition(p);
}

void MinimapCamera::Move(const engine::Vector2& diffPos) {
  // At x = 34 an offset of 3 gives 37, which is held at 35.
  SetX(std::clamp(PosX() + diffPos.x, kMinX, kMaxX));
}

void MinimapCamera::ScrollTo(float posX, float duration) {
  // Stops the previous scroll first, or two tweens would both write x.
  m_scroll.Kill();
  engine::TweenManager* tweens = GameEntry::Services().tween;
  if (tweens == nullptr || duration <= 0.0f) {
    SetX(posX);
    return;
  }
  m_scroll = tweens
                 ->TweenFloat([this] { return PosX(); }, [this](const float& x) { SetX(x); }, posX,
                              duration)
                 .SetEase(engine::Ease::OutQuad)
                 .SetTarget(this);
}

}  // namespace game
