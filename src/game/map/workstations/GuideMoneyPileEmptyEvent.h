#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// The tutorial's money pile found itself empty during a pay-out. Fired immediately.
class GuideMoneyPileEmptyEvent : public engine::GameEvent<GuideMoneyPileEmptyEvent> {
 public:
  void Clear() override {}
};

}  // namespace game
