#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Transform;
}

namespace game {

// Doors that open once an area is reached: the arrays run in parallel. doorType 1 doors also
// slide to movePosition; other types only turn to openRotation (local Euler degrees).
struct areaUnlockDoor {
  int areaId = 0;
  std::vector<engine::ObjectRef<engine::Transform>> doors;
  std::vector<int> doorType;
  std::vector<engine::Vector3> openRotation;
  std::vector<engine::Vector3> movePosition;
};

}  // namespace game
