#pragma once

#include "engine/scene/Component.h"

namespace game {

// An area unlock point: opens one half of an area. This class carries the scene fields and
// the set-up the registry calls at map build; the hand-over and payment happen in the
// point's trigger handling. Scene component "AreaUnlockBev": { "areaIndex": 1, "bIsAdv": false }.
class AreaUnlockBev : public engine::Component {
 public:
  int areaIndex = 0;
  bool bIsAdv = false;

  // Destroys the point when its half is already unlocked, else shows it.
  virtual void Init();
};

}  // namespace game
