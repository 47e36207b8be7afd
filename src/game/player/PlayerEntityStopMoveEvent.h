#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// A stop was requested for the player (raised on every request, moving or not). Immediate.
class PlayerEntityStopMoveEvent : public engine::GameEvent<PlayerEntityStopMoveEvent> {
 public:
  void Clear() override {}
};

}  // namespace game
