#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

class PlayerEntityLogic;

// The player character has been shown. Raised immediately.
class PlayerEntityOnShowEvent : public engine::GameEvent<PlayerEntityOnShowEvent> {
 public:
  PlayerEntityLogic* playerEntityLogic = nullptr;

  void Clear() override { playerEntityLogic = nullptr; }
};

}  // namespace game
