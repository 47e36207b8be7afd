#pragma once

#include "engine/scene/Component.h"

namespace game {

// Spins a lock model about the vertical axis. Each model starts at its own random heading and
// speed (rotSpeed times 0.9 to 1.1), so a row of locks does not turn in step.
// Scene component "LockModelRotBev": { "rotSpeed": 90 } (degrees per second).
class LockModelRotBev : public engine::Component {
 public:
  int rotSpeed = 0;

  void Start() override;
  void Update(float deltaTime) override;
};

}  // namespace game
