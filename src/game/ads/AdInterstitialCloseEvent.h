#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// An interstitial that was on screen has closed; raised (queued) by AdMgr with itself as sender.
class AdInterstitialCloseEvent : public engine::GameEvent<AdInterstitialCloseEvent> {
 public:
  void Clear() override {}
};

}  // namespace game
