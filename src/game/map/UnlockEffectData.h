#pragma once

#include "game/map/EntityData.h"

namespace game {

// Record of one position-unlock effect: how long it has been shown.
class UnlockEffectData : public EntityData {
 public:
  static constexpr float playTotalTime = 3.0f;

  using EntityData::EntityData;
  float playTime = 0.0f;
};

}  // namespace game
