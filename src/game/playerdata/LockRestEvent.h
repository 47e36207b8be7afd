#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// An area's rest place was locked (PosUnlockDataMgr::LockRestPos); raised immediately.
class LockRestEvent : public engine::GameEvent<LockRestEvent> {
 public:
  int areaIndex = 0;

  void Clear() override { areaIndex = 0; }
};

}  // namespace game
