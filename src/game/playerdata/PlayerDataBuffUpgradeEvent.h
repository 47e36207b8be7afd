#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// A buff track moved up a level (BuffDataMgr::UpgradeBuffLevel); raised immediately so
// that every entity re-reads its buff values before the upgrade call returns.
class PlayerDataBuffUpgradeEvent : public engine::GameEvent<PlayerDataBuffUpgradeEvent> {
 public:
  void Clear() override {}
};

}  // namespace game
