#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/autopilot/AutopilotStation.h"

namespace game {

// What the autopilot knows of the game in one frame: the player's side and the stations.
struct AutopilotWorld {
  engine::Vector3 playerPos{0.0f};
  int playerArea = 0;
  int gold = 0;
  int carriedNormal = 0;
  int carriedAdvanced = 0;
  // The carried stack takes no more goods.
  bool full = false;
  // Maker staff seated at item handlers (they turn delivered goods into money).
  int makerStaff = 0;
  std::vector<AutopilotStation> stations;

  bool operator==(const AutopilotWorld&) const = default;

  int Carried(AutopilotStation::Goods goods) const {
    return goods == AutopilotStation::Goods::Normal ? carriedNormal : carriedAdvanced;
  }
};

}  // namespace game
