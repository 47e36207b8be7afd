#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Collider;
}

namespace game {

// A swinging door on a trigger volume: whatever enters swings the door's first child to
// openRot in 0.2 s (sound 105); leaving swings it back to closeRot (sound 106).
// Scene component "DoorBev": { "openRot": [0, 90, 0], "closeRot": [0, 0, 0] } (local Euler
// degrees).
class DoorBev : public engine::Component {
 public:
  static constexpr float kSwingSeconds = 0.2f;
  static constexpr int kOpenSoundId = 105;
  static constexpr int kCloseSoundId = 106;

  engine::Vector3 openRot{0.0f};
  engine::Vector3 closeRot{0.0f};
  engine::Tween currTween;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnDestroy() override;

 private:
  void Swing(const engine::Vector3& to, int soundId);
};

}  // namespace game
