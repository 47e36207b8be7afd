#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// The set of map areas in the player's view changed; `areaIndex` is the player's current area.
// Raised immediately; the instanced item drawing rebuilds the set it draws.
class PlayerEntityViewAreaRefreshEvent
    : public engine::GameEvent<PlayerEntityViewAreaRefreshEvent> {
 public:
  int areaIndex = -1;

  void Clear() override { areaIndex = -1; }
};

}  // namespace game
