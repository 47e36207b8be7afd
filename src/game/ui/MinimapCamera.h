#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace game {

// The top-down camera of the map form, moved sideways only, within [kMinX, kMaxX].
//
// Scene: { "type": "MinimapCamera" } on the minimap camera object.
class MinimapCamera : public engine::Component {
 public:
  static constexpr float kMinX = -25.0f;
  static constexpr float kMaxX = 35.0f;

  // The camera of the loaded map (its object may be inactive while the map form is closed).
  static MinimapCamera* Instance() { return s_instance; }

  // x += diffPos.x, clamped; y and z stay.
  void Move(const engine::Vector2& diffPos);
  // Tweens x to posX over `duration` seconds, out-quadratic.
  void ScrollTo(float posX, float duration);
  float PosX() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void SetX(float x);
  engine::Tween m_scroll;
  static inline MinimapCamera* s_instance = nullptr;
};

}  // namespace game
