#pragma once

#include "engine/framework/GameEventArgs.h"

namespace game {

// Whether a rewarded video can be shown; ad buttons (ad unlock points, trolleys) refresh on it.
// No game code raises it (rewarded videos always count as available); developer tools may.
class AdRewardedVideoAvailableEvent : public engine::GameEvent<AdRewardedVideoAvailableEvent> {
 public:
  bool IsAvailable = false;

  static AdRewardedVideoAvailableEvent* create(bool isAvailable) {
    AdRewardedVideoAvailableEvent* e = Create();
    e->IsAvailable = isAvailable;
    return e;
  }

  void Clear() override { IsAvailable = false; }
};

}  // namespace game
