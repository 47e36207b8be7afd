#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// The player took a coffee cup onto its plate. Raised immediately.
class PlayerEntityGetCoffeeEvent : public engine::GameEvent<PlayerEntityGetCoffeeEvent> {
 public:
  void Clear() override {}
};

}  // namespace game
