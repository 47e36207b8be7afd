#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// Gold was added (NormalDataMgr::AddGold); raised immediately.
class PlayerDataGoldAddEvent : public engine::GameEvent<PlayerDataGoldAddEvent> {
 public:
  int lastGold = 0;
  int currGold = 0;

  void Clear() override {
    lastGold = 0;
    currGold = 0;
  }
};

}  // namespace game
