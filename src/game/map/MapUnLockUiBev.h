#pragma once

#include "engine/scene/Component.h"

namespace game {

// A position unlock point: stands at a locked position and names it. This class carries the
// scene fields and the part of its behaviour the registry drives (show or hide on Init,
// removal on Del); paying for the position happens in the point's trigger handling.
// Scene component "MapUnLockUiBev": { "targetPosId": 3 }.
class MapUnLockUiBev : public engine::Component {
 public:
  int targetPosId = 0;

  // Shows the point, or hides it when its position is free (one UnLockCost entry).
  virtual void Init();
  // Removes the point for good (its object is destroyed).
  virtual void Del();
  // Del has run: the registry treats the point as absent.
  bool IsDeleted() const { return m_deleted; }

 private:
  bool m_deleted = false;
};

}  // namespace game
