#pragma once

#include "engine/framework/GameEventArgs.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class PlayerEntityLogic;

// The player character has been shown. Raised immediately.
class PlayerEntityOnShowEvent : public engine::GameEvent<PlayerEntityOnShowEvent> {
 public:
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;

  void Clear() override { playerEntityLogic = nullptr; }
};

}  // namespace game
