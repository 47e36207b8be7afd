#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// Gold was spent (NormalDataMgr::CostGold); raised immediately.
class PlayerDataGoldCostEvent : public engine::GameEvent<PlayerDataGoldCostEvent> {
 public:
  int lastGold = 0;
  int currGold = 0;

  void Clear() override {
    lastGold = 0;
    currGold = 0;
  }
};

}  // namespace game
