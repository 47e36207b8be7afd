#pragma once

#include "game/map/EntityData.h"

namespace game {

// Record of one position-unlock effect.
class UnlockEffectData : public EntityData {
 public:
  using EntityData::EntityData;
  float lifeTime = 2.0f;  // seconds until the effect hides itself
};

}  // namespace game
