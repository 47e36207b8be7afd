#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// The player started walking (a move direction arrived while it stood). Raised immediately.
class PlayerEntityStartMoveEvent : public engine::GameEvent<PlayerEntityStartMoveEvent> {
 public:
  void Clear() override {}
};

}  // namespace game
