#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// An area part was unlocked (PosUnlockDataMgr::UnlockArea); queued.
class AreaUnlockEvent : public engine::GameEvent<AreaUnlockEvent> {
 public:
  int areaIndex = 0;
  bool bAdv = false;  // the advanced part

  void Clear() override {
    areaIndex = 0;
    bAdv = false;
  }
};

}  // namespace game
