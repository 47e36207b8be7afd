#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// Whether an interstitial can be shown now. Raised (queued) by AdMgr when the host reports an
// interstitial loaded, or when a load is asked for while one is already loaded; heard by the
// interstitial pacing.
class AdInterstitialAvailableEvent : public engine::GameEvent<AdInterstitialAvailableEvent> {
 public:
  bool IsAvailable = false;

  static AdInterstitialAvailableEvent* create(bool isAvailable) {
    AdInterstitialAvailableEvent* e = Create();
    e->IsAvailable = isAvailable;
    return e;
  }

  void Clear() override { IsAvailable = false; }
};

}  // namespace game
