#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Easing.h"

namespace game {

// Makes a guide pointer bounce: while enabled it moves from where it was created to
// startPos + targetOffset and back, without end. Scene component "GuideUiBeat":
//   { "targetOffset": [0, 0.4, 0], "toTargetTime": 0.4, "toStartTime": 0.4,
//     "moveToTargetEase": "OutQuad", "moveToStartEase": "InQuad" }
class GuideUiBeat : public engine::Component {
 public:
  engine::Vector3 targetOffset{0.0f, 0.4f, 0.0f};
  float toTargetTime = 0.4f;
  float toStartTime = 0.4f;
  engine::Ease moveToTargetEase = engine::Ease::OutQuad;
  engine::Ease moveToStartEase = engine::Ease::InQuad;
  // The local position at creation.
  engine::Vector3 startPos{0.0f};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void MoveToTarget();
  void MoveToStart();
};

}  // namespace game
