#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "engine/tween/Easing.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace game {

// Makes a guide pointer bounce: while enabled it moves from where it was created to
// startPos + targetOffset and back, without end. On a form (an object with a RectTransform)
// the position is the rectangle's anchoredPosition (x, y of the vectors), which is what the
// form layer lays out and draws; elsewhere the transform's local position. Scene component
// "GuideUiBeat":
//   { "targetOffset": [0, 0.4, 0], "toTargetTime": 0.4, "toStartTime": 0.4,
//     "moveToTargetEase": "OutQuad", "moveToStartEase": "InQuad" }
class GuideUiBeat : public engine::Component {
 public:
  engine::Vector3 targetOffset{0.0f, 0.4f, 0.0f};
  float toTargetTime = 0.4f;
  float toStartTime = 0.4f;
  engine::Ease moveToTargetEase = engine::Ease::OutQuad;
  engine::Ease moveToStartEase = engine::Ease::InQuad;
  // The position at creation, or where it was put while it was off.
  engine::Vector3 startPos{0.0f};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Vector3 Position() const;
  void SetPosition(const engine::Vector3& position);
  void MoveToTarget();
  void MoveToStart();

  engine::ObjectRef<engine::RectTransform> m_rect;
  // Where it stood when it was last turned off (or created).
  engine::Vector3 m_leftAt{0.0f};
};

}  // namespace game
