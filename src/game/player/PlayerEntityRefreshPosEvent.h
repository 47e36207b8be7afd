#pragma once

#include "engine/core/Math.h"
#include "engine/framework/GameEventArgs.h"

namespace game {

// The player was placed at `pos` (on the ground plane). Raised immediately.
class PlayerEntityRefreshPosEvent : public engine::GameEvent<PlayerEntityRefreshPosEvent> {
 public:
  engine::Vector3 pos{0.0f};

  void Clear() override { pos = engine::Vector3(0.0f); }
};

}  // namespace game
