#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// A position was unlocked (PosUnlockDataMgr::UnlockPos); queued, so listeners run after the
// unlocking code has created the new entity's data.
class PosUnlockEvent : public engine::GameEvent<PosUnlockEvent> {
 public:
  int posId = 0;

  void Clear() override { posId = 0; }
};

}  // namespace game
