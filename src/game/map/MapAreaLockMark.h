#pragma once

#include "engine/scene/Component.h"

namespace game {

// Sits on the barrier or cover of one area half, shown while that half is locked.
// Scene component "MapAreaLockMark": { "areaIndex": 1, "bIsAdv": false }.
class MapAreaLockMark : public engine::Component {
 public:
  int areaIndex = 0;
  bool bIsAdv = false;
};

}  // namespace game
